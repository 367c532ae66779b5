// The regex compiler: programs of the tricky constructs (offsets, fillers and links worked
// out by hand from the node layout), the search hints of the header for a table of
// patterns, classes and escapes, every syntax error message, and a random-pattern run that
// checks every compiled program's structure and that bad patterns fail cleanly.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "exec/exec.h"
#include "tree/tree.h"
#include "regex/regex.h"
#include "values/values.h"
#include "fixture.h"

namespace {

class RegexCompileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_main_package();
        fixture_catch_fatal_errors();
        study_count = 0;
    }
    void TearDown() override {
        eval_depth = 0;
        loop_top = -1;
        study_count = 0;
        mem_fail_after(0);
    }
};

std::string dump_of(Regex *r) {
    Scalar *out = scalar_make("", 0);
    regex_dump(r, out);
    std::string text(out->text, out->length);
    scalar_free(out);
    return text;
}

std::string header_of(Regex *r) {
    std::string d = dump_of(r);
    return d.substr(0, d.find("program "));
}

std::string program_of(Regex *r) {
    std::string d = dump_of(r);
    return d.substr(d.find("program "));
}

// Compiles a copy of the pattern; an error is recorded as a test failure.
Regex *compile(const std::string &pattern, int fold = 0) {
    std::string text = pattern;
    try {
        return regex_compile(text.data(), text.data() + text.size(), fold);
    } catch (const Unwind &) {
        ADD_FAILURE() << "pattern /" << pattern << "/ failed: "
                      << reports();
        return nullptr;
    }
}

// The text of the fatal error the pattern raises, or "compiled".
std::string error_of(const std::string &pattern, int fold = 0) {
    std::string text = pattern;
    try {
        Regex *r = regex_compile(text.data(), text.data() + text.size(), fold);
        regex_free(r);
        return "compiled";
    } catch (const Unwind &u) {
        EXPECT_EQ(u.value, JUMP_EVAL);
        Scalar *at = symbol_value(symbol_lookup("@", 0));
        return std::string(at->text, at->length);
    }
}

std::string program_text(const std::string &pattern, int fold = 0) {
    Regex *r = compile(pattern, fold);
    if (!r) return "";
    std::string p = program_of(r);
    regex_free(r);
    return p;
}

// The first node after the top-level alternative.
char *first_node(Regex *r) { return r->program + 5; }

size_t occurrences(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at++) n++;
    return n;
}

std::string class_members(const char *node) {
    std::string s;
    for (int c = 0; c < 256; c++)
        if (regex_class_has(node, u8(c))) s += char(c);
    return s;
}

// ---------------------------------------------------------------------------------------
// Programs written out by hand.
// Catches a link, count or copy that makes the program match something else.

struct ProgramCase {
    const char *pattern;
    int fold;
    const char *program;
};

