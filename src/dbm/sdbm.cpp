// The sdbm database: pages of pairs packed from the page end downwards behind an array of
// 16-bit offsets, placed by extendible hashing over a bit array of split tree nodes.
// Invariants: the page buffer, when cached_page names it, holds exactly what the file holds
// there and passed the page check; a split writes the new half, then the directory bit,
// then the old half, so every key stays reachable at every step; a key walk yields only
// keys whose lookup lands on the page being walked, so keys a failed split left behind on
// an old page are never seen twice.
#include <cerrno>

#include "dbm/sdbm.h"
#include "platform/host_file.h"
#include "platform/platform.h"

namespace {

constexpr i64 BITS_PER_BLOCK = i64(DBM_DIR_BLOCK_SIZE) * 8;
// Directory blocks kept in memory, direct-mapped by block number. The descent of a lookup
// reads one bit per level, and those bits spread over the blocks as the tree deepens, so
// one cached block would be read again on nearly every lookup of a large file.
constexpr int DIR_CACHE_SLOTS = 32;
// Page masks go up to 2^31 - 1: a tree whose directory asks for more levels is damaged.
constexpr int MAX_DEPTH = 31;
constexpr int PAGE_WORD_LIMIT = int(DBM_PAGE_SIZE / 2);
const char SPLIT_LIMIT_MESSAGE[] = "sdbm: cannot insert after SPLTMAX attempts.\n";

enum : u8 { FILE_READ_ONLY = 1, FILE_IO_ERROR = 2 };

}  // namespace

struct DbmFile {
    int dir_fd;
    int page_fd;
    u8 flags;
    i64 dir_bit_limit;    // bits the directory file holds (its size x 8)
    i64 current_dir_bit;  // directory bit of the page last located
    u32 page_mask;        // hash bits that chose the page last located
    i64 iter_page;        // page of the key walk
    u16 iter_pair;        // last pair returned on that page, from 1
    i64 cached_page;      // page in the page buffer, -1 for none
    char page[DBM_PAGE_SIZE];
    char *dir_block[DIR_CACHE_SLOTS];  // allocated on first use
    i64 dir_block_number[DIR_CACHE_SLOTS];  // block in each slot, -1 for none
};

// ---------------------------------------------------------------------------------------
// Pages. Word 0 counts the offset words that follow, two per pair: the start of the key,
// then the start of the value just below it. All words are little-endian signed 16-bit.

static int page_word(const char *p, int i) {
    return i16(u16(u8(p[2 * i]) | (u8(p[2 * i + 1]) << 8)));
}

static void set_page_word(char *p, int i, int v) {
    p[2 * i] = char(v & 0xff);
    p[2 * i + 1] = char((v >> 8) & 0xff);
}

static int page_pairs(const char *p) { return page_word(p, 0) / 2; }

// A page is usable when its count is even and fits the page, and its pairs lie one below
// the other, between the offset array and the page end. A damaged page fails this check,
// so no offset read from a file can point outside the page.
static bool page_valid(const char *p) {
    int n = page_word(p, 0);
    if (n < 0 || n > PAGE_WORD_LIMIT || n % 2 != 0) return false;
    int floor = (n + 1) * 2;
    int boundary = int(DBM_PAGE_SIZE);
    for (int i = 1; i < n; i += 2) {
        int key = page_word(p, i), value = page_word(p, i + 1);
        if (key > boundary || value > key || value < floor) return false;
        boundary = value;
    }
    return true;
}

static int page_free(const char *p) {
    int n = page_word(p, 0);
    return (n ? page_word(p, n) : int(DBM_PAGE_SIZE)) - (n + 1) * 2;
}

// A pair needs its bytes and two offset words.
static bool page_fits(const char *p, u32 need) { return page_free(p) >= int(need) + 4; }

struct Pair {
    const char *key;
    u32 key_length;
    const char *value;
    u32 value_length;
};

// Pair i, counting from 1: its key runs up to the previous pair's value (the page end for
// the first pair), its value up to its key.
static Pair page_pair(const char *p, int i) {
    int boundary = i == 1 ? int(DBM_PAGE_SIZE) : page_word(p, 2 * i - 2);
    int key = page_word(p, 2 * i - 1), value = page_word(p, 2 * i);
    return Pair{p + key, u32(boundary - key), p + value, u32(key - value)};
}

