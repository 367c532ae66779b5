// Reading through handles for the evaluator: <HANDLE>, <$name> and <pattern> reads (the
// last from the file-name expansion program, started without a shell), the <> walk over @ARGV, and back-quotes.
// A read that reaches the end of the last @ARGV file closes ARGV and marks it to start a
// fresh walk, so the next <> reads standard input again when @ARGV stays empty.
#include <sys/stat.h>

#include <cstring>

#include "exec/operations.h"
#include "host/glob.h"
#include "host/host.h"
#include "platform/platform.h"

HostStream *io_argv_advance(Symbol *argv) {
    HostStream *s = io_next_argv(argv);
    if (!s) {
        io_close(argv, false);
        if (FileHandle *fh = symbol_file_handle(argv)) fh->flags |= FH_START;
    }
    return s;
}

i32 io_command_output(Scalar *subject, Scalar *text, int context, i32 top) {
    interp_run(subject, text, top);
    char *command = copy_string(scalar_to_string(subject));
    HostStream *in = pipe_open(command, "r");
    mem_free(command);
    scalar_set_text(subject, "", 0);
    if (!in) {
        child_status = -1;
        return context == CONTEXT_SCALAR ? stack_push(top, subject) : top;
    }
    if (context == CONTEXT_SCALAR) {
        while (scalar_read_line(subject, in, subject->length)) {
        }
        top = stack_push(top, subject);
    } else {
        for (;;) {
            Scalar *line = scalar_new(80);
            if (!scalar_read_line(line, in, 0)) {
                scalar_free(line);
                break;
            }
            if (line->size > line->length + 21u) {
                line->text = (char *)mem_realloc(line->text, (size_t)line->length + 1);
                line->size = (u16)(line->length + 1);
            }
            top = stack_push(top, scalar_mark_temp(line));
        }
    }
    child_status = pipe_close(in);
    return top;
}

static bool is_glob_special(int c) {
    return c && strchr("$&*(){}[]'\";\\|?<>~`", c) != nullptr;
}

// A name from the expansion program that contains a special character and names no file
// is not a match.
static bool glob_name_missing(Scalar *record) {
    const char *t = record->text;
    bool special = false;
    for (u32 i = 0; i < record->length && !special; i++) special = is_glob_special((u8)t[i]);
    if (!special) return false;
    struct stat st;
    return stat(t, &st) < 0;
}

// The stream the read goes to: the handle's own, or the next file of the @ARGV walk, or
// the expansion program's output of a file-name pattern.
static HostStream *read_stream(Scalar *subject, Symbol *handle, u16 kind, i32 top) {
    FileHandle *fh = symbol_file_handle(handle);
    if (!fh) return nullptr;
    if (fh->input) return fh->input;
    if (fh->flags & FH_ARGV) {
        if (fh->flags & FH_START) {
            // A fresh walk: $. restarts, and an empty @ARGV reads standard input.
            fh->flags &= (u8)~FH_START;
            fh->line_number = 0;
            Array *names = symbol_array_of(handle);
            if (names->fill < 0) array_push(names, scalar_make("-", 1));
        }
        return io_argv_advance(handle);
    }
    if (kind == A_GLOB) {
        interp_run(subject, symbol_value(handle), top);
        glob_open(handle, scalar_to_string(subject), scalar_length(subject));
        return symbol_file_handle(handle)->input;
    }
    return nullptr;
}

// Trims a record's buffer to its text when it has more than `spare` unused bytes.
static void trim_record(Scalar *s, u32 spare, u32 size) {
    if (s->state == STATE_CUT || !s->text || s->size <= s->length + spare + 1u) return;
    s->text = (char *)mem_realloc(s->text, size);
    s->size = (u16)size;
}

i32 io_read(Symbol *handle, u16 kind, u16 flags, int context, Scalar *subject, bool append,
            bool *finished, i32 top) {
    if (kind == A_INDREAD)
        handle = symbol_lookup(scalar_to_string(symbol_scalar(handle)), SYMBOL_CREATE);
    last_read_handle = handle;
    InputSeparator saved = record_separator;
    if (kind == A_GLOB) {
        flags |= FLAG_POSTFIX;
        if (!symbol_file_handle(handle)) symbol_file_handle(handle) = filehandle_new();
        record_separator.text = const_cast<char *>("");
        record_separator.length = 1;
        record_separator.character = 0;
        record_separator.paragraph = false;
    }
    bool list = context == CONTEXT_LIST;
    Scalar *record = list ? scalar_new(0) : subject;
    top = stack_push(top, &scalar_undef);
    HostStream *stream = read_stream(subject, handle, kind, top);
    FileHandle *fh = symbol_file_handle(handle);
    if (!stream && warnings_enabled)
        warn_message("Read on closed filehandle <%s>", symbol_name(handle));
    // A record Scalar that had no buffer gets a small one, trimmed again after the read.
    bool fresh = !list && !record->text && record != &scalar_undef;
    if (fresh) scalar_grow(record, 80);
    for (;;) {
        if (!stream) {
            slot(top) = &scalar_undef;
            if (list) scalar_free(record);  // made for the list, never used
            break;
        }
        int offset = 0;
        if (append) offset = record->flags ? (int)record->length : 0;
        if (!scalar_read_line(record, stream, offset)) {
            stream_clear_error(stream);
            stream = nullptr;
            if (fh->flags & FH_ARGV) {
                stream = io_argv_advance(handle);
                if (stream) continue;
            } else if (flags & FLAG_POSTFIX) {
                io_close(handle, false);
            }
            slot(top) = &scalar_undef;
            record_separator = saved;
            if (list) {
                top--;
                scalar_mark_temp(record);
                *finished = true;
                return top;
            }
            break;
        }
        fh->line_number++;
        slot(top) = record;
        if (flags & FLAG_POSTFIX) {
            if (record->length &&
                (u8)record->text[record->length - 1] == record_separator.character)
                record->text[--record->length] = '\0';
            if (glob_name_missing(record)) continue;
        }
        if (!list) {
            if (fresh) trim_record(record, 80, record->length < 60 ? 80 : record->length + 40u);
            break;
        }
        trim_record(record, 20, record->length + 1u);
        scalar_mark_temp(record);
        record = scalar_new(80);
        top = stack_push(top, record);
    }
    record_separator = saved;
    return top;
}

