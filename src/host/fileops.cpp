// The file handle operations of the evaluator's dispatch: each checks its handle operand,
// calls one stream operation and turns the outcome into a result value.
// The result is always stored at marks[0] + 1; a value that names no handle yields the
// undefined value, 0 or No as its operation says, never a fault.
#include <cerrno>
#include <unistd.h>

#include "exec/operations.h"
#include "host/host.h"
#include "host/results.h"
#include "platform/platform.h"

// The k-th of the `values` values above the base (the operations here take one value per
// operand before the list), or the undefined value past the last one.
static Scalar *value_at(i32 *marks, i32 values, int k) {
    return k <= values ? slot(marks[0] + k) : &scalar_undef;
}
#define ST(k) value_at(marks, values, (k))

// The handle operand, or dflt when the node has none. An empty bare word (`eof()`) stays
// null: the operation decides what that means.
static Symbol *handle_or(OpNode *node, i32 *marks, i32 values, Symbol *dflt) {
    if (!has_first_operand(node)) return dflt;
    return handle_symbol(node, ST(1));
}

static Symbol *main_symbol(const char *name) { return symbol_lookup(name, SYMBOL_CREATE); }

static FileHandle *record_of(Symbol *sym) { return sym ? symbol_file_handle(sym) : nullptr; }

static bool is_shared(Scalar *s) {
    return s == &scalar_undef || s == &scalar_yes || s == &scalar_no;
}

// Where a read puts its bytes: offset (negative counts back from the end of the text) into
// a buffer of at least offset + len + 1 bytes, the bytes between the old text and the
// offset zero-filled. -1 when the offset lies before the start.
static i32 prepare_buffer(Scalar *buf, i32 len, i32 offset) {
    const char *text = scalar_to_string(buf);
    u32 old = text && buf->text ? buf->length : 0;
    if (offset < 0) offset += (i32)old;
    if (offset < 0) return -1;
    scalar_grow(buf, (u32)len + (u32)offset + 1);
    if ((u32)offset > old) memset(buf->text + old, 0, (u32)offset - old);
    return offset;
}

// read, sysread and recv.
static i32 read_operation(OpNode *node, Scalar *subject, i32 *marks, i32 values) {
    u16 code = node->op;
    Symbol *sym = handle_or(node, marks, values, nullptr);
    Scalar *buf = ST(2);
    i32 len = number_to_int16(scalar_to_number(ST(3)));
    errno = 0;
    if (values > 4) warn_message("Too many args on read");
    i32 offset = values == 4 ? number_to_int16(scalar_to_number(ST(4))) : 0;
    FileHandle *fh = record_of(sym);
    if (!fh || !fh->input) {
        errno = EBADF;
        return put(marks, &scalar_undef);
    }
    if (code == OP_RECV) fatal_error("Unsupported socket function");
    // A handle opened only for writing has nothing to read; asking its stream would leave
    // an error on it that later prints would report.
    if (!(fh->input->mode & STREAM_READ)) {
        errno = EBADF;
        return put(marks, &scalar_undef);
    }
    if (len < 0 || is_shared(buf) || (offset = prepare_buffer(buf, len, offset)) < 0) {
        errno = EINVAL;
        return put(marks, &scalar_undef);
    }
    long count;
    if (code == OP_SYSREAD) {
        if (fh->output) stream_flush(fh->output);
        do count = ::read(stream_fileno(fh->input), buf->text + offset, (size_t)len);
        while (count < 0 && errno == EINTR && signal_interrupted());
    } else {
        count = (long)stream_read(buf->text + offset, (size_t)len, fh->input);
        if (count == 0 && stream_error(fh->input)) count = -1;
    }
    if (count < 0) return put(marks, &scalar_undef);
    buf->length = (u16)(count + offset);
    buf->text[buf->length] = '\0';
    buf->flags = SCALAR_TEXT_VALID;
    buf->number_valid = 0;
    scalar_set_magic(buf);
    return put_number(subject, marks, (double)count);
}

// syswrite and send.
static i32 write_operation(OpNode *node, Scalar *subject, i32 *marks, i32 values) {
    u16 code = node->op;
    Symbol *sym = handle_or(node, marks, values, nullptr);
    Scalar *data = ST(2);
    i32 len = number_to_int16(scalar_to_number(ST(3)));
    errno = 0;
    FileHandle *fh = record_of(sym);
    if (!fh || !fh->input) {
        if (warnings_enabled)
            warn_message(code == OP_SEND ? "Send on closed socket"
                                         : "Syswrite on closed filehandle");
        errno = EBADF;
        return put(marks, &scalar_undef);
    }
    if (code == OP_SEND) fatal_error("Unsupported socket function");
    if (values > 4) warn_message("Too many args on syswrite");
    i32 offset = values == 4 ? number_to_int16(scalar_to_number(ST(4))) : 0;
    const char *text = scalar_to_string(data);
    i32 length = text ? (i32)data->length : 0;
    // The bytes written never reach past the string: an offset outside it is an error, a
    // length beyond its end is cut there.
    if (offset < 0) offset += length;
    if (len < 0 || offset < 0 || offset > length) {
        errno = EINVAL;
        return put(marks, &scalar_undef);
    }
    if (len > length - offset) len = length - offset;
    long count;
    do count = ::write(stream_fileno(fh->input), text + offset, (size_t)len);
    while (count < 0 && errno == EINTR);
    if (count < 0) return put(marks, &scalar_undef);
    return put_number(subject, marks, (double)count);
}

