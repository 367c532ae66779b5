// The Hash: both hash functions by hand, iteration order before and after a split, the
// split points and thresholds, fill bookkeeping, counted keys, replacement, cycling
// iteration, deletion while iterating, the bucket cap, and the index of a large Hash.
// Catches entries lost or walked twice across a split or a deletion, and wrong fill counts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "values/values.h"
#include "fixture.h"

namespace {

u16 code_of(Hash *h, const std::string &key) { return hash_code(h, key.data(), u32(key.size())); }

void store(Hash *h, const std::string &key, const char *value = "v") {
    hash_store(h, key.data(), u32(key.size()), scalar_make(value, u32(strlen(value))), 0);
}

// Keys in iterator order, starting a fresh iteration.
std::vector<std::string> keys_of(Hash *h) {
    std::vector<std::string> out;
    hash_iter_init(h);
    while (HashEntry *e = hash_iter_next(h)) {
        u32 len;
        char *k = hash_iter_key(e, &len);
        out.emplace_back(k, len);
    }
    return out;
}

// fill must always count the non-empty buckets exactly.
i32 nonempty_buckets(Hash *h) {
    i32 n = 0;
    for (i32 i = 0; i <= h->max; i++) n += h->buckets[i] != nullptr;
    return n;
}

TEST(HashCode, OrdinaryHashByHand) {
    Hash *h = hash_new(128);
    struct Case {
        std::string key;
        u16 code;
    } cases[] = {
        {"", 0},
        {"a", 29585},                        // (0 + 97*61)*5
        {"ab", 45763},                       // (29585 + 98*59)*5 = 176835 - 2*65536
        {"\xff", 65231},                     // signed -1: -61*5 = -305 + 65536
        {"\x80", 26496},                     // signed -128: -7808*5 = -39040 + 65536
        {std::string(15, '\0') + "a", 485},  // coefficient 15 is 1: 97*1*5
        {std::string(16, '\0') + "a", 29585},  // coefficient 16 is 61 again, as for "a"
    };
    for (const Case &c : cases) EXPECT_EQ(code_of(h, c.key), c.code) << c.key.size();
    hash_free(h, false);
}

TEST(HashCode, OnlyTheFirst128BytesCount) {
    Hash *h = hash_new(128);
    std::string base(128, 'k');
    EXPECT_EQ(code_of(h, base + "x"), code_of(h, base + "y"));
    EXPECT_EQ(code_of(h, base + std::string(100, 'z')), code_of(h, base));
    EXPECT_NE(code_of(h, std::string(127, 'k') + "x"), code_of(h, std::string(127, 'k') + "y"));
    // Long keys that share a code are still different keys.
    store(h, base + "x", "1");
    store(h, base + "y", "2");
    EXPECT_EQ(fetched(h, base + "x"), "1");
    EXPECT_EQ(fetched(h, base + "y"), "2");
    hash_free(h, false);
}

// The code computed four bytes at a time must be the byte-by-byte rule exactly, for every
// length (blocks and a tail, past 16 and past 128 bytes) and signed bytes.
TEST(HashCode, MatchesTheByteRuleForEveryLength) {
    Hash *h = hash_new(128);
    static const int coefficient[16] = {61, 59, 53, 47, 43, 41, 37, 31, 29, 23, 17, 13, 11, 7, 3, 1};
    u32 seed = 12345;
    for (u32 len = 0; len <= 140; len++) {
        for (int round = 0; round < 4; round++) {
            std::string key;
            for (u32 i = 0; i < len; i++) {
                seed = seed * 1103515245 + 12345;
                key.push_back(char(seed >> 16));
            }
            u16 want = 0;
            for (u32 i = 0; i < len && i < 128; i++)
                want = u16((want + i8(key[i]) * coefficient[i % 16]) * 5);
            EXPECT_EQ(code_of(h, key), want) << len;
        }
    }
    hash_free(h, false);
}

// A table counting fewer bytes than its keys hold: the bytes past the counted ones, which
// lie right after them in memory, change nothing, at every length class of the short code.
TEST(HashCode, BytesPastTheCountedOnesChangeNothing) {
    static const int coefficient[16] = {61, 59, 53, 47, 43, 41, 37, 31, 29, 23, 17, 13, 11, 7, 3, 1};
    u32 seed = 777;
    for (int counted : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16}) {
        Hash *h = hash_new(counted);
        for (u32 len = 0; len <= 24; len++) {
            std::string key;
            for (u32 i = 0; i < len; i++) {
                seed = seed * 1103515245 + 12345;
                key.push_back(char(seed >> 16));
            }
            u16 want = 0;
            for (u32 i = 0; i < len && i < u32(counted); i++)
                want = u16((want + i8(key[i]) * coefficient[i % 16]) * 5);
            EXPECT_EQ(code_of(h, key), want) << counted << " " << len;
        }
        hash_free(h, false);
    }
}

