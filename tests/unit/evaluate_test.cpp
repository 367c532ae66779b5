// The evaluator on trees built operand by operand: operand kinds, marks and the subject,
// the prefix and postfix steps, the node rewrites (ASSIGN, the range, the flip-flop), the
// arithmetic and string operations with their messages, elements, slices, reading a
// handle and printing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <unistd.h>

#include "driver/driver.h"
#include "exec/operations.h"
#include "front/construct.h"
#include "front/lexer.h"
#include "host/host.h"
#include "platform/platform.h"
#include "trees.h"
#include "fixture.h"

namespace {

using namespace tree;

// Every node the helpers build, released with its operands when the test ends.
std::vector<OpNode *> made_nodes;
// Scalars a test makes outside any node, freed when it ends.
std::vector<Scalar *> made_scalars;
// Hands a scalar over to TearDown and returns the same pointer, so a test can create and use it in
// one expression. A scalar passed here must not also belong to a node, an array or a symbol, or it
// would be freed twice.
Scalar *kept(Scalar *s) {
    made_scalars.push_back(s);
    return s;
}

// A node with the given operands, released with its operands when the test ends.
OpNode *node(u16 op, std::initializer_list<Arg> args) {
    // The node is recorded before the caller sees it, so one nested straight into another node's
    // operand list is released too, even when an evaluation throws halfway through the test.
    OpNode *x = build(op, args);
    made_nodes.push_back(x);
    return x;
}


// The evaluator keeps its state in globals: array base, eval depth, loop stack, output separators
// and selected handles. The fixture puts these back to known values around a test, so what one
// test sets does not leak into the next. The helpers wrap evaluate() so a test can compare texts,
// catch a fatal message or capture a warning.
class EvaluateTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_packages();
        // With base 0, subscripts and string positions in a test are plain offsets. Tests that set
        // it to 1 rely on this reset and on the one in TearDown.
        array_base = 0;
        eval_depth = 0;
        loop_top = -1;
        vec_used = false;
        numeric_format = output_field_separator = output_record_separator = nullptr;
        current_output = nullptr;
        current_output_symbol = default_output_symbol = nullptr;
    }
    void TearDown() override {
        eval_depth = 0;
        loop_top = -1;
        array_base = 0;
        warnings_enabled = false;
        // The nodes go first and the kept scalars after them, as two separate sets of owners. Both
        // lists are emptied, so the next test does not free these pointers again.
        free_made_nodes();
        for (Scalar *s : made_scalars) scalar_free(s);
        made_scalars.clear();
        array_free(save_stack);
        // The pointer is cleared after the free so that the next test does not find an array that
        // is gone.
        save_stack = nullptr;
    }

    // Frees the nodes the test built, each on its own: a node may stand in several trees,
    // so the links between made nodes are cut first; what a node owns goes with it.
    static void free_made_nodes() {
        // The set answers whether an operand's node is one the test built, and holds a node once
        // even if it had been recorded twice.
        std::set<OpNode *> made(made_nodes.begin(), made_nodes.end());
        // Two passes are needed. Had a node been freed while another still pointed to it, that
        // link would be followed to freed memory, or the child freed a second time. Cutting the
        // links of the whole set first leaves a node with just the operands it owns alone.
        for (OpNode *n : made)
            for (int i = 1; i <= n->count; i++) {
                // The mask leaves the bare operand kind, so an expression operand marked as held
                // is recognised like a plain one.
                u16 kind = n->arg[i].kind & A_MASK;
                // A nested node that is not in the set keeps its link and is released together
                // with its parent by free_expression.
                if ((kind == A_EXPR || kind == A_LEXPR) && made.count(n->arg[i].p.node)) {
                    n->arg[i].kind = A_NULL;
                    n->arg[i].p.any = nullptr;
                }
            }
        for (OpNode *n : made) free_expression(n);
        made_nodes.clear();
    }

    // One scalar-context evaluation; its result must be the single value at 0.
    static Scalar *eval1(OpNode *n) {
        // The base -1 means an empty stack, so results start at index 0 and a returned top of 0
        // means exactly one value. EXPECT_EQ is used because ASSERT_EQ cannot stand in a function
        // that returns a value.
        i32 top = evaluate(n, CONTEXT_SCALAR, -1);
        EXPECT_EQ(top, 0);
        // The scalar itself is returned, not a copy, so tests can check identity against
        // scalar_undef or a variable. The slot is reused by the next evaluation; value() avoids
        // that by taking the text at once.
        return stack_vector()[0];
    }
    static std::string value(OpNode *n) { return text_of(eval1(n)); }
    // The texts of a list-context evaluation.
    static std::vector<std::string> list(OpNode *n) {
        // An empty list leaves top at -1, so the loop below does not run and the result is an
        // empty vector.
        i32 top = evaluate(n, CONTEXT_LIST, -1);
        std::vector<std::string> out;
        for (i32 k = 0; k <= top; k++) out.push_back(text_of(stack_vector()[k]));
        return out;
    }
    // The completed message of a fatal error raised by fn, caught as an eval would.
    static std::string fatal_of(const std::function<void()> &fn) {
        // A fatal error needs an enclosing eval to unwind to, so the depth is raised and an _EVAL_
        // entry pushed. The loop stack restarts from -1, which discards loop entries the test
        // pushed earlier.
        eval_depth = 1;
        loop_top = -1;
        loop_push("_EVAL_", -1);
        // This text remains when fn returns without raising. It matches none of the expected
        // messages, so a missing error shows up as a plain mismatch.
        std::string message = "<no error>";
        try {
            fn();
        } catch (Unwind &u) {
            EXPECT_EQ(u.value, JUMP_EVAL);
            message = reports();
        }
        // The handler has caught the jump, so the pretend eval is taken down here; otherwise later
        // errors in the same test would look for an eval that no longer exists.
        eval_depth = 0;
        loop_top = -1;
        return message;
    }
    // What fn writes to standard error.
    static std::string stderr_of(const std::function<void()> &fn) {
        char path[] = "/tmp/wick-eval-XXXXXX";
        int fd = mkstemp(path);
        // Text already waiting in the stream is flushed while descriptor 2 still leads to the real
        // standard error, so it does not end up in the captured output.
        stream_flush(host_stderr);
        int saved = dup(2);
        dup2(fd, 2);
        fn();
        // The second flush pushes out what fn wrote while descriptor 2 still points at the
        // temporary file. It must come before the restore below, and fn must return normally to
        // get here.
        stream_flush(host_stderr);
        dup2(saved, 2);
        close(saved);
        std::string out;
        // Descriptor 2 was a duplicate of fd, so both shared one file offset, which now stands
        // after the written text. Without going back to 0 the read loop would find nothing.
        lseek(fd, 0, SEEK_SET);
        char buf[512];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
        close(fd);
        unlink(path);
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Truth and integer conversions
// Catches a false value read as true, and integer conversions that wrap at the wrong width.

TEST_F(EvaluateTest, TruthOfTextsAndNumbers) {
    // Text is false just when it is empty or the single character 0. "00" and "0.0" are true
    // although their numeric value is zero, while a scalar holding the number 0 is false.
    struct Case {
        Scalar *s;
        bool truth;
    } cases[] = {
        {scalar_make("", 0), false},     {scalar_make("0", 1), false},
        {scalar_make("00", 2), true},    {scalar_make("0.0", 3), true},
        {scalar_make(" ", 1), true},     {scalar_make_number(0), false},
        {scalar_make_number(0.5), true}, {&scalar_undef, false},
        {scalar_make("\xe9", 1), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(scalar_truth(c.s), c.truth) << text_of(c.s);
        scalar_free(c.s);
    }
}

// The fraction is dropped first, then the low bits are read as a signed value. 4294967295 has 32
// one bits and gives -1; -2147483649 has the low bits 7FFFFFFF and gives INT32_MAX. In 16 bits,
// 70000.7 becomes 70000, and 70000 - 65536 = 4464.
TEST_F(EvaluateTest, IntegerConversionsWrapToTheLowBits) {
    EXPECT_EQ(number_to_int32(-1.9), -1);
    EXPECT_EQ(number_to_int32(4294967295.0), -1);
    EXPECT_EQ(number_to_int32(2147483648.0), INT32_MIN);
    EXPECT_EQ(number_to_int32(-2147483649.0), INT32_MAX);
    EXPECT_EQ(number_to_int16(65535.0), -1);
    EXPECT_EQ(number_to_int16(32768.0), -32768);
    EXPECT_EQ(number_to_int16(-32769.0), 32767);
    EXPECT_EQ(number_to_int16(70000.7), 4464);
}

// ---------------------------------------------------------------------------------------
// Arithmetic
// Catches an operation whose result or message differs from its rule.

struct Binary {
    // The operands are plain doubles, but the expected result is text, so a row also fixes how the
    // number is printed.
    u16 op;
    double a, b;
    const char *expected;
};

TEST_F(EvaluateTest, NumericOperationsFollowTheTable) {
    // The remainder of a negative left operand is brought into the range from 0 to the divisor: -7
    // modulo 3 is 2, because -7 = -3 * 3 + 2. Bit operations work on unsigned 32-bit values, so 1
    // | -2 is 4294967295 and not -1. The OP_SUBTRACT row expects twenty significant digits, enough
    // to show the rounding error of 0.1 - 0.3.
    const Binary cases[] = {
        {OP_MODULO, -7, 3, "2"},
        {OP_MODULO, 7, -3, "7"},  // the divisor is taken as unsigned 32-bit
        {OP_MODULO, 7, 3, "1"},
        {OP_MODULO, -1, 4294967295.0, "4294967294"},
        {OP_LEFT_SHIFT, 1, 31, "2147483648"},
        {OP_LEFT_SHIFT, 1, 32, "0"},
        {OP_LEFT_SHIFT, 1, 257, "2"},  // only the low 8 bits of the count
        {OP_RIGHT_SHIFT, -1, 1, "2147483647"},  // zeros enter from the left
        {OP_RIGHT_SHIFT, -1, 40, "0"},
        {OP_BIT_AND, -1, 255, "255"},
        {OP_BIT_OR, 1, -2, "4294967295"},
        {OP_XOR, 5, 3, "6"},
        {OP_NCMP, 3, 5, "-1"},
        {OP_NCMP, 5, 5, "0"},
        {OP_LT, 3, 5, "1"},
        {OP_GE, 3, 5, "0"},
        {OP_POW, 2, 10, "1024"},
        {OP_DIVIDE, 1, 4, "0.25"},
        {OP_SUBTRACT, 0.1, 0.3, "-0.19999999999999998335"},
        {OP_ATAN2, 0, 1, "0"},
    };
    // The operation's name and operands go into the failure message, since the rows share one
    // assertion.
    for (const Binary &c : cases)
        EXPECT_EQ(value(node(c.op, {num(c.a), num(c.b)})), c.expected)
            << op_name(c.op) << " " << c.a << " " << c.b;
}

// Negating 0 and truncating -0.5 both keep the sign, hence "-0". OP_OCT skips leading blanks,
// takes a 0x prefix as hexadecimal and stops at the first character that is not an octal digit, so
// "789" gives 7. OP_ORD reads the byte as unsigned: \xe9 is 233, not a negative number.
TEST_F(EvaluateTest, UnaryOperationsOnNumbers) {
    EXPECT_EQ(value(node(OP_COMPLEMENT, {num(0)})), "4294967295");
    EXPECT_EQ(value(node(OP_NOT, {lit("abc")})), "0");  // a number, not the empty string
    EXPECT_EQ(value(node(OP_NOT, {lit("")})), "1");
    EXPECT_EQ(value(node(OP_NEGATE, {num(0)})), "-0");
    EXPECT_EQ(value(node(OP_INT, {num(-3.7)})), "-3");
    EXPECT_EQ(value(node(OP_INT, {num(-0.5)})), "-0");
    EXPECT_EQ(value(node(OP_SQRT, {num(16)})), "4");
    EXPECT_EQ(value(node(OP_HEX, {lit("ff")})), "255");
    EXPECT_EQ(value(node(OP_HEX, {lit("0x1F")})), "31");
    EXPECT_EQ(value(node(OP_OCT, {lit("0x1F")})), "31");
    EXPECT_EQ(value(node(OP_OCT, {lit("  017")})), "15");
    EXPECT_EQ(value(node(OP_OCT, {lit("789")})), "7");
    EXPECT_EQ(value(node(OP_ORD, {lit("A")})), "65");
    EXPECT_EQ(value(node(OP_ORD, {lit("\xe9")})), "233");
    EXPECT_EQ(value(node(OP_ORD, {lit("")})), "0");
}

// With an empty operand list these operations fall back to the value of the underscore symbol:
// "hello" has length 5 and starts with h, which is 104, and 2.5 truncates to 2.
TEST_F(EvaluateTest, FunctionsWithoutOperandReadUnderscore) {
    scalar_set_text(symbol_value(underscore_symbol()), "hello", 5);
    EXPECT_EQ(value(node(OP_LENGTH, {})), "5");
    EXPECT_EQ(value(node(OP_ORD, {})), "104");
    scalar_set_number(symbol_value(underscore_symbol()), 2.5);
    EXPECT_EQ(value(node(OP_INT, {})), "2");
}

// The modulus 0.5 is not zero itself but becomes zero once truncated to an integer, so it must be
// caught after the conversion. The log and sqrt messages end with their own newline and carry no
// file and line, unlike the first two.
TEST_F(EvaluateTest, ArithmeticFatalMessages) {
    EXPECT_EQ(fatal_of([] { eval1(node(OP_DIVIDE, {num(1), num(0)})); }),
              "Illegal division by zero at test.wk line 1.\n");
    EXPECT_EQ(fatal_of([] { eval1(node(OP_MODULO, {num(1), num(0.5)})); }),
              "Illegal modulus zero at test.wk line 1.\n");
    EXPECT_EQ(fatal_of([] { eval1(node(OP_LOG, {num(0)})); }), "Can't take log of 0\n");
    EXPECT_EQ(fatal_of([] { eval1(node(OP_SQRT, {num(-1)})); }), "Can't take sqrt of -1\n");
}

// The seed is fixed, so the 200 draws are the same in repeated runs on one system and a failure
// can be reproduced.
TEST_F(EvaluateTest, RandStaysBelowItsBound) {
    eval1(node(OP_SRAND, {num(7)}));
    for (int i = 0; i < 200; i++) {
        double v = scalar_to_number(eval1(node(OP_RAND, {num(10)})));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        double w = scalar_to_number(eval1(node(OP_RAND, {num(0)})));  // bound 0 is bound 1
        ASSERT_LT(w, 1);
    }
    // The same seed gives the same sequence.
    eval1(node(OP_SRAND, {num(7)}));
    // The text is copied out before reseeding, so the second draw cannot overwrite the value it is
    // compared with.
    std::string first = value(node(OP_RAND, {num(1000)}));
    eval1(node(OP_SRAND, {num(7)}));
    EXPECT_EQ(value(node(OP_RAND, {num(1000)})), first);
}

// "10" and "10.0" both read as numbers, so they compare equal in silence. "abc" does not and
// triggers the message for OP_EQ, while OP_NE stays quiet on the same operands.
TEST_F(EvaluateTest, EqualityOfAWordWarnsUnderW) {
    warnings_enabled = true;
    EXPECT_EQ(stderr_of([] { EXPECT_EQ(value(node(OP_EQ, {lit("10"), lit("10.0")})), "1"); }), "");
    EXPECT_EQ(stderr_of([] { value(node(OP_EQ, {lit("abc"), num(0)})); }),
              "Possible use of == on string value at test.wk line 1.\n");
    EXPECT_EQ(stderr_of([] { value(node(OP_NE, {lit("abc"), num(0)})); }), "");
}

// ---------------------------------------------------------------------------------------
// Strings
// Catches positions off by one or by the base, and a piece rewritten in the wrong place.

TEST_F(EvaluateTest, StringOperations) {
    // A negative start counts from the end: -3 in "hello" is 5 - 3 = 2, giving "llo". Starts past
    // the end and negative lengths give the empty text, and a length of 99 is cut to what remains.
    // An empty search text is found at the given position, limited to the length, so 9 becomes 5.
    // For OP_RINDEX the third operand is the last position where a match may start.
    struct Case {
        OpNode *n;
        const char *expected;
    } cases[] = {
        {node(OP_CONCAT, {lit("ab"), num(12)}), "ab12"},
        {node(OP_REPEAT, {lit("ab"), num(3)}), "ababab"},
        {node(OP_REPEAT, {lit("ab"), num(0)}), ""},
        {node(OP_REPEAT, {lit("ab"), num(-2)}), ""},
        {node(OP_SUBSTR, {lit("hello"), num(-3)}), "llo"},
        {node(OP_SUBSTR, {lit("hello"), num(9)}), ""},
        {node(OP_SUBSTR, {lit("hello"), num(1), num(-2)}), ""},
        {node(OP_SUBSTR, {lit("hello"), num(1), num(3)}), "ell"},
        {node(OP_SUBSTR, {lit("hello"), num(2), num(99)}), "llo"},
        {node(OP_SUBSTR, {lit("hello"), num(5)}), ""},
        {node(OP_INDEX, {lit("hello"), lit("l")}), "2"},
        {node(OP_INDEX, {lit("hello"), lit("z")}), "-1"},
        {node(OP_INDEX, {lit("hello"), lit("l"), num(3)}), "3"},
        {node(OP_INDEX, {lit("hello"), lit(""), num(2)}), "2"},
        {node(OP_INDEX, {lit("hello"), lit(""), num(9)}), "5"},
        {node(OP_RINDEX, {lit("hello"), lit("l")}), "3"},
        {node(OP_RINDEX, {lit("hello"), lit("l"), num(2)}), "2"},
        {node(OP_RINDEX, {lit("hello"), lit("h"), num(-5)}), "-1"},
        {node(OP_SLT, {lit("abc"), lit("abcd")}), "1"},
        {node(OP_SGT, {lit("b"), lit("abc")}), "1"},
        {node(OP_SCMP, {lit("b"), lit("abc")}), "1"},
        {node(OP_SCMP, {lit("abc"), lit("abc")}), "0"},
        {node(OP_SEQ, {lit("10"), lit("10.0")}), "0"},
        {node(OP_SNE, {lit("a"), lit("b")}), "1"},
        {node(OP_LENGTH, {num(0.5)}), "3"},
    };
    // Operands are numbered from 1, so arg[1] is the first one. The message reads it as a scalar,
    // so a new case needs a literal or a number in that place.
    for (const Case &c : cases)
        EXPECT_EQ(value(c.n), c.expected) << op_name(c.n->op) << " " << text_of(c.n->arg[1].p.str);
}

// The base is added to the result: l stands at offset 2 and gives 3, and not found is -1 + 1 = 0.
// It is taken off a start given by the caller, so position 1 is the first character.
TEST_F(EvaluateTest, PositionsCountFromTheArrayBase) {
    array_base = 1;
    EXPECT_EQ(value(node(OP_INDEX, {lit("hello"), lit("l")})), "3");
    EXPECT_EQ(value(node(OP_INDEX, {lit("hello"), lit("z")})), "0");
    EXPECT_EQ(value(node(OP_RINDEX, {lit("hello"), lit("l")})), "4");
    EXPECT_EQ(value(node(OP_SUBSTR, {lit("hello"), num(1), num(2)})), "he");
}

// "x" counts as 0 and gives the empty text together with the warning. "0" leads to the same empty
// result in silence, because it reads as a number.
TEST_F(EvaluateTest, RepeatByAWordWarnsUnderW) {
    warnings_enabled = true;
    EXPECT_EQ(stderr_of([] { EXPECT_EQ(value(node(OP_REPEAT, {lit("ab"), lit("x")})), ""); }),
              "Right operand of x is not numeric at test.wk line 1.\n");
    EXPECT_EQ(stderr_of([] { value(node(OP_REPEAT, {lit("ab"), lit("0")})); }), "");
}

// Four characters 20000 times make 80000 bytes, and the 13881 in the message is 80001 in
// hexadecimal. EXPECT_EXIT runs the statement in a child process, so the exit does not end the
// test program.
TEST_F(EvaluateTest, RepeatBeyondTheStringLimitStopsWithTheAllocationMessage) {
    EXPECT_EXIT(eval1(node(OP_REPEAT, {lit("abcd"), num(20000)})),
                ::testing::ExitedWithCode(1), "Allocation too large: 13881");
}

TEST_F(EvaluateTest, SubstrAsTargetRewritesThePiece) {
    Symbol *s = sym("s");
    scalar_set_text(symbol_value(s), "hello", 5);
    // substr($s, 1, 3) = "ipp": the lvalue substr node is the subject of the assignment.
    OpNode *piece = node(OP_SUBSTR, {lval("s"), num(1), num(3)});
    // A_LEXPR asks for the node's result as something that can be assigned to. Offsets 1 to 3 of
    // "hello" are replaced, so h + ipp + o gives "hippo".
    OpNode *assign = node(OP_SASSIGN, {{A_LEXPR, piece}, lit("ipp")});
    eval1(assign);
    EXPECT_EQ(text_of(symbol_value(s)), "hippo");
    // Out of range binds nothing: the string is left alone.
    OpNode *far = node(OP_SUBSTR, {lval("s"), num(9), num(1)});
    eval1(node(OP_SASSIGN, {{A_LEXPR, far}, lit("x")}));
    EXPECT_EQ(text_of(symbol_value(s)), "hippo");
}

// With vec_used set, two text operands are combined byte by byte: A is 41 hex, a blank is 20 hex,
// and their OR is 61 hex, a. AND stops at the shorter text, whereas XOR keeps the rest of the
// longer one. The last expected string is given its length because it begins with a zero byte.
TEST_F(EvaluateTest, BitStringsOnceVecIsUsed) {
    vec_used = true;
    EXPECT_EQ(value(node(OP_BIT_OR, {lit("AB"), lit("  ")})), "ab");
    EXPECT_EQ(value(node(OP_BIT_AND, {lit("abc"), lit("ab")})), "ab");
    EXPECT_EQ(value(node(OP_XOR, {lit("abc"), lit("  ")})), "ABc");
    EXPECT_EQ(value(node(OP_BIT_OR, {num(1), lit("2")})), "3");  // a number makes it numeric
    EXPECT_EQ(value(node(OP_COMPLEMENT, {lit("\xff\x0f")})), std::string("\x00\xf0", 2));
}

// The number 13 is first turned into the text "13"; the cut character is the result and the rest
// stays in the variable. Chopping an empty text changes nothing and yields the empty text. The
// same node is evaluated twice, so the operation must leave its operands reusable.
TEST_F(EvaluateTest, ChopCutsTheLastCharacter) {
    Symbol *s = sym("c");
    scalar_set_number(symbol_value(s), 13);
    OpNode *chop = node(OP_CHOP, {{A_LVAL, s, FLAG_LIST}});
    EXPECT_EQ(value(chop), "3");
    EXPECT_EQ(text_of(symbol_value(s)), "1");
    scalar_set_text(symbol_value(s), "", 0);
    EXPECT_EQ(value(chop), "");
    EXPECT_EQ(text_of(symbol_value(s)), "");
}

// ---------------------------------------------------------------------------------------
// Operands, the subject and increments
// Catches an operand read as the wrong kind or out of order, and increments' wrong values.

TEST_F(EvaluateTest, PostfixYieldsTheOldValuePrefixTheVariable) {
    // Incrementing text carries from right to left within letters and digits: aa9 becomes ab0,
    // then ab1. The operand without FLAG_INCREMENT is a decrement, so 5 is returned while the
    // variable drops to 4.
    Symbol *x = sym("x");
    scalar_set_text(symbol_value(x), "aa9", 3);
    EXPECT_EQ(value(node(OP_ITEM, {lval("x", FLAG_POSTFIX | FLAG_INCREMENT)})), "aa9");
    EXPECT_EQ(text_of(symbol_value(x)), "ab0");
    EXPECT_EQ(value(node(OP_ITEM, {lval("x", FLAG_PREFIX | FLAG_INCREMENT)})), "ab1");
    scalar_set_number(symbol_value(x), 5);
    EXPECT_EQ(value(node(OP_ITEM, {lval("x", FLAG_POSTFIX)})), "5");
    EXPECT_EQ(text_of(symbol_value(x)), "4");
}

// The rewrite happens during evaluation and changes the node in place, so its op has to be checked
// after eval1.
TEST_F(EvaluateTest, AssignRewritesItselfToTheScalarForm) {
    Symbol *x = sym("x");
    OpNode *n = node(OP_ASSIGN, {lval("x"), lit("v")});
    EXPECT_EQ(eval1(n), symbol_value(x));  // the result is the variable itself
    EXPECT_EQ(n->op, OP_SASSIGN);
    EXPECT_EQ(text_of(symbol_value(x)), "v");
}

// The result is the operand that decided, not a plain true or false: AND on "0" returns "0"
// itself, and OR on "left" returns "left".
TEST_F(EvaluateTest, AndOrChooseTheirOperand) {
    Symbol *y = sym("y");
    scalar_set_text(symbol_value(y), "right", 5);
    EXPECT_EQ(value(node(OP_AND, {lit("1"), held(var("y"))})), "right");
    EXPECT_EQ(value(node(OP_AND, {lit("0"), held(var("y"))})), "0");
    EXPECT_EQ(value(node(OP_OR, {lit(""), held(var("y"))})), "right");
    EXPECT_EQ(value(node(OP_OR, {lit("left"), held(var("y"))})), "left");
    EXPECT_EQ(value(node(OP_COND_EXPR, {num(0), held(lit("a")), held(lit("b"))})), "b");
    // The held operand is evaluated only when chosen.
    Symbol *n = sym("n");
    // The counter makes evaluation visible. OR with a true left side must leave it at 1, and AND
    // with a true left side must raise it to 2.
    scalar_set_number(symbol_value(n), 1);
    eval1(node(OP_OR, {lit("1"), held(lval("n", FLAG_PREFIX | FLAG_INCREMENT))}));
    EXPECT_EQ(text_of(symbol_value(n)), "1");
    eval1(node(OP_AND, {lit("1"), held(lval("n", FLAG_PREFIX | FLAG_INCREMENT))}));
    EXPECT_EQ(text_of(symbol_value(n)), "2");
    // In list context the chosen operand gives all its values.
    OpNode *pair = node(OP_LIST, {lit("p"), lit("q")});
    EXPECT_EQ(list(node(OP_COND_EXPR, {num(1), held(expr(pair)), held(lit("b"))})),
              (std::vector<std::string>{"p", "q"}));
}

// One node serves both contexts: list context yields the three values, scalar context just the
// last. An empty list has no last value and reads as the empty text.
TEST_F(EvaluateTest, ListsInBothContexts) {
    OpNode *l = node(OP_LIST, {lit("a"), lit("b"), lit("c")});
    EXPECT_EQ(list(l), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(value(l), "c");
    EXPECT_EQ(value(node(OP_LIST, {})), "");
    EXPECT_EQ(value(node(OP_COMMA, {lit("a"), lit("b")})), "b");
}

// A missing node evaluates to the shared undefined scalar. An operation code outside the table
// does no work and hands back the node's own target, so identity is checked here rather than text.
TEST_F(EvaluateTest, UndefinedNodeAndNodesBeyondTheTable) {
    EXPECT_EQ(eval1(nullptr), &scalar_undef);
    OpNode *n = node(300, {lit("x")});
    EXPECT_EQ(eval1(n), n->target);
}

TEST_F(EvaluateTest, MoreThanSevenOperandsAreAllEvaluated) {
    OpNode *l = node(OP_LIST, {lit("1"), lit("2"), lit("3"), lit("4"), lit("5"), lit("6"),
                               lit("7"), lit("8"), lit("9")});
    EXPECT_EQ(list(l).size(), 9u);
    EXPECT_EQ(value(l), "9");
}

TEST_F(EvaluateTest, WantarrayOutsideASubroutineIsFalse) {
    EXPECT_EQ(value(node(OP_ITEM, {{A_WANTARRAY, nullptr}})), "");
}

// ---------------------------------------------------------------------------------------
// Arrays, hashes, slices and ranges
// Catches elements counted from the wrong end or base, lost element magic, and ranges rebuilt.

static Array *array_with(const char *name, std::initializer_list<const char *> items) {
    // Adding the array before asking for it matters for a new symbol, and clearing it lets a test
    // reuse a name. Items are stored from raw index 0 whatever array_base is, and the stored
    // scalars then belong to the array, so they must not go through kept().
    Symbol *s = sym(name);
    symbol_add_array(s);
    Array *a = symbol_array(s);
    array_clear(a);
    i32 i = 0;
    for (const char *t : items) array_store(a, i++, scalar_make(t, (u32)strlen(t)));
    return a;
}

// With three elements, -1 becomes 3 - 1 = 2 and finds z, whereas -4 becomes -1 and yields
// undefined. A_ARYSTAB carries its constant subscript in the operand itself and obeys the base in
// the same way. A_ARYLEN gives the last subscript, so under base 1 it is 2 + 1 = 3.
TEST_F(EvaluateTest, ElementsCountNegativeSubscriptsFromTheEnd) {
    array_with("a", {"x", "y", "z"});
    EXPECT_EQ(value(node(OP_AELEM, {var("a"), num(-1)})), "z");
    EXPECT_EQ(value(node(OP_AELEM, {var("a"), num(1)})), "y");
    EXPECT_EQ(eval1(node(OP_AELEM, {var("a"), num(-4)})), &scalar_undef);
    EXPECT_EQ(eval1(node(OP_AELEM, {var("a"), num(7)})), &scalar_undef);
    EXPECT_EQ(value(node(OP_ITEM, {{A_ARYSTAB, sym("a"), 0, 2}})), "z");
    array_base = 1;
    EXPECT_EQ(value(node(OP_AELEM, {var("a"), num(1)})), "x");
    EXPECT_EQ(value(node(OP_ITEM, {{A_ARYSTAB, sym("a"), 0, 1}})), "x");
    EXPECT_EQ(value(node(OP_ITEM, {{A_ARYLEN, sym("a")}})), "3");
}

// In a one-element array, -3 points to 1 - 3 = -2, before the start, so no element can be made
// there; the message shows the subscript as written. Subscript 4 lies past the end and extends the
// array, and the returned scalar is the stored element itself.
TEST_F(EvaluateTest, AssignmentToANonCreatableElement) {
    array_with("a", {"x"});
    EXPECT_EQ(fatal_of([] { eval1(node(OP_LAELEM, {var("a"), num(-3)})); }),
              "Assignment to non-creatable value, subscript -3 at test.wk line 1.\n");
    Scalar *e = eval1(node(OP_LAELEM, {var("a"), num(4)}));
    EXPECT_EQ(symbol_array(sym("a"))->fill, 4);
    EXPECT_EQ(symbol_array(sym("a"))->elements[4], e);
}

// The array in scalar context gives its element count, 2. The fill field is the last index
// instead, so after storing 0 in the last index one element remains.
TEST_F(EvaluateTest, ArrayInBothContextsAndLastIndexStore) {
    array_with("a", {"x", "y"});
    EXPECT_EQ(list(node(OP_ARRAY, {held(var("a"))})), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(value(node(OP_ARRAY, {held(var("a"))})), "2");
    // $#a = 0 shortens the array through the length's magic.
    eval1(node(OP_SASSIGN, {{A_LARYLEN, sym("a")}, num(0)}));
    EXPECT_EQ(symbol_array(sym("a"))->fill, 0);
}

// The queue grows from b to b c, b c d e, a b c d e and finally y z a b c d e. Push returns the
// last value added and unshift the new length, 7. Taking y from the front and e from the back
// leaves z a b c d, whose last index is 4.
TEST_F(EvaluateTest, PushPopShiftUnshift) {
    Array *a = array_with("q", {"b"});
    EXPECT_EQ(value(node(OP_PUSH, {held(var("q")), lit("c")})), "c");
    OpNode *two = node(OP_LIST, {lit("d"), lit("e")});
    EXPECT_EQ(value(node(OP_PUSH, {held(var("q")), expr(two, FLAG_LIST)})), "e");
    EXPECT_EQ(value(node(OP_UNSHIFT, {held(var("q")), lit("a")})), "5");
    EXPECT_EQ(value(node(OP_UNSHIFT, {held(var("q")), expr(node(OP_LIST, {lit("y"), lit("z")}),
                                                              FLAG_LIST)})),
              "7");
    EXPECT_EQ(value(node(OP_SHIFT, {held(var("q"))})), "y");
    EXPECT_EQ(value(node(OP_POP, {held(var("q"))})), "e");
    EXPECT_EQ(a->fill, 4);
    EXPECT_EQ(text_of(a->elements[0]), "z");
    array_clear(a);
    EXPECT_EQ(eval1(node(OP_POP, {held(var("q"))})), &scalar_undef);
    // Pushing no values has no last value to return, so the result is the undefined scalar.
    OpNode *empty = node(OP_LIST, {});
    EXPECT_EQ(eval1(node(OP_PUSH, {held(var("q")), expr(empty, FLAG_LIST)})), &scalar_undef);
}

// OP_LHELEM creates the missing element and returns it for storing, while OP_HELEM on a missing
// key just gives undefined. In scalar context the text "1/8" sets the one filled bucket against
// the eight that exist; an empty hash gives "0". Deleting returns the removed value, so a second
// delete finds nothing.
TEST_F(EvaluateTest, HashElementsDeleteAndScalarContext) {
    Symbol *h = sym("h");
    EXPECT_EQ(value(node(OP_HASH, {held(var("h"))})), "0");
    Scalar *e = eval1(node(OP_LHELEM, {var("h"), lit("k")}));
    scalar_set_text(e, "v", 1);
    EXPECT_EQ(value(node(OP_HELEM, {var("h"), lit("k")})), "v");
    EXPECT_EQ(value(node(OP_HASH, {held(var("h"))})), "1/8");
    EXPECT_EQ(eval1(node(OP_HELEM, {var("h"), lit("none")})), &scalar_undef);
    EXPECT_EQ(value(node(OP_DELETE, {var("h"), lit("k")})), "v");
    EXPECT_EQ(eval1(node(OP_DELETE, {var("h"), lit("k")})), &scalar_undef);
    EXPECT_EQ(symbol_hash(h)->fill, 0);
}

TEST_F(EvaluateTest, EnvironmentElementsCarryTheirMagic) {
    // Elements get the environment magic because their symbol is the one named here. An assignment
    // through such an element reaches the process environment, and a delete removes the variable,
    // which getenv confirms from outside the evaluator.
    env_symbol = sym("ENV");
    Scalar *e = eval1(node(OP_LHELEM, {var("ENV"), lit("WICK_EVAL_TEST")}));
    ASSERT_NE(e->magic, nullptr);
    EXPECT_EQ(e->magic->magic_kind, 'E');
    eval1(node(OP_SASSIGN, {{A_LEXPR, node(OP_LHELEM, {var("ENV"), lit("WICK_EVAL_TEST")})},
                             lit("on")}));
    EXPECT_STREQ(getenv("WICK_EVAL_TEST"), "on");
    eval1(node(OP_DELETE, {var("ENV"), lit("WICK_EVAL_TEST")}));
    EXPECT_EQ(getenv("WICK_EVAL_TEST"), nullptr);
    // SetUp does not reset this global, so the test has to clear it itself.
    env_symbol = nullptr;
}

TEST_F(EvaluateTest, Slices) {
    array_with("s", {"a", "b", "c"});
    // Subscripts are taken in the order given and may name one element twice: 2, 0 and -1 select
    // c, a and c.
    OpNode *subs = node(OP_LIST, {num(2), num(0), num(-1)});
    OpNode *aslice = node(OP_ASLICE, {held(var("s")), expr(subs, FLAG_LIST)});
    EXPECT_EQ(list(aslice), (std::vector<std::string>{"c", "a", "c"}));
    EXPECT_EQ(value(aslice), "c");  // scalar context: the last subscript's element
    OpNode *items = node(OP_LIST, {lit("1"), lit("2"), lit("3")});
    // The slices built here share one items node. That sharing is why free_made_nodes cuts links
    // before it frees. The first operand is left empty because the values come from a list and not
    // from an array.
    auto list_slice = [&](double s) {
        return node(OP_LSLICE, {none(), expr(node(OP_LIST, {num(s)}), FLAG_LIST),
                                expr(items, FLAG_LIST)});
    };
    EXPECT_EQ(list(list_slice(1)), (std::vector<std::string>{"2"}));
    EXPECT_EQ(list(list_slice(5)), (std::vector<std::string>{""}));
    EXPECT_EQ(eval1(list_slice(-1)), &scalar_undef);  // a list slice never counts from the end
}

TEST_F(EvaluateTest, RangesOfNumbersAndStrings) {
    // Texts that do not count as plain numbers are stepped by string increment until the upper end
    // is reached or the text grows longer than it. So "09" keeps its leading zero, and "aa" to "b"
    // is empty because two characters already exceed one.
    struct Case {
        const char *lo, *hi;
        std::vector<std::string> expected;
    } cases[] = {
        {"1", "3", {"1", "2", "3"}},
        {"3", "1", {}},
        {"aa", "ad", {"aa", "ab", "ac", "ad"}},
        {"09", "11", {"09", "10", "11"}},
        {"x", "", {}},
        {"aa", "b", {}},
        {"a", "e", {"a", "b", "c", "d", "e"}},
    };
    for (const Case &c : cases) {
        OpNode *n = node(OP_RANGE, {lit(c.lo), lit(c.hi)});
        EXPECT_EQ(list(n), c.expected) << c.lo << ".." << c.hi;
    }
    // The upper end "a" is never met when starting at "b", so the range runs from b to z, 25
    // values, and stops because the next text, "aa", is too long.
    std::vector<std::string> b_to_a = list(node(OP_RANGE, {lit("b"), lit("a")}));
    EXPECT_EQ(b_to_a.size(), 25u);
    EXPECT_EQ(b_to_a.back(), "z");
    // OP_RANGE exists for list context alone; eval1 asks for scalar context and so reaches the
    // panic.
    EXPECT_EQ(fatal_of([] { eval1(node(OP_RANGE, {num(1), num(2)})); }),
              "panic: do_range at test.wk line 1.\n");
}

TEST_F(EvaluateTest, ConstantRangeBecomesAnArrayOnce) {
    // Both ends are literals, so the values cannot change and the first evaluation can store them.
    // The second call to list() checks that the rewritten node still gives the same values.
    OpNode *n = node(OP_FLIP_OR_RANGE, {lit("2"), held(lit("4"))});
    EXPECT_EQ(list(n), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(n->op, OP_ARRAY);
    EXPECT_EQ(n->arg[1].kind, A_STAB | A_HELD);
    EXPECT_EQ(list(n), (std::vector<std::string>{"2", "3", "4"}));
    // With a variable end it becomes a run-time range.
    scalar_set_number(symbol_value(sym("e")), 2);
    OpNode *r = node(OP_FLIP_OR_RANGE, {lit("0"), held(var("e"))});
    EXPECT_EQ(list(r), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(r->op, OP_RANGE);
    // Changing the variable between two evaluations proves that the upper end is read again and
    // was not stored at the first one.
    scalar_set_number(symbol_value(sym("e")), 1);
    EXPECT_EQ(list(r), (std::vector<std::string>{"0", "1"}));
}

TEST_F(EvaluateTest, ListRepetition) {
    // FLAG_LIST on the left operand asks for the whole list to be repeated instead of its last
    // value as text. Two values three times give six, and a count of zero or less gives none.
    auto rep = [](double n) {
        return node(OP_REPEAT, {expr(node(OP_LIST, {lit("1"), lit("2")}), FLAG_LIST), num(n)});
    };
    EXPECT_EQ(list(rep(3)), (std::vector<std::string>{"1", "2", "1", "2", "1", "2"}));
    EXPECT_EQ(list(rep(0)), std::vector<std::string>{});
    EXPECT_EQ(list(rep(-1)), std::vector<std::string>{});
}

// A flip-flop over lines a, x, b, y between /a/ and /b/ (here: truth of a variable).
TEST_F(EvaluateTest, FlipFlopCountsAndMarksItsLastValue) {
    Symbol *start = sym("start"), *end = sym("end");
    OpNode *n = node(OP_FLIP_OR_RANGE, {var("start"), held(var("end"))});
    const char *lines[][2] = {{"1", ""}, {"", ""}, {"", "1"}, {"", ""}};
    std::vector<std::string> got;
    for (auto &l : lines) {
        scalar_set_string(symbol_value(start), l[0]);
        scalar_set_string(symbol_value(end), l[1]);
        got.push_back(value(n));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3E0", ""}));
    // A common flip-flop tests the end on the line that started it.
    OpNode *c = node(OP_FLIP, {var("start"), held(var("end"))});
    c->flags |= FLAG_COMMON;
    scalar_set_string(symbol_value(start), "1");
    scalar_set_string(symbol_value(end), "1");
    EXPECT_EQ(value(c), "1E0");
    // The range opened and closed within one evaluation, so the node is back in its waiting form.
    EXPECT_EQ(c->op, OP_FLIP);
}

TEST_F(EvaluateTest, FlipFlopWithLineNumbers) {
    Symbol *in = sym("IN");
    symbol_file_handle(in) = filehandle_new();
    last_read_handle = in;
    OpNode *n = node(OP_FLIP, {num(2), held(num(3))});
    std::vector<std::string> got;
    for (int line = 1; line <= 4; line++) {
        symbol_file_handle(in)->line_number = line;
        got.push_back(value(n));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"", "1", "2E0", ""}));
    // The global points at this test's symbol and is not reset by SetUp, so it is cleared here.
    last_read_handle = nullptr;
}

// ---------------------------------------------------------------------------------------
// Control and messages
// Catches a jump that reaches the wrong loop entry, values left on the stack, and wrong texts.

TEST_F(EvaluateTest, LoopJumpsReachTheirEntry) {
    // The stack holds an unnamed entry, then OUTER, then another unnamed one. Jumping to OUTER
    // drops the innermost entry, so the later OP_LAST without a label also lands on OUTER, now the
    // top.
    loop_push(nullptr, -1);
    i32 outer = loop_push("OUTER", -1);
    loop_push(nullptr, -1);
    try {
        eval1(node(OP_NEXT, {held(lit("OUTER"))}));  // labels are held operands
        FAIL() << "no jump";
    } catch (Unwind &u) {
        EXPECT_EQ(u.target, outer);
        EXPECT_EQ(u.value, JUMP_NEXT);
        EXPECT_EQ(loop_top, outer);
    }
    try {
        eval1(node(OP_LAST, {}));
        FAIL() << "no jump";
    } catch (Unwind &u) {
        EXPECT_EQ(u.target, outer);
        EXPECT_EQ(u.value, JUMP_LAST);
    }
    // fatal_of pushes nothing but its _EVAL_ entry, so neither the label nor a subroutine can be
    // found on the loop stack.
    loop_top = -1;
    EXPECT_EQ(fatal_of([] { eval1(node(OP_REDO, {held(lit("NOWHERE"))})); }),
              "Bad label: NOWHERE at test.wk line 1.\n");
    EXPECT_EQ(fatal_of([] { eval1(node(OP_RETURN, {none(), lit("x")})); }),
              "Can't return outside a subroutine at test.wk line 1.\n");
}

TEST_F(EvaluateTest, ReturnInListContextMovesItsValuesToTheLoopBase) {
    CallFrame frame{};
    frame.wants_list = 1;
    current_frame = &frame;
    i32 sub = loop_push("_SUB_", 3);
    // The test writes to the stack directly, so room is made first. Slots 0 to 3 stand for values
    // of the caller that lie below the subroutine's base of 3, and the returned values must go
    // into 4 and 5, just above them.
    stack_grow(10, 10);
    for (i32 k = 0; k <= 3; k++) stack_vector()[k] = &scalar_no;
    try {
        evaluate(node(OP_RETURN, {none(), expr(node(OP_LIST, {lit("r1"), lit("r2")}), FLAG_LIST)}),
                 CONTEXT_SCALAR, 3);
        FAIL() << "no jump";
    } catch (Unwind &u) {
        EXPECT_EQ(u.target, sub);
        EXPECT_EQ(u.value, JUMP_LAST);
        // In list context the values stay on the stack and are described by base and count, so the
        // single-result pointer has to be null.
        EXPECT_EQ(last_result, nullptr);
        EXPECT_EQ(last_result_base, 3);
        EXPECT_EQ(last_result_count, 2);
        EXPECT_EQ(text_of(stack_vector()[4]), "r1");
        EXPECT_EQ(text_of(stack_vector()[5]), "r2");
    }
    // The frame is a local variable of this test, so the global must stop pointing to it before
    // the test ends.
    current_frame = nullptr;
    frame.wants_list = 0;
    loop_top = -1;
    loop_push("_SUB_", -1);
    try {
        eval1(node(OP_RETURN, {none(), expr(node(OP_LIST, {lit("a"), lit("b")}), FLAG_LIST)}));
    } catch (Unwind &u) {
        ASSERT_NE(last_result, nullptr);
        EXPECT_EQ(text_of(last_result), "b");  // scalar context: the last value
    }
}

// A text without a final newline gets the file and line added; one with a newline is left as it
// is. List values are joined without a separator, so a, 1 and b give "a1b". An empty list or text
// is replaced by a standard message.
TEST_F(EvaluateTest, DieAndWarnTexts) {
    EXPECT_EQ(fatal_of([] { eval1(node(OP_DIE, {none(), lit("boom")})); }),
              "boom at test.wk line 1.\n");
    EXPECT_EQ(fatal_of([] { eval1(node(OP_DIE, {none(), lit("done\n")})); }), "done\n");
    EXPECT_EQ(fatal_of([] { eval1(node(OP_DIE, {none(), expr(node(OP_LIST, {}), FLAG_LIST)})); }),
              "Died at test.wk line 1.\n");
    OpNode *parts = node(OP_LIST, {lit("a"), num(1), lit("b")});
    EXPECT_EQ(fatal_of([&] { eval1(node(OP_DIE, {none(), expr(parts, FLAG_LIST)})); }),
              "a1b at test.wk line 1.\n");
    EXPECT_EQ(stderr_of([] { EXPECT_EQ(value(node(OP_WARN, {none(), lit("")})), "1"); }),
              "Warning: something's wrong at test.wk line 1.\n");
}

// The exits happen in child processes. A status keeps its low 8 bits, so 257 arrives as 257 - 256
// = 1, and a missing operand means 0.
TEST_F(EvaluateTest, ExitEndsWithItsStatus) {
    EXPECT_EXIT(eval1(node(OP_EXIT, {num(3)})), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(eval1(node(OP_EXIT, {})), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(eval1(node(OP_EXIT, {num(257)})), ::testing::ExitedWithCode(1), "");
}

TEST_F(EvaluateTest, UnavailableOperationsNameThemselves) {
    // An operation the host lacks is built: it ends with its own message.
    EXPECT_EQ(fatal_of([] { eval1(node(OP_FORK, {})); }),
              "Unsupported function fork at test.wk line 1.\n");
    // write to a handle that was never opened has nothing to write to: the empty text.
    EXPECT_EQ(value(node(OP_WRITE, {{A_WORD, sym("NEVER_OPENED")}})), "");
}

// ---------------------------------------------------------------------------------------
// Reading a handle and printing
// Catches lines split or lost when read, and separators or handles wrong when printed.

class HandleTest : public EvaluateTest {
protected:
    std::string path;
    void SetUp() override {
        // The base fixture runs first so the globals are reset before handles are opened. mkstemp
        // writes the chosen name into its argument, which is why the template is a local array;
        // just the name is kept, and the file is opened again through handle().
        EvaluateTest::SetUp();
        char templ[] = "/tmp/wick-eval-io-XXXXXX";
        int fd = mkstemp(templ);
        close(fd);
        path = templ;
    }
    void TearDown() override {
        unlink(path.c_str());
        EvaluateTest::TearDown();
    }
    void write_file(const std::string &content) { ASSERT_TRUE(file_write(path, content)); }
    std::string read_file() { return file_contents(path); }
    // The first letter of the mode decides whether the stream becomes the handle's input or
    // output. A test that reads must call write_file before this. An existing handle is reused, so
    // its old stream should have been closed with close_handle.
    Symbol *handle(const char *name, const char *mode) {
        Symbol *s = sym(name);
        if (!symbol_file_handle(s)) symbol_file_handle(s) = filehandle_new();
        HostStream *st = stream_open(path.c_str(), mode);
        if (mode[0] == 'r') symbol_file_handle(s)->input = st;
        else symbol_file_handle(s)->output = st;
        return s;
    }
    void close_handle(Symbol *s) {
        FileHandle *fh = symbol_file_handle(s);
        if (fh->input) stream_close(fh->input);
        if (fh->output) stream_close(fh->output);
        // Both pointers are cleared so that the handle counts as closed and a repeated call does
        // not close a stream twice. Tests close before read_file, so text still held in the stream
        // reaches the file.
        fh->input = fh->output = nullptr;
    }
};

// The last line is "0" without a newline, which is false as a text but must still be delivered as
// a line. List context takes the lines that remain after the first read. At the end of the file
// scalar context gives undefined and list context an empty list.
TEST_F(HandleTest, ReadingOneLineAtATimeAndAllLines) {
    write_file("one\ntwo\n0");
    Symbol *in = handle("IN", "r");
    OpNode *one = node(OP_ITEM, {{A_READ, in}});
    EXPECT_EQ(value(one), "one\n");
    EXPECT_EQ(symbol_file_handle(in)->line_number, 1);
    EXPECT_EQ(last_read_handle, in);
    EXPECT_EQ(list(one), (std::vector<std::string>{"two\n", "0"}));
    EXPECT_FALSE(scalar_defined(eval1(one)));  // at the end: undefined
    EXPECT_EQ(list(one), std::vector<std::string>{});
    close_handle(in);
}

// The first read replaces the variable's text with "a\n"; OP_RCAT reads the next line and adds it,
// giving "a\nb\n".
TEST_F(HandleTest, ReadingIntoAVariableAndAppending) {
    write_file("a\nb\n");
    Symbol *in = handle("IN", "r");
    Symbol *v = sym("line");
    eval1(node(OP_SASSIGN, {lval("line"), {A_READ, in}}));
    EXPECT_EQ(text_of(symbol_value(v)), "a\n");
    eval1(node(OP_RCAT, {lval("line"), {A_READ, in}}));
    EXPECT_EQ(text_of(symbol_value(v)), "a\nb\n");
    close_handle(in);
}

TEST_F(HandleTest, ReadingAClosedHandleWarnsUnderW) {
    warnings_enabled = true;
    Symbol *in = sym("NEVER");
    EXPECT_EQ(stderr_of([&] { EXPECT_FALSE(scalar_defined(eval1(node(OP_ITEM, {{A_READ, in}})))); }),
              "Read on closed filehandle <NEVER> at test.wk line 1.\n");
}

TEST_F(HandleTest, PrintWithSeparatorsAndNumberFormat) {
    Symbol *out = handle("OUT", "w");
    // The globals hold bare pointers, so the scalars must outlive the prints that use them; kept()
    // leaves the freeing to TearDown.
    Scalar *comma = kept(scalar_make(":", 1)), *nl = kept(scalar_make("\n", 1));
    output_field_separator = comma;
    output_record_separator = nl;
    OpNode *items = node(OP_LIST, {num(1), lit("x"), num(3)});
    EXPECT_EQ(value(node(OP_PRINT, {{A_WORD, out}, expr(items, FLAG_LIST)})), "1");
    numeric_format = kept(scalar_make("%.2f", 4));
    output_field_separator = nullptr;
    // Under "%.2f" the 3 prints as 3.00, the 0 stays 0 and "2x" is passed through as text. With no
    // field separator this gives "3.0002x" and then the record separator.
    eval1(node(OP_PRINT, {{A_WORD, out}, expr(node(OP_LIST, {num(3), num(0), lit("2x")}), FLAG_LIST)}));
    numeric_format = kept(scalar_make("%s", 2));  // not a numeric conversion: printed plainly
    eval1(node(OP_PRINT, {{A_WORD, out}, num(0.5)}));
    numeric_format = nullptr;
    output_record_separator = kept(scalar_make("", 0));  // empty: nothing written, no failure
    EXPECT_EQ(value(node(OP_PRINT, {{A_WORD, out}, lit("end")})), "1");
    // The format gives "a" padded to three places, 7.9 cut to 7 and filled to 007, 66 as the
    // character B, and a single percent sign.
    EXPECT_EQ(value(node(OP_PRINTF, {{A_WORD, out},
                                     expr(node(OP_LIST, {lit("<%-3s|%03d|%c%%>"), lit("a"),
                                                         num(7.9), num(66)}),
                                          FLAG_LIST)})),
              "1");
    close_handle(out);
    // $# formats numbers other than 0, and texts only when they read as numbers.
    EXPECT_EQ(read_file(), "1:x:3\n3.0002x\n0.5\nend<a  |007|B%>");
}

TEST_F(HandleTest, PrintToAHandleThatCannotTakeIt) {
    warnings_enabled = true;
    // Three states lead to three messages: a handle with an input stream alone, a symbol that has
    // no handle, and a handle with no stream at all. In the first two the print result is also
    // checked to be "0".
    Symbol *in = handle("RO", "r");
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(value(node(OP_PRINT, {{A_WORD, in}, lit("x")})), "0"); }),
              "Filehandle opened only for input at test.wk line 1.\n");
    EXPECT_EQ(stderr_of([] { EXPECT_EQ(value(node(OP_PRINT, {{A_WORD, sym("NOPE")}, lit("x")})), "0"); }),
              "Filehandle never opened at test.wk line 1.\n");
    Symbol *closed = sym("SHUT");
    symbol_file_handle(closed) = filehandle_new();
    EXPECT_EQ(stderr_of([&] { value(node(OP_PRINT, {{A_WORD, closed}, lit("x")})); }),
              "Print on closed filehandle at test.wk line 1.\n");
    close_handle(in);
}

// The result is the handle selected before the call, with its package in front. Without an operand
// nothing is changed and the current name is returned. A print whose handle symbol is null goes to
// the selected handle, which the file contents confirm.
TEST_F(HandleTest, SelectNamesThePreviousHandleAndRedirectsPrint) {
    Symbol *out = handle("OUT", "w");
    Symbol *stdout_sym = sym("STDOUT");
    current_output_symbol = default_output_symbol = stdout_sym;
    EXPECT_EQ(value(node(OP_SELECT, {{A_WORD, out}})), "main'STDOUT");
    EXPECT_EQ(current_output_symbol, out);
    EXPECT_EQ(default_output_symbol, out);
    eval1(node(OP_PRINT, {{A_WORD, nullptr}, lit("via default")}));
    EXPECT_EQ(value(node(OP_SELECT, {})), "main'OUT");
    close_handle(out);
    EXPECT_EQ(read_file(), "via default");
    // The name given as a value selects too.
    EXPECT_EQ(value(node(OP_SELECT, {lit("STDOUT")})), "main'OUT");
    EXPECT_EQ(current_output_symbol, stdout_sym);
    EXPECT_EQ(default_output_symbol, stdout_sym);
}

// Blanks around a number are accepted, and so are the bare ".", "+" and the unfinished exponent
// "1e". Other characters after the digits are not, and the empty text is no number. A scalar that
// already holds a number passes without a text to examine.
TEST_F(EvaluateTest, LooksLikeNumber) {
    struct Case {
        const char *t;
        int expected;
    } cases[] = {{"12", 1},  {" 12 ", 1}, {"-3.5e2", 1}, {".", 1},  {"+", 1},
                 {"", 0},    {"abc", 0},  {"12abc", 0},  {"1e", 1}, {" x", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(looks_like_number(kept(scalar_make(c.t, (u32)strlen(c.t)))), c.expected) << c.t;
    EXPECT_EQ(looks_like_number(kept(scalar_make_number(1))), 1);
}

}  // namespace
