// Buffered streams over POSIX descriptors: one buffer per stream, holding either unread
// input (buffer[position..count), filled from buffer + 1 so that one pushed-back byte always
// fits in front) or output not yet written (buffer[0..count)), never both.
// Invariants: a direction switch empties the buffer first (flush, or a seek back over unread
// input); incidental system calls made on the caller's behalf leave errno as they found it.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/platform.h"

// The standard streams exist from the start (constant-initialised), before any start-up
// code runs; their buffers are allocated on first use.
static constexpr HostStream standard_stream(int fd, int mode, bool unbuffered) {
    HostStream s{};
    s.fd = fd;
    s.mode = mode;
    s.unbuffered = unbuffered;
    return s;
}

static HostStream stdin_stream = standard_stream(0, STREAM_READ, false);
static HostStream stdout_stream = standard_stream(1, STREAM_WRITE, false);
static HostStream stderr_stream = standard_stream(2, STREAM_WRITE, true);

HostStream *host_stdin = &stdin_stream;
HostStream *host_stdout = &stdout_stream;
HostStream *host_stderr = &stderr_stream;

// Streams made by stream_open and stream_fdopen, so that a flush of everything (before the
// process ends or runs a program) reaches them. The three standard streams are not listed.
static HostStream **open_streams;
static u32 open_count;
static u32 open_capacity;

// Whether standard output is a terminal: its pending output is then written before the
// process blocks on input and before anything goes to standard error, so prompts and
// messages appear in the order the script produced them.
static int stdout_terminal = -1;

static bool is_standard(HostStream *s) {
    return s == &stdin_stream || s == &stdout_stream || s == &stderr_stream;
}

static bool stdout_is_terminal() {
    if (stdout_terminal < 0) stdout_terminal = host_is_terminal(1) ? 1 : 0;
    return stdout_terminal != 0;
}

static void flush_terminal_stdout(HostStream *s) {
    if (s == &stdout_stream || !stdout_stream.writing || stdout_stream.count == 0) return;
    if (!stdout_is_terminal()) return;
    int saved = errno;
    stream_flush(&stdout_stream);
    errno = saved;
}

static void set_error(HostStream *s) {
    // Standard output's reader has gone: end quietly, unless the script handles SIGPIPE.
    if (errno == EPIPE && s == &stdout_stream && host_broken_pipes_ours()) host_output_gone();
    if (!s->error) s->error_number = errno;
    s->error = true;
}

static void ensure_buffer(HostStream *s) {
    if (!s->buffer) s->buffer = (char *)mem_alloc(STREAM_BUFFER_SIZE + 1);
}

static bool write_all(int fd, const char *p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= (size_t)w;
    }
    return true;
}

static ssize_t read_some(int fd, char *to, size_t n) {
    for (;;) {
        ssize_t r = read(fd, to, n);
        if (r >= 0 || errno != EINTR) return r;
        signal_interrupted();
    }
}

// Mode letters to STREAM_* bits and open(2) flags; -1 for a mode that is not one of
// r, w, a with optional + and b.
static int parse_mode(const char *mode, int *open_flags) {
    int bits, flags;
    switch (mode[0]) {
    case 'r': bits = STREAM_READ; flags = O_RDONLY; break;
    case 'w': bits = STREAM_WRITE; flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': bits = STREAM_WRITE | STREAM_APPEND; flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return -1;
    }
    for (const char *p = mode + 1; *p; p++) {
        if (*p == '+') {
            bits |= STREAM_READ | STREAM_WRITE;
            flags = (flags & ~O_ACCMODE) | O_RDWR;
        } else if (*p != 'b') {
            return -1;
        }
    }
    if (open_flags) *open_flags = flags;
    return bits;
}

static HostStream *stream_new(int fd, int bits) {
    HostStream *s = (HostStream *)mem_calloc(1, sizeof(HostStream));
    s->fd = fd;
    s->mode = bits;
    if (open_count == open_capacity) {
        open_capacity += 16;
        open_streams = (HostStream **)mem_realloc(open_streams, open_capacity * sizeof *open_streams);
    }
    open_streams[open_count++] = s;
    return s;
}