// Keys of one length and one code are told apart by their bytes, wherever they differ:
// the short-key compare reads a key as overlapping pieces, which must cover every byte.
// For each length and each window of three positions, two keys that differ only there.
TEST(HashCode, KeysOfOneCodeAndLengthStayApart) {
    Hash *h = hash_new(128);
    int windows = 0, found = 0;
    for (u32 len = 3; len <= 20; len++) {
        for (u32 p = 0; p + 3 <= len; p++) {
            windows++;
            std::map<u16, std::string> by_code;
            std::string key(len, 'm');
            bool done = false;
            for (int x = 0; x < 26 * 26 * 26 && !done; x++) {
                key[p] = char('a' + x % 26);
                key[p + 1] = char('a' + x / 26 % 26);
                key[p + 2] = char('a' + x / 676);
                auto [it, fresh] = by_code.emplace(code_of(h, key), key);
                if (fresh) continue;
                store(h, it->second, "first");
                store(h, key, "second");
                EXPECT_EQ(fetched(h, it->second), "first") << len << " " << p;
                EXPECT_EQ(fetched(h, key), "second") << len << " " << p;
                hash_clear(h, false);
                found++;
                done = true;
            }
        }
    }
    EXPECT_GT(found, windows / 2);  // most windows have such a pair
    hash_free(h, false);
}

TEST(HashCode, SymbolTableUsesFirstSecondAndLastByte) {
    Hash *t = hash_new(0);
    EXPECT_EQ(code_of(t, "abc"), 25313);  // 97 + 128*98 + 128*99
    EXPECT_EQ(code_of(t, "abxc"), 25313);
    EXPECT_EQ(code_of(t, "xab"), 25080);  // 120 + 128*97 + 128*98
    EXPECT_EQ(code_of(t, "xba"), 25080);  // 120 + 128*98 + 128*97
    EXPECT_EQ(code_of(t, "a"), 12513);    // 129*97
    EXPECT_EQ(code_of(t, ""), 0);
    EXPECT_EQ(code_of(t, "\xff"), 65407);  // 129*-1
    EXPECT_EQ(code_of(t, "abc") & t->max, 'a');  // the bucket is the first byte
    // Colliding names stay apart.
    for (const char *k : {"abc", "abxc", "xab", "xba"}) store(t, k, k);
    for (const char *k : {"abc", "abxc", "xab", "xba"}) EXPECT_EQ(fetched(t, k), k);
    EXPECT_EQ(t->fill, 2);
    hash_free(t, false);
}

TEST(HashSplit, SymbolTableNeverSplits) {
    Hash *t = hash_new(0);
    for (int c = 0; c < 256; c++) store(t, std::string(1, char(c)) + "name");
    EXPECT_EQ(t->max, 127);
    EXPECT_EQ(t->fill, 128);
    hash_free(t, false);
}

