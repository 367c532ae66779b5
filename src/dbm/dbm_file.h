// The dbm file operations a dbm-bound Hash calls: fetch, store, delete and the key walk
// over counted byte strings. Nothing here knows of Scalars or of the binding.
// Returned datums point into the file's page buffer and stay valid only until the next
// operation on the same file.
#pragma once

#include "wick.h"

// A counted byte string; a null pointer is "no item".
struct DbmDatum {
    const char *bytes;
    u32 length;
};

// Closes the files and frees the record (the Hash bound to it is being freed).
void dbm_close(DbmFile *f);
DbmDatum dbm_fetch(DbmFile *f, DbmDatum key);
// Stores a pair, replacing an existing value: 0 stored, -1 failed (errno says why).
int dbm_store(DbmFile *f, DbmDatum key, DbmDatum value);
// 0 deleted, -1 not there or failed.
int dbm_delete(DbmFile *f, DbmDatum key);
DbmDatum dbm_first_key(DbmFile *f);
DbmDatum dbm_next_key(DbmFile *f);
