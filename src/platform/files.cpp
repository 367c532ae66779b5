// Files and directories by name over POSIX: stat, lstat and fstat into HostStat, the
// first block of a file, directory listings, and the name operations.
// Every call retries on EINTR where POSIX lets it fail that way; descriptors opened here
// are close-on-exec and always closed again before returning.
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/files.h"

// Wraps POSIX file calls so that callers see HostStat and plain integers instead of system types.
// The three status functions and host_read_head pass their struct stat through here, which copies
// each field with a cast to its fixed width. Failures come back as -1 or null with errno telling
// why, so functions that must close something after a failure save errno first and put it back.
static void fill(HostStat *to, const struct stat &st) {
    to->device = (u64)st.st_dev;
    to->inode = (u64)st.st_ino;
    to->mode = (u32)st.st_mode;
    to->links = (u64)st.st_nlink;
    to->uid = (u32)st.st_uid;
    to->gid = (u32)st.st_gid;
    to->rdev = (u64)st.st_rdev;
    to->size = (i64)st.st_size;
    to->atime = (i64)st.st_atime;
    to->mtime = (i64)st.st_mtime;
    to->ctime = (i64)st.st_ctime;
    to->block_size = (i64)st.st_blksize;
    to->blocks = (i64)st.st_blocks;
}

// FILE_LINK can only come from a mode taken with host_lstat, since stat follows links to their
// target.
HostFileKind host_file_kind(u32 mode) {
    mode_t m = (mode_t)mode;
    if (S_ISREG(m)) return FILE_REGULAR;
    if (S_ISDIR(m)) return FILE_DIRECTORY;
    if (S_ISCHR(m)) return FILE_CHARACTER;
    if (S_ISBLK(m)) return FILE_BLOCK;
    if (S_ISFIFO(m)) return FILE_FIFO;
    if (S_ISSOCK(m)) return FILE_SOCKET;
    if (S_ISLNK(m)) return FILE_LINK;
    return FILE_OTHER;
}

int host_stat(const char *path, HostStat *to) {
    struct stat st;
    if (stat(path, &st) < 0) return -1;
    fill(to, st);
    return 0;
}

int host_lstat(const char *path, HostStat *to) {
    struct stat st;
    if (lstat(path, &st) < 0) return -1;
    fill(to, st);
    return 0;
}

int host_fstat(int fd, HostStat *to) {
    struct stat st;
    if (fstat(fd, &st) < 0) return -1;
    fill(to, st);
    return 0;
}

long host_read_head(const char *path, char *buf, u32 n, HostStat *to) {
    int fd;
    // O_NONBLOCK lets the open of a fifo with no writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    do fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // Restored at the end, so a failed fstat or read, such as EISDIR on a directory, leaves no
    // trace in errno once the open has succeeded.
    int saved = errno;
    struct stat st;
    if (fstat(fd, &st) == 0) fill(to, st);
    // A fifo or device opened without blocking gives what is there at once.
    long got = 0;
    // A read may give fewer bytes than asked, so this goes on until n bytes, the end of the file
    // or an error; bytes already read still count.
    while (got < (long)n) {
        ssize_t r = read(fd, buf + got, n - (u32)got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += r;
    }
    close(fd);
    errno = saved;
    return got;
}

char *host_directory_names(const char *path, u32 *size, u32 *count) {
    DIR *d = opendir(path);
    if (!d) return nullptr;
    u32 capacity = 256, used = 0, n = 0;
    char *names = (char *)mem_alloc(capacity);
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart, so
        // it is cleared before each call.
        errno = 0;
        struct dirent *e = readdir(d);
        if (!e) break;
        u32 len = (u32)strlen(e->d_name);
        // Leaves room for the name, its NUL and one spare byte: with 250 bytes used, a 5-letter
        // name needs 257, and 256 grows to 512.
        if (used + len + 2 > capacity) {
            while (used + len + 2 > capacity) capacity *= 2;
            names = (char *)mem_realloc(names, capacity);
        }
        memcpy(names + used, e->d_name, len + 1);
        used += len + 1;
        n++;
    }
    // Taken before closedir, which may change errno.
    int err = errno;
    closedir(d);
    if (err) {
        mem_free(names);
        errno = err;
        return nullptr;
    }
    *size = used;
    *count = n;
    // The caller owns the buffer and releases it with mem_free.
    return names;
}

int host_chdir(const char *path) { return chdir(path); }
// The mask drops file type bits, so a whole mode from HostStat can be passed; the process's umask
// still applies.
int host_mkdir(const char *path, u32 mode) { return mkdir(path, (mode_t)(mode & 07777)); }
int host_rmdir(const char *path) { return rmdir(path); }
int host_rename(const char *from, const char *to) { return rename(from, to); }
int host_unlink(const char *path) { return unlink(path); }
int host_chmod(const char *path, u32 mode) { return chmod(path, (mode_t)(mode & 07777)); }

int host_utime(const char *path, i64 atime, i64 mtime) {
    // Times are set to whole seconds, with the microseconds zero.
    struct timeval times[2] = {{(time_t)atime, 0}, {(time_t)mtime, 0}};
    return utimes(path, times);
}

int host_truncate_fd(int fd, i64 length) {
    int r;
    do r = ftruncate(fd, (off_t)length);
    while (r < 0 && errno == EINTR);
    return r;
}

int host_truncate_path(const char *path, i64 length) {
    int fd;
    // Without O_CREAT a missing file is an error and is not created.
    do fd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    int r = host_truncate_fd(fd, length);
    // Saved so that close cannot replace the reason a truncation failed.
    int err = errno;
    close(fd);
    errno = err;
    return r;
}