// One-byte keys c below 215 have code 305*c, and 305 is 1 modulo 16, so their bucket is
// c mod 8 in 8 buckets and c mod 16 in 16 buckets.
TEST(HashIteration, OrderBeforeAndAfterASplit) {
    Hash *h = hash_new(128);
    for (const char *k : {"a", "q", "i", "y", "b", "c", "d"}) store(h, k);
    // a 97, q 113, i 105, y 121 all go to bucket 1 (newest first); b c d to 2 3 4.
    EXPECT_EQ(keys_of(h), (std::vector<std::string>{"y", "i", "q", "a", "b", "c", "d"}));
    store(h, "e");  // bucket 5: fill 5, not above the threshold 5
    EXPECT_EQ(h->max, 7);
    store(h, "f");  // bucket 6: fill 6 > 5, split to 16 buckets
    EXPECT_EQ(h->max, 15);
    EXPECT_EQ(h->split_threshold, 12);
    // Bucket 1 is walked y i q a: y (121 mod 16 = 9) moves to 9, then i (105 mod 16 = 9)
    // is pushed in front of it; q and a (1 mod 16) stay in order.
    EXPECT_EQ(keys_of(h), (std::vector<std::string>{"q", "a", "b", "c", "d", "e", "f", "i", "y"}));
    EXPECT_EQ(h->fill, 7);
    EXPECT_EQ(nonempty_buckets(h), 7);
    hash_free(h, false);
}

TEST(HashSplit, ThresholdsFollowTheBucketCount) {
    Hash *h = hash_new(128);
    std::vector<std::pair<i32, i32>> seen;  // (max, threshold) after each change of size
    for (int i = 0; i < 3000; i++) {
        i32 before = h->max;
        store(h, "key" + std::to_string(i));
        if (h->max != before) seen.emplace_back(h->max, h->split_threshold);
        ASSERT_EQ(h->fill, nonempty_buckets(h)) << i;
        ASSERT_LE(h->fill, h->split_threshold) << i;
    }
    std::vector<std::pair<i32, i32>> expect = {{15, 12},   {31, 24},   {63, 50},  {127, 101},
                                               {255, 204}, {511, 408}, {1023, 818}};
    for (auto [max, threshold] : seen) EXPECT_EQ(threshold, max * 80 / 100) << max;
    ASSERT_GE(seen.size(), expect.size());
    seen.resize(expect.size());
    EXPECT_EQ(seen, expect);
    for (int i = 0; i < 3000; i += 97) EXPECT_EQ(fetched(h, "key" + std::to_string(i)), "v");
    hash_free(h, false);
}

TEST(HashSplit, StopsAt65536Buckets) {
    Hash *h = hash_new(128);
    store(h, "x");
    for (int i = 0; i < 20; i++) hash_split(h);
    EXPECT_EQ(h->max, HASH_MAX_BUCKETS - 1);
    EXPECT_EQ(h->split_threshold, HASH_MAX_BUCKETS);  // fill can never exceed it
    EXPECT_EQ(h->fill, 1);
    EXPECT_EQ(fetched(h, "x"), "v");
    hash_free(h, false);
}

