// The regex executor: a table of patterns and subjects with the expected match and groups
// (every node kind, alternation order, backtracking, counts, back-references, anchors with
// and without $*, start offsets, the least length, case folding), the subject copy and the
// must string's counter, long subjects, and random patterns checked against a plain
// recursive reading of the program (no search hints) and, where the languages agree,
// against std::regex.
// Catches a wrong match or group, and a subject copy or counter that goes stale.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "builtins/hashiter.h"
#include "builtins/match.h"
#include "builtins/subst.h"
#include "exec/exec.h"
#include "regex/regex.h"
#include "values/values.h"
#include "fixture.h"

namespace {

class RegexExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_main_package();
        fixture_catch_fatal_errors();
        multiline_matching = false;
        match_variables_used = false;
    }
    void TearDown() override {
        eval_depth = 0;
        loop_top = -1;
        multiline_matching = false;
        match_variables_used = false;
        studied_scalar = nullptr;
        regex_backtrack_limit = 1u << 23;
    }
};

// Compiles a copy of the pattern; null when it does not compile.
Regex *compile(const std::string &pattern, int fold = 0) {
    std::string text = pattern;
    try {
        return regex_compile(text.data(), text.data() + text.size(), fold);
    } catch (const Unwind &) {
        return nullptr;
    }
}

struct Options {
    int fold = 0;
    bool multiline = false;
    int offset = 0;  // start offset from the subject begin
    int least = 0;
    int keep = 1;
};

// The match as text: "no", or "(s,e)" for group 0 then each group, "(-)" when unset,
// offsets from the subject begin.
std::string describe(Regex *r) {
    std::string out;
    for (u32 n = 0; n <= r->group_count; n++) {
        if (!r->group_ends[n]) {
            out += "(-)";
            continue;
        }
        out += "(" + std::to_string(r->group_starts[n] - r->subject_begin) + "," +
               std::to_string(r->group_ends[n] - r->subject_begin) + ")";
    }
    return out;
}

std::string run(Regex *r, std::string &subject, const Options &o, Scalar *studied = nullptr) {
    multiline_matching = o.multiline;
    char *b = subject.data();
    int got = regex_exec(r, b + o.offset, b + subject.size(), b, o.least, studied, o.keep);
    return got ? describe(r) : "no";
}

std::string match(const std::string &pattern, std::string subject, Options o = {}) {
    Regex *r = compile(pattern, o.fold);
    if (!r) return "does not compile: " + reports();
    std::string d;
    try {
        d = run(r, subject, o);
    } catch (const Unwind &) {
        d = "error: " + reports();
    }
    regex_free(r);
    return d;
}

struct Case {
    const char *pattern;
    const char *subject;
    const char *expect;
    Options o = {};
};

Options fold() { Options o; o.fold = 1; return o; }
Options multi() { Options o; o.multiline = true; return o; }
Options at(int offset, bool multiline = false) {
    Options o = {};
    o.offset = offset;
    o.multiline = multiline;
    return o;
}
Options least(int n) { Options o; o.least = n; return o; }

