// File handles: open with its mode prefixes, close, the <> walk over @ARGV with in-place
// editing, eof, tell, seek and device control.
// Invariants: a handle's output stream is null or the same stream as its input stream;
// descriptors 0-2 are never closed by a re-open (the new file is moved onto them); an
// in-place edit writes a temporary file beside the edited one and replaces the original
// only once that file has been written and closed without error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exec/exec.h"
#include "host/filestat.h"
#include "host/host.h"
#include "platform/platform.h"
#include "platform/tempfiles.h"

// The highest descriptor that belongs to the process's standard streams.
constexpr int LAST_STANDARD_FD = 2;

// The status of the file io_open opened last (the in-place edit reads it).
static struct stat opened_status;

static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static const char *skip_space(const char *p, const char *end) {
    while (p < end && is_space((u8)*p)) p++;
    return p;
}

// ---------------------------------------------------------------------------------------
// close

// Closes a handle's streams as close does, without touching $. or the type. 1 when every
// stream closed cleanly (for a pipe: when its command succeeded).
static int close_streams(FileHandle *fh, bool record_status) {
    int ok = 1;
    HostStream *in = fh->input, *out = fh->output;
    if (fh->type == '|') {
        int r = pipe_close(in);
        if (record_status) child_status = r;
        ok = r == 0;
    } else if (fh->type != '-') {
        if (out && out != in && stream_close(out) < 0) ok = 0;
        int r = stream_close(in);
        if (!(out && out != in)) ok = r == 0;
    }
    fh->input = fh->output = nullptr;
    return ok;
}

int io_close(Symbol *sym, bool explicit_close) {
    if (!sym) sym = symbol_lookup("ARGV", 0);
    if (!sym) {
        errno = EBADF;
        return 0;
    }
    FileHandle *fh = symbol_file_handle(sym);
    if (!fh) {
        if (warnings_enabled && explicit_close)
            warn_message("Close on unopened file <%s>", symbol_name(sym));
        errno = EBADF;
        return 0;
    }
    int ok = 0;
    if (fh->input) ok = close_streams(fh, true);
    else errno = EBADF;
    if (explicit_close) fh->line_number = 0;
    fh->type = ' ';
    return ok;
}

// ---------------------------------------------------------------------------------------
// open

// What a busy handle was on when it sat on a standard descriptor: the new file moves there.
struct SavedStream {
    HostStream *input;
    HostStream *output;
    char type;
};

// Opening, first: the handle's old streams are closed, except a stream on a standard
// descriptor, which is remembered so the new file can take its place.
static SavedStream release_old_streams(Symbol *sym, FileHandle *fh) {
    SavedStream saved{nullptr, nullptr, ' '};
    if (!fh->input) return saved;
    if (fh->type == '-') {
        fh->input = fh->output = nullptr;
        return saved;
    }
    int fd = stream_fileno(fh->input);
    if (fd >= 0 && fd <= LAST_STANDARD_FD) {
        saved.input = fh->input;
        saved.output = fh->output;
        saved.type = fh->type;
        fh->input = fh->output = nullptr;
        return saved;
    }
    if (!close_streams(fh, false))
        warn_message("Warning: unable to close filehandle %s properly.\n", symbol_name(sym));
    return saved;
}

// Duplication: "<&NAME", ">&2" and the like. The named handle's pending output is written
// first, so what went through either handle stays in order.
static HostStream *open_duplicate(const char *p, const char *end, const char *mode) {
    p = skip_space(p, end);
    int fd;
    if (p < end && *p >= '0' && *p <= '9') {
        fd = atoi(p);
    } else {
        char *name = copy_string_n(p, (u32)(end - p));
        Symbol *other = symbol_lookup(name, 0);
        mem_free(name);
        FileHandle *ofh = other ? symbol_file_handle(other) : nullptr;
        if (!ofh) {
            errno = EINVAL;
            return nullptr;
        }
        fd = ofh->input ? stream_fileno(ofh->input) : -1;
        if (ofh->output) {
            int saved = errno;
            stream_flush(ofh->output);
            errno = saved;
        }
    }
    if (fd < 0) {
        errno = EBADF;
        return nullptr;
    }
    if (fd == 1 || fd == 2) {
        int saved = errno;
        stream_flush(fd == 1 ? host_stdout : host_stderr);
        errno = saved;
    }
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    HostStream *s = stream_fdopen(copy, mode);
    if (!s) {
        int err = errno;
        close(copy);
        errno = err;
    }
    return s;
}