HostStream *stream_open(const char *path, const char *mode) {
    int flags;
    int bits = parse_mode(mode, &flags);
    if (bits < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Descriptors above the standard three are not inherited by programs the script
    // runs; re-opening a standard handle moves the file onto 0-2 with dup2, which
    // clears the flag there.
    int fd;
    do fd = open(path, flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    return stream_new(fd, bits);
}

HostStream *stream_fdopen(int fd, const char *mode) {
    int bits = parse_mode(mode, nullptr);
    if (bits < 0) {
        errno = EINVAL;
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return nullptr;
    int access = flags & O_ACCMODE;
    if (((bits & STREAM_READ) && access == O_WRONLY) ||
        ((bits & STREAM_WRITE) && access == O_RDONLY)) {
        errno = EINVAL;
        return nullptr;
    }
    if ((bits & STREAM_APPEND) && !(flags & O_APPEND)) fcntl(fd, F_SETFL, flags | O_APPEND);
    return stream_new(fd, bits);
}

static void forget(HostStream *s) {
    for (u32 i = 0; i < open_count; i++) {
        if (open_streams[i] == s) {
            open_streams[i] = open_streams[--open_count];
            return;
        }
    }
}

int stream_close(HostStream *s) {
    if (!s) {
        errno = EBADF;
        return -1;
    }
    int result = s->error ? -1 : 0;
    if (stream_flush(s) < 0) result = -1;
    if (s->fd >= 0 && close(s->fd) < 0) result = -1;
    mem_free(s->buffer);
    if (is_standard(s)) {
        // The standard streams stay addressable; further use fails with EBADF.
        int saved_mode = s->mode;
        bool unbuffered = s->unbuffered;
        *s = HostStream{};
        s->fd = -1;
        s->mode = saved_mode;
        s->unbuffered = unbuffered;
    } else {
        forget(s);
        mem_free(s);
    }
    return result;
}

static int flush_one(HostStream *s) {
    if (!s->writing) return 0;
    bool ok = s->fd >= 0 ? write_all(s->fd, s->buffer, s->count) : (errno = EBADF, false);
    s->count = 0;
    s->writing = false;
    if (ok) return 0;
    // Output that could not be written is dropped, so a later flush does not repeat it.
    set_error(s);
    return -1;
}

int stream_flush(HostStream *s) {
    if (s) return flush_one(s);
    int result = 0;
    if (flush_one(&stdout_stream) < 0) result = -1;
    if (flush_one(&stderr_stream) < 0) result = -1;
    for (u32 i = 0; i < open_count; i++)
        if (flush_one(open_streams[i]) < 0) result = -1;
    return result;
}

u32 stream_fill(HostStream *s) {
    if (s->writing && flush_one(s) < 0) return 0;
    if (s->position < s->count) return s->count - s->position;
    if (s->at_eof) return 0;
    if (s->fd < 0 || !(s->mode & STREAM_READ)) {
        errno = EBADF;
        set_error(s);
        return 0;
    }
    ensure_buffer(s);
    flush_terminal_stdout(s);
    ssize_t n = read_some(s->fd, s->buffer + 1, STREAM_BUFFER_SIZE);
    if (n <= 0) {
        s->position = s->count = 0;
        if (n == 0) s->at_eof = true;
        else set_error(s);
        return 0;
    }
    s->position = 1;
    s->count = 1 + (u32)n;
    return (u32)n;
}

int stream_getc_slow(HostStream *s) {
    if (stream_fill(s) == 0) return -1;
    return (u8)s->buffer[s->position++];
}

int stream_ungetc(int c, HostStream *s) {
    if (c < 0) return -1;
    if (s->writing && flush_one(s) < 0) return -1;
    ensure_buffer(s);
    if (s->position > 0) {
        s->buffer[--s->position] = (char)c;
    } else if (s->count <= STREAM_BUFFER_SIZE) {
        memmove(s->buffer + 1, s->buffer, s->count);
        s->buffer[0] = (char)c;
        s->count++;
    } else {
        return -1;
    }
    return (u8)c;
}

size_t stream_read(void *to, size_t n, HostStream *s) {
    char *out = (char *)to;
    size_t done = 0;
    while (done < n) {
        if (s->writing && flush_one(s) < 0) break;
        // A large request with nothing buffered goes straight into the caller's memory.
        if (s->position >= s->count && n - done >= STREAM_BUFFER_SIZE && !s->at_eof &&
            s->fd >= 0 && (s->mode & STREAM_READ)) {
            flush_terminal_stdout(s);
            ssize_t r = read_some(s->fd, out + done, n - done);
            if (r > 0) {
                done += (size_t)r;
                continue;
            }
            if (r == 0) s->at_eof = true;
            else set_error(s);
            break;
        }
        u32 avail = stream_fill(s);
        if (avail == 0) break;
        size_t take = n - done < avail ? n - done : avail;
        memcpy(out + done, s->buffer + s->position, take);
        s->position += (u32)take;
        done += take;
    }
    return done;
}

// Turns the stream to the write direction. Unread input is given back to the file by
// seeking over it, so the bytes land where the reader had got to.
static bool begin_writing(HostStream *s) {
    if (s->fd < 0 || !(s->mode & STREAM_WRITE)) {
        errno = EBADF;
        set_error(s);
        return false;
    }
    if (!s->writing) {
        if (s->position < s->count) {
            int saved = errno;
            if (lseek(s->fd, -(off_t)(s->count - s->position), SEEK_CUR) < 0) errno = saved;
        }
        s->position = s->count = 0;
        s->at_eof = false;
        s->writing = true;
    }
    return true;
}

size_t stream_write(const void *from, size_t n, HostStream *s) {
    if (n == 0) return 0;
    if (!begin_writing(s)) return 0;
    const char *p = (const char *)from;
    if (s->unbuffered) {
        flush_terminal_stdout(s);
        s->writing = false;
        if (write_all(s->fd, p, n)) return n;
        set_error(s);
        return 0;
    }
    ensure_buffer(s);
    if (s->count + n > STREAM_BUFFER_SIZE) {
        if (flush_one(s) < 0) return 0;
        if (n >= STREAM_BUFFER_SIZE) {
            if (write_all(s->fd, p, n)) return n;
            set_error(s);
            return 0;
        }
        s->writing = true;
    }
    memcpy(s->buffer + s->count, p, n);
    s->count += (u32)n;
    // A person watching a terminal sees each line as it is finished.
    if (s == &stdout_stream && memchr(p, '\n', n) && stdout_is_terminal()) {
        int saved = errno;
        if (flush_one(s) < 0) {
            errno = saved;
            return 0;
        }
        errno = saved;
    }
    return n;
}

int stream_puts(const char *text, HostStream *s) {
    size_t n = strlen(text);
    return stream_write(text, n, s) == n ? 0 : -1;
}

int stream_eof(HostStream *s) { return s->at_eof && !s->writing && s->position >= s->count; }

int stream_error(HostStream *s) { return s->error; }

void stream_clear_error(HostStream *s) {
    s->error = false;
    s->error_number = 0;
    s->at_eof = false;
}

int stream_fileno(HostStream *s) { return s->fd; }

i64 stream_tell(HostStream *s) {
    if (s->fd < 0) {
        errno = EBADF;
        return -1;
    }
    // Appended output goes to wherever the end is when it is written, so an append-only
    // stream is always at the end.
    if (s->writing && (s->mode & STREAM_APPEND) && flush_one(s) < 0) return -1;
    bool at_end = (s->mode & STREAM_APPEND) && !(s->mode & STREAM_READ);
    off_t at = lseek(s->fd, 0, at_end ? SEEK_END : SEEK_CUR);
    if (at < 0) return -1;
    if (s->writing) return at + s->count;
    i64 logical = at - (i64)(s->count - s->position);
    return logical < 0 ? 0 : logical;
}

int stream_seek(HostStream *s, i64 offset, int whence) {
    if (s->fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (s->writing && flush_one(s) < 0) return -1;
    if (whence == SEEK_CUR) offset -= (i64)(s->count - s->position);
    if (lseek(s->fd, (off_t)offset, whence) < 0) return -1;
    s->position = s->count = 0;
    s->at_eof = false;
    return 0;
}

bool stream_is_terminal(HostStream *s) { return s->fd >= 0 && host_is_terminal(s->fd); }

int stream_move_to(HostStream *s, int fd) {
    if (s->fd < 0 || fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (s->writing && flush_one(s) < 0) return -1;
    if (s->fd == fd) return 0;
    int r;
    do r = dup2(s->fd, fd);
    while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    close(s->fd);
    s->fd = fd;
    return 0;
}

int stream_take_over(HostStream *keep, HostStream *from) {
    int saved = errno;
    if (keep->writing) flush_one(keep);
    // Unread input of the old file is of no use to the new one.
    keep->position = keep->count = 0;
    if (stream_move_to(from, keep->fd) < 0) return -1;
    errno = saved;
    keep->mode = from->mode;
    keep->writing = false;
    keep->at_eof = false;
    keep->error = false;
    keep->error_number = 0;
    keep->is_pipe = false;
    keep->pid = 0;
    mem_free(from->buffer);
    forget(from);
    mem_free(from);
    return 0;
}