// The pair number of a key on the page, or 0.
static int page_find(const char *p, DbmDatum key) {
    int n = page_pairs(p);
    for (int i = 1; i <= n; i++) {
        Pair pair = page_pair(p, i);
        if (pair.key_length == key.length && memcmp(pair.key, key.bytes, key.length) == 0)
            return i;
    }
    return 0;
}

// Adds a pair below the last one; the caller has checked that it fits.
static void page_append(char *p, const char *key, u32 key_length, const char *value,
                        u32 value_length) {
    int n = page_word(p, 0);
    int at = (n ? page_word(p, n) : int(DBM_PAGE_SIZE)) - int(key_length);
    if (key_length) memcpy(p + at, key, key_length);
    set_page_word(p, n + 1, at);
    at -= int(value_length);
    if (value_length) memcpy(p + at, value, value_length);
    set_page_word(p, n + 2, at);
    set_page_word(p, 0, n + 2);
}

// Removes pair i and keeps the page packed: the bytes of the later pairs move up by the
// removed size in one move, and their offsets follow.
static void page_remove(char *p, int i) {
    int n = page_word(p, 0);
    int boundary = i == 1 ? int(DBM_PAGE_SIZE) : page_word(p, 2 * i - 2);
    int value = page_word(p, 2 * i);
    int size = boundary - value;
    if (2 * i < n) {
        int last = page_word(p, n);
        memmove(p + last + size, p + last, size_t(value - last));
        for (int j = 2 * i + 1; j <= n; j++) set_page_word(p, j - 2, page_word(p, j) + size);
    }
    set_page_word(p, 0, n - 2);
}

// ---------------------------------------------------------------------------------------
// The hash and the directory

u32 dbm_hash(const char *key, u32 len) {
    u32 h = 0;
    for (u32 i = 0; i < len; i++) h = h * 65599u + u32(i32(i8(key[i])));
    return h;
}

static u32 mask_of(int depth) { return depth == 0 ? 0 : (u32(1) << depth) - 1; }

static bool io_failure(DbmFile *f) {
    f->flags |= FILE_IO_ERROR;
    return false;
}

// Directory block b, read on first use; bytes beyond the end of the file read as zeros.
static char *dir_block(DbmFile *f, i64 b) {
    int slot = int(b % DIR_CACHE_SLOTS);
    if (f->dir_block_number[slot] == b) return f->dir_block[slot];
    if (!f->dir_block[slot]) {
        f->dir_block[slot] = static_cast<char *>(mem_realloc_or_null(nullptr, DBM_DIR_BLOCK_SIZE));
        if (!f->dir_block[slot]) {
            errno = ENOMEM;
            return nullptr;
        }
    }
    char *block = f->dir_block[slot];
    f->dir_block_number[slot] = -1;
    i64 start = b * DBM_DIR_BLOCK_SIZE, got = 0;
    if (start < f->dir_bit_limit / 8) {
        got = host_file_read_at(f->dir_fd, block, DBM_DIR_BLOCK_SIZE, start);
        if (got < 0) return nullptr;
    }
    memset(block + got, 0, size_t(DBM_DIR_BLOCK_SIZE - got));
    f->dir_block_number[slot] = b;
    return block;
}

// 1 when directory bit d is set, 0 when clear, -1 when its block cannot be read.
static int dir_bit(DbmFile *f, i64 d) {
    char *block = dir_block(f, d / BITS_PER_BLOCK);
    if (!block) return -1;
    i64 at = d % BITS_PER_BLOCK;
    return (block[at / 8] >> (at % 8)) & 1;
}