const Case cases[] = {
    // Literals: leftmost occurrence, a failed partial occurrence, escapes.
    {"abc", "xxabcxx", "(2,5)"},
    {"abc", "ababc", "(2,5)"},
    {"abd", "abcabc", "no"},
    {"a\\tb\\n", "a\tb\n", "(0,4)"},
    {"a\\x41", "aA", "(0,2)"},
    // . never takes a newline.
    {"a.c", "abc", "(0,3)"},
    {"a.c", "a\nc", "no"},
    // Classes: ranges, negation (which takes a newline), ] and - as members.
    {"[a-c]+", "xxbcay", "(2,5)"},
    {"[^a-c]+", "abxyzc", "(2,5)"},
    {"[^a]", "\n", "(0,1)"},
    {"[]a]+", "x]a]y", "(1,4)"},
    {"[^]a]", "]ab", "(2,3)"},
    {"[a-]+", "x-a-", "(1,4)"},
    {"[\\d_]+", "ab1_2c", "(2,5)"},
    // \w \W \s \S \d \D; bytes from 128 are never word characters.
    {"\\w+", "  ab_9 ", "(2,6)"},
    {"\\W+", "ab, c", "(2,4)"},
    {"\\s+", "a \t\nb", "(1,4)"},
    {"\\S+", "  xy ", "(2,4)"},
    {"\\d+", "ab123c", "(2,5)"},
    {"\\D+", "12ab3", "(2,4)"},
    {"\\w", "\xe9", "no"},
    {"\\W", "\xe9", "(0,1)"},
    // \b and \B, also at the start: the character before the true beginning is a
    // newline; after the beginning it is the preceding byte.
    {"\\bab", "cab ab", "(4,6)"},
    {"ab\\b", "abc ab", "(4,6)"},
    {"\\Bab", "ab cab", "(4,6)"},
    {"\\bab", "ab", "(0,2)"},
    {"\\Bab", "ab", "no"},
    {"\\bab", "xab", "no", at(1)},
    {"\\bab", "-ab", "(1,3)", at(1)},
    {"\\Bab", "xab", "(1,3)", at(1)},
    {"\\bab", "\nab", "(1,3)", at(1)},
    {"a\\b", "a", "(0,1)"},
    {"\\b", "  ", "no"},
    // ^ and $ without and with $*.
    {"^b", "a\nb", "no"},
    {"^b", "a\nb", "(2,3)", multi()},
    {"^a", "ab", "(0,1)"},
    {"^b", "ab", "no", at(1)},
    {"^b", "a\nb", "no", at(2)},
    {"^b", "a\nb", "(2,3)", at(2, true)},
    {"^b", "ab", "no", at(1, true)},
    {"b$", "ab\n", "(1,2)"},
    {"b$", "ab\nc", "no"},
    {"b$", "ab\nc", "(1,2)", multi()},
    {"$", "ab\n", "(2,2)"},
    {"^$", "", "(0,0)"},
    {"^$", "a\n", "no", multi()},
    {"a*$", "baaa", "(1,4)"},
    {"a*$", "aab\n", "(3,3)"},
    {"[^x]*$", "a\nbx", "(0,1)", multi()},  // a shorter run can end before a newline
    {"[^x]*$", "a\nbx", "(4,4)"},
    {"x^y", "x\ny", "no", multi()},
    {"x\\n^y", "x\ny", "(0,3)", multi()},
    {"^x", "a\nb\nxy", "(4,5)", multi()},
    {".*b", "aa\nxb", "(3,5)"},  // a leading .* is tried at line starts
    {"a|^b", "x\nb", "(2,3)"},
    // The plain scan skips positions whose character no match starts with, up to the
    // last position that leaves room for the must string.
    {"(a|b)*c", "xxxxxxxxxxxxxxxxxxxxc", "(20,21)(-)"},
    {"(a|b)*c", "xxxxxxxxxxxxxxxxxxxxbc", "(20,22)(20,21)"},
    {"(x|y)z|q", "xxxxxxxxxxxxxxxxxxxxxxxq", "(23,24)(-)"},
    {"(x|y)z|q", "xxxxxxxxxxxxxxxxxxxxxxx", "no"},
    // Alternation tries its alternatives in order.
    {"a|ab", "ab", "(0,1)"},
    {"ab|a", "ab", "(0,2)"},
    {"(a|ab)(c|bcd)", "abcd", "(0,4)(0,1)(1,4)"},
    {"x(a|b|c)y", "xcy", "(0,3)(1,2)"},
    {"(a)|b", "b", "(0,1)(-)"},
    {"(a|)b", "b", "(0,1)(0,0)"},
    {"|a", "a", "(0,0)"},
    // Greedy repeats give characters back one at a time.
    {"a*ab", "aaab", "(0,4)"},
    {"a+a", "aaa", "(0,3)"},
    {"(a|b)*b", "abab", "(0,4)(2,3)"},
    {"(a)*", "aaa", "(0,3)(2,3)"},
    {"(a)*", "b", "(0,0)(-)"},
    {".*x", "axbxc", "(0,4)"},
    {"a?b", "ab", "(0,2)"},
    {"a?ab", "ab", "(0,2)"},
    {"(ab)+", "ababx", "(0,4)(2,4)"},
    {"(a|ab)+c", "abac", "(0,4)(2,3)"},
    {"(a*)+b", "aab", "does not compile: /(a*)+b/: regexp *+ operand could be empty.\n"},
    {"[ab]*c", "abababd", "no"},
    {"(ab|a)(bc|c)", "abc", "(0,3)(0,2)(2,3)"},
    // Counts.
    {"a{2,3}", "aaaa", "(0,3)"},
    {"a{2}", "a", "no"},
    {"a{2,}", "aaaaa", "(0,5)"},
    {"a{0}b", "ab", "(1,2)"},
    {"x{1,2}y", "xxxy", "(1,4)"},
    {"[ab]{2,3}", "xaabbb", "(1,4)"},
    {"(ab){2}", "ababab", "(0,4)(2,4)"},
    {"(ab){1,2}c", "abababc", "(2,7)(4,6)"},
    {"(a|b){2,3}c", "abbbc", "(1,5)(3,4)"},
    {"a{2,0}", "aaa", "no"},
    // Back-references read the group as matched on the path being tried.
    {"(a+)b\\1", "aabaa", "(0,5)(0,2)"},
    {"(a+)b\\1", "aaba", "(1,4)(1,2)"},
    {"(a|b)\\1", "abb", "(1,3)(1,2)"},
    {"(a*)b\\1c", "bc", "(0,2)(0,0)"},
    {"(a)|\\1", "b", "no"},
    {"(a)\\2", "aa", "no"},
    {"(a(b)x|ab)\\2", "abb", "no"},  // group 2 belonged to an abandoned alternative
    {"(a(b)x|ab)\\2", "abxb", "(0,4)(0,3)(1,2)"},
    // \1 inside group 1: the new pass's start with the previous pass's end, which are
    // equal when the pass starts where the previous one ended: \1 matches empty.
    {"(a|b\\1)+", "aba", "(0,3)(2,3)"},
    {"(a|b\\1)+", "abab", "(0,4)(3,4)"},
    {"(a|b\\1c)+", "abc", "(0,3)(1,3)"},
    {"((b\\2|a)c)+", "acbac", "(0,2)(0,2)(0,1)"},  // reopened further on: no text
    {"(a)\\1{2}", "aaaa", "(0,3)(0,1)"},
    {"(.)(.)\\2\\1", "xabbay", "(1,5)(1,2)(2,3)"},
    // Start offsets after the subject begin; a group reaching before them is impossible.
    {"abc", "abcabc", "(3,6)", at(1)},
    {"b", "abc", "(1,2)", at(1)},
    {"a", "abc", "no", at(1)},
    // The least length refuses matches that end too early; the try fails, it does not
    // search for a longer match from the same position.
    {"x*", "abc", "(1,1)", least(1)},
    {"b*", "bbc", "(0,2)", least(1)},
    {"a|ab", "ab", "no", least(2)},
    {"x*", "", "no", least(1)},
    // Case folding: the pattern is lower-cased, the positions lie in the subject as given.
    {"abc", "xABC", "(1,4)", fold()},
    {"AbC", "abc", "(0,3)", fold()},
    {"[a-c]+", "xBCa", "(1,4)", fold()},
    {"[A-C]+", "xbcA", "(1,4)", fold()},
    {"(a)\\1", "aA", "(0,2)(0,1)", fold()},
    {"ABC", "abc", "no"},
    {"\\bFOO\\b", "a Foo b", "(2,5)", fold()},
    // A repeated group that backtracks out of a failed later iteration keeps the start of
    // the iteration it falls back to, not the start the failed one noted.
    {"(.aa?)+a", "-.aacc", "(1,4)(1,3)"},
    {"((.aa?)+)a", "-.aacc", "(1,4)(1,3)(1,3)"},
    {"(a|ab)+c", "abac", "(0,4)(2,3)"},
};

