// A Hash bound to dbm files: the in-memory table as a bounded cache in front of the file
// (one entry per bucket, at most 64 buckets, a dropped entry fetched again from the file),
// the walk and clear through the file, binding modes, and the descriptors a rebinding
// or a freed hash gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "dbm/dbm.h"
#include "dbm/sdbm.h"
#include "values/values.h"
#include "fixture.h"

namespace {

int open_descriptors() {
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (readdir(d)) n++;
    closedir(d);
    return n;
}

class DbmBindTest : public ::testing::Test {
protected:
    std::string dir, name;
    Hash *h = nullptr;

    void SetUp() override {
        ASSERT_TRUE(fixture_temp_dir("dbmbind", &dir));
        name = dir + "/db";
        h = hash_new(128);
    }
    void TearDown() override {
        hash_free(h, false);
        temps_free_to(-1);
        ASSERT_EQ(fixture_remove_dir(dir), 0);
    }
    void file_store(const std::string &k, const std::string &v) {
        ASSERT_EQ(dbm_store(h->dbm, datum(k), datum(v)), 0);
    }
    std::string fetched(const std::string &k) { return ::fetched(h, k); }
    // Entries held in memory, and the longest chain.
    int cached(int *longest) {
        int n = 0;
        *longest = 0;
        for (i32 i = 0; i <= h->max; i++) {
            int chain = 0;
            for (HashEntry *e = h->buckets[i]; e; e = e->next) chain++;
            n += chain;
            if (chain > *longest) *longest = chain;
        }
        return n;
    }
};

// Catches a cache that grows with the file, or keys the file has that a fetch misses.
TEST_F(DbmBindTest, FetchesGoToTheFileThroughABoundedCache) {
    ASSERT_TRUE(dbm_open_hash(h, name.c_str(), 0644));
    for (int i = 0; i < 5000; i++) file_store("key" + std::to_string(i), "value" + std::to_string(i));
    for (int i = 0; i < 5000; i++) ASSERT_EQ(fetched("key" + std::to_string(i)), "value" + std::to_string(i));
    EXPECT_EQ(fetched("absent"), "<undef>");
    int longest;
    int n = cached(&longest);
    EXPECT_EQ(h->max, 63);
    EXPECT_EQ(longest, 1);
    EXPECT_LE(n, 64);
    EXPECT_GT(n, 32);
    temps_free_to(-1);
}

// Catches a cache that keeps two keys of one bucket, or a dropped key lost from the file.
TEST_F(DbmBindTest, ASecondKeyOfABucketDropsTheFirstFromMemoryOnly) {
    ASSERT_TRUE(dbm_open_hash(h, name.c_str(), 0644));
    std::string first = "k0", second;
    for (int i = 1; second.empty(); i++) {
        std::string k = "k" + std::to_string(i);
        if ((hash_code(h, k.data(), u32(k.size())) & h->max) == (hash_code(h, "k0", 2) & h->max)) second = k;
    }
    file_store(first, "one");
    file_store(second, "two");
    EXPECT_EQ(fetched(first), "one");
    EXPECT_EQ(fetched(second), "two");
    int longest;
    EXPECT_EQ(cached(&longest), 1);
    u16 code = hash_code(h, second.data(), u32(second.size()));
    ASSERT_NE(h->buckets[code & h->max], nullptr);
    EXPECT_EQ(std::string(h->buckets[code & h->max]->key), second);
    EXPECT_EQ(fetched(first), "one");  // from the file again
    EXPECT_EQ(std::string(h->buckets[code & h->max]->key), first);
}

// Catches a walk of memory instead of the file, or a clear that leaves the file full.
TEST_F(DbmBindTest, WalkAndClearGoThroughTheFile) {
    ASSERT_TRUE(dbm_open_hash(h, name.c_str(), 0644));
    std::vector<std::string> stored;
    for (int i = 0; i < 300; i++) {
        stored.push_back("w" + std::to_string(i));
        file_store(stored.back(), "v" + stored.back());
    }
    std::vector<std::string> walked;
    hash_iter_init(h);
    while (HashEntry *e = hash_iter_next(h)) {
        u32 len;
        char *k = hash_iter_key(e, &len);
        walked.emplace_back(k, len);
        Scalar *v = hash_iter_value(h, e);
        EXPECT_EQ(std::string(v->text, v->length), "v" + walked.back());
    }
    std::sort(walked.begin(), walked.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(walked, stored);
    hash_clear(h, false);  // memory only
    EXPECT_NE(dbm_first_key(h->dbm).bytes, nullptr);
    hash_clear(h, true);
    EXPECT_EQ(dbm_first_key(h->dbm).bytes, nullptr);
    EXPECT_EQ(fetched("w1"), "<undef>");
}

// Catches creation without a mode, a failed bind that keeps entries, or a bind that
// keeps the entries of memory in front of the file.
TEST_F(DbmBindTest, BindingModes) {
    hash_store(h, "old", 3, scalar_make("x", 1), 0);
    EXPECT_FALSE(dbm_open_hash(h, name.c_str(), -1));
    EXPECT_EQ(h->dbm, nullptr);
    EXPECT_EQ(access((name + ".pag").c_str(), F_OK), -1);
    EXPECT_EQ(fetched("old"), "<undef>");
    EXPECT_FALSE(dbm_open_hash(nullptr, name.c_str(), 0644));
    EXPECT_FALSE(dbm_open_hash(h, "", 0644));
    hash_store(h, "mem", 3, scalar_make("x", 1), 0);
    ASSERT_TRUE(dbm_open_hash(h, name.c_str(), 0644));
    EXPECT_EQ(fetched("mem"), "<undef>");
    // An existing database binds with an undefined mode too.
    file_store("k", "v");
    ASSERT_TRUE(dbm_open_hash(h, name.c_str(), -1));
    EXPECT_EQ(fetched("k"), "v");
}

// Catches descriptors left open by a rebinding or by freeing a bound hash.
TEST_F(DbmBindTest, RebindingAndFreeingCloseTheFiles) {
    int before = open_descriptors();
    for (int i = 0; i < 50; i++) ASSERT_TRUE(dbm_open_hash(h, name.c_str(), 0644));
    EXPECT_EQ(open_descriptors(), before + 2);
    Hash *other = hash_new(128);
    ASSERT_TRUE(dbm_open_hash(other, name.c_str(), 0644));
    EXPECT_EQ(open_descriptors(), before + 4);
    hash_free(other, false);
    EXPECT_EQ(open_descriptors(), before + 2);
}

}  // namespace
