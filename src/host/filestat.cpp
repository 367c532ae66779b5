// The stat cache and the tests that fill it: one buffer, the last result, the kind of the
// last stat (stat or lstat), and the handle or the name it was of. `_` reuses all of it.
// Invariants: a stat of a handle empties the last name, a stat of a name forgets the last
// handle; a failed stat leaves -1 as the last result, so `_` fails without a system call.
#include <cerrno>

#include "host/filestat.h"
#include "platform/platform.h"
#include "values/values.h"

static HostStat buffer;
static int last_result = -1;
static u8 last_kind = STAT_KIND_STAT;
static Symbol *last_handle;
static Scalar *last_name;

const HostStat &stat_buffer() { return buffer; }

void stat_cache_take(int fd) {
    int saved = errno;
    HostStat st;
    if (host_fstat(fd, &st) == 0) buffer = st;
    errno = saved;
}

static bool is_underscore(Symbol *sym) { return sym == underscore_symbol(); }

static void set_last_name(const char *text, u32 length) {
    if (!last_name) last_name = scalar_new(0);
    scalar_set_text(last_name, text, length);
}

static void remember_handle(Symbol *handle) {
    last_handle = handle;
    set_last_name("", 0);
    last_kind = STAT_KIND_STAT;
}

static HostStream *input_of(Symbol *sym) {
    FileHandle *fh = sym ? symbol_file_handle(sym) : nullptr;
    return fh ? fh->input : nullptr;
}

static void warn_newline(const char *name, u32 length, const char *operation) {
    if (warnings_enabled && memchr(name, '\n', length))
        warn_message("Unsuccessful %s on filename containing newline", operation);
}

// Stats the named file into the cache (lstat: the link itself).
static int stat_by_name(Scalar *value, bool link) {
    const char *name = scalar_to_string(value);
    u32 length = scalar_length(value);
    last_handle = nullptr;
    set_last_name(name, length);
    last_kind = link ? STAT_KIND_LSTAT : STAT_KIND_STAT;
    last_result = link ? host_lstat(name, &buffer) : host_stat(name, &buffer);
    if (last_result < 0) warn_newline(name, length, link ? "lstat" : "stat");
    return last_result;
}

static int stat_of_stream(HostStream *in) {
    last_result = in && host_fstat(stream_fileno(in), &buffer) == 0 ? 0 : -1;
    if (!in) errno = EBADF;
    return last_result;
}

int io_stat_handle(Symbol *handle) {
    if (handle && is_underscore(handle) && !input_of(handle)) return last_result;
    remember_handle(handle);
    return stat_of_stream(input_of(handle));
}

int io_stat_name(Scalar *name, bool link) { return stat_by_name(name, link); }

int io_file_stat(Symbol *held, Scalar *value) {
    if (!held) return stat_by_name(value, false);
    HostStream *in = input_of(held);
    if (in) {
        remember_handle(held);
        return stat_of_stream(in);
    }
    if (is_underscore(held)) return last_result;
    if (warnings_enabled) warn_message("Stat on unopened file <%s>", symbol_name(held));
    last_handle = nullptr;
    set_last_name("", 0);
    errno = EBADF;
    return last_result = -1;
}

int io_file_lstat(Symbol *held, Scalar *value) {
    if (!held) return stat_by_name(value, true);
    if (!is_underscore(held)) fatal_error("You can't use -l on a filehandle");
    if (last_kind != STAT_KIND_LSTAT) fatal_error("The stat preceding -l _ wasn't an lstat");
    return last_result;
}

// Whether a block of bytes reads as text: odd bytes (controls other than the usual
// white space, bytes with the high bit) are at most a tenth; any NUL makes it binary.
static bool looks_like_text(const u8 *p, long n) {
    long odd = 0;
    for (long i = 0; i < n; i++) {
        u8 c = p[i];
        if (c == 0) {
            odd += n;
            break;
        }
        if (c & 0x80) odd++;
        else if (c < 32 && c != '\n' && c != '\r' && c != '\b' && c != '\t' && c != '\f' &&
                 c != 27)
            odd++;
    }
    return odd * 10 <= n;
}

constexpr u32 TEXT_TEST_BLOCK = 512;

Scalar *io_text_test(bool text, Symbol *held, Scalar *value) {
    Symbol *handle = nullptr;
    if (held && !is_underscore(held)) {
        remember_handle(held);
        handle = held;
    } else if (held) {
        handle = last_handle;
    }
    if (handle) {
        if (input_of(handle)) fatal_error("-T and -B not implemented on filehandles");
        if (warnings_enabled) warn_message("Test on unopened file <%s>", symbol_name(handle));
        errno = EBADF;
        return &scalar_undef;
    }
    const char *name;
    u32 length;
    if (held) {  // `_` after a stat of a name: that name again
        if (!last_name) set_last_name("", 0);
        name = scalar_to_string(last_name);
        length = scalar_length(last_name);
    } else {
        last_handle = nullptr;
        set_last_name(scalar_to_string(value), scalar_length(value));
        name = scalar_to_string(last_name);
        length = scalar_length(last_name);
    }
    u8 block[TEXT_TEST_BLOCK];
    long n = host_read_head(name, (char *)block, TEXT_TEST_BLOCK, &buffer);
    if (n < 0) {
        warn_newline(name, length, "open");
        last_result = -1;
        return &scalar_undef;
    }
    last_result = 0;
    last_kind = STAT_KIND_STAT;
    if (n == 0) {
        if (text && host_file_kind(buffer.mode) == FILE_DIRECTORY) return &scalar_no;
        return &scalar_yes;  // an empty file is both text and binary
    }
    return looks_like_text(block, n) == text ? &scalar_yes : &scalar_no;
}

bool io_can_do(u32 bit, bool effective, const HostStat &st) {
    (void)effective;  // the owner bits decide for every user, as the file tests say
    return (st.mode & bit) != 0;
}