// Sets directory bit d and writes its block. A failed write takes the bit back and reads
// the directory's size again, so that memory never claims more than the file holds.
static bool set_dir_bit(DbmFile *f, i64 d) {
    i64 b = d / BITS_PER_BLOCK;
    char *block = dir_block(f, b);
    if (!block) return false;
    i64 at = d % BITS_PER_BLOCK;
    char old = block[at / 8];
    block[at / 8] = char(old | (1 << (at % 8)));
    if (host_file_write_at(f->dir_fd, block, DBM_DIR_BLOCK_SIZE, b * DBM_DIR_BLOCK_SIZE) != 0) {
        int saved = errno;
        block[at / 8] = old;
        f->dir_block_number[b % DIR_CACHE_SLOTS] = -1;
        i64 size = host_file_size(f->dir_fd);
        if (size >= 0) f->dir_bit_limit = size * 8;
        errno = saved;
        return false;
    }
    // The file now reaches at least to the end of block b, as a fresh open would count it.
    if (f->dir_bit_limit < (b + 1) * BITS_PER_BLOCK) f->dir_bit_limit = (b + 1) * BITS_PER_BLOCK;
    return true;
}

// Walks the split tree for a hash: at each split node one more hash bit, from the lowest,
// chooses the child. Gives the leaf's directory bit and the number of hash bits used.
static bool find_leaf(DbmFile *f, u32 hash, i64 *leaf, int *depth) {
    i64 d = 0;
    int used = 0;
    while (d < f->dir_bit_limit) {
        int split = dir_bit(f, d);
        if (split < 0) return false;
        if (!split) break;
        if (used == MAX_DEPTH) {
            errno = EIO;
            return false;
        }
        d = 2 * d + (((hash >> used) & 1) ? 2 : 1);
        used++;
    }
    *leaf = d;
    *depth = used;
    return true;
}

// Whether a lookup of this key lands on page n (a directory that cannot be read does not
// hide the key).
static bool key_lives_on(DbmFile *f, const char *key, u32 len, i64 n) {
    u32 hash = dbm_hash(key, len);
    i64 leaf;
    int depth;
    if (!find_leaf(f, hash, &leaf, &depth)) return true;
    return i64(hash & mask_of(depth)) == n;
}

// ---------------------------------------------------------------------------------------
// Reading and writing pages

// Reads page n into the page buffer: the bytes read (a page beyond the end of the file
// reads as empty), or -1 for a failed read or a page that fails the check.
static i64 read_page(DbmFile *f, i64 n) {
    f->cached_page = -1;
    i64 got = host_file_read_at(f->page_fd, f->page, DBM_PAGE_SIZE, n * DBM_PAGE_SIZE);
    if (got < 0) return -1;
    memset(f->page + got, 0, size_t(DBM_PAGE_SIZE - got));
    if (!page_valid(f->page)) {
        errno = EIO;
        return -1;
    }
    f->cached_page = n;
    return got;
}

static bool write_page(DbmFile *f, i64 n, const char *p) {
    return host_file_write_at(f->page_fd, p, DBM_PAGE_SIZE, n * DBM_PAGE_SIZE) == 0;
}

// Writes the changed copy of the page buffer's page back and makes it the page buffer.
// A failed write leaves the page unknown (the file may hold part of it), so the buffer is
// forgotten and the failure recorded.
static bool commit_page(DbmFile *f, const char *updated) {
    if (!write_page(f, f->cached_page, updated)) {
        f->cached_page = -1;
        return io_failure(f);
    }
    memcpy(f->page, updated, DBM_PAGE_SIZE);
    return true;
}

// Finds the page of a hash and makes it the page buffer.
static bool locate(DbmFile *f, u32 hash) {
    i64 leaf;
    int depth;
    if (!find_leaf(f, hash, &leaf, &depth)) return io_failure(f);
    f->current_dir_bit = leaf;
    f->page_mask = mask_of(depth);
    i64 n = hash & f->page_mask;
    if (n != f->cached_page && read_page(f, n) < 0) return io_failure(f);
    return true;
}