const ProgramCase program_cases[] = {
    // A count on a one-character atom is one repeat node over the literal, operand 8 on.
    {"a{2,3}", 0,
     "program 22 bytes\n"
     "1 ALT -> 19\n"
     "5 REPEAT {2,3} -> 19\n"
     "13 LITERAL \"a\"\n"
     "19 END\n"},
    // A count on a group is two copies sharing group 1.
    {"(ab){2}", 0,
     "program 56 bytes\n"
     "1 ALT -> 53\n"
     "5 OPEN 1 -> 11\n"
     "11 ALT -> 23\n"
     "15 LITERAL \"ab\" -> 23\n"
     "23 CLOSE 1 -> 29\n"
     "29 OPEN 1 -> 35\n"
     "35 ALT -> 47\n"
     "39 LITERAL \"ab\" -> 47\n"
     "47 CLOSE 1 -> 53\n"
     "53 END\n"},
    // {2,3} on a group: x x x?, the optional copy moved up under its ALT.
    {"(a){2,3}", 0,
     "program 86 bytes\n"
     "1 ALT -> 83\n"
     "5 OPEN 1 -> 11\n"
     "11 ALT -> 21\n"
     "15 LITERAL \"a\" -> 21\n"
     "21 CLOSE 1 -> 27\n"
     "27 OPEN 1 -> 33\n"
     "33 ALT -> 43\n"
     "37 LITERAL \"a\" -> 43\n"
     "43 CLOSE 1 -> 49\n"
     "49 ALT -> 75\n"
     "53 OPEN 1 -> 59\n"
     "59 ALT -> 69\n"
     "63 LITERAL \"a\" -> 69\n"
     "69 CLOSE 1 -> 79\n"
     "75 ALT -> 79\n"
     "79 EMPTY -> 83\n"
     "83 END\n"},
    // The star takes the last character alone: literal ab, then a star over c.
    {"abc*", 0,
     "program 26 bytes\n"
     "1 ALT -> 23\n"
     "5 LITERAL \"ab\" -> 13\n"
     "13 STAR -> 23\n"
     "17 LITERAL \"c\"\n"
     "23 END\n"},
    // Star on a group: (x BACK | EMPTY); BACK leads back to the inserted ALT.
    {"(a)*", 0,
     "program 46 bytes\n"
     "1 ALT -> 43\n"
     "5 ALT -> 35\n"
     "9 OPEN 1 -> 15\n"
     "15 ALT -> 25\n"
     "19 LITERAL \"a\" -> 25\n"
     "25 CLOSE 1 -> 31\n"
     "31 BACK -> 5\n"
     "35 ALT -> 39\n"
     "39 EMPTY -> 43\n"
     "43 END\n"},
    // Plus on a group: x (BACK-to-x | EMPTY).
    {"(a)+", 0,
     "program 46 bytes\n"
     "1 ALT -> 43\n"
     "5 OPEN 1 -> 11\n"
     "11 ALT -> 21\n"
     "15 LITERAL \"a\" -> 21\n"
     "21 CLOSE 1 -> 27\n"
     "27 ALT -> 35\n"
     "31 BACK -> 5\n"
     "35 ALT -> 39\n"
     "39 EMPTY -> 43\n"
     "43 END\n"},
    // x? as (x | EMPTY): both alternatives end at the EMPTY.
    {"x?", 0,
     "program 26 bytes\n"
     "1 ALT -> 23\n"
     "5 ALT -> 15\n"
     "9 LITERAL \"x\" -> 19\n"
     "15 ALT -> 19\n"
     "19 EMPTY -> 23\n"
     "23 END\n"},
    // Top-level alternatives are chained; each one's end leads to END.
    {"ab|cd", 0,
     "program 28 bytes\n"
     "1 ALT -> 13\n"
     "5 LITERAL \"ab\" -> 25\n"
     "13 ALT -> 25\n"
     "17 LITERAL \"cd\" -> 25\n"
     "25 END\n"},
    // An empty alternative is an EMPTY node.
    {"a|", 0,
     "program 22 bytes\n"
     "1 ALT -> 11\n"
     "5 LITERAL \"a\" -> 19\n"
     "11 ALT -> 19\n"
     "15 EMPTY -> 19\n"
     "19 END\n"},
    {"(a)\\1", 0,
     "program 36 bytes\n"
     "1 ALT -> 33\n"
     "5 OPEN 1 -> 11\n"
     "11 ALT -> 21\n"
     "15 LITERAL \"a\" -> 21\n"
     "21 CLOSE 1 -> 27\n"
     "27 GROUPREF 1 -> 33\n"
     "33 END\n"},
    // Folding stores the literal in lower case.
    {"ABC", 1,
     "program 16 bytes\n"
     "1 ALT -> 13\n"
     "5 LITERAL \"abc\" -> 13\n"
     "13 END\n"},
    // {0} on a simple atom is a repeat of at most 0; {n,} has no limit (32767).
    {"a{0}b{2,}", 0,
     "program 36 bytes\n"
     "1 ALT -> 33\n"
     "5 REPEAT {0,0} -> 19\n"
     "13 LITERAL \"a\"\n"
     "19 REPEAT {2,32767} -> 33\n"
     "27 LITERAL \"b\"\n"
     "33 END\n"},
    // Not a valid count: the brace is literal text.
    {"a{,2}", 0,
     "program 18 bytes\n"
     "1 ALT -> 15\n"
     "5 LITERAL \"a{,2}\" -> 15\n"
     "15 END\n"},
    {"^.\\d$", 0,
     "program 24 bytes\n"
     "1 ALT -> 21\n"
     "5 LINE_START -> 9\n"
     "9 ANY -> 13\n"
     "13 DIGIT -> 17\n"
     "17 LINE_END -> 21\n"
     "21 END\n"},
};

