// The Hash: a chained table with 16-bit hash codes, split at 80 % bucket fill, with an
// iterator kept in the record; a symbol table is a Hash with coefficient count 0.
#pragma once

#include "values/scalar.h"

struct HashEntry {
    HashEntry *next;
    char *key;      // private copy with a terminating zero byte, in the same block as the
                    // record (a dbm iteration's pseudo-entry has its own)
    Scalar *value;  // a Symbol in a symbol table
    u16 hash;
    u16 key_length;
};

struct Hash {
    HashEntry **buckets;  // max + 1 chain heads; null until first needed
    i32 max;              // bucket count - 1 (a mask)
    i32 split_threshold;
    i32 fill;             // non-empty buckets
    i32 iter_bucket;      // -1 when no iteration is under way
    HashEntry *iter_entry;
    SearchPattern *patterns;  // symbol tables: patterns compiled in this package
    char *package_name;       // symbol tables: the package's name
    DbmFile *dbm;
    u8 coefficients;          // 128 for an ordinary Hash, 0 for a symbol table
    // A large Hash's shortcut to its entries: slot (code & index_mask) holds the entry of
    // that hash code found or stored last, or null. Lookups try it before the chain; it
    // never changes which entry a key finds, nor the order of the chains.
    HashEntry **index;
    i32 index_mask;
};

// Largest bucket count a Hash may split to.
constexpr i32 HASH_MAX_BUCKETS = 65536;

Hash *hash_new(int coefficients);
u16 hash_code(Hash *h, const char *key, u32 len);
Scalar *hash_fetch(Hash *h, const char *key, u32 len, bool create);
int hash_store(Hash *h, const char *key, u32 len, Scalar *value, u16 code);
Scalar *hash_delete(Hash *h, const char *key, u32 len);
void hash_clear(Hash *h, bool clear_dbm);
void hash_free(Hash *h, bool clear_dbm);
i32 hash_iter_init(Hash *h);
HashEntry *hash_iter_next(Hash *h);
char *hash_iter_key(HashEntry *e, u32 *len);
Scalar *hash_iter_value(Hash *h, HashEntry *e);
void hash_split(Hash *h);
