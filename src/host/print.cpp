// Printing values to a file handle's stream: io_print with the $# number format and *name
// values, io_print_list with $, and $\ (printf formats through sprintf), and print itself.
// Nothing here evaluates: the values are already on the evaluation stack.
#include <cerrno>
#include <cstdio>

#include "builtins/sprintf.h"
#include "exec/operations.h"
#include "host/host.h"
#include "platform/platform.h"


static bool write_all(HostStream *stream, const char *t, u32 n) {
    if (n == 0) return true;
    return stream_write(t, n, stream) > 0 && !stream_error(stream);
}

// Writes $, or $\ (a null or empty separator writes nothing and is no failure); false
// when the write failed.
static bool print_separator(HostStream *stream, Scalar *separator) {
    if (!separator || !separator->flags || separator->length == 0) return true;
    return write_all(stream, separator->text, separator->length);
}

// The $# format with one numeric conversion, rebuilt so that the host formatter only ever
// sees a conversion it defines for the argument passed; any other format prints plainly.
static void format_with_numeric_format(Scalar *out, double v) {
    const char *f = numeric_format->text;
    u32 n = numeric_format->length;
    Scalar *spec = scalar_temp_copy(&scalar_no);
    int conversions = 0;
    char letter = 0;
    for (u32 i = 0; i < n; i++) {
        if (f[i] != '%') {
            scalar_append_text(spec, f + i, 1);
            continue;
        }
        if (i + 1 < n && f[i + 1] == '%') {
            scalar_append_text(spec, "%%", 2);
            i++;
            continue;
        }
        u32 j = i + 1;
        while (j < n && strchr("-+ #0", f[j])) j++;
        while (j < n && f[j] >= '0' && f[j] <= '9') j++;
        if (j < n && f[j] == '.') {
            j++;
            while (j < n && f[j] >= '0' && f[j] <= '9') j++;
        }
        u32 spec_end = j;
        while (j < n && (f[j] == 'l' || f[j] == 'h')) j++;
        if (j >= n || !strchr("eEfgGdiouxX", f[j]) || ++conversions > 1) {
            conversions = 2;
            break;
        }
        letter = f[j];
        scalar_append_text(spec, f + i, spec_end - i);
        if (strchr("diouxX", letter)) scalar_append_text(spec, "l", 1);
        scalar_append_text(spec, &letter, 1);
        i = j;
    }
    char small[64];
    int len;
    const char *format = conversions == 1 ? spec->text : "%.20g";
    bool integral = conversions == 1 && strchr("diouxX", letter);
    long iv = (long)number_to_int32(v);
    len = integral ? snprintf(small, sizeof small, format, iv) : snprintf(small, sizeof small, format, v);
    if (len < 0) len = 0;
    scalar_grow(out, (u32)len + 1);
    if (integral)
        snprintf(out->text, (size_t)len + 1, format, iv);
    else
        snprintf(out->text, (size_t)len + 1, format, v);
    out->length = (u16)len;
    out->flags = SCALAR_TEXT_VALID;
    out->number_valid = 0;
}

int io_print(Scalar *value, HostStream *stream) {
    if (!stream) {
        if (warnings_enabled) warn_message("print to unopened file");
        errno = EBADF;
        return 0;
    }
    if (!value) return 1;
    if (numeric_format && numeric_format->flags && numeric_format->length) {
        bool use = value->number_valid ? value->value.number != 0.0
                                       : looks_like_number(value) && scalar_to_number(value) != 0.0;
        if (use) {
            Scalar *out = scalar_temp_copy(&scalar_no);
            format_with_numeric_format(out, scalar_to_number(value));
            write_all(stream, out->text, out->length);
            return !stream_error(stream);
        }
    }
    if (Symbol *sym = glob_value_symbol(value)) {  // a *name value prints as *package'name
        Scalar *name = scalar_temp_copy(&scalar_no);
        scalar_set_text(name, "*", 1);
        Scalar *full = scalar_temp_copy(&scalar_no);
        symbol_full_name(full, sym);
        scalar_append_scalar(name, full);
        return write_all(stream, name->text, name->length);
    }
    if (!value->flags && value->number_valid) {
        // A number prints as the text it converts to, without keeping that text in the
        // value (a count printed once would take a buffer of its own for nothing).
        char buf[32];
        int n = scalar_format_number(buf, sizeof buf, value->value.number);
        return write_all(stream, buf, u32(n));
    }
    u32 len;
    const char *t = scalar_text(value, &len);
    return write_all(stream, t, len);
}

int io_print_list(OpNode *node, HostStream *stream, i32 *marks) {
    if (!stream) return io_print(nullptr, stream);
    i32 first = marks[1] + 1, last = marks[2];
    if (node->op == OP_PRINTF) {
        if (last < first) return 1;
        sprintf_format(node->target, last - first + 1, &slot(first));
        return io_print(node->target, stream);
    }
    for (i32 k = first; k <= last; k++) {
        if (k > first && !print_separator(stream, output_field_separator)) return 0;
        if (!io_print(slot(k), stream)) return 0;
    }
    return print_separator(stream, output_record_separator) ? 1 : 0;
}

int print_operation(OpNode *node, i32 *marks) {
    Symbol *sym = handle_symbol(node, slot(marks[0] + 1));
    if (!sym) sym = default_output_symbol;
    FileHandle *fh = sym ? symbol_file_handle(sym) : nullptr;
    if (!fh) {
        if (warnings_enabled) warn_message("Filehandle never opened");
        return 0;
    }
    HostStream *out = fh->output;
    if (!out) {
        if (warnings_enabled)
            warn_message(fh->input ? "Filehandle opened only for input" : "Print on closed filehandle");
        return 0;
    }
    int ok;
    if (node->op == OP_PRINTF || marks[2] - marks[1] != 1) {
        ok = io_print_list(node, out, marks);
    } else {
        ok = io_print(slot(marks[2]), out);
        if (ok && !print_separator(out, output_record_separator)) ok = 0;
    }
    if ((fh->flags & FH_FLUSH) && stream_flush(out) < 0) ok = 0;
    return ok;
}