TEST_F(RegexExecTest, TableOfMatches) {
    for (const Case &c : cases) {
        EXPECT_EQ(match(c.pattern, c.subject, c.o), c.expect)
            << "/" << c.pattern << "/ on \"" << c.subject << "\" offset " << c.o.offset
            << (c.o.multiline ? " $*" : "") << (c.o.fold ? " fold" : "") << " least "
            << c.o.least;
    }
}

// A zero byte inside the subject is an ordinary character, not the end.
TEST_F(RegexExecTest, ZeroBytes) {
    std::string s("a\0b", 3);
    EXPECT_EQ(match("a\\Sb", s), "(0,3)");
    EXPECT_EQ(match("a.b", s), "(0,3)");
    EXPECT_EQ(match("a\\Wb", s), "(0,3)");
    EXPECT_EQ(match("a[^x]b", s), "(0,3)");
    EXPECT_EQ(match("a\\wb", s), "no");
    EXPECT_EQ(match("b$", s), "(2,3)");
    EXPECT_EQ(match("a$", s), "no");
}

// The last-group field: the highest group closed by the match; cleared by a failed call.
TEST_F(RegexExecTest, LastGroup) {
    Regex *r = compile("(a)|(b)(c)?");
    std::string s = "xbc";
    EXPECT_EQ(run(r, s, {}), "(1,3)(-)(1,2)(2,3)");
    EXPECT_EQ(r->last_group, 3);
    s = "a";
    EXPECT_EQ(run(r, s, {}), "(0,1)(0,1)(-)(-)");
    EXPECT_EQ(r->last_group, 1);
    s = "zz";
    EXPECT_EQ(run(r, s, {}), "no");
    EXPECT_EQ(r->last_group, 0);
    EXPECT_EQ(r->group_ends[1], nullptr);
    EXPECT_EQ(r->group_ends[0], nullptr);
    regex_free(r);
}

