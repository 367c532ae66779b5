// Descriptor files read and written at byte positions (pread/pwrite), retried over
// interruptions and partial transfers. Nothing is buffered here: a write has reached the
// host when it returns.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host_file.h"

// Each call passes a descriptor and an absolute position straight to the host, so no per-file
// record is kept. The one state shared between calls is the countdown that
// host_file_fail_write_after sets and host_file_write_at uses up.
const int HOST_OWNER_READ_WRITE = S_IRUSR | S_IWUSR;

static long writes_until_failure;

void host_file_fail_write_after(long n) { writes_until_failure = n; }

int host_file_open(const char *path, int how, int permissions) {
    int flags = (how & HOST_FILE_READ_WRITE) ? O_RDWR : O_RDONLY;
    if (how & HOST_FILE_CREATE) flags |= O_CREAT;
    int fd;
    do fd = open(path, flags | O_CLOEXEC, permissions);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int host_file_close(int fd) { return close(fd); }

i64 host_file_size(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return i64(st.st_size);
}

i64 host_file_read_at(int fd, void *to, size_t n, i64 offset) {
    char *p = static_cast<char *>(to);
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, p + done, n - done, off_t(offset + i64(done)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // Zero means the end of the file: 1024 bytes asked for at 1000 in a 1500-byte file give
        // 500.
        if (r == 0) break;
        done += size_t(r);
    }
    return i64(done);
}

i64 host_file_next_data(int fd, i64 offset) {
    int saved = errno;
#ifdef SEEK_DATA
    // This moves the descriptor's own position, which pread and pwrite ignore.
    off_t at = lseek(fd, off_t(offset), SEEK_DATA);
    if (at >= 0) return i64(at);
    bool beyond = errno == ENXIO;
    // Neither outcome counts as an error, so errno is put back; a failure other than ENXIO falls
    // through to offset itself.
    errno = saved;
    if (beyond) return -1;
#endif
    return offset;
}

int host_file_write_at(int fd, const void *from, size_t n, i64 offset) {
    // Set to 2, the first write goes through and the second fails; the count is then 0 and later
    // writes run normally.
    if (writes_until_failure > 0 && --writes_until_failure == 0) {
        errno = EIO;
        return -1;
    }
    const char *p = static_cast<const char *>(from);
    size_t done = 0;
    while (done < n) {
        ssize_t w = pwrite(fd, p + done, n - done, off_t(offset + i64(done)));
        if (w < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (w == 0) {
            errno = ENOSPC;
            return -1;
        }
        done += size_t(w);
    }
    return 0;
}