TEST_F(RegexCompileTest, ProgramsMatchTheHandWrittenLayout) {
    for (const ProgramCase &c : program_cases)
        EXPECT_EQ(program_text(c.pattern, c.fold), c.program) << "pattern /" << c.pattern << "/";
}

// Counts on atoms that match no character, or on back-references, are expanded into
// copies: the repeat nodes can only count single characters.
TEST_F(RegexCompileTest, CountsOnZeroWidthAtomsAndBackReferencesAreExpanded) {
    const char *pairs[][2] = {
        {"\\b{2}", "\\b\\b"},     {"\\B{1,2}", "\\B\\B?"}, {"(a)\\1{2}", "(a)\\1\\1"},
        {"(a)\\1{0,2}", "(a)\\1?\\1?"}, {"^{2}x", "^^x"},  {"(a){1,1}", "(a)"},
        {"(a){1}", "(a)"},
    };
    for (auto &p : pairs)
        EXPECT_EQ(program_text(p[0]), program_text(p[1])) << p[0] << " vs " << p[1];
}

// "(ab){3,3}" is three copies (counting down to "{0,0}" would be refused).
TEST_F(RegexCompileTest, EqualBoundsOnAGroupGiveExactlyThatManyCopies) {
    Regex *r = compile("(ab){3,3}");
    ASSERT_NE(r, nullptr);
    std::string p = program_of(r);
    EXPECT_EQ(occurrences(p, "OPEN 1"), 3u);
    EXPECT_EQ(p.find("EMPTY"), std::string::npos);
    EXPECT_EQ(r->group_count, 1);
    regex_free(r);
}

// The caller's text keeps the counted-down count; the Regex keeps the original.
TEST_F(RegexCompileTest, CountsAreRewrittenInTheCallersText) {
    std::string text = "x(ab){2,4}y";
    Regex *r = regex_compile(text.data(), text.data() + text.size(), 0);
    EXPECT_EQ(text, "x(ab){0,0}y");
    EXPECT_STREQ(r->pattern_text, "x(ab){2,4}y");
    EXPECT_EQ(r->pattern_length, 11);
    regex_free(r);
    text = "(a){012}";
    r = regex_compile(text.data(), text.data() + text.size(), 0);
    EXPECT_EQ(text, "(a){000}");  // zero-padded to the same width
    regex_free(r);
}

TEST_F(RegexCompileTest, LiteralRunsStopAt127Characters) {
    Regex *r = compile(std::string(200, 'a'));
    ASSERT_NE(r, nullptr);
    std::string p = program_of(r);
    EXPECT_NE(p.find("5 LITERAL \"" + std::string(127, 'a') + "\" -> 137\n"), std::string::npos);
    EXPECT_NE(p.find("137 LITERAL \"" + std::string(73, 'a') + "\""), std::string::npos);
    EXPECT_EQ(r->minimum_length, 200);
    ASSERT_NE(r->must_string, nullptr);  // adjacent literals join into the must string
    EXPECT_EQ(r->must_string->length, 200);
    regex_free(r);
}

// ---------------------------------------------------------------------------------------
// Header fields.
// Catches a search hint (start class, must string, least length) that makes a match be missed.

struct HeaderCase {
    const char *pattern;
    int fold;
    const char *header;
};

