// The sdbm database: a pair of files, NAME.dir (a bit array: which nodes of the split tree
// have been split) and NAME.pag (1024-byte pages of key/value pairs), opened, searched and
// changed here. Keys and values are arbitrary bytes; a pair holds at most 1008 of them.
#pragma once

#include "dbm/dbm_file.h"

constexpr u32 DBM_PAGE_SIZE = 1024;
constexpr u32 DBM_DIR_BLOCK_SIZE = 4096;
constexpr u32 DBM_PAIR_MAX = 1008;   // key length + value length
constexpr int DBM_SPLIT_LIMIT = 10;  // splits one store may make

// How to open: read-only, or read-write; DBM_CREATE creates missing files.
enum : int { DBM_READ_ONLY = 0, DBM_READ_WRITE = 1, DBM_CREATE = 2 };

// Opens NAME.pag and NAME.dir; null with errno set (EINVAL for an empty name).
DbmFile *dbm_open(const char *name, int how, int permissions);
// Stores a pair unless the key is there: 0 stored, 1 the key exists (kept), -1 failed.
int dbm_insert(DbmFile *f, DbmDatum key, DbmDatum value);
// Whether an operation has met a read, write or seek failure or an invalid page.
bool dbm_io_error(DbmFile *f);
// The key hash that places a pair: every byte, taken as signed, into hash * 65599 + c.
u32 dbm_hash(const char *key, u32 len);