i32 file_operation(OpNode *node, Scalar *subject, int context, i32 *marks) {
    int n = node->count < MARK_COUNT ? node->count : MARK_COUNT - 1;
    i32 values = marks[n > 0 ? n : 0] - marks[0];
    switch (node->op) {
    case OP_OPEN: {  // the handle's line counter restarts with the new file
        Symbol *sym = handle_or(node, marks, values, nullptr);
        if (!sym) return put(marks, &scalar_undef);
        Scalar *name = ST(2);
        const char *text = scalar_to_string(name);
        if (!io_open(sym, text ? text : "", text ? name->length : 0))
            return put(marks, &scalar_undef);
        symbol_file_handle(sym)->line_number = 0;
        return put_number(subject, marks, 1);
    }
    case OP_CLOSE: {  // the default output handle without an operand
        Symbol *sym = has_first_operand(node) ? handle_symbol(node, ST(1)) : default_output_symbol;
        if (!sym) sym = main_symbol("ARGV");
        return put_truth(marks, io_close(sym, true));
    }
    case OP_EOF:  // the last-read handle without an operand; eof() is the @ARGV walk
        if (!has_first_operand(node)) {
            if (!last_read_handle) return put_truth(marks, true);
            return put_truth(marks, io_eof(last_read_handle));
        }
        return put_truth(marks, io_eof(handle_symbol(node, ST(1))));
    case OP_GETC: {  // one byte of the handle, STDIN without an operand
        Symbol *sym = has_first_operand(node) ? handle_symbol(node, ST(1)) : main_symbol("STDIN");
        if (!sym) sym = main_symbol("ARGV");
        FileHandle *fh = record_of(sym);
        if (!fh || !fh->input || !(fh->input->mode & STREAM_READ)) {
            errno = EBADF;
            return put(marks, &scalar_undef);
        }
        int c = stream_getc(fh->input);
        if (c < 0) return put(marks, &scalar_undef);
        char byte = (char)c;
        scalar_set_text(subject, &byte, 1);
        scalar_set_magic(subject);
        return put(marks, subject);
    }
    case OP_TELL:  // the position of the handle, or of the last-read one
        return put_number(subject, marks,
                          io_tell(handle_or(node, marks, values, last_read_handle)));
    case OP_SEEK:
        return put_truth(marks, io_seek(handle_or(node, marks, values, nullptr),
                                        number_to_int32(scalar_to_number(ST(2))),
                                        number_to_int16(scalar_to_number(ST(3)))));
    case OP_READ: case OP_SYSREAD: case OP_RECV:
        return read_operation(node, subject, marks, values);
    case OP_SYSWRITE: case OP_SEND:
        return write_operation(node, subject, marks, values);
    case OP_FCNTL: case OP_SYSIOCTL: {  // -1 is undefined, 0 the true "0 but true"
        Symbol *sym = handle_or(node, marks, values, last_read_handle);
        int func = number_to_int16(scalar_to_number(ST(2)));
        int r = io_ctl(node->op, sym, func, values >= 3 ? ST(3) : nullptr);
        if (r == -1) return put(marks, &scalar_undef);
        if (r == 0) {
            scalar_set_text(subject, "0 but true", 10);
            scalar_set_magic(subject);
            return put(marks, subject);
        }
        return put_number(subject, marks, r);
    }
    case OP_FILENO: {  // the descriptor of the handle's input stream
        FileHandle *fh = has_first_operand(node) ? record_of(handle_symbol(node, ST(1))) : nullptr;
        if (!fh || !fh->input) return put(marks, &scalar_undef);
        return put_number(subject, marks, stream_fileno(fh->input));
    }
    case OP_BINMODE: {  // this host has no text mode: an open handle is already binary
        FileHandle *fh = has_first_operand(node) ? record_of(handle_symbol(node, ST(1))) : nullptr;
        if (!fh || !fh->input) return put(marks, &scalar_undef);
        return put_truth(marks, stream_fileno(fh->input) >= 0);
    }
    default:
        (void)context;
        fatal_error("panic: file_operation %s", op_name(node->op));
    }
}
