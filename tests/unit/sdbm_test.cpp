// The sdbm files: the key hash, the page and directory bytes as written (read back here
// by a reader of the format's own), the pair limit, both store modes, delete compaction,
// splits and the split limit, the key walk's order, read-only files, stores that fail
// part-way, and damaged files, which must never crash, hang or lose undamaged pairs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dbm/sdbm.h"
#include "platform/host_file.h"
#include "fixture.h"

namespace {

u32 hash_of(const std::string &s) { return dbm_hash(s.data(), u32(s.size())); }

// The format read straight from the files, independently of the routines under test.
struct Format {
    static int word(const std::string &page, int i) {
        return i16(u16(u8(page[2 * i]) | (u8(page[2 * i + 1]) << 8)));
    }
    static std::vector<std::pair<std::string, std::string>> pairs(const std::string &page) {
        std::vector<std::pair<std::string, std::string>> out;
        int n = word(page, 0), boundary = 1024;
        for (int i = 1; i < n; i += 2) {
            int k = word(page, i), v = word(page, i + 1);
            out.emplace_back(page.substr(k, boundary - k), page.substr(v, k - v));
            boundary = v;
        }
        return out;
    }
    static bool bit(const std::string &dir, i64 d) {
        return d / 8 < i64(dir.size()) && ((u8(dir[d / 8]) >> (d % 8)) & 1);
    }
    // The page a hash leads to through the directory bits.
    static i64 page_of(const std::string &dir, u32 hash) {
        i64 d = 0;
        int used = 0;
        while (bit(dir, d)) {
            d = 2 * d + (((hash >> used) & 1) ? 2 : 1);
            used++;
        }
        u32 mask = used == 0 ? 0 : (u32(1) << used) - 1;
        return hash & mask;
    }
};

class SdbmTest : public ::testing::Test {
protected:
    std::string dir;
    std::string name;
    DbmFile *db = nullptr;

    void SetUp() override {
        ASSERT_TRUE(fixture_temp_dir("sdbm", &dir));
        name = dir + "/db";
        host_file_fail_write_after(0);
    }
    void TearDown() override {
        host_file_fail_write_after(0);
        if (db) dbm_close(db);
        ASSERT_EQ(fixture_remove_dir(dir), 0);
    }