const HeaderCase header_cases[] = {
    {"abc", 0, "groups 0 minlen 3 anchoring 0 fold 0\nstart \"abc\" fast\nclass none\nmust none\n"},
    {"^abc", 0,
     "groups 0 minlen 3 anchoring 1 fold 0\nstart \"abc\" fast\nclass none\nmust none\n"},
    // A leading .* anchors implicitly; the must string's offset varies.
    {".*abc", 0,
     "groups 0 minlen 3 anchoring 5 fold 0\nstart none\nclass none\n"
     "must \"abc\" fast offset -1 counter 100\n"},
    // A leading x+ gives the one-character start string and skip runs.
    {"a+b", 0,
     "groups 0 minlen 1 anchoring 2 fold 0\nstart \"a\"\nclass none\n"
     "must \"b\" offset -1 counter 100\n"},
    {"\\d+x", 0,
     "groups 0 minlen 2 anchoring 2 fold 0\nstart none\nclass 9 DIGIT\n"
     "must \"x\" offset -1 counter 100\n"},
    {"[a-z]+x", 0,
     "groups 0 minlen 2 anchoring 2 fold 0\nstart none\nclass 9 CLASS\n"
     "must \"x\" offset -1 counter 100\n"},
    {"\\bfoo", 0,
     "groups 0 minlen 3 anchoring 0 fold 0\nstart none\nclass 5 BOUNDARY\n"
     "must \"foo\" fast offset 0 counter 100\n"},
    // A later literal followed by $ wins and must end the match.
    {"x\\d\\dabc$", 0,
     "groups 0 minlen 6 anchoring 0 fold 0\nstart \"x\"\nclass none\n"
     "must \"abc\" fast tail offset 3 counter 100\n"},
    // On a tie the earlier literal wins ...
    {"x\\dab\\dcd", 0,
     "groups 0 minlen 7 anchoring 0 fold 0\nstart \"x\"\nclass none\n"
     "must \"ab\" fast offset 2 counter 100\n"},
    // ... unless the later one ends the pattern.
    {"x\\dab\\dcd$", 0,
     "groups 0 minlen 7 anchoring 0 fold 0\nstart \"x\"\nclass none\n"
     "must \"cd\" fast tail offset 5 counter 100\n"},
    // The start string already holds the literal: no must string.
    {"foo$", 0,
     "groups 0 minlen 3 anchoring 0 fold 0\nstart \"foo\" fast\nclass none\nmust none\n"},
    {"(a|b)c", 0,
     "groups 1 minlen 1 anchoring 0 fold 0\nstart none\nclass none\n"
     "must \"c\" offset -1 counter 100\n"},
    // Two top-level alternatives: no hints at all.
    {"ab|cd", 0, "groups 0 minlen 0 anchoring 0 fold 0\nstart none\nclass none\nmust none\n"},
    // A back-reference after a group opened first rules out skip runs.
    {"(a+)\\1", 0, "groups 1 minlen 0 anchoring 0 fold 0\nstart \"a\"\nclass none\nmust none\n"},
    {"(a+)b", 0,
     "groups 1 minlen 1 anchoring 2 fold 0\nstart \"a\"\nclass none\n"
     "must \"b\" offset -1 counter 100\n"},
    {"ABC", 1, "groups 0 minlen 3 anchoring 0 fold 1\nstart \"abc\" fast\nclass none\nmust none\n"},
    // Folding prepares even a one-character start string.
    {"A", 1, "groups 0 minlen 1 anchoring 0 fold 1\nstart \"a\" fast\nclass none\nmust none\n"},
    {"^", 0, "groups 0 minlen 0 anchoring 1 fold 0\nstart none\nclass none\nmust none\n"},
    // A count's minimum only counts over a simple node.
    {"a{3}b", 0,
     "groups 0 minlen 1 anchoring 0 fold 0\nstart \"a\"\nclass none\n"
     "must \"b\" offset -1 counter 100\n"},
    {"\\d{3}-\\d{4}", 0,
     "groups 0 minlen 8 anchoring 0 fold 0\nstart none\nclass 13 DIGIT\n"
     "must \"-\" offset -1 counter 100\n"},
    {".*foo$", 0,
     "groups 0 minlen 3 anchoring 5 fold 0\nstart none\nclass none\n"
     "must \"foo\" fast tail offset -1 counter 100\n"},
    // Literals join across the end of a group; a start string of two bytes is prepared.
    {"(ab){2}", 0,
     "groups 1 minlen 4 anchoring 0 fold 0\nstart \"ab\" fast\nclass none\n"
     "must \"abab\" fast offset 0 counter 100\n"},
    {"((a)(b))c", 0,
     "groups 3 minlen 3 anchoring 0 fold 0\nstart \"a\"\nclass none\n"
     "must \"abc\" fast offset 0 counter 100\n"},
    // A leading .* in a group that a back-reference reads: no implicit anchor.
    {"(.*)x", 0,
     "groups 1 minlen 1 anchoring 5 fold 0\nstart none\nclass none\n"
     "must \"x\" offset -1 counter 100\n"},
    {"(.*)x\\1", 0,
     "groups 1 minlen 1 anchoring 0 fold 0\nstart none\nclass none\n"
     "must \"x\" offset -1 counter 100\n"},
    // ^ first: anchored, and the .* after it adds no implicit anchor.
    {"^.*x", 0,
     "groups 0 minlen 1 anchoring 1 fold 0\nstart none\nclass none\n"
     "must \"x\" offset -1 counter 100\n"},
};