// Splits the located page by its next hash bit: pairs with the bit set go to the new page
// (the old number with that bit added). The new page is written first, where no lookup
// goes yet; then the directory bit sends the lookups of its keys there; last the old page
// is written without them. A failure at any step leaves every pair reachable. Afterwards
// the page buffer is the half the hash belongs to.
static bool split_page(DbmFile *f, u32 hash) {
    if (f->page_mask == mask_of(MAX_DEPTH)) {
        errno = ENOSPC;
        return io_failure(f);
    }
    u32 bit = f->page_mask + 1;
    char low[DBM_PAGE_SIZE] = {}, high[DBM_PAGE_SIZE] = {};
    i64 here = f->cached_page;
    int n = page_pairs(f->page);
    for (int i = 1; i <= n; i++) {
        Pair p = page_pair(f->page, i);
        u32 h = dbm_hash(p.key, p.key_length);
        // A pair no lookup can reach here (left behind by a failed split) is dropped.
        if (i64(h & f->page_mask) != here) continue;
        page_append((h & bit) ? high : low, p.key, p.key_length, p.value, p.value_length);
    }
    i64 there = here | bit;
    if (!write_page(f, there, high)) return io_failure(f);
    if (!set_dir_bit(f, f->current_dir_bit)) return io_failure(f);
    if (!write_page(f, here, low)) {
        f->cached_page = -1;
        return io_failure(f);
    }
    if (hash & bit) {
        memcpy(f->page, high, DBM_PAGE_SIZE);
        f->cached_page = there;
        f->current_dir_bit = 2 * f->current_dir_bit + 2;
    } else {
        memcpy(f->page, low, DBM_PAGE_SIZE);
        f->current_dir_bit = 2 * f->current_dir_bit + 1;
    }
    f->page_mask |= bit;
    return true;
}

// ---------------------------------------------------------------------------------------
// Operations

DbmFile *dbm_open(const char *name, int how, int permissions) {
    if (!name || !*name) {
        errno = EINVAL;
        return nullptr;
    }
    size_t len = strlen(name);
    char *path = static_cast<char *>(mem_realloc_or_null(nullptr, len + 5));
    DbmFile *f = static_cast<DbmFile *>(mem_realloc_or_null(nullptr, sizeof(DbmFile)));
    if (!path || !f) {
        mem_free(path);
        mem_free(f);
        errno = ENOMEM;
        return nullptr;
    }
    memset(f, 0, sizeof *f);
    int host_how = (how & DBM_READ_WRITE) ? HOST_FILE_READ_WRITE : HOST_FILE_READ;
    if (how & DBM_CREATE) host_how |= HOST_FILE_CREATE;
    if (!(how & DBM_READ_WRITE)) f->flags |= FILE_READ_ONLY;
    memcpy(path, name, len);
    memcpy(path + len, ".pag", 5);
    f->page_fd = host_file_open(path, host_how, permissions);
    f->dir_fd = -1;
    i64 dir_size = -1;
    if (f->page_fd >= 0) {
        memcpy(path + len, ".dir", 5);
        f->dir_fd = host_file_open(path, host_how, permissions);
        if (f->dir_fd >= 0) dir_size = host_file_size(f->dir_fd);
    }
    mem_free(path);
    if (dir_size < 0) {
        int saved = errno;
        if (f->dir_fd >= 0) host_file_close(f->dir_fd);
        if (f->page_fd >= 0) host_file_close(f->page_fd);
        mem_free(f);
        errno = saved;
        return nullptr;
    }
    f->dir_bit_limit = dir_size * 8;
    f->cached_page = -1;
    for (i64 &b : f->dir_block_number) b = -1;
    return f;
}

void dbm_close(DbmFile *f) {
    if (!f) {
        errno = EINVAL;
        return;
    }
    host_file_close(f->dir_fd);
    host_file_close(f->page_fd);
    for (char *b : f->dir_block) mem_free(b);
    mem_free(f);
}

bool dbm_io_error(DbmFile *f) { return f && (f->flags & FILE_IO_ERROR); }

static const DbmDatum no_item{nullptr, 0};

static bool key_usable(DbmFile *f, DbmDatum key) {
    if (f && key.bytes) return true;
    errno = EINVAL;
    return false;
}

DbmDatum dbm_fetch(DbmFile *f, DbmDatum key) {
    if (!key_usable(f, key) || !locate(f, dbm_hash(key.bytes, key.length))) return no_item;
    int i = page_find(f->page, key);
    if (!i) return no_item;
    Pair p = page_pair(f->page, i);
    return DbmDatum{p.value, p.value_length};
}

