// Messages with the script position, warnings, and the fatal-error routine that either
// unwinds to the innermost eval (text in $@) or prints and ends the process.
// No message is ever cut: formatted messages go into a buffer sized by vsnprintf, and the
// "%s" form (die and warn texts) is built in a temporary Scalar.
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "platform/platform.h"
#include "tree/statement.h"
#include "values/values.h"

// The message buffer: the formatted message, or, for the "%s" form, the position part
// that is appended to the temporary Scalar.
static char *message_text;
static size_t message_size;
static size_t message_length;

static void message_reserve(size_t n) {
    if (n <= message_size) return;
    size_t size = message_size ? message_size : 256;
    while (size < n) size *= 2;
    message_text = (char *)mem_realloc(message_text, size);
    message_size = size;
}

static void message_append_v(const char *format, va_list ap) {
    va_list probe;
    va_copy(probe, ap);
    message_reserve(message_length + 1);
    int n = vsnprintf(message_text + message_length, message_size - message_length, format, probe);
    va_end(probe);
    if (n < 0) {
        message_text[message_length] = '\0';
        return;
    }
    if (message_length + n >= message_size) {
        message_reserve(message_length + n + 1);
        vsnprintf(message_text + message_length, message_size - message_length, format, ap);
    }
    message_length += n;
}

static void message_append(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    message_append_v(format, ap);
    va_end(ap);
}

// Appends " at FILE line N", ", <HANDLE> line N" and ".\n" as far as they apply.
static void append_position() {
    Symbol *file_symbol;
    if (u16 line = position_for_message(&file_symbol)) {
        const char *file = "";
        if (file_symbol && is_symbol(file_symbol) && symbol_value(file_symbol))
            file = scalar_to_string(symbol_value(file_symbol));
        message_append(" at %s line %ld", file, (long)line);
    }
    Symbol *handle = last_read_handle;
    if (handle && is_symbol(handle) && symbol_file_handle(handle) &&
        symbol_file_handle(handle)->line_number) {
        // The <> walk reads through ARGV; its messages show the empty handle "<>".
        const char *name = symbol_name(handle);
        if (symbol_name_length(handle) == 4 && memcmp(name, "ARGV", 4) == 0) name = "";
        message_append(", <%s> line %ld", name, (long)symbol_file_handle(handle)->line_number);
    }
    message_append(".\n");
}

// Builds the completed message; its length (texts may be long) goes to *length.
static const char *complete_message(const char *format, va_list ap, u32 *length) {
    message_length = 0;
    message_reserve(1);
    message_text[0] = '\0';
    if (strcmp(format, "%s") == 0) {
        const char *text = va_arg(ap, const char *);
        if (!text) text = "";
        Scalar *t = scalar_mark_temp(scalar_make(text, 0));
        size_t n = strlen(text);
        if (n == 0 || text[n - 1] != '\n') {
            append_position();
            scalar_append_text(t, message_text, (u32)message_length);
        }
        *length = t->length;
        return t->text ? t->text : "";
    }
    message_append_v(format, ap);
    if (message_length == 0 || message_text[message_length - 1] != '\n') append_position();
    *length = (u32)message_length;
    return message_text;
}

const char *build_message_v(const char *format, va_list ap) {
    u32 length;
    return complete_message(format, ap, &length);
}

const char *build_message(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    const char *text = build_message_v(format, ap);
    va_end(ap);
    return text;
}

static void write_to_stderr(const char *text, u32 length) {
    stream_flush(host_stdout);
    stream_write(text, length, host_stderr);
    stream_flush(host_stderr);
}

void fatal_error(const char *format, ...) {
    // The exit status reports the error number of the operation that failed, so it is
    // taken before building and printing the message can change it.
    int err = errno;
    // Looked up first: nothing may reuse the message buffer between building and storing.
    Symbol *at = eval_depth > 0 ? symbol_lookup("@", SYMBOL_CREATE) : nullptr;
    va_list ap;
    va_start(ap, format);
    u32 length;
    const char *text = complete_message(format, ap, &length);
    va_end(ap);

    if (eval_depth > 0) {
        scalar_set_text(symbol_value(at), text, length);
        while (loop_top >= 0) {
            const char *label = loop_stack[loop_top].label;
            if (label && strcmp(label, EVAL_LABEL) == 0) break;
            loop_pop();
        }
        errno = err;
        if (loop_top < 0) {
            eval_depth = 0;
            fatal_error("Bad label: %s", EVAL_LABEL);
        }
        unwind_to(loop_top, JUMP_EVAL);
    }

    write_to_stderr(text, length);
    remove_temporary_script();
    child_status >>= 8;
    int status = (err & 255) ? err : (child_status & 255) ? child_status : 255;
    host_fail(status & 255);
}

void warn_message(const char *format, ...) {
    int saved = errno;
    va_list ap;
    va_start(ap, format);
    u32 length;
    const char *text = complete_message(format, ap, &length);
    va_end(ap);
    stream_write(text, length, host_stderr);
    stream_flush(host_stderr);
    errno = saved;
}

void allocation_too_large(unsigned long m) {
    char text[64];
    int n = snprintf(text, sizeof text, "Allocation too large: %lx\n", m);
    write_to_stderr(text, (u32)n);
    remove_temporary_script();
    host_fail(1);
}