    DbmFile *open_db(int how = DBM_READ_WRITE | DBM_CREATE) {
        if (db) dbm_close(db);
        db = dbm_open(name.c_str(), how, 0600);
        return db;
    }
    std::string file(const char *suffix) { return file_contents(name + suffix); }
    void put_file(const char *suffix, const std::string &bytes) {
        ASSERT_TRUE(file_write(name + suffix, bytes));
    }
    std::string page(i64 n) { return page_of(file(".pag"), n); }
    static std::string page_of(const std::string &pag, i64 n) {
        std::string p = i64(pag.size()) > n * 1024 ? pag.substr(size_t(n) * 1024, 1024) : "";
        p.resize(1024, '\0');
        return p;
    }
    int store(const std::string &k, const std::string &v) { return dbm_store(db, datum(k), datum(v)); }
    std::string fetch(const std::string &k) { return text_of(dbm_fetch(db, datum(k))); }
    // Keys in walk order; a walk longer than any file here could hold counts as a hang.
    std::vector<std::string> walk() {
        std::vector<std::string> out;
        for (DbmDatum k = dbm_first_key(db); k.bytes; k = dbm_next_key(db)) {
            out.push_back(text_of(k));
            if (out.size() > 100000) break;
        }
        return out;
    }
    // Writes pairs over several pages and returns them.
    std::map<std::string, std::string> fill(int count) {
        std::map<std::string, std::string> model;
        for (int i = 0; i < count; i++) {
            std::string k = "key" + std::to_string(i), v(40 + i % 50, char('A' + i % 26));
            EXPECT_EQ(store(k, v), 0);
            model[k] = v;
        }
        return model;
    }
    // Every pair of the files is on the page its hash leads to. Only the stretches of the
    // page file that hold data are read: deep splits leave long holes.
    void expect_pairs_placed() {
        std::string directory = file(".dir");
        int fd = open((name + ".pag").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        off_t size = lseek(fd, 0, SEEK_END);
        for (off_t at = 0; at < size;) {
            off_t start = lseek(fd, at, SEEK_DATA);
            if (start < 0) break;
            off_t end = lseek(fd, start, SEEK_HOLE);
            for (i64 n = start / 1024; n * 1024 < end; n++) {
                std::string p(1024, '\0');
                ASSERT_GE(pread(fd, p.data(), 1024, off_t(n * 1024)), 0);
                for (auto &[k, v] : Format::pairs(p))
                    EXPECT_EQ(Format::page_of(directory, hash_of(k)), n) << "key " << k;
            }
            at = end;
        }
        close(fd);
    }
};

// Catches unsigned bytes, a wrong multiplier, or lost wrap-around.
TEST_F(SdbmTest, KeyHashTakesBytesAsSigned) {
    EXPECT_EQ(hash_of(""), 0u);
    EXPECT_EQ(hash_of("a"), 97u);
    EXPECT_EQ(hash_of("ab"), 97u * 65599u + 98u);
    EXPECT_EQ(hash_of("\xff"), 0xFFFFFFFFu);
    EXPECT_EQ(hash_of("\x80"), 0xFFFFFF80u);
    EXPECT_EQ(hash_of(std::string("a\0", 2)), 97u * 65599u);
    EXPECT_EQ(hash_of("a\xff"), 97u * 65599u - 1u);
    u32 h = 0;
    for (char c : std::string("a longer key that wraps")) h = h * 65599u + u32(i32(i8(c)));
    EXPECT_EQ(hash_of("a longer key that wraps"), h);
}

// Catches a database that is not empty when new, or files not made.
TEST_F(SdbmTest, NewDatabaseIsEmpty) {
    ASSERT_NE(open_db(), nullptr);
    EXPECT_EQ(fetch("x"), "<none>");
    EXPECT_TRUE(walk().empty());
    EXPECT_EQ(file(".pag"), "");
    EXPECT_EQ(file(".dir"), "");
    errno = 0;
    EXPECT_EQ(dbm_open("", DBM_READ_WRITE, 0600), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(dbm_open((dir + "/missing").c_str(), DBM_READ_WRITE, 0600), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// Catches a wrong byte order, offsets counted from the wrong end, or the value above the key.
TEST_F(SdbmTest, PageBytesAsStored) {
    ASSERT_NE(open_db(), nullptr);
    ASSERT_EQ(store("key", "value"), 0);
    ASSERT_EQ(store(std::string("k\0", 2), ""), 0);
    std::string p = file(".pag");
    ASSERT_EQ(p.size(), 1024u);
    EXPECT_EQ(Format::word(p, 0), 4);
    EXPECT_EQ(Format::word(p, 1), 1021);  // "key" at 1021..1023
    EXPECT_EQ(Format::word(p, 2), 1016);  // "value" at 1016..1020
    EXPECT_EQ(Format::word(p, 3), 1014);  // "k\0" at 1014..1015
    EXPECT_EQ(Format::word(p, 4), 1014);  // the empty value
    EXPECT_EQ(p.substr(1016, 8), "valuekey");
    EXPECT_EQ(p.substr(1014, 2), std::string("k\0", 2));
    EXPECT_EQ(file(".dir"), "");  // no split yet
    EXPECT_EQ(fetch(std::string("k\0", 2)), "");
    EXPECT_EQ(fetch("k"), "<none>");  // counted keys: "k" is not "k\0"
}

// Catches an off-by-one at the pair limit, or a failed store that still writes.
TEST_F(SdbmTest, PairLimit) {
    ASSERT_NE(open_db(), nullptr);
    std::string k(8, 'k'), v(1000, 'v');
    ASSERT_EQ(store(k, v), 0);
    EXPECT_EQ(fetch(k), v);
    std::string pag = file(".pag");
    errno = 0;
    EXPECT_EQ(store("other", std::string(1004, 'w')), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(file(".pag"), pag);
    EXPECT_EQ(fetch(k), v);
    // A full-size pair next to it makes a split; both are kept.
    ASSERT_EQ(store("other", std::string(1003, 'w')), 0);
    EXPECT_EQ(fetch("other"), std::string(1003, 'w'));
    EXPECT_EQ(fetch(k), v);
}

// Catches insert mode replacing, replace mode keeping, or a replacement that leaves the old
// pair behind.
TEST_F(SdbmTest, InsertAndReplace) {
    ASSERT_NE(open_db(), nullptr);
    EXPECT_EQ(dbm_insert(db, datum("k"), datum("one")), 0);
    EXPECT_EQ(dbm_insert(db, datum("k"), datum("two")), 1);
    EXPECT_EQ(fetch("k"), "one");
    EXPECT_EQ(store("k", "three"), 0);
    EXPECT_EQ(fetch("k"), "three");
    EXPECT_EQ(Format::word(file(".pag"), 0), 2);
    EXPECT_EQ(walk(), std::vector<std::string>{"k"});
}

// Catches a gap left by a delete, offsets not moved, or a pair moved by the wrong amount.
TEST_F(SdbmTest, DeleteKeepsThePagePacked) {
    ASSERT_NE(open_db(), nullptr);
    ASSERT_EQ(store("aa", "1111"), 0);
    ASSERT_EQ(store("bbb", "22"), 0);
    ASSERT_EQ(store("c", "333"), 0);
    ASSERT_EQ(dbm_delete(db, datum("bbb")), 0);
    EXPECT_EQ(dbm_delete(db, datum("bbb")), -1);
    EXPECT_EQ(dbm_delete(db, datum("zz")), -1);
    std::string p = file(".pag");
    EXPECT_EQ(Format::word(p, 0), 4);
    EXPECT_EQ(Format::word(p, 1), 1022);
    EXPECT_EQ(Format::word(p, 2), 1018);
    EXPECT_EQ(Format::word(p, 3), 1017);  // "c" moved up by the 5 bytes of bbb/22
    EXPECT_EQ(Format::word(p, 4), 1014);
    EXPECT_EQ(p.substr(1014, 10), "333c1111aa");
    EXPECT_EQ(fetch("c"), "333");
    EXPECT_EQ(fetch("aa"), "1111");
    EXPECT_EQ(fetch("bbb"), "<none>");
    // Deleting the first and the last pair.
    ASSERT_EQ(dbm_delete(db, datum("aa")), 0);
    EXPECT_EQ(Format::pairs(file(".pag")), (std::vector<std::pair<std::string, std::string>>{{"c", "333"}}));
    ASSERT_EQ(dbm_delete(db, datum("c")), 0);
    EXPECT_EQ(Format::word(file(".pag"), 0), 0);
    EXPECT_TRUE(walk().empty());
}

// Catches a split by the wrong bit, a new page at the wrong number, a directory bit in the
// wrong place, or pairs reordered by a split.
TEST_F(SdbmTest, SplitByTheNextHashBit) {
    ASSERT_NE(open_db(), nullptr);
    std::vector<std::string> keys;
    std::string value(100, 'v');
    for (int i = 0; file(".dir").empty(); i++) {
        keys.push_back("key" + std::to_string(i));
        ASSERT_EQ(store(keys.back(), value), 0);
    }
    std::string directory = file(".dir");
    ASSERT_EQ(directory.size(), 4096u);
    EXPECT_EQ(u8(directory[0]), 1);  // bit 0: the root page was split
    EXPECT_EQ(directory.find_first_not_of('\0', 1), std::string::npos);
    EXPECT_EQ(file(".pag").size(), 2048u);
    std::vector<std::string> low, high;
    for (auto &k : keys) (hash_of(k) & 1 ? high : low).push_back(k);
    std::vector<std::string> on0, on1;
    for (auto &[k, v] : Format::pairs(page(0))) on0.push_back(k);
    for (auto &[k, v] : Format::pairs(page(1))) on1.push_back(k);
    // Both halves keep the insertion order, and the walk goes page by page.
    EXPECT_EQ(on0, low);
    EXPECT_EQ(on1, high);
    std::vector<std::string> order = low;
    order.insert(order.end(), high.begin(), high.end());
    EXPECT_EQ(walk(), order);
    for (auto &k : keys) EXPECT_EQ(fetch(k), value) << k;
    expect_pairs_placed();
}

// Catches a directory that stops growing, deep pages not found, or lost pairs when the
// tree grows over many levels and directory blocks; the files reopen to the same contents.
TEST_F(SdbmTest, ManyPairsAcrossReopen) {
    ASSERT_NE(open_db(), nullptr);
    std::mt19937 rng(7);
    std::map<std::string, std::string> model;
    for (int i = 0; i < 20000; i++) {
        std::string k = "k" + std::to_string(rng()), v(rng() % 60, char('a' + i % 26));
        ASSERT_EQ(store(k, v), 0);
        model[k] = v;
    }
    ASSERT_NE(open_db(), nullptr);
    for (auto &[k, v] : model) ASSERT_EQ(fetch(k), v) << k;
    std::vector<std::string> keys = walk();
    EXPECT_EQ(keys.size(), model.size());
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), model.size());
    expect_pairs_placed();
}

// Keys whose hashes agree in their low bits: they always fall on the same page.
std::vector<std::string> colliding_keys(int count, u32 mask) {
    std::map<u32, std::vector<std::string>> by_bits;
    for (int i = 0;; i++) {
        std::string k = "c" + std::to_string(i);
        auto &group = by_bits[hash_of(k) & mask];
        group.push_back(k);
        if (int(group.size()) == count) return group;
    }
}

// Catches an endless split loop, a wrong message, or pairs lost by the failed splits.
TEST_F(SdbmTest, SplitLimit) {
    ASSERT_NE(open_db(), nullptr);
    std::vector<std::string> keys = colliding_keys(3, 0x3ff);
    std::string value(480, 'x');
    ASSERT_EQ(store(keys[0], value), 0);
    ASSERT_EQ(store(keys[1], value), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(store(keys[2], value), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sdbm: cannot insert after SPLTMAX attempts.\n");
    EXPECT_TRUE(dbm_io_error(db));
    EXPECT_EQ(fetch(keys[0]), value);
    EXPECT_EQ(fetch(keys[1]), value);
    EXPECT_EQ(fetch(keys[2]), "<none>");
    EXPECT_EQ(walk(), (std::vector<std::string>{keys[0], keys[1]}));
    expect_pairs_placed();
    // Ten splits: the directory holds the ten nodes on the keys' path.
    std::string directory = file(".dir");
    int set = 0;
    for (i64 d = 0; d < i64(directory.size()) * 8; d++) set += Format::bit(directory, d);
    EXPECT_EQ(set, 10);
    // A smaller pair still fits beside them.
    EXPECT_EQ(store(keys[2], "small"), 0);
    EXPECT_EQ(fetch(keys[2]), "small");
}

// Catches a replacement that drops the old value when the new one cannot be stored.
TEST_F(SdbmTest, FailedReplacementKeepsTheOldValue) {
    ASSERT_NE(open_db(), nullptr);
    std::vector<std::string> keys = colliding_keys(2, 0x3ff);
    ASSERT_EQ(store(keys[0], std::string(600, 'a')), 0);
    ASSERT_EQ(store(keys[1], "old"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(store(keys[1], std::string(600, 'b')), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fetch(keys[1]), "old");
    ASSERT_NE(open_db(), nullptr);
    EXPECT_EQ(fetch(keys[1]), "old");
    EXPECT_EQ(fetch(keys[0]), std::string(600, 'a'));
}

// Catches writes through a read-only file, or a wrong error number.
TEST_F(SdbmTest, ReadOnlyRefusesChanges) {
    ASSERT_NE(open_db(), nullptr);
    ASSERT_EQ(store("k", "v"), 0);
    ASSERT_NE(open_db(DBM_READ_ONLY), nullptr);
    EXPECT_EQ(fetch("k"), "v");
    errno = 0;
    EXPECT_EQ(store("k", "w"), -1);
    EXPECT_EQ(errno, EPERM);
    errno = 0;
    EXPECT_EQ(dbm_delete(db, datum("k")), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(fetch("k"), "v");
    EXPECT_EQ(walk(), std::vector<std::string>{"k"});
}

// Catches a store, split or delete that leaves the files inconsistent when a write fails
// part-way (a full disk): every store that returned keeps its value, the failed one
// changed nothing, the walk shows each key once, and the same handle carries on.
TEST_F(SdbmTest, FailedWritesLeaveConsistentFiles) {
    for (int fail_at = 1; fail_at <= 60; fail_at++) {
        SCOPED_TRACE("write " + std::to_string(fail_at) + " fails");
        if (db) dbm_close(db);
        db = nullptr;
        unlink((name + ".pag").c_str());
        unlink((name + ".dir").c_str());
        ASSERT_NE(open_db(), nullptr);
        std::map<std::string, std::string> model;
        std::mt19937 rng(fail_at);
        host_file_fail_write_after(fail_at);
        bool failed = false;
        for (int i = 0; i < 40 && !failed; i++) {
            std::string k = "key" + std::to_string(rng() % 30), v(50 + rng() % 200, char('a' + i % 26));
            int r = (i % 7 == 6) ? dbm_delete(db, datum(k)) : store(k, v);
            if (r == 0) {
                if (i % 7 == 6) model.erase(k);
                else model[k] = v;
            } else if (!(i % 7 == 6 && !model.count(k))) {
                failed = true;
            }
        }
        host_file_fail_write_after(0);
        for (int round = 0; round < 2; round++) {
            for (auto &[k, v] : model) EXPECT_EQ(fetch(k), v) << k;
            std::vector<std::string> keys = walk();
            EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
            EXPECT_EQ(keys.size(), model.size());
            // The same handle still stores, and a fresh one sees the same files.
            ASSERT_EQ(store("after", "x"), 0);
            model["after"] = "x";
            ASSERT_NE(open_db(), nullptr);
        }
    }
}

// Catches any drift between the files and what was stored, under random stores, inserts,
// replacements and deletes with pairs up to the limit (some of which need more than ten
// splits and fail, leaving the old value), across reopens.
TEST_F(SdbmTest, RandomOperationsMatchAModel) {
    ASSERT_NE(open_db(), nullptr);
    std::mt19937 rng(2027);
    std::map<std::string, std::string> model;
    int failures = 0;
    // Two keys alike in their low 20 bits: ten splits from any depth this file reaches
    // never part them, so a large value beside the other one cannot be stored.
    std::vector<std::string> alike = colliding_keys(2, 0xfffff);
    testing::internal::CaptureStderr();
    for (int op = 1; op <= 20000; op++) {
        std::string k = rng() % 20 == 0 ? alike[rng() % 2] : "key" + std::to_string(rng() % 700);
        u32 size = rng() % 50 == 0 ? DBM_PAIR_MAX - u32(k.size()) - rng() % 100 : rng() % 120;
        std::string v(size, char('a' + op % 26));
        switch (rng() % 5) {
        case 0:
            if (dbm_delete(db, datum(k)) == 0) {
                ASSERT_EQ(model.erase(k), 1u) << k;
            } else {
                ASSERT_EQ(model.count(k), 0u) << k;
            }
            break;
        case 1: {
            int r = dbm_insert(db, datum(k), datum(v));
            if (r == 1) {
                ASSERT_EQ(model.count(k), 1u) << k;
            }
            if (r == 0) model[k] = v;
            failures += r < 0;
            break;
        }
        default: {
            int r = store(k, v);
            if (r == 0) model[k] = v;
            failures += r < 0;
            break;
        }
        }
        if (op % 2500 == 0) {
            ASSERT_NE(open_db(), nullptr);
            for (auto &[mk, mv] : model) ASSERT_EQ(fetch(mk), mv) << mk;
            std::vector<std::string> keys = walk();
            ASSERT_EQ(keys.size(), model.size());
            ASSERT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), model.size());
        }
    }
    std::string err = testing::internal::GetCapturedStderr();
    // Every failure was the split limit, each with its message.
    size_t messages = 0;
    for (size_t at = 0; (at = err.find("sdbm: cannot insert", at)) != std::string::npos; at++) messages++;
    EXPECT_EQ(messages, size_t(failures));
    EXPECT_GT(failures, 0);  // the limit was reached at least once
    expect_pairs_placed();
}

// ---------------------------------------------------------------------------------------
// Damaged files

struct Damage {
    const char *what;
    const char *suffix;
    long at;          // byte offset, or a size to cut the file to when bytes is empty
    std::string bytes;
};

// Catches crashes, hangs and lost pairs on pages the damage did not touch: after each
// damage every operation returns, the walk ends, and pairs on intact pages are found.
TEST_F(SdbmTest, DamagedFilesFailCleanly) {
    const Damage damages[] = {
        {"page file cut to nothing", ".pag", 0, ""},
        {"page file cut inside page 1", ".pag", 1500, ""},
        {"page file cut inside page 0", ".pag", 700, ""},
        {"directory cut to nothing", ".dir", 0, ""},
        {"directory of odd size", ".dir", 17, ""},
        {"directory one byte short", ".dir", 4095, ""},
        {"directory with a byte more", ".dir", 4096, std::string("\x55", 1)},
        {"directory pointing past the page file", ".dir", 0, std::string(64, '\xff')},
        {"entry count too large", ".pag", 1024, std::string("\x02\x02", 2)},
        {"entry count negative", ".pag", 1024, std::string("\xfe\xff", 2)},
        {"entry count odd", ".pag", 1024, std::string("\x03\x00", 2)},
        {"offset past the page end", ".pag", 1026, std::string("\x00\x08", 2)},
        {"offset negative", ".pag", 1026, std::string("\x00\x80", 2)},
        {"offset inside the offset array", ".pag", 1028, std::string("\x01\x00", 2)},
        {"value above its key", ".pag", 1028, std::string("\xff\x03", 2)},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        if (db) dbm_close(db);
        db = nullptr;
        unlink((name + ".pag").c_str());
        unlink((name + ".dir").c_str());
        ASSERT_NE(open_db(), nullptr);
        std::map<std::string, std::string> model = fill(60);
        std::string pag = file(".pag"), directory = file(".dir");
        ASSERT_GE(pag.size(), 4096u);
        ASSERT_GT(Format::word(page(1), 0), 0);
        dbm_close(db);
        db = nullptr;
        std::string damaged = std::string(d.suffix) == ".pag" ? pag : directory;
        if (d.bytes.empty()) {
            damaged.resize(size_t(d.at));
        } else {
            if (damaged.size() < d.at + d.bytes.size()) damaged.resize(d.at + d.bytes.size());
            damaged.replace(size_t(d.at), d.bytes.size(), d.bytes);
        }
        put_file(d.suffix, damaged);
        ASSERT_NE(open_db(), nullptr);
        // Pairs on pages the damage left alone, found through the intact directory.
        for (auto &[k, v] : model) {
            std::string got = fetch(k);
            i64 n = Format::page_of(directory, hash_of(k));
            bool page_intact = std::string(d.suffix) == ".pag" &&
                               (d.bytes.empty() ? (n + 1) * 1024 <= d.at : n != d.at / 1024);
            if (page_intact) {
                EXPECT_EQ(got, v) << k;
            } else {
                EXPECT_TRUE(got == v || got == "<none>") << k;
            }
        }
        EXPECT_LE(walk().size(), model.size());
        for (auto &[k, v] : model) {
            int r = store(k, "new");
            if (r == 0) {
                EXPECT_EQ(fetch(k), "new") << k;
            }
            dbm_delete(db, datum(k));
        }
        walk();
    }
}

// Catches an unbounded descent: a directory whose path is split deeper than page numbers
// reach makes the lookup fail instead of running off the mask table.
TEST_F(SdbmTest, DescentIsBounded) {
    ASSERT_NE(open_db(), nullptr);
    dbm_close(db);
    db = nullptr;
    // The empty key hashes to 0, so its path takes the nodes 2^k - 1; 31 levels is as deep
    // as page numbers go. The file is sparse.
    const int MAX_LEVELS = 31;
    int fd = open((name + ".dir").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    for (int k = 0; k <= MAX_LEVELS; k++) {
        i64 d = (i64(1) << k) - 1;
        u8 byte = 0;  // stays 0 beyond the end of the file
        ASSERT_GE(pread(fd, &byte, 1, off_t(d / 8)), 0);
        byte = u8(byte | (1 << (d % 8)));
        ASSERT_EQ(pwrite(fd, &byte, 1, off_t(d / 8)), 1);
    }
    close(fd);
    ASSERT_NE(open_db(), nullptr);
    errno = 0;
    EXPECT_EQ(fetch(""), "<none>");
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(store("", "v"), -1);
    EXPECT_TRUE(dbm_io_error(db));
    EXPECT_TRUE(walk().empty());
}

// Random damage to a written database, then every kind of operation, for a few seconds
// (under the sanitizers in their build): nothing may crash, hang or read outside a page.
TEST_F(SdbmTest, FuzzDamagedFiles) {
    ASSERT_NE(open_db(), nullptr);
    std::map<std::string, std::string> model = fill(400);
    dbm_close(db);
    db = nullptr;
    std::string pag = file(".pag"), directory = file(".dir");
    std::mt19937 rng(12345);
    time_t end = time(nullptr) + 3;
    int runs = 0;
    while (time(nullptr) < end || runs < 20) {
        runs++;
        std::string p = pag, d = directory;
        int flips = 1 + rng() % 8;
        for (int i = 0; i < flips; i++) {
            std::string &target = (rng() % 4 == 0 && !d.empty()) ? d : p;
            if (target.empty()) continue;
            switch (rng() % 4) {
            case 0:  // a flipped bit
                target[rng() % target.size()] ^= char(1 << (rng() % 8));
                break;
            case 1:  // a random byte
                target[rng() % target.size()] = char(rng());
                break;
            case 2:  // a random 16-bit word in a page's offset area
                if (&target == &p && p.size() >= 1024) {
                    size_t at = (rng() % (p.size() / 1024)) * 1024 + (rng() % 16) * 2;
                    p[at] = char(rng());
                    p[at + 1] = char(rng());
                }
                break;
            default:  // cut short
                if (rng() % 4 == 0) target.resize(rng() % (target.size() + 1));
                break;
            }
        }
        put_file(".pag", p);
        put_file(".dir", d);
        ASSERT_NE(open_db(), nullptr);
        for (int i = 0; i < 30; i++) {
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            switch (rng() % 4) {
            case 0: fetch(it->first); break;
            case 1: store(it->first, std::string(rng() % 300, 'z')); break;
            case 2: dbm_delete(db, datum(it->first)); break;
            default: EXPECT_LE(walk().size(), 100000u); break;
            }
        }
    }
}

}  // namespace