TEST(HashSplit, FailedEnlargementKeepsTheSize) {
    Hash *h = hash_new(128);
    for (const char *k : {"a", "b", "c", "d", "e"}) store(h, k);
    Scalar *v = scalar_make("f", 1);
    mem_fail_after(2);  // the entry with its key copy, then the enlargement fails
    hash_store(h, "f", 1, v, 0);
    mem_fail_after(0);
    EXPECT_EQ(h->max, 7);
    EXPECT_EQ(h->split_threshold, 8);
    for (const char *k : {"g", "h", "i", "j", "k"}) store(h, k);  // g h: buckets 7 and 0
    EXPECT_EQ(h->max, 7);
    EXPECT_EQ(h->fill, 8);
    for (const char *k : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"})
        EXPECT_EQ(fetched(h, k), k[0] == 'f' ? "f" : "v");
    hash_free(h, false);
}

TEST(HashDelete, FillDropsOnlyWhenABucketEmpties) {
    Hash *h = hash_new(128);
    store(h, "a", "first");  // bucket 1
    store(h, "i", "second");  // bucket 1, chain i a
    store(h, "b");
    ASSERT_EQ(h->fill, 2);
    Scalar *gone = hash_delete(h, "a", 1);  // further down the chain
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(std::string(gone->text, gone->length), "first");
    EXPECT_EQ(h->fill, 2);
    gone = hash_delete(h, "i", 1);  // the bucket's only entry now
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(std::string(gone->text, gone->length), "second");
    EXPECT_EQ(h->fill, 1);
    EXPECT_EQ(hash_delete(h, "i", 1), nullptr);
    EXPECT_EQ(fetched(h, "i"), "<undef>");
    EXPECT_NE(hash_delete(h, "b", 1), nullptr);
    EXPECT_EQ(h->fill, 0);
    EXPECT_EQ(hash_iter_init(h), 0);  // every bucket is empty again
    hash_free(h, false);
    h = hash_new(128);
    EXPECT_EQ(hash_delete(h, "a", 1), nullptr);  // no bucket vector yet
    hash_free(h, false);
}

TEST(HashKeys, CountedBytesNotStrings) {
    Hash *h = hash_new(128);
    store(h, std::string("a"), "one");
    store(h, std::string("a\0", 2), "two");
    EXPECT_EQ(fetched(h, std::string("a")), "one");
    EXPECT_EQ(fetched(h, std::string("a\0", 2)), "two");
    EXPECT_EQ(keys_of(h).size(), 2u);
    store(h, std::string(""), "empty");
    EXPECT_EQ(fetched(h, ""), "empty");
    hash_free(h, false);
}

TEST(HashStore, ReplacingReturnsOneAndReleasesTheOldValue) {
    Hash *h = hash_new(128);
    Scalar *old_value = scalar_make("old", 3);
    EXPECT_EQ(hash_store(h, "k", 1, old_value, 0), 0);
    EXPECT_EQ(hash_iter_init(h), 1);
    EXPECT_EQ(hash_store(h, "k", 1, scalar_make("new", 3), 0), 1);
    EXPECT_EQ(keys_of(h).size(), 1u);
    EXPECT_EQ(fetched(h, "k"), "new");
    EXPECT_EQ(old_value->state, STATE_FREE);  // released to the free list
    hash_free(h, false);
}

TEST(HashFetch, CreateOnlyWhenAsked) {
    Hash *h = hash_new(128);
    EXPECT_EQ(hash_fetch(h, "k", 1, false), &scalar_undef);
    EXPECT_EQ(h->buckets, nullptr);  // a plain lookup allocates nothing
    Scalar *made = hash_fetch(h, "k", 1, true);
    ASSERT_NE(made, &scalar_undef);
    EXPECT_FALSE(scalar_defined(made));
    EXPECT_EQ(hash_fetch(h, "k", 1, false), made);
    EXPECT_EQ(hash_fetch(nullptr, "k", 1, true), &scalar_undef);
    hash_free(h, false);
}

TEST(HashIteration, EachCyclesAfterTheEnd) {
    Hash *h = hash_new(128);
    for (const char *k : {"a", "b", "c"}) store(h, k);
    hash_iter_init(h);
    std::vector<std::string> first, second;
    for (int pass = 0; pass < 2; pass++) {
        while (HashEntry *e = hash_iter_next(h)) {
            u32 len;
            char *k = hash_iter_key(e, &len);
            (pass ? second : first).emplace_back(k, len);
        }
        EXPECT_EQ(h->iter_bucket, -1);
        EXPECT_EQ(h->iter_entry, nullptr);
    }
    EXPECT_EQ(first, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(second, first);
    hash_free(h, false);
}

// Deleting the entry the iterator stands on must neither read the released entry nor
// disturb the walk: the next step yields that entry's successor.
TEST(HashIteration, DeletingTheCurrentEntryContinuesTheWalk) {
    Hash *h = hash_new(128);
    for (const char *k : {"a", "q", "i", "y", "b", "c", "d"}) store(h, k);
    // Order y i q a b c d; delete every other key as it comes out.
    std::vector<std::string> visited;
    hash_iter_init(h);
    bool drop = true;
    while (HashEntry *e = hash_iter_next(h)) {
        u32 len;
        char *k = hash_iter_key(e, &len);
        std::string key(k, len);
        visited.push_back(key);
        if (drop) hash_delete(h, key.data(), len);
        drop = !drop;
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"y", "i", "q", "a", "b", "c", "d"}));
    EXPECT_EQ(keys_of(h), (std::vector<std::string>{"i", "a", "c"}));
    EXPECT_EQ(h->fill, nonempty_buckets(h));
    hash_free(h, false);
}