// keep_in_place 0 copies the subject, so the groups outlive the caller's string; with a
// folding Regex the copy holds the subject as given.
TEST_F(RegexExecTest, SubjectCopy) {
    Regex *r = compile("(b+)c", 1);
    std::string s = "aBbC";
    char *b = s.data();
    ASSERT_EQ(regex_exec(r, b, b + s.size(), b, 0, nullptr, 0), 1);
    ASSERT_NE(r->subject_copy, nullptr);
    EXPECT_EQ(r->subject_begin, r->subject_copy);
    EXPECT_EQ(std::string(r->subject_begin, size_t(r->subject_end - r->subject_begin)), "aBbC");
    s.assign("xxxx");
    EXPECT_EQ(std::string(r->group_starts[0], size_t(r->group_ends[0] - r->group_starts[0])),
              "BbC");
    EXPECT_EQ(std::string(r->group_starts[1], size_t(r->group_ends[1] - r->group_starts[1])),
              "Bb");

    // Matching the kept copy itself again reuses it.
    char *copy = r->subject_copy;
    ASSERT_EQ(regex_exec(r, copy + 1, copy + 4, copy, 0, nullptr, 0), 1);
    EXPECT_EQ(r->subject_copy, copy);
    EXPECT_EQ(r->group_starts[0], copy + 1);

    // Kept in place: the positions point into the caller's string, in its own case.
    s = "zBBc";
    b = s.data();
    ASSERT_EQ(regex_exec(r, b, b + s.size(), b, 0, nullptr, 1), 1);
    EXPECT_EQ(r->subject_begin, b);
    EXPECT_EQ(r->group_starts[1], b + 1);
    EXPECT_EQ(std::string(r->group_starts[0], 3), "BBc");
    regex_free(r);

    // Without groups, folding or match variables nothing needs copying.
    r = compile("b");
    s = "abc";
    b = s.data();
    ASSERT_EQ(regex_exec(r, b, b + s.size(), b, 0, nullptr, 0), 1);
    EXPECT_EQ(r->subject_copy, nullptr);
    EXPECT_EQ(r->group_starts[0], b + 1);
    match_variables_used = true;
    ASSERT_EQ(regex_exec(r, b, b + s.size(), b, 0, nullptr, 0), 1);
    ASSERT_NE(r->subject_copy, nullptr);
    EXPECT_EQ(r->group_starts[0], r->subject_copy + 1);
    regex_free(r);
}

// The kept subject buffer is reused when large enough, grown when not, and replaced when
// the text to keep lies inside it.
TEST_F(RegexExecTest, KeptSubjectBuffer) {
    Regex *r = compile("a");
    char *first = regex_keep_subject(r, "hello", 5);
    EXPECT_STREQ(first, "hello");
    EXPECT_EQ(regex_keep_subject(r, "hi", 2), first);
    EXPECT_STREQ(first, "hi");
    std::string big(200, 'x');
    char *grown = regex_keep_subject(r, big.data(), 200);
    EXPECT_EQ(std::string(grown), big);
    EXPECT_GE(r->subject_copy_size, 201u);
    char *inner = regex_keep_subject(r, grown + 190, 5);
    EXPECT_STREQ(inner, "xxxxx");
    EXPECT_EQ(r->subject_copy, inner);
    regex_free(r);
}

