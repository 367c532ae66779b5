// Scalar conversions, assignment, the string increment, front cuts, the size limit, the free
// list, temporaries and the line reader.
// Catches a conversion, increment or cut that changes a value's text or number, and overgrowth.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "driver/driver.h"
#include "platform/platform.h"
#include "values/values.h"
#include "fixture.h"

namespace {

// The length goes along with the pointer, so a NUL inside the string becomes part of the value.
// The text is copied, since most callers pass a string that dies at the end of the statement. The
// caller owns the result and frees it.
Scalar *make(const std::string &t) {
    Scalar *s = scalar_new(0);
    scalar_set_text(s, t.data(), (u32)t.size());
    return s;
}

// WIFEXITED comes first because the exit status has a meaning only for a normal exit; a child
// killed by a signal therefore does not count as a failed exit here.
bool failed_exit(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST(ScalarConversion, NumbersPrintWithTwentyDigits) {
    // Twenty significant digits show the binary value behind 0.1, while trailing zeros are
    // dropped, so 0.5 stays short. 1e21 would need 22 digits and so takes the exponent form.
    struct { double x; const char *text; } cases[] = {
        {1, "1"}, {0.5, "0.5"}, {0.1, "0.10000000000000000555"}, {1e21, "1e+21"}, {-3, "-3"},
    };
    for (auto &c : cases) {
        Scalar *s = scalar_make_number(c.x);
        // An arbitrary marker value: if the conversion set or cleared errno, the comparison below
        // would see it.
        errno = 1234;
        EXPECT_EQ(text_of(s), c.text);
        EXPECT_EQ(errno, 1234) << c.text;  // the printing leaves the error number alone
        // The flags are compared for equality, not masked: printing adds the text beside the still
        // valid number and sets nothing else.
        EXPECT_TRUE(s->number_valid && s->flags == SCALAR_TEXT_VALID);
        scalar_free(s);
    }
}

TEST(ScalarConversion, TextReadsAsItsNumericPrefix) {
    // Reading skips leading white space and stops at the first byte that cannot continue a decimal
    // number. An exponent without digits is dropped, so "1e+" is 1. Hexadecimal and "inf", which
    // strtod would accept, give 0 here: "0x10" ends after its first zero.
    struct { const char *text; double x; } cases[] = {
        {"12abc", 12}, {"abc", 0}, {" 3.5e2x", 350}, {"12345678901234567890", 12345678901234567890.0},
        {"-.5e-1", -0.05}, {"1e", 1}, {"1e+", 1}, {".", 0}, {"0x10", 0}, {"inf", 0},
        {"\t\n+7", 7}, {"5.", 5},
    };
    for (auto &c : cases) {
        Scalar *s = make(c.text);
        errno = 77;
        EXPECT_DOUBLE_EQ(scalar_to_number(s), c.x) << c.text;
        EXPECT_EQ(errno, 77);
        // The text stays valid and is what prints: the number is not re-printed.
        EXPECT_EQ(text_of(s), c.text);
        EXPECT_TRUE(s->number_valid);
        scalar_free(s);
    }
}

TEST(ScalarConversion, NumericTextWithNulStopsThere) {
    // The explicit length of 4 keeps the NUL and the 9 in the value; built from the literal alone,
    // the string would end at "42". The answer must be 42, not 429.
    Scalar *s = make(std::string("42\0" "9", 4));
    EXPECT_EQ(scalar_to_number(s), 42);
    scalar_free(s);
}

// scalar_undef is one shared object, so each writer must leave it untouched; a write that got
// through would change what other users of the undefined value see. Reading it as text must not
// give it a buffer either, hence the null text pointer at the end.
TEST(ScalarConversion, UndefinedValueStaysUndefined) {
    EXPECT_STREQ(scalar_to_string(&scalar_undef), "");
    EXPECT_EQ(scalar_to_number(&scalar_undef), 0);
    scalar_set_string(&scalar_undef, "x");
    scalar_set_number(&scalar_undef, 3);
    scalar_copy(&scalar_undef, &scalar_yes);
    scalar_increment(&scalar_undef);
    scalar_append_string(&scalar_undef, "y");
    EXPECT_FALSE(scalar_defined(&scalar_undef));
    EXPECT_EQ(scalar_undef.text, nullptr);
    EXPECT_EQ(scalar_undef.length, 0);
    // The null stream shows that the call gives up without reading any input.
    EXPECT_EQ(scalar_read_line(&scalar_undef, nullptr, 0), nullptr);
}

// Unlike the shared scalar_undef, an ordinary undefined Scalar is changed by reading it as text:
// it gets a real buffer of at least 30 bytes, and its flags then mark the empty text as present.
TEST(ScalarConversion, UndefinedScalarBecomesEmptyText) {
    Scalar *s = scalar_new(0);
    EXPECT_STREQ(scalar_to_string(s), "");
    EXPECT_TRUE(s->flags);
    EXPECT_GE(s->size, 30);
    scalar_free(s);
}

TEST(ScalarConversion, UninitializedWarningOnlyUnderW) {
    // Runs only inside the child process of EXPECT_EXIT, so neither the exit nor the
    // warnings_enabled change below reaches the other tests. It reads four undefined values, but
    // only s and t may warn; the two reads of scalar_undef stay silent.
    auto read_undefined = [] {
        Scalar *s = scalar_new(0), *t = scalar_new(0);
        scalar_to_string(s);
        scalar_to_number(t);
        scalar_to_string(&scalar_undef);
        scalar_to_number(&scalar_undef);
        scalar_free(s);
        scalar_free(t);
        fputs("done\n", stderr);
        exit(0);
    };
    // The anchor makes "done" the first output, which proves that no warning came before it. The
    // second pattern allows exactly two warning lines ahead of "done" in the same way.
    EXPECT_EXIT(read_undefined(), testing::ExitedWithCode(0), "^done");
    EXPECT_EXIT(
        {
            warnings_enabled = true;
            read_undefined();
        },
        testing::ExitedWithCode(0),
        "^Use of uninitialized variable[^\n]*\nUse of uninitialized variable[^\n]*\ndone");
}

TEST(ScalarIncrement, MagicStringIncrement) {
    // Each character rolls over within its own kind and carries to the left: in "aa9" the 9
    // becomes 0 and the a before it becomes b. When the carry leaves the front, the text grows by
    // one character of the first one's kind, so "Zz" becomes "AAa" and "99" becomes "100".
    struct { const char *before, *after; } cases[] = {
        {"aa9", "ab0"}, {"Az", "Ba"}, {"zz", "aaa"}, {"a9", "b0"}, {"Zz", "AAa"},
        {"99", "100"}, {"a", "b"}, {"zZ9", "aaA0"}, {"9", "10"},
    };
    for (auto &c : cases) {
        Scalar *s = make(c.before);
        scalar_increment(s);
        EXPECT_EQ(text_of(s), c.after) << c.before;
        // Even all-digit text such as "99" is stepped as text, so no number may be left marked
        // valid.
        EXPECT_FALSE(s->number_valid) << c.before;
        scalar_free(s);
    }
}

TEST(ScalarIncrement, OtherValuesBecomeNumbers) {
    // Text that is not letters followed by digits is read as a number first, then increased by
    // one. "a9z" has a letter after a digit, so it reads as 0 and gives 1; "9a" reads as 9 and
    // gives 10.
    struct { const char *before; double after; } cases[] = {
        {"a9z", 1}, {"", 1}, {"-1", 0}, {"1.5", 2.5}, {" 9", 10}, {"9a", 10},
    };
    for (auto &c : cases) {
        Scalar *s = make(c.before);
        scalar_increment(s);
        // The old text must be marked stale, or a later print would show the value from before the
        // increment.
        EXPECT_TRUE(s->number_valid && !s->flags) << c.before;
        EXPECT_EQ(s->value.number, c.after) << c.before;
        scalar_free(s);
    }
    // An undefined value counts as 0. The second increment starts from a value that holds only a
    // number, so it must add to that number.
    Scalar *u = scalar_new(0);
    scalar_increment(u);
    EXPECT_EQ(scalar_to_number(u), 1);
    scalar_increment(u);
    EXPECT_EQ(text_of(u), "2");
    scalar_free(u);
}

// There is no string form of decrement: "a9" steps up to "b0", but "b0" steps down to -1, because
// its numeric prefix is empty and reads as 0.
TEST(ScalarIncrement, DecrementIsNumericOnly) {
    struct { const char *before; double after; } cases[] = {{"aa", -1}, {"5", 4}, {"b0", -1}};
    for (auto &c : cases) {
        Scalar *s = make(c.before);
        scalar_decrement(s);
        EXPECT_TRUE(s->number_valid && !s->flags);
        EXPECT_EQ(s->value.number, c.after) << c.before;
        scalar_free(s);
    }
    Scalar *u = scalar_new(0);
    scalar_decrement(u);
    EXPECT_EQ(scalar_to_number(u), -1);
    scalar_free(u);
}

TEST(ScalarCompare, ByteOrderAndLength) {
    // The "\xe9" row holds only if bytes compare as unsigned, since a signed char would put it
    // below "a". The rows with a NUL differ only after it, so the comparison must go by length and
    // not stop there. When one text is a prefix of the other, the shorter sorts first.
    struct { std::string a, b; int cmp; } cases[] = {
        {"abc", "abcd", -1}, {"b", "abc", 1}, {"abc", "abc", 0}, {"\xe9", "a", 1},
        {std::string("a\0b", 3), std::string("a\0c", 3), -1}, {"", "", 0},
    };
    for (auto &c : cases) {
        Scalar *a = make(c.a), *b = make(c.b);
        EXPECT_EQ(scalar_compare(a, b), c.cmp) << c.a << " " << c.b;
        // Swapping the operands must flip the sign exactly, so results are held to -1, 0 and 1,
        // not just to any negative or positive number.
        EXPECT_EQ(scalar_compare(b, a), -c.cmp);
        EXPECT_EQ(scalar_equal(a, b), c.cmp == 0 ? 1 : 0);
        scalar_free(a);
        scalar_free(b);
    }
}

TEST(ScalarCompare, UndefinedEqualsEmptyText) {
    Scalar *empty = make(""), *a = make("a");
    Scalar *zero = scalar_make_number(0);
    EXPECT_EQ(scalar_equal(&scalar_undef, empty), 1);
    // A null pointer is accepted as an operand and behaves like the undefined value.
    EXPECT_EQ(scalar_equal(nullptr, &scalar_undef), 1);
    EXPECT_EQ(scalar_equal(a, &scalar_undef), 0);
    EXPECT_EQ(scalar_compare(&scalar_undef, empty), 0);
    EXPECT_EQ(scalar_compare(&scalar_undef, a), -1);
    EXPECT_EQ(scalar_compare(a, nullptr), 1);
    // A number without text yet is compared by its text "0", which is not empty.
    EXPECT_EQ(scalar_equal(&scalar_undef, zero), 0);
    EXPECT_EQ(scalar_compare(zero, &scalar_undef), 1);
    scalar_free(empty);
    scalar_free(a);
    scalar_free(zero);
}

TEST(ScalarCut, FrontCutThenGrowLeavesTenfoldRoom) {
    Scalar *s = make(std::string(100, 'x') + "");
    // One hundred characters and the closing NUL.
    ASSERT_EQ(s->size, 101);
    scalar_cut_front(s, s->text + 40);
    EXPECT_EQ(s->state, STATE_CUT);
    // A front cut moves no bytes: the text pointer advances and value.count remembers how far, so
    // the start of the block can be found again. Size shrinks by the same amount, and 61 + 40 is
    // still the full 101.
    EXPECT_EQ(s->value.count, 40);
    EXPECT_EQ(s->length, 60);
    EXPECT_EQ(s->size, 61);
    // 20 more bytes fit in the block once the cut is undone: no extra room is taken.
    scalar_append_text(s, "yyyyyyyyyyyyyyyyyyyy", 20);
    EXPECT_EQ(s->state, STATE_NORMAL);
    EXPECT_EQ(s->size, 101);
    EXPECT_EQ(text_of(s), std::string(60, 'x') + std::string(20, 'y'));
    // Cut again and need more than the block: 11 * 111 - 10 * 60 = 621 bytes.
    scalar_cut_front(s, s->text + 20);
    ASSERT_EQ(s->length, 60);
    scalar_append_text(s, std::string(50, 'z').c_str(), 50);
    // Put another way, this is the 111 bytes needed plus ten times the growth of 51 over the
    // current length of 60, so text that is repeatedly cut and appended to is not moved each time.
    EXPECT_EQ(s->size, 621);
    EXPECT_EQ(text_of(s), std::string(40, 'x') + std::string(20, 'y') + std::string(50, 'z'));
    scalar_free(s);
}

TEST(ScalarCut, GenerousRoomStopsAtTheLimit) {
    Scalar *s = make(std::string(60000, 'a'));
    scalar_cut_front(s, s->text + 1);
    scalar_append_text(s, std::string(4000, 'b').c_str(), 4000);
    // The text needs 63999 + 1 bytes, and the generous rule would ask for 11 * 64000 - 10 * 59999
    // = 104010. That is over the limit, so the request is lowered to 65535 instead of stopping the
    // program.
    EXPECT_EQ(s->size, 65535);
    EXPECT_EQ(s->length, 63999);
    scalar_free(s);
}

TEST(ScalarCut, CutsAddUpAndNumberUndoesThem) {
    Scalar *s = make("abcdefgh");
    scalar_cut_front(s, s->text + 2);
    scalar_cut_front(s, s->text + 3);
    // The count is the distance from the start of the block, not from the previous cut: 2 + 3 = 5.
    EXPECT_EQ(s->value.count, 5);
    EXPECT_EQ(text_of(s), "fgh");
    scalar_set_number(s, 7);
    EXPECT_EQ(s->state, STATE_NORMAL);
    EXPECT_EQ(text_of(s), "7");
    scalar_free(s);  // the whole block is released or kept, never an inner pointer
}

// The limit is 65535 bytes including the closing NUL, so the longest text is 65534 characters.
// Each failing case ends up asking for 65536 bytes, which the message prints in hexadecimal as
// 10000.
TEST(ScalarLimit, GrowingPastTheLimitStops) {
    EXPECT_EXIT(
        {
            Scalar *s = scalar_new(0);
            scalar_grow(s, 65536);
        },
        testing::ExitedWithCode(1), "Allocation too large: 10000");
    EXPECT_EXIT(scalar_new(65535), testing::ExitedWithCode(1), "Allocation too large: 10000");
    EXPECT_EXIT(
        {
            Scalar *s = make(std::string(65534, 'a'));
            scalar_append_text(s, "b", 1);
        },
        testing::ExitedWithCode(1), "Allocation too large: 10000");
    Scalar *s = make(std::string(65534, 'a'));
    EXPECT_EQ(s->size, 65535);
    scalar_free(s);
}

// In a checking build a freed Scalar written through a stale pointer stops the program
// when the free list would hand it out again. Catches internal checks that no build runs.
TEST(ScalarChecks, AFreedRecordWrittenAgainStopsACheckingBuild) {
    if (!internal_checks) GTEST_SKIP() << "internal checks are off in this build";
    // The child reaches _exit(0) only if the check did not fire, so the predicate insists on a
    // nonzero status.
    EXPECT_EXIT(
        {
            Scalar *s = scalar_new(0);
            scalar_free(s);
            s->state = STATE_NORMAL;  // a write into the freed record
            scalar_new(0);
            _exit(0);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        "panic: the free list holds a Scalar in use");
}

TEST(ScalarMemory, FailedAllocationStops) {
    // mem_fail_after(n) makes the nth following request fail. With 2, the first allocation must
    // still succeed, which the "first given" line proves.
    EXPECT_EXIT(
        {
            mem_fail_after(2);
            mem_alloc(8);
            fputs("first given\n", stderr);
            mem_alloc(8);
        },
        testing::ExitedWithCode(1), "^first given\nOut of memory!");
    // The Scalar is created before the failure is armed, so the request that fails is the one for
    // its text buffer.
    EXPECT_EXIT(
        {
            Scalar *s = scalar_new(0);
            mem_fail_after(1);
            scalar_set_string(s, "needs a buffer");
        },
        testing::ExitedWithCode(1), "^Out of memory!");
    mem_fail_after(1);
    EXPECT_EQ(mem_realloc_or_null(nullptr, 16), nullptr);
    void *p = mem_realloc_or_null(nullptr, 16);  // the failure was for that one request only
    EXPECT_NE(p, nullptr);
    mem_free(p);
}

TEST(ScalarCopy, TemporaryHandsOverItsBuffer) {
    // The depth is saved first so that temps_free_to can later release exactly the temporaries
    // added by this test.
    i32 depth = temps_top;
    Scalar *t = scalar_mark_temp(make("hello"));
    ASSERT_TRUE(t->flags & SCALAR_TEMP);
    char *buffer = t->text;
    Scalar *d = make("old value");
    char *old_buffer = d->text;
    u16 old_size = d->size;
    scalar_copy(d, t);
    EXPECT_EQ(d->text, buffer);
    EXPECT_EQ(text_of(d), "hello");
    // The temporary mark belongs to the source and must not travel with the buffer, or d would be
    // treated as a temporary in later copies.
    EXPECT_EQ(d->flags, SCALAR_TEXT_VALID);
    // The temporary is left empty, keeping the destination's old buffer for its next use.
    EXPECT_EQ(t->text, old_buffer);
    EXPECT_EQ(t->size, old_size);
    EXPECT_EQ(t->length, 0);
    EXPECT_EQ(t->text[0], '\0');
    EXPECT_EQ(t->flags, 0);

    Scalar *kept = make("kept");
    scalar_copy(d, kept);
    // A source that is not a temporary keeps its buffer, so its text must be copied.
    EXPECT_NE(d->text, kept->text);
    EXPECT_EQ(text_of(d), "kept");

    Scalar *n = scalar_make_number(2.5);
    scalar_copy(d, n);
    EXPECT_TRUE(d->number_valid && !d->flags);
    scalar_copy(d, nullptr);
    EXPECT_FALSE(scalar_defined(d));
    // The copy cleared t's flags, yet t is still on the list of temporaries and is released here,
    // so the test must not free it itself.
    temps_free_to(depth);
    EXPECT_EQ(t->state, STATE_FREE);
    scalar_free(d);
    scalar_free(kept);
    scalar_free(n);
}

TEST(ScalarCopy, SymbolReferenceGetsItsOwnXMagic) {
    SymbolBody body = {};
    memcpy(body.header, "StB", 4);
    Scalar *sym = scalar_new(0);
    scalar_set_text(sym, (const char *)&body, SYMBOL_BODY_SIZE);
    // A Symbol is recognised by more than its text: the value pointer leads back to the Scalar
    // itself, and a '*' magic record holds the name. The next test has the same kind of body bytes
    // without these and expects plain text.
    sym->value.pointer = sym;
    scalar_attach_magic(sym, sym, '*', "name", 4);
    // The record holds the package table after the name's NUL (none here).
    scalar_grow(sym->magic, 4 + 1 + sizeof(SymbolTable *));
    memset(sym->magic->text + 4, 0, 1 + sizeof(SymbolTable *));

    Scalar *d = scalar_new(0);
    scalar_copy(d, sym);
    ASSERT_NE(d->magic, nullptr);
    EXPECT_NE(d->magic, sym->magic);
    EXPECT_EQ(d->magic->magic_kind, 'X');
    EXPECT_EQ(text_of(d->magic), "*'name");
    // The copy names the Symbol through its record; its text is the name, no body.
    EXPECT_EQ(d->magic->value.pointer, sym);
    EXPECT_EQ(text_of(d), "*'name");
    EXPECT_EQ(glob_value_symbol(d), sym);
    // The address is kept only for comparison: the second copy must replace the record and not add
    // another to the chain.
    Scalar *first = d->magic;
    scalar_copy(d, sym);
    // The old X record went back to the free list, so the new duplicate reuses it.
    EXPECT_EQ(d->magic, first);
    EXPECT_EQ(d->magic->magic_kind, 'X');
    EXPECT_EQ(text_of(d->magic), "*'name");
    // A changed text is plain, whatever the record says.
    d->text[0] = '#';
    EXPECT_EQ(glob_value_symbol(d), nullptr);
    scalar_free(d);
    scalar_free(sym);
}

TEST(ScalarCopy, BodyBytesWithoutTheRecordAreText) {
    SymbolBody body = {};
    memcpy(body.header, "StB", 4);
    // An address that must never be followed: without the magic record the body is ordinary bytes,
    // and the pointer inside it means nothing.
    body.effective = reinterpret_cast<Symbol *>(0x41414141);
    Scalar *forged = scalar_new(0);
    scalar_set_text(forged, (const char *)&body, SYMBOL_BODY_SIZE);
    EXPECT_FALSE(is_symbol(forged));
    EXPECT_EQ(glob_value_symbol(forged), nullptr);
    Scalar *d = scalar_new(0);
    scalar_copy(d, forged);
    EXPECT_EQ(d->magic, nullptr);
    EXPECT_EQ(d->length, SYMBOL_BODY_SIZE);
    EXPECT_EQ(glob_value_symbol(d), nullptr);
    scalar_free(d);
    scalar_free(forged);
}

TEST(ScalarCopy, DuplicateAndTake) {
    Scalar *s = scalar_mark_temp(make("dup me"));
    // The temporary is already listed, so the depth from before it is one lower.
    i32 depth = temps_top - 1;
    Scalar *d = scalar_duplicate(s);
    EXPECT_NE(d->text, s->text);
    EXPECT_EQ(text_of(d), "dup me");
    EXPECT_FALSE(d->flags & SCALAR_TEMP);
    EXPECT_EQ(scalar_duplicate(nullptr), nullptr);

    Scalar *into = make("x");
    char *buffer = d->text;
    // Taking moves the buffer and uses up d itself, so d must not be freed or read after this
    // call.
    scalar_take(into, d);  // d is consumed
    EXPECT_EQ(into->text, buffer);
    EXPECT_EQ(text_of(into), "dup me");
    scalar_free(into);
    temps_free_to(depth);
    EXPECT_EQ(scalar_duplicate(s), nullptr);  // s is on the free list now
}

TEST(ScalarFree, FreeTwiceIsHarmless) {
    Scalar *s = make("short");
    scalar_free(s);
    EXPECT_EQ(s->state, STATE_FREE);
    // The record stays readable after the free because it is kept on the free list rather than
    // returned to the system.
    ASSERT_NE(s->text, nullptr);  // a small buffer stays for reuse
    EXPECT_EQ(s->text[0], '\0');
    scalar_free(s);
    // Two new Scalars are needed to see a double entry: had s been listed twice, both calls would
    // return the same record.
    Scalar *a = scalar_new(0), *b = scalar_new(0);
    EXPECT_NE(a, b);  // the second free did not put s on the list twice
    EXPECT_EQ(a->state, STATE_NORMAL);
    scalar_free(a);
    scalar_free(b);

    // A buffer for 200 characters is too large to keep with a free record, so it is released and
    // the record holds no stale pointer or size.
    Scalar *big = make(std::string(200, 'b'));
    scalar_free(big);
    EXPECT_EQ(big->text, nullptr);
    EXPECT_EQ(big->size, 0);
    // Freeing a shared constant must do nothing, as other code goes on using it.
    scalar_free(&scalar_yes);
    EXPECT_EQ(text_of(&scalar_yes), "1");
}

TEST(ScalarEdit, StrInsertEveryDirection) {
    struct { const char *text; u32 offset, len; const char *with, *result; } cases[] = {
        {"hello world", 6, 5, "there", "hello there"},      // same length
        {"hello world", 5, 0, ",", "hello, world"},         // longer
        {"abcdefghij", 8, 1, "", "abcdefghj"},              // shorter, tail moved left
        {"abcdefghij", 1, 3, "X", "aXefghij"},              // shorter, front moved right
        {"abc", 3, 0, "def", "abcdef"},
    };
    for (auto &c : cases) {
        Scalar *s = make(c.text);
        str_insert(s, c.offset, c.len, c.with, (u32)strlen(c.with));
        EXPECT_EQ(text_of(s), c.result) << c.text;
        EXPECT_FALSE(s->number_valid);
        // Appending afterwards shows that length, closing NUL and any front cut were left
        // consistent, which the text check alone might miss.
        scalar_append_string(s, "!");
        EXPECT_EQ(text_of(s), std::string(c.result) + "!");
        scalar_free(s);
    }
    Scalar *self = make("abcdef");
    // Replaces "a" with "cde", read from the very buffer being edited. The text grows by two, so
    // the bytes must be taken before they are shifted or the buffer moves.
    str_insert(self, 0, 1, self->text + 2, 3);  // the replacement comes from the text itself
    EXPECT_EQ(text_of(self), "cdebcdef");
    scalar_free(self);
    // Offset 2 plus length 5 reaches past the end of a text of three characters.
    EXPECT_EXIT(
        {
            Scalar *s = make("abc");
            str_insert(s, 2, 5, "", 0);
        },
        failed_exit, "panic: str_insert");
}

TEST(ScalarEdit, AppendUntilHandlesBackslashes) {
    // The result points at the closing delimiter, not past it, or at the end if there is none. A
    // backslash before the delimiter or another backslash is dropped. With a null keep list other
    // backslashes stay; with "n" only \n keeps its own, so \t becomes t. When the delimiter is
    // itself a backslash, the first one ends the text.
    struct { const char *src; int delim; const char *keep, *copied; size_t stop; } cases[] = {
        {"a\\\"b\"rest", '"', nullptr, "a\"b", 4},
        {"a\\nb\\\\c'", '\'', nullptr, "a\\nb\\c", 7},
        {"x\\ny\\tz/", '/', "n", "x\\nytz", 7},
        {"no end", '"', nullptr, "no end", 6},
        {"a\\b\\", '\\', nullptr, "a", 1},
    };
    for (auto &c : cases) {
        Scalar *s = make("pre:");
        const char *end = c.src + strlen(c.src);
        const char *stop = scalar_append_until(s, c.src, end, c.delim, c.keep);
        EXPECT_EQ(text_of(s), std::string("pre:") + c.copied) << c.src;
        EXPECT_EQ((size_t)(stop - c.src), c.stop) << c.src;
        scalar_free(s);
    }
}

TEST(ScalarEdit, AppendToItself) {
    Scalar *s = make("ab");
    // Source and destination are the same, so a growing buffer moves the source as well. Six
    // doublings of 2 characters give 128.
    for (int i = 0; i < 6; i++) scalar_append_scalar(s, s);
    EXPECT_EQ(s->length, 128);
    EXPECT_EQ(text_of(s).substr(0, 6), "ababab");
    scalar_free(s);
}

TEST(ScalarTemps, ListGrowsAndFreesToDepth) {
    i32 depth = temps_top;
    // The shared undefined value and null are handed back unlisted, since neither may be freed
    // with the temporaries.
    EXPECT_EQ(scalar_mark_temp(&scalar_undef), &scalar_undef);
    EXPECT_EQ(scalar_mark_temp(nullptr), nullptr);
    EXPECT_EQ(temps_top, depth);
    Scalar *source = make("v");
    Scalar *kept[300];
    for (int i = 0; i < 300; i++) kept[i] = scalar_temp_copy(source);
    EXPECT_EQ(temps_top, depth + 300);
    EXPECT_TRUE(kept[299]->flags & SCALAR_TEMP);
    // temps_top is the index of the last entry, not of the next free slot, so the first copy sits
    // at depth + 1 and the last at depth + 300.
    EXPECT_EQ(temps[depth + 300], kept[299]);
    Scalar *undefined = scalar_temp_copy(&scalar_undef);
    // A copy of the undefined value lacks the temporary mark but is still listed, so it is freed
    // with the others below.
    EXPECT_FALSE(undefined->flags & SCALAR_TEMP);
    temps_free_to(depth);
    EXPECT_EQ(temps_top, depth);
    EXPECT_EQ(kept[0]->state, STATE_FREE);
    EXPECT_EQ(undefined->state, STATE_FREE);
    scalar_free(source);
}

TEST(TextCase, AsciiLettersOnly) {
    char text[] = "aZ\xe9q1";
    text_upper_case(text, text + 5);
    EXPECT_STREQ(text, "AZ\xe9Q1");
    // The end pointer is exclusive: only the first three bytes are converted, so the Q keeps its
    // case.
    text_lower_case(text, text + 3);
    EXPECT_STREQ(text, "az\xe9Q1");
}

// ---------------------------------------------------------------------------------------
// Line reader
// Catches records cut at the wrong separator, and lines longer than the buffer cut short.

class LineReader : public testing::Test {
protected:
    // The separator is global, so each test's fixture takes a copy before the test changes it and
    // TearDown puts it back.
    InputSeparator saved = record_separator;
    std::string path;
    HostStream *stream = nullptr;
    Scalar *line = scalar_new(0);

    void TearDown() override {
        record_separator = saved;
        if (stream) stream_close(stream);
        if (!path.empty()) unlink(path.c_str());
        scalar_free(line);
    }
    // The ASSERT macros return from the function they stand in, which requires a void return type,
    // and they do not stop the calling test.
    void open_text(const std::string &content) {
        char name[] = "/tmp/wick_scalar_XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, content.data(), content.size()), (ssize_t)content.size());
        close(fd);
        path = name;
        stream = stream_open(name, "r");
        ASSERT_NE(stream, nullptr);
    }
    // In these tests character is the last byte of the separator as an unsigned value, or a number
    // above 255 when no byte should match.
    void separator(const char *text, u32 length, int character, bool paragraph = false) {
        record_separator = {(char *)text, length, character, paragraph};
    }
    std::vector<std::string> all_records() {
        std::vector<std::string> out;
        while (scalar_read_line(line, stream, 0)) out.emplace_back(line->text, line->length);
        return out;
    }
};

using Records = std::vector<std::string>;

TEST_F(LineReader, LinesAndFinalLineWithoutNewline) {
    open_text(std::string("one\n\ntw\0o\nlast", 14));
    // The NUL inside the third record survives because records are collected by length and not as
    // C strings.
    EXPECT_EQ(all_records(), (Records{"one\n", "\n", std::string("tw\0o\n", 5), "last"}));
    EXPECT_EQ(scalar_read_line(line, stream, 0), nullptr);
}

TEST_F(LineReader, LongLineComesWhole) {
    std::string longline(10000, 'q');
    open_text(longline + "\nnext\n");
    EXPECT_EQ(all_records(), (Records{longline + "\n", "next\n"}));
}

TEST_F(LineReader, TwoCharacterSeparator) {
    separator("ab", 2, 'b');
    // A lone "b" or an "a" followed by something else must not end a record. The long run of a's
    // puts the real separator far into the input, where only the last "a" and the "b" match.
    open_text("1b2a3ab4" + std::string(9000, 'a') + "ab" + "tail");
    EXPECT_EQ(all_records(), (Records{"1b2a3ab", "4" + std::string(9000, 'a') + "ab", "tail"}));
}

TEST_F(LineReader, ParagraphModeSkipsEmptyLines) {
    separator("\n\n", 2, '\n', true);
    open_text("\n\n\npara one\nline two\n\n\n\npara two\n");
    // Leading newlines are skipped. Of the four newlines after "line two" two stay with the record
    // and the others are skipped before the next one, so no empty record appears.
    EXPECT_EQ(all_records(), (Records{"para one\nline two\n\n", "para two\n"}));
}

TEST_F(LineReader, HighBitSeparator) {
    // 233 is 0xe9 unsigned; read as a signed char the byte would be negative and never match. The
    // newline is now ordinary data.
    separator("\xe9", 1, 233);
    open_text("x\xe9y\n\xe9z");
    EXPECT_EQ(all_records(), (Records{"x\xe9", "y\n\xe9", "z"}));
}

TEST_F(LineReader, WholeInputWhenNothingMatches) {
    // 511 lies above any byte value, so nothing ends the record before the input does. The 0xff
    // byte in the content must not be taken for the end of input.
    separator("", 0, 511);
    std::string content = std::string("a\nb\0\xff\n", 6) + std::string(20000, 'c');
    open_text(content);
    EXPECT_EQ(all_records(), (Records{content}));
}

TEST_F(LineReader, AppendOffsetAndEmptyInput) {
    open_text("more\n");
    scalar_set_string(line, "pre:");
    EXPECT_NE(scalar_read_line(line, stream, 4), nullptr);
    EXPECT_EQ(text_of(line), "pre:more\n");
    // At the end of input a nonzero offset leaves the existing text alone, while offset 0 in the
    // last call empties it.
    EXPECT_EQ(scalar_read_line(line, stream, (int)line->length), nullptr);
    EXPECT_EQ(text_of(line), "pre:more\n");
    EXPECT_EQ(scalar_read_line(line, stream, 0), nullptr);
    EXPECT_EQ(line->length, 0);
}

TEST_F(LineReader, RecordLongerThanTheLimitStops) {
    // Chunks of 8189 bytes: the ninth takes the text to 73701 bytes, and the request is
    // for one more.
    open_text(std::string(80000, 'x'));
    // 11fe6 is 73702 in hexadecimal. Eight chunks make 65512 bytes and still fit, so the ninth is
    // the first to go over the limit.
    EXPECT_EXIT(scalar_read_line(line, stream, 0), testing::ExitedWithCode(1),
                "Allocation too large: 11fe6");
}

TEST_F(LineReader, PipeDeliveredInPieces) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string longline(10000, 'p');
    std::string content = "first\n" + longline + "\n" + "ab9xyzc\n\xe9-end";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // Pieces of 700 bytes with pauses between them spread the long line over many reads, so
        // the reader must carry a partial record from one to the next.
        for (size_t i = 0; i < content.size(); i += 700) {
            size_t n = std::min<size_t>(700, content.size() - i);
            if (write(fds[1], content.data() + i, n) < 0) _exit(1);
            usleep(2000);
        }
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
        _exit(0);
    }
    // The parent must close its writing end, or the reader would never see the end of input after
    // the child exits.
    close(fds[1]);
    stream = stream_fdopen(fds[0], "r");
    ASSERT_NE(stream, nullptr);
    Records got;
    ASSERT_NE(scalar_read_line(line, stream, 0), nullptr);
    got.emplace_back(line->text, line->length);
    ASSERT_NE(scalar_read_line(line, stream, 0), nullptr);
    got.emplace_back(line->text, line->length);
    // The separator changes in mid-stream, so bytes already buffered must be searched for the new
    // one and not be lost.
    separator("xyz", 3, 'z');
    for (Records rest = all_records(); auto &r : rest) got.push_back(r);
    EXPECT_EQ(got, (Records{"first\n", longline + "\n", "ab9xyz", "c\n\xe9-end"}));
    int status;
    waitpid(child, &status, 0);
}

}  // namespace