TEST_F(RegexCompileTest, HeaderFieldsForATableOfPatterns) {
    for (const HeaderCase &c : header_cases) {
        Regex *r = compile(c.pattern, c.fold);
        if (!r) continue;
        EXPECT_EQ(header_of(r), c.header) << "pattern /" << c.pattern << "/";
        regex_free(r);
    }
}

TEST_F(RegexCompileTest, StudyPreparesOneCharacterStrings) {
    study_count = 1;
    Regex *r = compile("a+b");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(header_of(r),
              "groups 0 minlen 1 anchoring 2 fold 0\nstart \"a\" fast\nclass none\n"
              "must \"b\" fast offset -1 counter 100\n");
    regex_free(r);
}

TEST_F(RegexCompileTest, GroupVectorsAndTheStartClassNode) {
    Regex *r = compile("(a)(b(c))\\d");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->group_count, 3);
    for (int i = 0; i <= 3; i++) {
        EXPECT_EQ(r->group_starts[i], nullptr);
        EXPECT_EQ(r->group_ends[i], nullptr);
    }
    EXPECT_EQ(r->subject_copy, nullptr);
    EXPECT_EQ(r->subject_begin, nullptr);
    EXPECT_EQ(u8(r->program[0]), REGEX_CHECK_BYTE);
    regex_free(r);
    r = compile("[^x]y");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->start_class, first_node(r));
    EXPECT_FALSE(regex_class_has(r->start_class, 'x'));
    EXPECT_TRUE(regex_class_has(r->start_class, 'y'));
    regex_free(r);
}

// ---------------------------------------------------------------------------------------
// Classes and escapes.
// Catches a class member or an escape read as another byte.

struct ClassCase {
    const char *pattern;
    int fold;
    std::string members;
};

std::string all_but(const std::string &out) {
    std::string s;
    for (int c = 0; c < 256; c++)
        if (out.find(char(c)) == std::string::npos) s += char(c);
    return s;
}

std::string range(int from, int to) {
    std::string s;
    for (int c = from; c <= to; c++) s += char(c);
    return s;
}

TEST_F(RegexCompileTest, ClassMembers) {
    const std::string word = range('0', '9') + range('A', 'Z') + "_" + range('a', 'z');
    const ClassCase cases[] = {
        {"[abc]", 0, "abc"},
        {"[^]a]", 0, all_but("]a")},  // ] right after [^ is a member
        {"[]-]", 0, "-]"},
        {"[-a]", 0, "-a"},
        {"[a-c-e]", 0, "-abce"},
        {"[\\w]", 0, word},
        {"[\\W]", 0, all_but(word)},
        {"[\\s]", 0, std::string("\t\n\v\f\r ")},
        {"[\\d-z]", 0, "-0123456789z"},  // a set cannot start a range ...
        {"[a-\\d]", 0, "-0123456789a"},  // ... nor end one
        {"[\\x41-\\x43]", 0, "ABC"},
        {"[\\101\\0]", 0, std::string("\0A", 2)},
        {"[\\a\\b\\e\\f\\n\\r\\t]", 0, std::string("\a\b\t\n\f\r\x1b")},
        {"[\\cA\\c[]", 0, "\x01\x1b"},
        {"[\\]\\\\]", 0, "\\]"},
        {"[A-C]", 1, "ABCabc"},
        {"[^A]", 1, all_but("Aa")},
        {"[\\x80-\\xff]", 0, range(128, 255)},
    };
    for (const ClassCase &c : cases) {
        Regex *r = compile(c.pattern, c.fold);
        if (!r) continue;
        ASSERT_EQ(regex_op(first_node(r)), RX_CLASS) << c.pattern;
        EXPECT_EQ(class_members(first_node(r)), c.members) << "pattern /" << c.pattern << "/";
        regex_free(r);
    }
}

struct LiteralCase {
    std::string pattern;
    int fold;
    std::string text;
};

