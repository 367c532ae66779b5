// Files and directories by name on this host: status, the first bytes of a file, the
// names of a directory, and the name operations (chdir, mkdir, rmdir, rename, unlink,
// chmod, utime, truncate). Each returns 0 or a count on success and -1 with errno set.
#pragma once

#include "wick.h"

// The status of a file, with the host's full field widths.
struct HostStat {
    u64 device;
    u64 inode;
    u32 mode;
    u64 links;
    u32 uid;
    u32 gid;
    u64 rdev;
    i64 size;
    i64 atime;
    i64 mtime;
    i64 ctime;
    i64 block_size;
    i64 blocks;
};

// Kinds of file, from the type bits of a mode.
enum HostFileKind : u8 {
    FILE_OTHER, FILE_REGULAR, FILE_DIRECTORY, FILE_CHARACTER, FILE_BLOCK, FILE_FIFO,
    FILE_SOCKET, FILE_LINK
};
HostFileKind host_file_kind(u32 mode);

// Permission and special bits of a mode (the same numbers on every POSIX host).
constexpr u32 MODE_SETUID = 04000, MODE_SETGID = 02000, MODE_STICKY = 01000;
constexpr u32 MODE_OWNER_READ = 0400, MODE_OWNER_WRITE = 0200, MODE_OWNER_EXECUTE = 0100;

int host_stat(const char *path, HostStat *st);
int host_lstat(const char *path, HostStat *st);
int host_fstat(int fd, HostStat *st);
// Opens path for reading, takes its status and reads up to n bytes into buf: the count
// read (0 for a directory or an empty file), or -1 when it cannot be opened.
long host_read_head(const char *path, char *buf, u32 n, HostStat *st);

// Every name of a directory (".", ".." included) in the host's order, each followed by a
// NUL byte, in one buffer from mem_alloc; *size is the bytes used, *count the names.
// Null with errno set when the directory cannot be read.
char *host_directory_names(const char *path, u32 *size, u32 *count);

int host_chdir(const char *path);
int host_mkdir(const char *path, u32 mode);
int host_rmdir(const char *path);
int host_rename(const char *from, const char *to);
int host_unlink(const char *path);
int host_chmod(const char *path, u32 mode);
int host_utime(const char *path, i64 atime, i64 mtime);
int host_truncate_fd(int fd, i64 length);
int host_truncate_path(const char *path, i64 length);