// The store of both modes. The page with the pair in place is built aside and written
// over the old one, so a failed write leaves the old page, and with it any old value of
// the key, in the file. Splits keep the old pair too until the final write replaces it.
static int store_pair(DbmFile *f, DbmDatum key, DbmDatum value, bool replace) {
    if (!key_usable(f, key) || (!value.bytes && value.length)) {
        errno = EINVAL;
        return -1;
    }
    if (f->flags & FILE_READ_ONLY) {
        errno = EPERM;
        return -1;
    }
    if (u64(key.length) + value.length > DBM_PAIR_MAX) {
        errno = EINVAL;
        return -1;
    }
    u32 hash = dbm_hash(key.bytes, key.length);
    if (!locate(f, hash)) return -1;
    int old = page_find(f->page, key);
    if (old && !replace) return 1;
    u32 need = key.length + value.length;
    char updated[DBM_PAGE_SIZE];
    for (int splits = 0;; splits++) {
        memcpy(updated, f->page, DBM_PAGE_SIZE);
        if (old) page_remove(updated, old);
        if (page_fits(updated, need)) {
            page_append(updated, key.bytes, key.length, value.bytes, value.length);
            return commit_page(f, updated) ? 0 : -1;
        }
        if (splits == DBM_SPLIT_LIMIT) {
            stream_write(SPLIT_LIMIT_MESSAGE, sizeof SPLIT_LIMIT_MESSAGE - 1, host_stderr);
            errno = ENOSPC;
            io_failure(f);
            return -1;
        }
        if (!split_page(f, hash)) return -1;
        if (old) old = page_find(f->page, key);
    }
}

int dbm_store(DbmFile *f, DbmDatum key, DbmDatum value) { return store_pair(f, key, value, true); }

int dbm_insert(DbmFile *f, DbmDatum key, DbmDatum value) { return store_pair(f, key, value, false); }

int dbm_delete(DbmFile *f, DbmDatum key) {
    if (!key_usable(f, key)) return -1;
    if (f->flags & FILE_READ_ONLY) {
        errno = EPERM;
        return -1;
    }
    if (!locate(f, dbm_hash(key.bytes, key.length))) return -1;
    int i = page_find(f->page, key);
    if (!i) return -1;
    char updated[DBM_PAGE_SIZE];
    memcpy(updated, f->page, DBM_PAGE_SIZE);
    page_remove(updated, i);
    if (!commit_page(f, updated)) return -1;
    // The pairs after it moved down one place: a walk standing on this page or past the
    // deleted pair steps back with them, so deleting the key just returned skips nothing.
    if (f->cached_page == f->iter_page && i <= f->iter_pair) f->iter_pair--;
    return 0;
}

DbmDatum dbm_first_key(DbmFile *f) {
    if (!f) {
        errno = EINVAL;
        return no_item;
    }
    f->iter_page = 0;
    f->iter_pair = 0;
    if (read_page(f, 0) < 0) {
        io_failure(f);
        return no_item;
    }
    return dbm_next_key(f);
}

// Walks the pages in number order and each page's pairs in the order they were stored.
// Another operation may have loaded a different page since the last key; the walk's page
// is read again then. A page beyond the end of the file ends the walk.
DbmDatum dbm_next_key(DbmFile *f) {
    if (!f) {
        errno = EINVAL;
        return no_item;
    }
    for (;;) {
        if (f->cached_page != f->iter_page && read_page(f, f->iter_page) < 0) {
            io_failure(f);
            return no_item;
        }
        int n = page_pairs(f->page);
        while (f->iter_pair < n) {
            f->iter_pair++;
            Pair p = page_pair(f->page, f->iter_pair);
            if (key_lives_on(f, p.key, p.key_length, f->iter_page))
                return DbmDatum{p.key, p.key_length};
        }
        f->iter_pair = 0;
        f->iter_page++;
        // Pages that were never written lie in holes of the file, often long ones where
        // splits ran deep; an empty page may start one, so the walk skips to the next data.
        if (n == 0) {
            i64 at = host_file_next_data(f->page_fd, f->iter_page * DBM_PAGE_SIZE);
            if (at < 0) return no_item;
            if (at / DBM_PAGE_SIZE > f->iter_page) f->iter_page = at / DBM_PAGE_SIZE;
        }
        i64 got = read_page(f, f->iter_page);
        if (got < 0) io_failure(f);
        if (got <= 0) return no_item;
    }
}