// The must string is dropped once it has failed to help 100 more times than it helped;
// the results never change.
TEST_F(RegexExecTest, MustStringCounter) {
    Regex *r = compile("a.*bcd");
    ASSERT_NE(r->must_string, nullptr);
    ASSERT_LT(r->must_offset, 0);
    std::string hit = "xabcd", miss = "xaxxx";
    EXPECT_EQ(run(r, miss, {}), "no");
    EXPECT_EQ(r->must_string->value.count, 101);
    for (int i = 0; i < 101; i++) EXPECT_EQ(run(r, hit, {}), "(1,5)");
    EXPECT_EQ(r->must_string->value.count, 0);
    EXPECT_EQ(run(r, hit, {}), "(1,5)");
    EXPECT_EQ(r->must_string, nullptr);
    EXPECT_EQ(run(r, miss, {}), "no");
    EXPECT_EQ(run(r, hit, {}), "(1,5)");
    regex_free(r);
}

// A studied subject is searched through the study tables, with the same results; a
// folding pattern finds the other case too.
TEST_F(RegexExecTest, StudiedSubject) {
    struct {
        const char *pattern, *subject, *expect;
        int fold;
    } studied_cases[] = {
        {"x.yz", "ayzbxqyz", "(4,8)", 0},
        {"x.yz", "ayzbxqy", "no", 0},
        {"(a)b*cd", "acdabbcd", "(0,3)(0,1)", 0},
        {"q.by", "QxbYqxBy", "(0,4)", 1},
        {"q.by", "BYqxbY", "(2,6)", 1},
    };
    for (auto &c : studied_cases) {
        Regex *r = compile(c.pattern, c.fold);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->must_string, nullptr) << c.pattern;
        Scalar *subject = scalar_make(c.subject, 0);
        fixture_study(subject, c.fold != 0);
        char *b = subject->text;
        int got = regex_exec(r, b, b + subject->length, b, 0, subject, 1);
        EXPECT_EQ(got ? describe(r) : "no", c.expect) << c.pattern << " on " << c.subject;
        studied_scalar = nullptr;
        scalar_free(subject);
        regex_free(r);
    }
}

// Long subjects: backtracking state lives on the heap, so a repeat over 100000
// characters matches instead of exhausting the machine stack.
TEST_F(RegexExecTest, LongSubjects) {
    std::string s;
    for (int i = 0; i < 100000; i++) s += "ab"[i % 2];
    EXPECT_EQ(match("(a|b)*", s), "(0,100000)(99999,100000)");
    std::string nested = "(0,100001)";
    for (int i = 0; i < 10; i++) nested += "(99999,100000)";
    EXPECT_EQ(match("((((((((((a|b))))))))))*c", s + "c"), nested);
    EXPECT_EQ(match("(ab)+$", s), "(0,100000)(99998,100000)");
    EXPECT_EQ(match("(a|b)*x", s), "no");
    EXPECT_EQ(match("[ab]*b$", s), "(0,100000)");
    EXPECT_EQ(match(".*ba.*x", s), "no");
}

// A match that would keep more backtracking entries than the limit stops with a fatal
// error that an eval catches.
TEST_F(RegexExecTest, BacktrackLimit) {
    regex_backtrack_limit = 5000;
    std::string s(10000, 'a');
    EXPECT_EQ(match("(a|b)*", s),
              "error: /(a|b)*/: regexp too complex: backtrack limit exceeded.\n");
    EXPECT_EQ(match("a*", s), "(0,10000)");  // single-character repeats keep one entry
    regex_backtrack_limit = 1u << 23;
    EXPECT_EQ(match("(a|b)*", s), "(0,10000)(9999,10000)");
}

// Runs the pattern on "ab" after spoiling its program; the fatal error's text.
std::string error_after(const std::string &pattern, void (*spoil)(Regex *)) {
    Regex *r = compile(pattern);
    if (!r) return "does not compile";
    spoil(r);
    std::string s = "ab", result = "no error";
    try {
        regex_exec(r, s.data(), s.data() + 2, s.data(), 0, nullptr, 1);
    } catch (const Unwind &) {
        result = reports();
    }
    regex_free(r);
    return result;
}

// The first node of the only alternative, and the node a repeat governs.
char *first_of(Regex *r) { return regex_operand(r->program + 1); }

