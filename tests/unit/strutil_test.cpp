// The byte-string utilities: the tables, plain and compiled searches (with a randomized
// cross-check against a naive search, long search strings included), the studied search,
// copying, number scanning, byte swaps, the environment and the child-status table.
// Catches a search that misses or invents a match, and tables or copies off by a byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/platform.h"
#include "values/values.h"
#include "fixture.h"

extern char **environ;

namespace {

// Scalars made by a test, released when it ends.
std::vector<Scalar *> made;

void release_made() {
    for (Scalar *s : made) scalar_free(s);
    made.clear();
    studied_scalar = nullptr;
}

class Strutil : public ::testing::Test {
  protected:
    void TearDown() override { release_made(); }
};
using StrutilSearch = Strutil;

Scalar *text_scalar(const std::string &t) {
    Scalar *s = scalar_new(0);
    scalar_set_text(s, t.data(), u32(t.size()));
    made.push_back(s);
    return s;
}

Scalar *compiled(const std::string &t, bool fold, bool tail = false) {
    Scalar *s = text_scalar(t);
    fast_search_compile(s, fold);
    if (tail) s->flags |= SCALAR_TAIL;
    return s;
}

// Offset of fast_search's result in text, or -1.
long fast_offset(const std::string &text, Scalar *s, size_t from = 0) {
    const char *r = fast_search(text.data() + from, text.data() + text.size(), s);
    return r ? long(r - text.data()) : -1;
}

bool matches_at(const std::string &text, size_t at, const std::string &pat, bool fold) {
    for (size_t j = 0; j < pat.size(); j++) {
        u8 t = u8(text[at + j]), p = u8(pat[j]);
        if (t != p && !(fold && fold_table[t] == p)) return false;
    }
    return true;
}

long naive_offset(const std::string &text, const std::string &pat, bool fold, size_t from = 0) {
    for (size_t i = from; i + pat.size() <= text.size(); i++)
        if (matches_at(text, i, pat, fold)) return long(i);
    return -1;
}

// What a tail-anchored search must find: the string ending the text, or ending just
// before a final newline that the string itself does not end with.
long naive_tail_offset(const std::string &text, const std::string &pat, bool fold, size_t from) {
    if (pat.size() > text.size() - from) return -1;
    size_t at = text.size() - pat.size();
    if (matches_at(text, at, pat, fold)) return long(at);
    bool before_newline = !text.empty() && text.back() == '\n' &&
                          (pat.empty() || pat.back() != '\n');
    if (before_newline && at > from && matches_at(text, at - 1, pat, fold)) return long(at - 1);
    return -1;
}

TEST(StrutilTables, FoldAndFrequency) {
    EXPECT_EQ(fold_table[u8('A')], 'a');
    EXPECT_EQ(fold_table[u8('z')], 'Z');
    EXPECT_EQ(fold_table[u8('@')], '@');
    EXPECT_EQ(fold_table[u8('[')], '[');
    EXPECT_EQ(fold_table[0xC9], 0xC9);
    struct Fixed {
        int c, rank;
    } fixed[] = {{' ', 255}, {'e', 255}, {'t', 254}, {'i', 253}, {'r', 252}, {'s', 251},
                 {'\n', 250}, {'n', 249}, {'a', 248}, {'o', 247}, {0, 1},     {1, 2}};
    for (const Fixed &f : fixed) EXPECT_EQ(frequency_table[f.c], f.rank) << f.c;
    // Every rank 1..255 is used once, except 255, used twice.
    std::vector<int> uses(256);
    for (int c = 0; c < 256; c++) uses[frequency_table[c]]++;
    EXPECT_EQ(uses[0], 0);
    for (int r = 1; r < 255; r++) EXPECT_EQ(uses[r], 1) << r;
    EXPECT_EQ(uses[255], 2);
    EXPECT_STREQ(hex_digits, "0123456789abcdef0123456789ABCDEFx");
}

TEST_F(StrutilSearch, PlainSearches) {
    const char *t = "xxabcxx";
    EXPECT_EQ(find_substring(t, "abc"), t + 2);
    EXPECT_EQ(find_substring(t, ""), t);
    EXPECT_EQ(find_substring(t, nullptr), t);
    EXPECT_EQ(find_substring("xxab", "abc"), nullptr);
    const char *u = "ababc";
    EXPECT_EQ(find_substring(u, "abc"), u + 2);

    std::string z("a\0bca\0bc", 8);
    const char *zs = z.data(), *ze = zs + z.size();
    const char p[] = "\0bc";
    EXPECT_EQ(find_substring_n(zs, ze, p, p + 3), zs + 1);  // NUL bytes are ordinary bytes
    EXPECT_EQ(find_last_substring_n(zs, ze, p, p + 3), zs + 5);
    EXPECT_EQ(find_substring_n(zs, ze, p, p), zs);  // the empty string is at the start
    EXPECT_EQ(find_substring_n(zs + 8, ze, p, p), ze);
    EXPECT_EQ(find_substring_n(zs, zs + 2, p, p + 3), nullptr);  // no room for it
    EXPECT_EQ(find_last_substring_n(zs, zs + 2, p, p + 3), nullptr);
    const char q[] = "abca";
    EXPECT_EQ(find_last_substring_n(q, q + 4, q, q + 4), q);  // the whole text, at 0
    const char x[] = "x";
    EXPECT_EQ(find_last_substring_n(zs, ze, x, x + 1), nullptr);
}

TEST_F(StrutilSearch, CompiledSearchEdgeCases) {
    EXPECT_EQ(fast_offset("xxabcxx", compiled("abc", false)), 2);
    EXPECT_EQ(fast_offset("ab", compiled("abc", false)), -1);  // longer than the text
    EXPECT_EQ(fast_offset("xxabcxx", compiled("ABC", true)), 2);
    EXPECT_EQ(fast_offset("xxAbCxx", compiled("aBc", true)), 2);
    EXPECT_EQ(fast_offset("xxabcxx", compiled("ABC", false)), -1);
    EXPECT_EQ(fast_offset("xxabcxxabc", compiled("abc", false), 3), 7);
    Scalar *tail = compiled("foo", false, true);
    EXPECT_EQ(fast_offset("a foo", tail), 2);
    EXPECT_EQ(fast_offset("a foo\n", tail), 2);
    EXPECT_EQ(fast_offset("a foox", tail), -1);
    EXPECT_EQ(fast_offset("foo a", tail), -1);
    EXPECT_EQ(fast_offset("fo", tail), -1);
    Scalar *tail_fold = compiled("FOO", true, true);
    EXPECT_EQ(fast_offset("a foo", tail_fold), 2);
    EXPECT_EQ(fast_offset("a foo\n", tail_fold), 2);
    EXPECT_EQ(fast_offset("foo a", tail_fold), -1);
    EXPECT_EQ(fast_offset("foo\n", tail_fold), 0);  // never probes before the text
    // Multi-line matching lifts the anchor.
    multiline_matching = true;
    EXPECT_EQ(fast_offset("foo a", tail), 0);
    multiline_matching = false;
    // Not compiled: a plain search; no buffer at all: the start.
    EXPECT_EQ(fast_offset("xxabcxx", text_scalar("bc")), 3);
    Scalar *empty = scalar_new(0);
    made.push_back(empty);
    EXPECT_EQ(fast_offset("xyz", empty, 1), 1);
}

TEST_F(StrutilSearch, CompileRecordsFlagsAndRarestByte) {
    Scalar *s = compiled("abc", false);
    EXPECT_EQ(s->flags & (SCALAR_FAST_SEARCH | SCALAR_FOLD), SCALAR_FAST_SEARCH);
    EXPECT_EQ(s->length, 3);
    EXPECT_EQ(std::string(s->text), "abc");  // the text and its NUL stay in front of the table
    const u8 *table = reinterpret_cast<const u8 *>(s->text) + 4;
    EXPECT_EQ(table[u8('c')], 0);
    EXPECT_EQ(table[u8('b')], 1);
    EXPECT_EQ(table[u8('a')], 2);
    EXPECT_EQ(table[u8('z')], 3);
    // With our ranks b (229) is rarer than a (248) and c (245).
    EXPECT_EQ(s->magic_kind, 'b');
    EXPECT_EQ(s->state, 1);
    Scalar *f = compiled("aB", true);
    EXPECT_EQ(f->flags & SCALAR_FOLD, SCALAR_FOLD);
    EXPECT_EQ(reinterpret_cast<const u8 *>(f->text)[3 + 'b'], 0);
    EXPECT_EQ(reinterpret_cast<const u8 *>(f->text)[3 + 'A'], 1);
    // a/A rank 248/201, then b/B 229/172 are both below 248: b is chosen.
    EXPECT_EQ(f->magic_kind, 'B');
    EXPECT_EQ(f->state, 1);
}

TEST_F(StrutilSearch, StringTooLongForATableStaysPlain) {
    std::string pat(65300, 'a');
    pat.back() = 'b';
    Scalar *s = compiled(pat, false);
    EXPECT_EQ(s->flags & SCALAR_FAST_SEARCH, 0);
    std::string text = "xx" + pat + "yy";
    EXPECT_EQ(fast_offset(text, s), 2);
}

// Random texts over a small alphabet (so that partial matches abound) against a naive
// search: plain and folding, from inner starting points, tail-anchored, studied, and with
// search strings far longer than the 255 a skip entry can hold.
TEST_F(StrutilSearch, RandomizedCrossCheck) {
    std::mt19937 rng(20240611);
    const std::string alphabet = "abAB\n\xe9 ";
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    auto random_text = [&](size_t n) {
        std::string t;
        for (size_t i = 0; i < n; i++) t += alphabet[pick(alphabet.size())];
        return t;
    };
    for (int round = 0; round < 3000; round++) {
        bool long_pattern = round % 4 == 0;
        std::string text = random_text(long_pattern ? 300 + pick(1500) : pick(200));
        std::string pat;
        if (pick(2) && !text.empty()) {
            size_t len = long_pattern ? 256 + pick(500) : 1 + pick(12);
            if (len > text.size()) len = text.size();
            size_t at = pick(text.size() - len + 1);
            pat = text.substr(at, len);
            if (pick(3) == 0) pat[pick(pat.size())] = 'b';  // a near miss
        } else {
            pat = random_text(long_pattern ? 256 + pick(300) : 1 + pick(6));
        }
        bool fold = pick(2);
        if (fold)
            for (char &c : pat)
                if (pick(2)) c = char(fold_table[u8(c)]);
        size_t from = text.empty() ? 0 : pick(text.size() / 4 + 1);

        Scalar *s = compiled(pat, fold);
        ASSERT_EQ(fast_offset(text, s, from), naive_offset(text, pat, fold, from))
            << "round " << round;

        Scalar *big = text_scalar(text);
        fixture_study(big, fold);
        const char *r = studied_search(big, s);
        ASSERT_EQ(r ? long(r - big->text) : -1, naive_offset(text, pat, fold)) << "round " << round;

        s->flags |= SCALAR_TAIL;
        ASSERT_EQ(fast_offset(text, s, from), naive_tail_offset(text, pat, fold, from))
            << "tail round " << round;
        release_made();
    }
}

TEST_F(StrutilSearch, StudiedSearchRejectsAnAbsentRareByte) {
    Scalar *big = text_scalar("hello world");
    fixture_study(big, false);
    EXPECT_EQ(studied_search(big, compiled("wor", false)), big->text + 6);
    EXPECT_EQ(studied_search(big, compiled("woz", false)), nullptr);
    EXPECT_EQ(studied_search(big, compiled("rld!", false)), nullptr);  // runs past the end
}

TEST(StrutilCopy, CopyUntilHonoursEscapes) {
    struct Case {
        std::string in;
        std::string out;
        size_t stop;
    } cases[] = {
        {"ab/cd", "ab", 2},
        {"a\\/b/c", "a/b", 4},       // an escaped delimiter is copied alone
        {"a\\\\/b", "a\\\\", 3},     // an escaped backslash escapes nothing
        {"a\\nb", "a\\nb", 4},       // other escapes stay as they are
        {"ab\\", "ab\\", 3},         // a backslash at the very end
        {"", "", 0},
    };
    for (const Case &c : cases) {
        char buf[32];
        u32 len = 99;
        const char *stop = copy_until(buf, c.in.data(), c.in.data() + c.in.size(), '/', &len);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
        EXPECT_EQ(len, c.out.size()) << c.in;
        EXPECT_EQ(size_t(stop - c.in.data()), c.stop) << c.in;
    }
    char buf[8];
    u32 len;
    const char hi[] = "a\xab" "b";
    copy_until(buf, hi, hi + 3, 0xab, &len);  // a delimiter above 127
    EXPECT_EQ(len, 1u);
}

TEST(StrutilCopy, CopiesAndBuffers) {
    char *c = copy_string_n("a\0b", 3);
    EXPECT_EQ(std::string(c, 4), std::string("a\0b\0", 4));
    mem_free(c);
    c = copy_string("hello");
    EXPECT_STREQ(c, "hello");
    mem_free(c);

    char rep[16] = {};
    copy_repeated(rep, "ab", 2, 3);
    EXPECT_STREQ(rep, "ababab");
    copy_repeated(rep, "z", 1, 4);
    EXPECT_STREQ(rep, "zzzzab");

}

TEST(StrutilNumbers, OctalAndHex) {
    struct Case {
        u32 (*read)(const char *, int, int *);
        const char *text;
        int max;
        u32 value;
        int count;
    } cases[] = {
        {read_hex, "0x1F", 4, 31, 4},
        {read_hex, "1fz", 10, 31, 2},
        {read_hex, "ffffffff1", 9, 0xfffffff1u, 9},  // wraps in 32 bits
        {read_hex, "abc", 2, 0xab, 2},
        {read_hex, "", 5, 0, 0},  // the NUL is no digit
        {read_octal, "0789", 4, 7, 2},
        {read_octal, "777", 2, 63, 2},
        {read_octal, "8", 3, 0, 0},
    };
    for (const Case &c : cases) {
        int count = -1;
        EXPECT_EQ(c.read(c.text, c.max, &count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(StrutilEnvironment, AddReplaceRemove) {
    auto count = [] {
        int n = 0;
        while (environ[n]) n++;
        return n;
    };
    const char *name = "WICK_STRUTIL_TEST";
    set_environment(name, nullptr);  // removing a missing name changes nothing
    int before = count();
    EXPECT_EQ(environment_index(name), before);

    set_environment(name, "one");
    EXPECT_STREQ(getenv(name), "one");
    EXPECT_EQ(count(), before + 1);
    EXPECT_STREQ(environ[environment_index(name)], "WICK_STRUTIL_TEST=one");
    EXPECT_EQ(environment_index("WICK_STRUTIL"), count());  // a prefix is another name

    set_environment(name, "two");
    EXPECT_STREQ(getenv(name), "two");
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(system("test \"$WICK_STRUTIL_TEST\" = two"), 0);  // children inherit it

    // Names keep their case: this is a different variable.
    set_environment("wick_strutil_test", "lower");
    EXPECT_STREQ(getenv(name), "two");
    EXPECT_STREQ(getenv("wick_strutil_test"), "lower");
    set_environment("wick_strutil_test", nullptr);

    set_environment(name, nullptr);
    EXPECT_EQ(getenv(name), nullptr);
    EXPECT_EQ(count(), before);
    EXPECT_EQ(environ[count()], nullptr);
}

}  // namespace
