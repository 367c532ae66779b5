// The Hash: chained buckets keyed by counted byte strings, optionally a cache in front of
// a dbm file. Invariants: the bucket count is a power of two (max is the mask) and at most
// HASH_MAX_BUCKETS; chains are newest-first; fill is exactly the number of non-empty
// buckets; a split never recomputes a hash code; an index slot is null or holds a live
// entry whose code it was looked up by. Iteration order is visible to scripts, so
// the hash functions, head insertion and the split order must stay as they are. Also the
// hashes of Symbols: the magic their elements get and their "used/total" text.
#include <array>
#include <bit>
#include <cstring>
#include <cstdio>

#include "dbm/dbm_file.h"
#include "platform/platform.h"
#include "values/values.h"

// Coefficient i of an ordinary Hash is entry i mod 16 (the list repeats over 128 bytes),
// here already multiplied by 5: in arithmetic modulo 2^16, (h + k * c) * 5 is
// h * 5 + k * (c * 5), so one multiply-add per byte gives the same code.
static const i16 coefficients_by_5[16] = {61 * 5, 59 * 5, 53 * 5, 47 * 5, 43 * 5, 41 * 5,
                                          37 * 5, 31 * 5, 29 * 5, 23 * 5, 17 * 5, 13 * 5,
                                          11 * 5, 7 * 5,  3 * 5,  1 * 5};

// Four steps of that at once: h * 625 + k0 * c0 * 125 + k1 * c1 * 25 + k2 * c2 * 5 + k3 * c3,
// so coefficient i (already times 5) is also multiplied by 5^(3 - i mod 4).
static constexpr std::array<i32, 16> coefficients_by_block = [] {
    std::array<i32, 16> t{};
    const i32 scale[4] = {125, 25, 5, 1};
    const i32 c[16] = {61, 59, 53, 47, 43, 41, 37, 31, 29, 23, 17, 13, 11, 7, 3, 1};
    for (int i = 0; i < 16; i++) t[i] = c[i] * 5 * scale[i % 4];
    return t;
}();

// For a key of n bytes, n at most 16, the code is the sum of byte i times coefficient i
// times 5^(n - i) (all modulo 2^16): one independent multiply per byte, from this table.
static constexpr i32 SHORT_KEY = 16;
static constexpr std::array<std::array<u16, SHORT_KEY>, SHORT_KEY + 1> short_key_weights = [] {
    std::array<std::array<u16, SHORT_KEY>, SHORT_KEY + 1> t{};
    const u32 c[16] = {61, 59, 53, 47, 43, 41, 37, 31, 29, 23, 17, 13, 11, 7, 3, 1};
    for (int n = 1; n <= SHORT_KEY; n++) {
        for (int i = 0; i < n; i++) {
            u32 w = c[i];
            for (int p = 0; p < n - i; p++) w = (w * 5) & 0xffff;
            t[n][i] = u16(w);
        }
    }
    return t;
}();

// A short key's bytes as two words, byte i at bit 8 * (i % 8) of word i / 8, zero past the
// key: read as overlapping pieces that never leave the key, so that only three classes of
// length branch apart, not every length.
static inline void short_key_words(const char *k, u32 n, u64 &lo, u64 &hi) {
    lo = hi = 0;
    if (n >= 8) {
        memcpy(&lo, k, 8);
        u64 tail;
        memcpy(&tail, k + n - 8, 8);
        if (n > 8) hi = tail >> (8 * (16 - n));
    } else if (n >= 4) {
        u32 a, b;
        memcpy(&a, k, 4);
        memcpy(&b, k + n - 4, 4);
        lo = u64(a) | (u64(b) >> (8 * (8 - n))) << 32;
    } else if (n > 0) {
        lo = u64(u8(k[0])) | u64(u8(k[n >> 1])) << 8 | u64(u8(k[n - 1])) << 16;
        lo &= (u64(1) << (8 * n)) - 1;
    }
}