TEST_F(RegexExecTest, BadArgumentsAndCorruptedPrograms) {
    try {
        regex_exec(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 1);
        ADD_FAILURE() << "no error";
    } catch (const Unwind &) {
        EXPECT_EQ(reports(), "NULL regexp parameter.\n");
    }
    EXPECT_EQ(error_after("ab", [](Regex *r) { r->program[0] = 0; }),
              "/ab/: corrupted regexp program.\n");
    EXPECT_EQ(error_after("ab", [](Regex *r) { first_of(r)[1] = first_of(r)[2] = 0; }),
              "/ab/: corrupted regexp pointers.\n");
    EXPECT_EQ(error_after("ab", [](Regex *r) { first_of(r)[1] = 0x70; }),
              "/ab/: corrupted regexp pointers.\n");
    EXPECT_EQ(error_after("ab", [](Regex *r) { first_of(r)[0] = 99; }),
              "/ab/: regexp memory corruption.\n");
    EXPECT_EQ(error_after("a*", [](Regex *r) { regex_operand(first_of(r))[0] = RX_BOUNDARY; }),
              "/a*/: internal regexp foulup.\n");
}

// ---------------------------------------------------------------------------------------
// Random patterns against a plain recursive reading of the program.
// Catches a search hint or shortcut of the executor that changes an answer.

// Runs the program as written: every start position in turn (only the first one for a
// pattern anchored by ^ without $*), recursion for every choice, no hints at all.
struct Reference {
    Regex *r;
    const char *bos, *end;
    int before;
    bool multiline;
    std::vector<const char *> ts, te, final_s, final_e;
    const char *final_end = nullptr;

    static bool word(int c) { return isalnum(c) && c < 128 ? true : c == '_'; }

    bool single(char *node, const char *p) {
        if (p >= end) return false;
        u8 c = u8(*p);
        switch (regex_op(node)) {
        case RX_ANY: return c != '\n';
        case RX_CLASS: return regex_class_has(node, c);
        case RX_LITERAL: return c == u8(node[4]);
        case RX_WORD: return word(c);
        case RX_NONWORD: return !word(c);
        case RX_SPACE: return c < 128 && isspace(c);
        case RX_NONSPACE: return !(c < 128 && isspace(c));
        case RX_DIGIT: return c >= '0' && c <= '9';
        case RX_NONDIGIT: return !(c >= '0' && c <= '9');
        }
        ADD_FAILURE() << "not a single node";
        return false;
    }

    bool m(char *node, const char *p) {
        for (;;) {
            int op = regex_op(node);
            switch (op) {
            case RX_END:
                final_end = p;
                final_s = ts;
                final_e = te;
                return true;
            case RX_LINE_START:
                if (p == bos ? before != '\n' : (p >= end || p[-1] != '\n')) return false;
                break;
            case RX_LINE_END:
                if (p < end && *p != '\n') return false;
                if (!multiline && end - p > 1) return false;
                break;
            case RX_LITERAL: {
                int k = regex_literal_length(node);
                if (end - p < k || memcmp(p, node + 4, size_t(k))) return false;
                p += k;
                break;
            }
            case RX_BOUNDARY:
            case RX_NONBOUNDARY: {
                bool a = word(p == bos ? before : u8(p[-1]));
                bool b = p < end && word(u8(*p));
                if ((a != b) != (op == RX_BOUNDARY)) return false;
                break;
            }
            case RX_ALT: {
                char *next = regex_next(node);
                if (!next || regex_op(next) != RX_ALT) {
                    node = regex_operand(node);
                    continue;
                }
                for (char *alt = node; alt && regex_op(alt) == RX_ALT; alt = regex_next(alt))
                    if (m(regex_operand(alt), p)) return true;
                return false;
            }
            case RX_BACK:
            case RX_EMPTY:
                break;
            case RX_STAR:
            case RX_PLUS:
            case RX_REPEAT: {
                long min = op == RX_STAR ? 0 : op == RX_PLUS ? 1 : regex_arg(node, 0);
                long max = op == RX_REPEAT ? regex_arg(node, 1) : 32767;
                long n = 0;
                while ((max == 32767 || n < max) && single(regex_operand(node), p + n)) n++;
                for (long k = n; k >= min; k--)
                    if (m(regex_next(node), p + k)) return true;
                return false;
            }
            // The tentative start is noted at the open and the end at the close, so a
            // reference inside the group's own repetition sees the new start and the
            // previous end.
            case RX_OPEN: {
                u16 g = regex_arg(node, 0);
                const char *saved = ts[g];
                ts[g] = p;
                if (m(regex_next(node), p)) return true;
                ts[g] = saved;
                return false;
            }
            case RX_CLOSE: {
                u16 g = regex_arg(node, 0);
                const char *e = te[g];
                te[g] = p;
                if (m(regex_next(node), p)) return true;
                te[g] = e;
                return false;
            }
            case RX_GROUPREF: {
                u16 g = regex_arg(node, 0);
                if (g > r->group_count || !ts[g] || !te[g] || te[g] < ts[g]) return false;
                size_t len = size_t(te[g] - ts[g]);
                if (size_t(end - p) < len || memcmp(p, ts[g], len)) return false;
                p += len;
                break;
            }
            default:
                if (!single(node, p)) return false;
                p++;
                break;
            }
            node = regex_next(node);
            if (!node) {
                ADD_FAILURE() << "chain ends before END";
                return false;
            }
        }
    }

