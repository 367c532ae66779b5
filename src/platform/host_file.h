// Files addressed by descriptor and byte position, for record files that are read and
// written in fixed blocks (the dbm page and directory files). Every write goes straight
// to the host, so a store that has returned survives the end of the process.
#pragma once

#include "wick.h"

enum : int { HOST_FILE_READ = 0, HOST_FILE_READ_WRITE = 1, HOST_FILE_CREATE = 2 };

// The permission bits that let the owner read and write a file this host creates.
extern const int HOST_OWNER_READ_WRITE;

// Opens path for reading, or for reading and writing (HOST_FILE_CREATE adds creation
// with the given permission bits, less the process's mask). The descriptor is not handed
// to programs the interpreter runs. A descriptor, or -1 with errno set.
int host_file_open(const char *path, int how, int permissions);
int host_file_close(int fd);
// The file's size in bytes, or -1 with errno set.
i64 host_file_size(int fd);
// Reads up to n bytes at offset: the count read (short only at the end of the file), or
// -1 with errno set.
i64 host_file_read_at(int fd, void *to, size_t n, i64 offset);
// Writes all n bytes at offset: 0, or -1 with errno set (part may have been written).
int host_file_write_at(int fd, const void *from, size_t n, i64 offset);
// The position of the first byte at or after offset that the file holds data for, past
// any hole (a never-written stretch, which reads as zeros); -1 when only holes follow.
// A host that cannot tell gives offset itself.
i64 host_file_next_data(int fd, i64 offset);

// Test builds can make the Nth write from now on fail with EIO (0 switches this off).
void host_file_fail_write_after(long n);