// The code of a key of n bytes, n at most 16: byte i (signed) times its weight, summed, all
// modulo 2^16, in eight 16-bit lanes at once. A weight past the key is zero, as is its byte.
typedef i8 KeyBytes __attribute__((vector_size(8)));
typedef i16 KeyLanes __attribute__((vector_size(16)));
typedef u16 CodeLanes __attribute__((vector_size(16)));

static inline u16 short_key_code(const char *k, u32 n) {
    static_assert(std::endian::native == std::endian::little);
    u64 lo, hi;
    short_key_words(k, n, lo, hi);
    KeyBytes b0, b1;
    memcpy(&b0, &lo, 8);
    memcpy(&b1, &hi, 8);
    // Sign extension to 16 bits, then unsigned lanes, whose products wrap as the code does.
    CodeLanes x0 = (CodeLanes)__builtin_convertvector(b0, KeyLanes);
    CodeLanes x1 = (CodeLanes)__builtin_convertvector(b1, KeyLanes);
    CodeLanes w0, w1;
    memcpy(&w0, short_key_weights[n].data(), 16);
    memcpy(&w1, short_key_weights[n].data() + 8, 16);
    CodeLanes p = x0 * w0 + x1 * w1;
    return u16(p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7]);
}

u16 hash_code(Hash *h, const char *key, u32 len) {
    const i8 *k = reinterpret_cast<const i8 *>(key);  // key bytes count as signed
    if (h->coefficients == 0) {
        // Symbol tables: first, second and last byte, so the bucket (code & 127) is the
        // first byte of the name, which reset relies on.
        int first = len > 0 ? k[0] : 0;
        int second = len > 1 ? k[1] : 0;
        int last = len > 0 ? k[len - 1] : 0;
        return u16(first + 128 * second + 128 * last);
    }
    u32 n = len < h->coefficients ? len : h->coefficients;
    if (n <= u32(SHORT_KEY)) return short_key_code(key, n);
    // Longer keys four bytes at a time; blocks start at multiples of four, so a block's
    // bytes take scales 125, 25, 5, 1. Only the low 16 bits are kept, so the sum may run
    // in 32 bits and be cut once.
    u32 code = 0;
    u32 i = 0;
    for (; i + 4 <= n; i += 4) {
        const i32 *c = &coefficients_by_block[i % 16];
        code = code * 625 + u32(k[i] * c[0]) + u32(k[i + 1] * c[1]) + u32(k[i + 2] * c[2]) +
               u32(k[i + 3] * c[3]);
    }
    for (; i < n; i++) code = code * 5 + u32(k[i] * coefficients_by_5[i % 16]);
    return u16(code);
}

Hash *hash_new(int c) {
    Hash *h = static_cast<Hash *>(mem_calloc(1, sizeof(Hash)));
    h->coefficients = u8(c);
    if (c != 0) {
        h->max = 7;
        h->split_threshold = 5;
    } else {
        h->max = 127;
        h->split_threshold = 128;  // fill never exceeds 128: symbol tables never split
    }
    hash_iter_init(h);
    return h;
}

static void ensure_buckets(Hash *h) {
    if (!h->buckets)
        h->buckets = static_cast<HashEntry **>(mem_calloc(size_t(h->max) + 1, sizeof(HashEntry *)));
}

// Keys are mostly short words: a short key is compared as two overlapping pieces of four
// or eight bytes, which never read outside either key.
static inline u64 load64(const char *p) {
    u64 w;
    memcpy(&w, p, 8);
    return w;
}

static inline u32 load32(const char *p) {
    u32 w;
    memcpy(&w, p, 4);
    return w;
}

static inline bool same_key(const char *a, const char *b, u32 len) {
    if (len > 16) return memcmp(a, b, len) == 0;
    if (len >= 8) return load64(a) == load64(b) && load64(a + len - 8) == load64(b + len - 8);
    if (len >= 4) return load32(a) == load32(b) && load32(a + len - 4) == load32(b + len - 4);
    for (u32 i = 0; i < len; i++)
        if (a[i] != b[i]) return false;
    return true;
}