TEST_F(RegexCompileTest, LiteralEscapes) {
    const LiteralCase cases[] = {
        {"\\a\\e\\f\\n\\r\\t", 0, "\a\x1b\f\n\r\t"},
        {"\\x41\\x4a", 0, "AJ"},
        {"\\x4g", 0, "\x04g"},
        {"\\xz", 0, std::string("\0z", 2)},
        {"\\012", 0, "\n"},
        {"\\0101", 0, "\b1"},  // three octal digits including the 0
        {"\\12", 0, "\n"},     // no groups yet: octal
        {"\\cA\\cz\\c?", 0, "\x01\x1a\x7f"},
        {"\\.\\\\\\{\\*", 0, ".\\{*"},
        {std::string("a\0b", 3), 0, std::string("a\0b", 3)},
        {std::string("\\\0", 2), 0, std::string("\0", 1)},
        {"\\x41BC", 1, "abc"},
        {"\\89", 0, std::string("\0" "89", 3)},  // not a back-reference, no octal digit
    };
    for (const LiteralCase &c : cases) {
        Regex *r = compile(c.pattern, c.fold);
        if (!r) continue;
        char *node = first_node(r);
        ASSERT_EQ(regex_op(node), RX_LITERAL) << c.pattern;
        EXPECT_EQ(std::string(regex_literal_text(node), regex_literal_length(node)), c.text)
            << "pattern /" << c.pattern << "/";
        regex_free(r);
    }
}

// \12 is a back-reference only once twelve groups were opened before it.
TEST_F(RegexCompileTest, BackReferenceOrOctal) {
    std::string groups;
    for (int i = 0; i < 12; i++) groups += "(a)";
    Regex *r = compile(groups + "\\12");
    ASSERT_NE(r, nullptr);
    EXPECT_NE(program_of(r).find("GROUPREF 12"), std::string::npos);
    regex_free(r);
    r = compile(groups.substr(3) + "\\12");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(program_of(r).find("GROUPREF"), std::string::npos);
    EXPECT_NE(program_of(r).find("LITERAL \"\\x0a\""), std::string::npos);
    regex_free(r);
    r = compile("\\9");  // one digit is always a back-reference
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(regex_op(first_node(r)), RX_GROUPREF);
    EXPECT_EQ(regex_arg(first_node(r), 0), 9);
    regex_free(r);
}

// ---------------------------------------------------------------------------------------
// Errors.
// Catches a bad pattern accepted, a wrong message, or a size limit not enforced.

TEST_F(RegexCompileTest, EverySyntaxErrorMessage) {
    const char *cases[][2] = {
        {"a{3,2}", "Can't do {n,m} with n > m.\n"},
        {"(a){2,0}", "Can't do {n,m} with n > m.\n"},
        {"(a){3,1}", "Can't do {n,m} with n > m.\n"},
        {"(a){0}", "Can't do {0}.\n"},
        {"(a){0,0}", "Can't do {n,0}.\n"},
        {"(a*)*", "/(a*)*/: regexp *+ operand could be empty.\n"},
        {"()+", "/()+/: regexp *+ operand could be empty.\n"},
        {"^*", "/^*/: regexp *+ operand could be empty.\n"},
        {"\\b+", "/\\b+/: regexp *+ operand could be empty.\n"},
        {"(a*){0,}", "/(a*){0,}/: regexp *+ operand could be empty.\n"},
        {"a**", "/a**/: nested *?+ in regexp.\n"},
        {"a{2}{3}", "/a{2}{3}/: nested *?+ in regexp.\n"},
        {"(a){1}?", "/(a){1}?/: nested *?+ in regexp.\n"},
        {"*a", "/*a/: ?+* follows nothing in regexp.\n"},
        {"a|?", "/a|?/: ?+* follows nothing in regexp.\n"},
        {"a)", "/a)/: unmatched () in regexp.\n"},
        {"(a", "/(a/: unmatched () in regexp.\n"},
        {"[z-a]", "/[z-a]/: invalid [] range in regexp.\n"},
        {"[abc", "/[abc/: unmatched [] in regexp.\n"},
        {"[]", "/[]/: unmatched [] in regexp.\n"},
        {"[a\\", "/[a\\/: unmatched [] in regexp.\n"},
        {"a\\", "/a\\/: trailing \\ in regexp.\n"},
        {"\\", "/\\/: trailing \\ in regexp.\n"},
        {"a\\c", "/a\\c/: trailing \\ in regexp.\n"},
    };
    for (auto &c : cases) EXPECT_EQ(error_of(c[0]), c[1]) << "pattern /" << c[0] << "/";
}