    std::string exec(const std::string &subject, const Options &o) {
        std::string searched = subject.substr(size_t(o.offset));
        if (r->fold)
            for (char &c : searched) c = char(tolower(u8(c)));
        bos = searched.data();
        end = bos + searched.size();
        multiline = o.multiline;
        before = '\n';
        if (o.offset > 0) {
            before = u8(subject[size_t(o.offset) - 1]);
            if (before == '\n' && !multiline) before = 0;
        }
        size_t groups = size_t(r->group_count) + 1;
        bool only_first = (r->anchoring & REGEX_ANCHORED) && !(r->anchoring & REGEX_IMPLICIT) &&
                          !multiline;
        for (const char *q = bos; q <= end; q++) {
            ts.assign(groups, nullptr);
            te.assign(groups, nullptr);
            if (m(r->program + 1, q) && final_end - bos >= o.least) {
                std::string out = "(" + std::to_string(q - bos + o.offset) + "," +
                                  std::to_string(final_end - bos + o.offset) + ")";
                for (size_t g = 1; g < groups; g++) {
                    if (!final_s[g] || !final_e[g]) {
                        out += "(-)";
                        continue;
                    }
                    out += "(" + std::to_string(final_s[g] - bos + o.offset) + "," +
                           std::to_string(final_e[g] - bos + o.offset) + ")";
                }
                return out;
            }
            if (only_first) break;
        }
        return "no";
    }
};

const char *const pieces[] = {
    "a", "b", "c", "A", "ab", ".", "[ab]", "[^a]", "[a-c]", "\\w", "\\W", "\\s", "\\S",
    "\\d", "\\D", "\\b", "\\B", "^", "$", "(", "(", ")", ")", "|", "*", "+", "?", "{2}",
    "{1,2}", "{0,1}", "{2,}", "\\1", "\\2", " ", "1", "\\n", "a*", "b+", "(a|b)", ".*",
    "bc$", "(ab)", "c+", "[^ ]",
};
const char subject_chars[] = "aabbcA 1\n_";

std::string random_pattern(std::mt19937 &rng) {
    std::string p;
    int n = 1 + int(rng() % 8);
    for (int i = 0; i < n; i++) p += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return p;
}

std::string random_subject(std::mt19937 &rng, bool newlines) {
    std::string s;
    // Long enough, now and then, for the scans that only pay off on longer subjects.
    int n = int(rng() % (rng() % 3 ? 11 : 41));
    for (int i = 0; i < n; i++) {
        char c;
        do c = subject_chars[rng() % (sizeof subject_chars - 1)];
        while (!newlines && c == '\n');
        s += c;
    }
    return s;
}

// Consistency of a reported match: it lies inside the subject, each group starts before
// it ends, and the texts read from the kept subject are the subject's own.
void check_positions(Regex *r, const std::string &subject, const std::string &what) {
    char *b = r->subject_begin;
    size_t len = size_t(r->subject_end - b);
    ASSERT_EQ(len, subject.size()) << what;
    EXPECT_EQ(std::string(b, len), subject) << what;
    for (u32 n = 0; n <= r->group_count; n++) {
        if (!r->group_ends[n]) continue;
        EXPECT_LE(b, r->group_starts[n]) << what;
        EXPECT_LE(r->group_starts[n], r->group_ends[n]) << what;
        EXPECT_LE(r->group_ends[n], r->subject_end) << what;
    }
}