static inline bool entry_matches(const HashEntry *e, const char *key, u32 len, u16 code) {
    return e->hash == code && e->key_length == len && same_key(e->key, key, len);
}

// An entry and its key copy are one block, the key right after the record: a lookup that
// compares keys reads the memory it has just read the hash code from.
static HashEntry *new_entry(const char *key, u32 len) {
    HashEntry *e = static_cast<HashEntry *>(mem_alloc(sizeof(HashEntry) + len + 1));
    e->key = reinterpret_cast<char *>(e + 1);
    memcpy(e->key, key, len);
    e->key[len] = '\0';
    e->key_length = u16(len);
    return e;
}

static void free_entry(HashEntry *e) { mem_free(e); }

// The index shortcut: large tables only, where a chain walk touches entries scattered over
// megabytes, and at twice the bucket count so that most codes have a slot of their own.
constexpr i32 INDEX_FROM_BUCKETS = 4096;

static inline HashEntry *indexed(Hash *h, const char *key, u32 len, u16 code) {
    if (!h->index) return nullptr;
    HashEntry *e = h->index[code & h->index_mask];
    return e && entry_matches(e, key, len, code) ? e : nullptr;
}

static inline void remember(Hash *h, HashEntry *e) {
    if (h->index) h->index[e->hash & h->index_mask] = e;
}

// An entry about to be freed leaves the index.
static inline void forget(Hash *h, HashEntry *e) {
    if (!h->index) return;
    HashEntry *&slot = h->index[e->hash & h->index_mask];
    if (slot == e) slot = nullptr;
}

static void drop_index(Hash *h) {
    mem_free(h->index);
    h->index = nullptr;
    h->index_mask = 0;
}

// After a split: a fresh, empty index for the new size (none when memory is short, or
// for a dbm cache, which stays small); entries join it as they are found.
static void renew_index(Hash *h) {
    drop_index(h);
    if (h->dbm || h->coefficients == 0 || h->max + 1 < INDEX_FROM_BUCKETS) return;
    i32 slots = 2 * (h->max + 1) > 65536 ? 65536 : 2 * (h->max + 1);
    void *v = mem_realloc_or_null(nullptr, size_t(slots) * sizeof(HashEntry *));
    if (!v) return;
    memset(v, 0, size_t(slots) * sizeof(HashEntry *));
    h->index = static_cast<HashEntry **>(v);
    h->index_mask = slots - 1;
}

// An entry is leaving its chain (prev is the entry before it, or null at the head). If the
// iterator stands on it, step the iterator back to the entry before, or to the end of the
// previous bucket, so that the next step continues with its successor and never reads it.
static void iterator_leaves(Hash *h, HashEntry *e, HashEntry *prev, i32 bucket) {
    if (h->dbm || h->iter_entry != e) return;
    if (prev) {
        h->iter_entry = prev;
    } else {
        h->iter_entry = nullptr;
        h->iter_bucket = bucket - 1;  // -1 for bucket 0: the next step starts there again
    }
}

// A key that is not in memory: the dbm file may have it, or a new empty value is stored.
[[gnu::noinline]] static Scalar *fetch_missing(Hash *h, const char *key, u32 len, bool create,
                                               u16 code) {
    if (h->dbm) {
        DbmDatum found = dbm_fetch(h->dbm, DbmDatum{key, len});
        if (found.bytes) {
            Scalar *v = scalar_new(0);
            scalar_set_text(v, found.bytes, found.length);
            hash_store(h, key, len, v, code);
            return v;
        }
    }
    if (!create) return &scalar_undef;
    Scalar *v = scalar_new(0);
    hash_store(h, key, len, v, code);
    return v;
}