TEST_F(RegexCompileTest, MessagesShowTheWholePattern) {
    std::string pattern = std::string(1000, 'x') + ")";
    EXPECT_EQ(error_of(pattern), "/" + pattern + "/: unmatched () in regexp.\n");
}

TEST_F(RegexCompileTest, SizeAndResourceLimits) {
    EXPECT_EQ(error_of(std::string(10000, '.')).substr(10001), "/: regexp too big.\n");
    // A huge count on a group stops as soon as the copies outgrow any program.
    EXPECT_EQ(error_of("(ab){999999999}"), "/(ab){999999999}/: regexp too big.\n");
    EXPECT_EQ(error_of("((a){60000}){60000}"), "/((a){60000}){60000}/: regexp too big.\n");
    // Nesting is bounded by the 255 groups an 8-bit count can hold.
    std::string nested = std::string(255, '(') + "a" + std::string(255, ')');
    Regex *r = compile(nested);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->group_count, 255);
    regex_free(r);
    std::string deep = std::string(20000, '(') + "a" + std::string(20000, ')');
    std::string e = error_of(deep);
    EXPECT_EQ(e.substr(e.size() - 26), "/: too many () in regexp.\n");
    std::string many;
    for (int i = 0; i < 256; i++) many += "()";
    e = error_of(many);
    EXPECT_EQ(e.substr(e.size() - 26), "/: too many () in regexp.\n");

    std::string text = "ab";
    mem_fail_after(2);  // the pattern copy, then the Regex itself
    EXPECT_EQ(error_of(text), "/ab/: regexp out of space.\n");
    mem_fail_after(0);

    try {
        regex_compile(nullptr, nullptr, 0);
        ADD_FAILURE() << "no error for a null text";
    } catch (const Unwind &) {
        EXPECT_STREQ(scalar_to_string(symbol_value(symbol_lookup("@", 0))),
                     "NULL regexp argument.\n");
    }
}

// ---------------------------------------------------------------------------------------
// Random patterns.
// Catches a compiled program with broken structure, and a bad pattern that fails uncleanly.

// Checks what the executor relies on: the check byte, fillers at even offsets, known codes
// with their operands inside the program, links that land on node starts, repeat nodes
// over a single one-character node, group numbers within the count, a top-level chain
// that reaches END.
std::string structure_fault(Regex *r) {
    const char *p = r->program;
    u32 size = r->program_size;
    if (size < 4 || u8(p[0]) != REGEX_CHECK_BYTE) return "check byte";
    std::set<u32> starts;
    std::vector<u32> nodes;
    for (u32 at = 1; at < size;) {
        if (!(at & 1)) {
            if (u8(p[at]) != REGEX_FILLER) return "filler at " + std::to_string(at);
            at++;
            continue;
        }
        int op = regex_op(p + at);
        if (op >= RX_NODE_COUNT) return "code at " + std::to_string(at);
        u32 len = 3 + regex_node_args[op];
        if (op == RX_LITERAL) len = 5 + u32(regex_literal_length(p + at));
        if (op == RX_CLASS) len = 35;
        if (at + len > size) return "node past the end at " + std::to_string(at);
        if (op == RX_LITERAL && (regex_literal_length(p + at) == 0 || p[at + len - 1] != 0))
            return "literal at " + std::to_string(at);
        starts.insert(at);
        nodes.push_back(at);
        at += len;
    }
    for (u32 at : nodes) {
        char *node = r->program + at;
        int op = regex_op(node);
        if (i16 d = regex_displacement(node)) {
            if (!starts.count(u32(i32(at) + d))) return "link from " + std::to_string(at);
            if ((d < 0) != (op == RX_BACK)) return "direction of link from " + std::to_string(at);
        }
        if (op == RX_STAR || op == RX_PLUS || op == RX_REPEAT) {
            char *operand = regex_operand(node);
            int oop = regex_op(operand);
            bool one_char = regex_node_kind[oop] == RX_KIND_SIMPLE ||
                            (oop == RX_LITERAL && regex_literal_length(operand) == 1);
            if (!one_char) return "repeat operand at " + std::to_string(at);
        }
        if ((op == RX_OPEN || op == RX_CLOSE) &&
            (regex_arg(node, 0) == 0 || regex_arg(node, 0) > r->group_count))
            return "group number at " + std::to_string(at);
        if (op == RX_ALT && !starts.count(at + 4)) return "alternative at " + std::to_string(at);
    }
    char *scan = r->program + 1;
    for (u32 steps = 0; regex_op(scan) != RX_END; steps++) {
        scan = regex_next(scan);
        if (!scan || steps > size) return "top-level chain";
    }
    if (regex_op(r->program + nodes.back()) != RX_END) return "last node";
    return "";
}