// Opening the new file: the stream for the (trimmed) name with its mode prefix. Sets *type and
// *writing.
static HostStream *open_stream(const char *p, const char *end, bool update, char *type,
                               bool *writing) {
    char mode[3] = {0, 0, 0};
    if (update) mode[1] = '+';
    *type = p < end ? *p : 0;
    if (*type == '|') {
        p = skip_space(p + 1, end);
        *writing = true;
        char *command = copy_string_n(p, (u32)(end - p));
        HostStream *s = pipe_open(command, "w");
        mem_free(command);
        return s;
    }
    if (*type == '>' || *type == '<') {
        p++;
        if (*type == '>') {
            *writing = true;
            mode[0] = 'w';
            if (p < end && *p == '>') {
                mode[0] = 'a';
                *type = 'a';
                p++;
            }
        } else {
            mode[0] = 'r';
            p = skip_space(p, end);
        }
        if (p < end && *p == '&') return open_duplicate(p + 1, end, mode);
        p = skip_space(p, end);
        if (end - p == 1 && *p == '-') {
            *type = '-';
            return mode[0] == 'r' ? host_stdin : host_stdout;
        }
        char *name = copy_string_n(p, (u32)(end - p));
        HostStream *s = stream_open(name, mode);
        mem_free(name);
        return s;
    }
    if (end > p && end[-1] == '|') {
        end--;
        while (end > p && is_space((u8)end[-1])) end--;
        p = skip_space(p, end);
        *type = '|';
        char *command = copy_string_n(p, (u32)(end - p));
        HostStream *s = pipe_open(command, "r");
        mem_free(command);
        return s;
    }
    *type = '<';
    p = skip_space(p, end);
    if (end - p == 1 && *p == '-') {
        *type = '-';
        return host_stdin;
    }
    char *name = copy_string_n(p, (u32)(end - p));
    HostStream *s = stream_open(name, "r");
    mem_free(name);
    return s;
}

// Opening, last: the new stream takes the place of the saved one on its standard
// descriptor. A pipe keeps its own stream (the pipe layer knows it by that record); any
// other file moves into the saved stream, so the host's standard stream stays the one in use.
static HostStream *move_onto_saved(Symbol *sym, HostStream *fresh, char type,
                                   const SavedStream &saved) {
    if (saved.output && saved.output != saved.input) stream_close(saved.output);
    if (fresh == saved.input) return fresh;
    if (saved.type == '|') {
        // A pipe is closed through the pipe layer, which waits for its command; the new
        // stream then takes the descriptor the pipe had.
        int fd = stream_fileno(saved.input);
        if (pipe_close(saved.input) != 0)
            warn_message("Warning: unable to close filehandle %s properly.\n", symbol_name(sym));
        if (stream_move_to(fresh, fd) < 0) return nullptr;
        return fresh;
    }
    if (type == '-') {
        // A standard stream is never closed: its descriptor is only copied.
        stream_flush(saved.input);
        stream_flush(fresh);
        if (dup2(stream_fileno(fresh), stream_fileno(saved.input)) < 0) return nullptr;
        return saved.input;
    }
    if (type == '|') {
        stream_flush(saved.input);
        if (stream_move_to(fresh, stream_fileno(saved.input)) < 0) return nullptr;
        return fresh;
    }
    if (stream_take_over(saved.input, fresh) < 0) return nullptr;
    return saved.input;
}