// The lookup itself is small enough to be inlined into the element paths of this file.
static inline Scalar *fetch(Hash *h, const char *key, u32 len, bool create) {
    if (!h) return &scalar_undef;
    if (!h->buckets) {
        if (!create) return &scalar_undef;
        ensure_buckets(h);
    }
    u16 code = hash_code(h, key, len);
    if (HashEntry *e = indexed(h, key, len, code)) return e->value;
    for (HashEntry *e = h->buckets[code & h->max]; e; e = e->next) {
        if (!entry_matches(e, key, len, code)) continue;
        remember(h, e);
        return e->value;
    }
    return fetch_missing(h, key, len, create, code);
}

Scalar *hash_fetch(Hash *h, const char *key, u32 len, bool create) {
    return fetch(h, key, len, create);
}

int hash_store(Hash *h, const char *key, u32 len, Scalar *value, u16 code) {
    if (!h) return 0;
    if (code == 0) code = hash_code(h, key, len);
    ensure_buckets(h);
    HashEntry **head = &h->buckets[code & h->max];
    HashEntry *found = indexed(h, key, len, code);
    for (HashEntry *e = *head; e && !found; e = e->next)
        if (entry_matches(e, key, len, code)) found = e;
    if (found) {
        if (found->value != value) scalar_free(found->value);
        found->value = value;
        remember(h, found);
        return 1;
    }

    HashEntry *e = new_entry(key, len);
    e->next = *head;
    e->value = value;
    e->hash = code;
    *head = e;
    remember(h, e);

    if (!e->next) {
        h->fill++;
        if (h->dbm && h->max >= 63) return 0;  // a dbm cache stays at 64 buckets
        if (h->fill > h->split_threshold) hash_split(h);
    } else if (h->dbm) {
        // A dbm cache keeps one entry per bucket. A caller may still hold the values of
        // the dropped entries, so they become temporaries instead of being freed here.
        HashEntry *old = e->next;
        e->next = nullptr;
        while (old) {
            HashEntry *next = old->next;
            scalar_mark_temp(old->value);
            forget(h, old);
            free_entry(old);
            old = next;
        }
    }
    return 0;
}

// How many buckets ahead a walk over the buckets sends for the head entry: the entries
// lie wherever they were allocated.
constexpr i32 ITERATION_AHEAD = 16;

void hash_split(Hash *h) {
    if (!h || !h->buckets) return;
    i32 oldsize = h->max + 1;
    HashEntry **v = nullptr;
    if (oldsize < HASH_MAX_BUCKETS)
        v = static_cast<HashEntry **>(
            mem_realloc_or_null(h->buckets, 2 * size_t(oldsize) * sizeof(HashEntry *)));
    if (!v) {
        h->split_threshold = h->max + 1;  // stay at this size: fill can never exceed it
        return;
    }
    h->buckets = v;
    memset(v + oldsize, 0, size_t(oldsize) * sizeof(HashEntry *));
    h->max = 2 * oldsize - 1;
    h->split_threshold = h->max * 80 / 100;

    // Entries that stay keep their order; movers are pushed at the head of bucket
    // i + oldsize, so they end up reversed.
    for (i32 i = 0; i < oldsize; i++) {
        // As in a walk of the hash: the head of a bucket some way ahead is sent for.
        if (i + ITERATION_AHEAD < oldsize) {
            if (HashEntry *coming = v[i + ITERATION_AHEAD]) __builtin_prefetch(coming);
        }
        HashEntry **link = &v[i];
        bool had_entries = *link != nullptr;
        while (*link) {
            HashEntry *e = *link;
            if ((e->hash & h->max) == i) {
                link = &e->next;
                continue;
            }
            *link = e->next;
            HashEntry **up = &v[i + oldsize];
            if (!*up) h->fill++;
            e->next = *up;
            *up = e;
        }
        if (had_entries && !v[i]) h->fill--;
    }
    renew_index(h);
}