// A count inside a counted group is read as written by every copy of the outer group.
TEST_F(RegexCompileTest, NestedCountsOnGroups) {
    const struct {
        const char *pattern;
        size_t outer, inner;
    } cases[] = {
        {"((a){2}b){2}", 2, 4},
        {"((a){2}){0,2}", 2, 4},
        {"(x(a){1,2}){2,3}", 3, 6},
        {"((a){1,1}){3}", 3, 3},
    };
    for (auto &c : cases) {
        Regex *r = compile(c.pattern);
        if (!r) continue;
        std::string p = program_of(r);
        EXPECT_EQ(occurrences(p, "OPEN 1"), c.outer) << c.pattern;
        EXPECT_EQ(occurrences(p, "OPEN 2"), c.inner) << c.pattern;
        EXPECT_EQ(r->group_count, 2) << c.pattern;
        EXPECT_EQ(structure_fault(r), "") << c.pattern;
        regex_free(r);
    }
}

// Long pattern texts either compile or fail with a message. The failing ones stay short
// enough for their message (which quotes the whole pattern) to fit in $@, a string.
TEST_F(RegexCompileTest, LongPatternTexts) {
    const size_t n = 65500;
    EXPECT_NE(error_of(std::string(n, 'a')).find("regexp too big"), std::string::npos);
    EXPECT_NE(error_of(std::string(n, '(')).find("too many ()"), std::string::npos);
    EXPECT_NE(error_of("[" + std::string(n, 'a')).find("unmatched []"), std::string::npos);
    EXPECT_NE(error_of(std::string(n + 1, '\\')).find("trailing \\"), std::string::npos);
    EXPECT_NE(error_of(std::string(n, '.')).find("regexp too big"), std::string::npos);
    // 65535 bytes that make a program of half the limit: 16383 escaped A's, then abc.
    std::string hex;
    while (hex.size() + 4 <= 65535) hex += "\\x41";
    hex += "abc";
    ASSERT_EQ(hex.size(), 65535u);
    Regex *r = compile(hex);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pattern_length, 65535);
    ASSERT_NE(r->must_string, nullptr);
    EXPECT_EQ(r->must_string->length, 16386);
    EXPECT_EQ(r->minimum_length, 16386);
    EXPECT_EQ(structure_fault(r), "");
    regex_free(r);
}

TEST_F(RegexCompileTest, RandomPatternsCompileCleanlyOrFailWithAMessage) {
    static const char alphabet[] = "ab()|*+?{}[]^$.\\-,0129wbBdsScx";
    std::mt19937 random(20240611);
    int compiled = 0, failed = 0;
    for (int i = 0; i < 4000; i++) {
        std::string text;
        int length = 1 + int(random() % 24);
        for (int j = 0; j < length; j++) text += alphabet[random() % (sizeof alphabet - 1)];
        std::string original = text;
        int fold = int(random() % 2);
        try {
            Regex *r = regex_compile(text.data(), text.data() + text.size(), fold);
            compiled++;
            EXPECT_EQ(structure_fault(r), "") << "pattern /" << original << "/";
            EXPECT_EQ(std::string(r->pattern_text, r->pattern_length), original);
            dump_of(r);
            regex_free(r);
        } catch (const Unwind &) {
            failed++;
            std::string message = reports();
            EXPECT_TRUE(message.rfind("/" + original + "/: ", 0) == 0 ||
                        message.rfind("Can't do {", 0) == 0)
                << original << " -> " << message;
        }
    }
    // Both outcomes must occur often, or the alphabet tests nothing.
    EXPECT_GT(compiled, 400);
    EXPECT_GT(failed, 400);
}

}  // namespace