int io_open(Symbol *sym, const char *name, u32 len) {
    char *copy = copy_string_n(name, len);
    const char *p = copy, *end = copy + len;
    while (end > p && is_space((u8)end[-1])) end--;

    FileHandle *&fh = symbol_file_handle(sym);
    if (!fh) fh = filehandle_new();
    SavedStream saved = release_old_streams(sym, fh);

    bool update = false, writing = false;
    if (end - p >= 2 && *p == '+' && end[-1] != '|') {
        update = true;
        writing = true;
        p++;
    }
    char type;
    HostStream *s = open_stream(p, end, update, &type, &writing);
    fh->type = type;
    bool ok = s != nullptr;
    if (!ok && warnings_enabled && type == '<' && memchr(p, '\n', (size_t)(end - p)))
        warn_message("Unsuccessful %s on filename containing newline", "open");
    mem_free(copy);

    if (ok && type != '|' && type != '-') stat_cache_take(stream_fileno(s));
    if (ok && type != '|' && type != '-' && fstat(stream_fileno(s), &opened_status) < 0) {
        int err = errno;
        stream_close(s);
        errno = err;
        ok = false;
    }
    if (ok && saved.input) {
        HostStream *moved = move_onto_saved(sym, s, type, saved);
        if (!moved && saved.type == '|') saved.input = saved.output = nullptr;
        if (!moved) {
            int err = errno;
            if (type == '|') pipe_close(s);
            else if (type != '-') stream_close(s);
            errno = err;
            ok = false;
        }
        s = moved;
    }
    if (!ok) {
        fh->input = saved.input;
        fh->output = saved.output;
        fh->type = saved.input ? saved.type : ' ';
        return 0;
    }
    // Programs the script runs inherit the standard descriptors, whatever file is on them.
    int fd = stream_fileno(s);
    if (fd >= 0 && fd <= LAST_STANDARD_FD) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    fh->input = s;
    fh->output = writing ? s : nullptr;
    return 1;
}

// ---------------------------------------------------------------------------------------
// In-place editing

// The edit under way: the new text goes to a temporary file in the edited file's
// directory, which replaces the original when the file has been read to its end.
struct InplaceEdit {
    char *name;
    char *temp_name;
    char *backup_name;  // null without a backup suffix
    HostStream *out;
};

static InplaceEdit edit;
static Symbol *argvout_symbol;

static void select_handle(Symbol *sym) {
    FileHandle *&fh = symbol_file_handle(sym);
    if (!fh) fh = filehandle_new();
    default_output_symbol = sym;
    current_output_symbol = sym;
    current_output = fh;
}

static void forget_edit() {
    host_temp_forget(edit.temp_name);
    mem_free(edit.name);
    mem_free(edit.temp_name);
    mem_free(edit.backup_name);
    edit = InplaceEdit{};
}

// Ends the edit under way: the temporary file becomes the file (the old one going to the
// backup name first), or, when it could not be written completely, is removed and the
// original stays as it was.
static void finish_edit() {
    if (!edit.name) return;
    int saved = errno;  // the renames are the walk's own business, not the script's
    int err = 0;
    FileHandle *fh = argvout_symbol ? symbol_file_handle(argvout_symbol) : nullptr;
    // When the script closed or re-opened ARGVOUT itself, what it wrote is what it wanted.
    if (fh && fh->input && fh->input == edit.out) {
        int pending = edit.out->error ? edit.out->error_number : 0;
        if (!io_close(argvout_symbol, false)) err = pending ? pending : errno ? errno : EIO;
    }
    if (!err && edit.backup_name) {
        unlink(edit.backup_name);
        if (rename(edit.name, edit.backup_name) < 0) err = errno;
    }
    if (!err && rename(edit.temp_name, edit.name) < 0) {
        err = errno;
        if (edit.backup_name) rename(edit.backup_name, edit.name);
    }
    if (err) {
        unlink(edit.temp_name);
        warn_message("Can't do inplace edit on %s: %s", edit.name, host_error_text(err));
    }
    forget_edit();
    errno = saved;
}