Scalar *hash_delete(Hash *h, const char *key, u32 len) {
    if (!h || !h->buckets) return nullptr;
    u16 code = hash_code(h, key, len);
    i32 bucket = code & h->max;
    Scalar *result = nullptr;
    HashEntry *prev = nullptr;
    for (HashEntry **link = &h->buckets[bucket]; *link; prev = *link, link = &(*link)->next) {
        HashEntry *e = *link;
        if (!entry_matches(e, key, len, code)) continue;
        *link = e->next;
        if (!h->buckets[bucket]) h->fill--;
        iterator_leaves(h, e, prev, bucket);
        result = scalar_temp_copy(e->value);
        scalar_free(e->value);
        forget(h, e);
        free_entry(e);
        break;
    }
    if (h->dbm) dbm_delete(h->dbm, DbmDatum{key, len});
    return result;
}

// Ends any iteration: a dbm iteration owns its pseudo-entry, which goes with it.
static void iterator_reset(Hash *h) {
    if (h->dbm && h->iter_entry) {
        scalar_free(h->iter_entry->value);
        mem_free(h->iter_entry->key);
        mem_free(h->iter_entry);
    }
    h->iter_bucket = -1;
    h->iter_entry = nullptr;
}

// Deletes every key of the file. Deleting under the key walk can make it skip keys, so
// walks repeat until the file is empty (or a whole walk deletes nothing, as on a
// read-only file). Each key is copied because the next file operation may reuse its bytes.
static void empty_dbm_file(DbmFile *f) {
    for (;;) {
        DbmDatum k = dbm_first_key(f);
        if (!k.bytes) return;
        bool deleted = false;
        char *key = copy_string_n(k.bytes, k.length);
        u32 len = k.length;
        while (key) {
            DbmDatum n = dbm_next_key(f);
            char *next = n.bytes ? copy_string_n(n.bytes, n.length) : nullptr;
            if (dbm_delete(f, DbmDatum{key, len}) == 0) deleted = true;
            mem_free(key);
            key = next;
            len = n.length;
        }
        if (!deleted) return;
    }
}

static void free_entries(Hash *h, bool clear_dbm) {
    iterator_reset(h);
    if (h->dbm && clear_dbm) empty_dbm_file(h->dbm);
    for (i32 i = 0; i <= h->max; i++) {
        HashEntry *e = h->buckets[i];
        while (e) {
            HashEntry *next = e->next;
            scalar_free(e->value);
            free_entry(e);
            e = next;
        }
        h->buckets[i] = nullptr;
    }
    if (h->index) memset(h->index, 0, (size_t(h->index_mask) + 1) * sizeof(HashEntry *));
}

void hash_clear(Hash *h, bool clear_dbm) {
    if (!h) return;
    if (h->buckets) free_entries(h, clear_dbm);
    iterator_reset(h);
    h->fill = 0;
}

void hash_free(Hash *h, bool clear_dbm) {
    if (!h) return;
    if (h->buckets) free_entries(h, clear_dbm);
    iterator_reset(h);
    if (h->dbm) dbm_close(h->dbm);  // the Hash owns the database it is bound to
    drop_index(h);
    mem_free(h->buckets);
    mem_free(h);
}

i32 hash_iter_init(Hash *h) {
    if (!h) return 0;
    iterator_reset(h);
    return h->fill;
}

// A dbm iteration runs over the file's keys through one pseudo-entry. Its key is copied,
// so that fetching the value (which may load another page) cannot invalidate it.
static HashEntry *dbm_iter_next(Hash *h) {
    DbmDatum k;
    if (!h->iter_entry) {
        h->iter_entry = static_cast<HashEntry *>(mem_calloc(1, sizeof(HashEntry)));
        k = dbm_first_key(h->dbm);
    } else {
        k = dbm_next_key(h->dbm);
    }
    HashEntry *e = h->iter_entry;
    mem_free(e->key);
    e->key = nullptr;
    if (!k.bytes) {
        iterator_reset(h);
        return nullptr;
    }
    e->key = copy_string_n(k.bytes, k.length);
    e->key_length = u16(k.length);
    return e;
}