TEST(HashClear, KeepsBucketsAndResetsIteration) {
    Hash *h = hash_new(128);
    for (int i = 0; i < 20; i++) store(h, "k" + std::to_string(i));
    i32 max = h->max;
    hash_iter_init(h);
    hash_iter_next(h);
    hash_clear(h, false);
    EXPECT_EQ(h->max, max);
    EXPECT_EQ(h->fill, 0);
    EXPECT_EQ(h->iter_entry, nullptr);
    EXPECT_EQ(h->iter_bucket, -1);
    EXPECT_EQ(hash_iter_next(h), nullptr);
    store(h, "again");
    EXPECT_EQ(keys_of(h), (std::vector<std::string>{"again"}));
    hash_free(h, false);
}

// A large Hash looks keys up through its index first: it must find exactly what the chains
// hold through stores, replacements, deletions (also of one of two keys with one code) and
// a clear, and leave the iteration order to the chains.
TEST(HashIndex, LargeHashFindsWhatTheChainsHold) {
    Hash *h = hash_new(128);
    std::map<std::string, std::string> want;
    for (int i = 0; i < 30000; i++) {
        std::string k = "w" + std::to_string(i);
        store(h, k, "v");
        want[k] = "v";
    }
    ASSERT_GE(h->max + 1, 4096);
    ASSERT_NE(h->index, nullptr);
    for (int i = 0; i < 30000; i += 3) {
        std::string k = "w" + std::to_string(i);
        Scalar *gone = hash_delete(h, k.data(), u32(k.size()));
        ASSERT_NE(gone, nullptr);
        want.erase(k);
    }
    for (int i = 1; i < 30000; i += 7) {
        std::string k = "w" + std::to_string(i);
        store(h, k, "again");
        want[k] = "again";
    }
    // Two keys with one code take turns in the code's slot; then one of them goes.
    std::map<u16, std::string> by_code;
    std::string a, b;
    for (const auto &kv : want) {
        auto [it, fresh] = by_code.emplace(code_of(h, kv.first), kv.first);
        if (!fresh) {
            a = it->second;
            b = kv.first;
            break;
        }
    }
    ASSERT_FALSE(a.empty());
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(fetched(h, a), want[a]);
        EXPECT_EQ(fetched(h, b), want[b]);
    }
    hash_delete(h, b.data(), u32(b.size()));
    want.erase(b);
    EXPECT_EQ(fetched(h, b), "<undef>");
    EXPECT_EQ(fetched(h, a), want[a]);
    for (int i = 0; i < 30000; i++) {
        std::string k = "w" + std::to_string(i);
        auto it = want.find(k);
        EXPECT_EQ(fetched(h, k), it == want.end() ? "<undef>" : it->second) << k;
    }
    // Iteration walks the chains: every key once.
    std::vector<std::string> keys = keys_of(h);
    EXPECT_EQ(keys.size(), want.size());
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), want.size());
    hash_clear(h, false);
    EXPECT_EQ(fetched(h, a), "<undef>");
    store(h, a, "new");
    EXPECT_EQ(fetched(h, a), "new");
    EXPECT_EQ(keys_of(h), (std::vector<std::string>{a}));
    hash_free(h, false);
}

}  // namespace