// At the end of the run the edit under way is finished as at the end of its file (a script
// that stopped early with last or exit wrote what it wanted), unless a fatal error ended
// the run: then the half-written text is dropped and the file keeps its old text.
static void finish_edit_at_exit() {
    if (!host_failing) {
        finish_edit();
    } else if (edit.name) {
        unlink(edit.temp_name);
        forget_edit();
    }
}

// Opens ARGVOUT on a new temporary file beside name with the edited file's mode; false
// with errno set when that cannot be done.
static bool start_edit(const char *name, const struct stat &st, const char *backup) {
    static bool exit_handler_registered;
    if (!exit_handler_registered) {
        if (atexit(finish_edit_at_exit) != 0) return false;
        exit_handler_registered = true;
    }
    const char *slash = strrchr(name, '/');
    u32 dir_length = slash ? (u32)(slash - name + 1) : 0;
    char *templ = (char *)mem_alloc(dir_length + 9);
    memcpy(templ, name, dir_length);
    strcpy(templ + dir_length, "wkXXXXXX");
    int fd = host_make_temp(templ);
    if (fd < 0) {
        mem_free(templ);
        return false;
    }
    host_temp_register(templ);
    int saved = errno;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (fchmod(fd, st.st_mode & 07777) < 0 || fchown(fd, st.st_uid, st.st_gid) < 0) {
        // The owner may not be ours to give; the mode is set again in case the order mattered.
        fchmod(fd, st.st_mode & 07777);
    }
    errno = saved;
    HostStream *s = stream_fdopen(fd, "w");
    if (!s) {
        int err = errno;
        close(fd);
        unlink(templ);
        host_temp_forget(templ);
        mem_free(templ);
        errno = err;
        return false;
    }
    FileHandle *&fh = symbol_file_handle(argvout_symbol);
    if (!fh) fh = filehandle_new();
    if (fh->input) io_close(argvout_symbol, false);
    fh->input = fh->output = s;
    fh->type = '>';
    edit.name = copy_string(name);
    edit.temp_name = templ;
    edit.backup_name = backup ? copy_string(backup) : nullptr;
    edit.out = s;
    return true;
}

// The file name of an @ARGV element as open reads it, for the edit's renames.
static char *trimmed_name(Scalar *v) {
    const char *p = v->text, *end = p + v->length;
    while (end > p && is_space((u8)end[-1])) end--;
    p = skip_space(p, end);
    return copy_string_n(p, (u32)(end - p));
}

// Sets up the in-place edit of the file just opened on ARGV. false when the file is to be
// skipped (ARGV is then closed).
static bool begin_inplace(Symbol *argv, Scalar *argv_name) {
    struct stat st = opened_status;
    char *name = trimmed_name(argv_name);
    bool ok = false;
    char *backup = nullptr;
    if (!S_ISREG(st.st_mode)) {
        warn_message("Can't do inplace edit: %s is not a regular file", name);
    } else {
        struct stat bst;
        if (*inplace_extension) {
            u32 n = (u32)strlen(name), m = (u32)strlen(inplace_extension);
            backup = (char *)mem_alloc(n + m + 1);
            memcpy(backup, name, n);
            memcpy(backup + n, inplace_extension, m + 1);
        }
        int saved = errno;
        bool same_file = backup && stat(backup, &bst) == 0 && bst.st_dev == st.st_dev &&
                         bst.st_ino == st.st_ino;
        errno = saved;
        if (same_file) {
            warn_message("Can't do inplace edit: %s > 14 characters", backup);
        } else {
            errno = 0;
            ok = start_edit(name, st, backup);
            if (!ok) warn_message("Can't do inplace edit on %s: %s", name, host_error_text(errno));
        }
    }
    if (ok) select_handle(argvout_symbol);
    else io_close(argv, false);
    mem_free(backup);
    mem_free(name);
    return ok;
}