HashEntry *hash_iter_next(Hash *h) {
    if (!h) return nullptr;
    if (h->dbm) return dbm_iter_next(h);
    ensure_buckets(h);
    HashEntry *e = h->iter_entry;
    do {
        if (e) e = e->next;
        if (!e) {
            if (++h->iter_bucket > h->max) {
                h->iter_bucket = -1;  // the next call starts over: each cycles
                h->iter_entry = nullptr;
                return nullptr;
            }
            e = h->buckets[h->iter_bucket];
            // The entries lie wherever they were allocated: the head of a bucket some way
            // ahead is fetched into the cache while the walk gets there.
            // Half way there, that head has arrived, and the entry after it is sent for.
            i32 ahead = h->iter_bucket + ITERATION_AHEAD;
            if (ahead <= h->max) {
                if (HashEntry *coming = h->buckets[ahead]) __builtin_prefetch(coming);
            }
            i32 nearer = h->iter_bucket + ITERATION_AHEAD / 2;
            if (nearer <= h->max) {
                HashEntry *coming = h->buckets[nearer];
                if (coming && coming->next) __builtin_prefetch(coming->next);
            }
        }
    } while (!e);
    h->iter_entry = e;
    return e;
}

char *hash_iter_key(HashEntry *e, u32 *len) {
    *len = e->key_length;
    return e->key;
}

Scalar *hash_iter_value(Hash *h, HashEntry *e) {
    if (!h->dbm) return e->value;
    DbmDatum v = dbm_fetch(h->dbm, DbmDatum{e->key, e->key_length});
    if (!e->value) e->value = scalar_new(0);
    scalar_set_text(e->value, v.bytes, v.bytes ? v.length : 0);
    return e->value;
}

// ---------------------------------------------------------------------------------------
// The hashes of Symbols: elements with the magic of %ENV, %SIG, a dbm file or DB'dbline

Scalar *hash_fill_text(Scalar *subject, Hash *h) {
    if (h->fill == 0) {
        scalar_set_number(subject, 0);
    } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%d/%d", (int)h->fill, (int)h->max + 1);
        scalar_set_string(subject, buf);
    }
    scalar_set_magic(subject);
    return subject;
}

static bool is_env_hash(Symbol *sym, Hash *h) {
    return env_symbol && (sym == env_symbol || h == symbol_hash(env_symbol));
}

static bool is_sig_hash(Symbol *sym, Hash *h) {
    return sig_symbol && (sym == sig_symbol || h == symbol_hash(sig_symbol));
}

// The debugger's breakpoint hash, DB'dbline.
static bool is_dbline_hash(Hash *h) {
    if (!debugger_enabled) return false;
    static Symbol *dbline;
    if (!dbline) dbline = symbol_lookup("DB'dbline", 0);
    return dbline && symbol_hash(dbline) == h;
}

static inline int element_magic(Symbol *sym, Hash *h) {
    if (is_env_hash(sym, h)) return 'E';
    if (is_sig_hash(sym, h)) return 'S';
    if (h->dbm) return 'D';
    if (is_dbline_hash(h)) return 'L';
    return 0;
}

int hash_element_magic(Symbol *sym, Hash *h) { return element_magic(sym, h); }

Scalar *hash_element_for_store(Symbol *sym, Scalar *key) {
    Hash *h = symbol_hash(sym);
    if (!h) h = symbol_hash_of(sym);
    u32 len;
    const char *k = scalar_text(key, &len);
    Scalar *e = fetch(h, k, len, true);
    if (!e || e == &scalar_undef)
        fatal_error("Assignment to non-creatable value, subscript \"%s\"", k);
    int kind = element_magic(sym, h);
    if (kind) scalar_attach_magic(e, sym, kind, k, len);
    return e;
}

Scalar *hash_delete_key(Symbol *sym, Scalar *key) {
    Hash *h = symbol_hash_of(sym);
    u32 len;
    const char *k = scalar_text(key, &len);
    Scalar *s = hash_delete(h, k, len);
    if (is_env_hash(sym, h)) set_environment(k, nullptr);
    if (!s) return &scalar_undef;
    return scalar_mark_temp(s);
}