TEST_F(RegexExecTest, RandomPatternsAgainstReference) {
    std::mt19937 rng(20240611);
    int compared = 0, matched = 0;
    for (int iteration = 0; iteration < 10000; iteration++) {
        std::string pattern = random_pattern(rng);
        int f = int(rng() % 4 == 0);
        Regex *r = compile(pattern, f);
        if (!r) continue;
        Reference ref{r, nullptr, nullptr, 0, false, {}, {}, {}, {}, {}};
        for (int k = 0; k < 6; k++) {
            std::string subject = random_subject(rng, true);
            for (int variant = 0; variant < 16; variant++) {
                Options o;
                o.fold = f;
                o.multiline = variant & 1;
                o.least = (variant >> 1) & 1;
                o.keep = (variant >> 2) & 1;
                o.offset = (variant & 8) && !subject.empty() ? int(rng() % subject.size()) : 0;
                std::string what = "/" + pattern + "/" + (f ? "i" : "") + " on \"" + subject +
                                   "\" $*=" + std::to_string(o.multiline) + " least " +
                                   std::to_string(o.least) + " offset " +
                                   std::to_string(o.offset) + " keep " +
                                   std::to_string(o.keep);
                std::string copy = subject;
                std::string got;
                try {
                    got = run(r, copy, o);
                } catch (const Unwind &) {
                    ADD_FAILURE() << what << ": " << reports();
                    continue;
                }
                std::string want = ref.exec(subject, o);
                EXPECT_EQ(got, want) << what;
                if (got != "no") {
                    matched++;
                    check_positions(r, copy, what);
                }
                compared++;

                // The studied search gives the same result.
                if (o.offset == 0 && !subject.empty()) {
                    Scalar *studied = scalar_make(subject.data(), u32(subject.size()));
                    fixture_study(studied, f != 0);
                    std::string s2(studied->text, studied->length);
                    multiline_matching = o.multiline;
                    int ok = regex_exec(r, studied->text, studied->text + studied->length,
                                        studied->text, o.least, studied, 1);
                    EXPECT_EQ(ok ? describe(r) : "no", want) << what << " studied";
                    studied_scalar = nullptr;
                    scalar_free(studied);
                }
            }
        }
        regex_free(r);
    }
    // The generator must produce enough real work for the comparison to mean something.
    EXPECT_GT(compared, 300000);
    EXPECT_GT(matched, 80000);
}

// Where both languages agree (no back-references, no newlines, no case folding),
// std::regex finds the same leftmost match start, and the same end when no count was
// expanded into copies (their order of trying differs from a nested count's).
TEST_F(RegexExecTest, RandomPatternsAgainstStdRegex) {
    std::mt19937 rng(77);
    int compared = 0;
    for (int iteration = 0; iteration < 3000; iteration++) {
        std::string pattern = random_pattern(rng);
        if (pattern.find("\\1") != std::string::npos || pattern.find("\\2") != std::string::npos ||
            pattern.find("\\n") != std::string::npos || pattern.find("A") != std::string::npos)
            continue;
        Regex *r = compile(pattern);
        if (!r) continue;
        std::regex reference;
        try {
            reference = std::regex(pattern, std::regex::ECMAScript);
        } catch (const std::regex_error &) {
            regex_free(r);
            continue;
        }
        for (int k = 0; k < 8; k++) {
            std::string subject = random_subject(rng, false);
            std::string copy = subject;
            std::string got = run(r, copy, {});
            std::smatch m;
            bool found = std::regex_search(subject, m, reference);
            std::string what = "/" + pattern + "/ on \"" + subject + "\"";
            ASSERT_EQ(got != "no", found) << what << ": " << got;
            compared++;
            if (!found) continue;
            EXPECT_EQ(r->group_starts[0] - r->subject_begin, m.position(0)) << what;
            if (pattern.find('{') == std::string::npos) {
                EXPECT_EQ(r->group_ends[0] - r->subject_begin, m.position(0) + m.length(0))
                    << what;
            }
        }
        regex_free(r);
    }
    EXPECT_GT(compared, 5000);
}

}  // namespace