HostStream *io_next_argv(Symbol *argv) {
    if (!argvout_symbol) argvout_symbol = symbol_lookup("ARGVOUT", SYMBOL_CREATE);
    finish_edit();  // the previous file has been read to its end
    Array *names = symbol_add_array(argv) ? symbol_array(argv) : nullptr;
    while (names && names->fill >= 0) {
        Scalar *element = array_shift(names);
        Scalar *v = symbol_value(argv);
        scalar_copy(v, element ? element : &scalar_undef);
        if (element) scalar_free(element);
        scalar_set_magic(v);
        const char *text = scalar_to_string(v);
        if (!io_open(argv, text, v->length)) {
            warn_message("Can't open %s: %s\n", text, host_error_text(errno));
            continue;
        }
        FileHandle *fh = symbol_file_handle(argv);
        if (!inplace_extension) return fh->input;
        if (v->length == 1 && text[0] == '-') {
            select_handle(symbol_lookup("STDOUT", SYMBOL_CREATE));
            return fh->input;
        }
        if (begin_inplace(argv, v)) return fh->input;
    }
    if (inplace_extension) select_handle(symbol_lookup("STDOUT", SYMBOL_CREATE));
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// eof, tell, seek, fcntl and ioctl

int io_eof(Symbol *sym) {
    bool walk = !sym;
    if (walk && !(sym = symbol_lookup("ARGV", 0))) return 1;
    FileHandle *fh = symbol_file_handle(sym);
    if (!fh) return 1;
    while (fh->input && (fh->input->mode & STREAM_READ)) {
        int saved = errno;
        int c = stream_getc(fh->input);
        errno = saved;
        if (c >= 0) {
            stream_ungetc(c, fh->input);
            return 0;
        }
        if (!walk || !io_next_argv(sym)) return 1;
    }
    return 1;
}

i32 io_tell(Symbol *sym) {
    FileHandle *fh = sym ? symbol_file_handle(sym) : nullptr;
    if (fh && fh->input) return (i32)stream_tell(fh->input);
    if (warnings_enabled) warn_message("tell() on unopened file");
    errno = EBADF;
    return -1;
}

int io_seek(Symbol *sym, i32 position, int whence) {
    FileHandle *fh = sym ? symbol_file_handle(sym) : nullptr;
    if (fh && fh->input) {
        if (whence < 0 || whence > 2) {
            errno = EINVAL;
            return 0;
        }
        static const int whences[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        return stream_seek(fh->input, position, whences[whence]) == 0;
    }
    if (warnings_enabled) warn_message("seek() on unopened file");
    errno = EBADF;
    return 0;
}

// The size of the buffer a string argument of ioctl gets, and the byte placed after it to
// see whether the call wrote past it.
constexpr u32 CONTROL_BUFFER = 256;
constexpr char CONTROL_GUARD = 17;

int io_ctl(int code, Symbol *sym, int func, Scalar *arg) {
    FileHandle *fh = sym ? symbol_file_handle(sym) : nullptr;
    if (!fh || !fh->input || !arg) {
        errno = EBADF;
        return -1;
    }
    bool is_string = scalar_text_valid(arg) || !arg->number_valid;
    unsigned long argument = 0;
    if (is_string) {
        scalar_to_string(arg);
        if (arg->length < CONTROL_BUFFER) {
            u32 old = arg->text ? arg->length : 0;
            scalar_grow(arg, CONTROL_BUFFER + 1);
            memset(arg->text + old, 0, CONTROL_BUFFER - old);
            arg->length = CONTROL_BUFFER;
            arg->flags |= SCALAR_TEXT_VALID;
            arg->number_valid = 0;
        } else {
            scalar_grow(arg, (u32)arg->length + 1);
        }
        arg->text[arg->length] = CONTROL_GUARD;
        argument = (unsigned long)arg->text;
    } else {
        argument = (unsigned long)(long)number_to_int32(arg->value.number);
    }
    if (code == OP_FCNTL) fatal_error("fcntl is not implemented");
    int result = ioctl(stream_fileno(fh->input), (unsigned long)(u32)func, argument);
    if (result > 0) result &= 0xffff;
    if (is_string) {
        if (arg->text[arg->length] != CONTROL_GUARD) fatal_error("Return value overflowed string");
        arg->text[arg->length] = 0;
        scalar_set_magic(arg);
    }
    return result < 0 ? -1 : result;
}
