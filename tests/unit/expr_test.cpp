// Expression construction: constant folding against what the operations give at run time,
// operand inlining and policy (held operands, list context), lvalue conversion and its
// messages, list flattening, pattern binding and split, and the common-variable test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builtins/hashiter.h"
#include "builtins/match.h"
#include "builtins/subst.h"
#include "driver/driver.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "tree/tree.h"
#include "values/values.h"
#include "fixture.h"
#include "nodes.h"

namespace {

// Builds expression trees through the constructor functions and inspects the nodes that come back:
// opcode, operand kinds, flags, symbols and folded values. Leaf helpers make variables and
// constants, op_build joins them, and op_listify, op_lvalue, op_bind or op_split then reshape the
// result the way a list, an assignment target or a pattern binding needs. A node handed to a
// builder belongs to the tree that is returned, so a test frees the outermost node once and uses
// inner pointers only before that. The builders may return a different node from the one they were
// given, which is why the return value is what gets checked and freed. Errors are not thrown: they
// add to a global count and to the text in $@, and the fixture clears both before each test.
OpNode *array(const char *name) { return op_build(OP_ARRAY, 1, var(name)); }
OpNode *comma(OpNode *a, OpNode *b) { return op_build(OP_COMMA, 2, a, b); }
// Gives the LIST node that stands for a parenthesised pair. The bare comma node would still be an
// unflattened chain, so both sides of the list assignments below are built with this.
OpNode *list(OpNode *a, OpNode *b) { return op_listify(comma(a, b)); }

// The constant a folded node holds, or null when the node did not fold.
Scalar *constant(OpNode *node) {
    // Operands are numbered from 1, so arg[1] is the first. The kind is compared whole, without
    // A_MASK: a literal that also carries A_HELD does not count as a folded result. The null test
    // comes first because the others read the node.
    if (!node || node->op != OP_ITEM || node->count != 1 || node->arg[1].kind != A_LITERAL)
        return nullptr;
    // The scalar still belongs to the node, so it has to be read before free_expression is called
    // on that node.
    return node->arg[1].p.str;
}

class ExprTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_packages();
        // The count is global and several tests compare it with an exact total, so a leftover from
        // an earlier test would make them fail.
        syntax_error_count = 0;
        eval_depth = 1;  // reports collect in $@, where the tests read them
        // Empties $@ so that a message found by a test can only come from that test.
        scalar_set_text(symbol_value(sym("@")), "", 0);
    }
    void TearDown() override { fixture_packages_end(); }
};

// ---------------------------------------------------------------------------------------
// Folding
// Catches a constant folded to another value than the run-time operation gives, or too early.

struct NumericFold {
    // Label printed on failure. One test walks the whole table, so without it a failing row could
    // not be told from its neighbours.
    const char *what;
    u16 op;
    // Doubles, so that a row can pass a number wider than 32 bits. In the & row 4294967301 is
    // 4294967296 + 5; only the low 32 bits take part, and 5 & 255 gives 5.
    double a, b, expected;
};

// Each expected value is what the run-time operation gives for the same two numbers.
const NumericFold numeric_folds[] = {
    {"2 + 3", OP_ADD, 2, 3, 5},
    {"2 - 3", OP_SUBTRACT, 2, 3, -1},
    {"2 * 3", OP_MULTIPLY, 2, 3, 6},
    {"7 / 2", OP_DIVIDE, 7, 2, 3.5},
    {"2 ** 10", OP_POW, 2, 10, 1024},
    {"7 % 3", OP_MODULO, 7, 3, 1},
    {"-7 % 3", OP_MODULO, -7, 3, 2},
    {"7 % -3 (divisor unsigned)", OP_MODULO, 7, -3, 7},
    {"-0.5 % 3", OP_MODULO, -0.5, 3, 2},
    {"1 << 31", OP_LEFT_SHIFT, 1, 31, 2147483648.0},
    {"1 << 32", OP_LEFT_SHIFT, 1, 32, 0},
    {"1 << 257 (low 8 bits of the count)", OP_LEFT_SHIFT, 1, 257, 2},
    {"-1 >> 1 (zeros enter)", OP_RIGHT_SHIFT, -1, 1, 2147483647.0},
    {"-1 >> 0", OP_RIGHT_SHIFT, -1, 0, 4294967295.0},
    {"256 >> 4", OP_RIGHT_SHIFT, 256, 4, 16},
    {"4294967296 + 5 wraps in &", OP_BIT_AND, 4294967301.0, 255, 5},
    {"-1 & 255", OP_BIT_AND, -1, 255, 255},
    {"6 ^ 3", OP_XOR, 6, 3, 5},
    {"-2 | 1", OP_BIT_OR, -2, 1, 4294967295.0},
    {"3 < 5", OP_LT, 3, 5, 1},
    {"5 <= 3", OP_LE, 5, 3, 0},
    {"3 == 3", OP_EQ, 3, 3, 1},
    {"3 != 3", OP_NE, 3, 3, 0},
    {"3 <=> 5", OP_NCMP, 3, 5, -1},
    {"5 <=> 5", OP_NCMP, 5, 5, 0},
    {"atan2(0, -1)", OP_ATAN2, 0, -1, M_PI},
};

// Modulo takes the divisor as unsigned and gives no negative result: -7 % 3 is 2, since -7 = -3 *
// 3 + 2, while a divisor of -3 becomes 4294967293 and leaves 7 as it is. The row -0.5 % 3 expects
// 2, where truncating to 0 first would give 0. Shift counts keep their low 8 bits, so 257 shifts
// by 1, yet a count of 32 must give 0 and not wrap round.
TEST_F(ExprTest, NumericConstantsFoldToWhatTheOperationGives) {
    for (const NumericFold &f : numeric_folds) {
        OpNode *node = op_build(f.op, 2, num(f.a), num(f.b));
        Scalar *v = constant(node);
        // Stops the test here because the next lines dereference v.
        ASSERT_NE(v, nullptr) << f.what;
        // The number field means something only while number_valid is set, so the flag is checked
        // before the value.
        ASSERT_TRUE(v->number_valid) << f.what;
        // Compares within a few units in the last place, so the atan2 row need not match M_PI bit
        // for bit.
        EXPECT_DOUBLE_EQ(v->value.number, f.expected) << f.what;
        free_expression(node);
    }
    EXPECT_EQ(syntax_error_count, 0);
}

TEST_F(ExprTest, NestedConstantsFoldToOneItem) {
    // 2 + 3 * 4
    OpNode *node = op_build(OP_ADD, 2, num(2), op_build(OP_MULTIPLY, 2, num(3), num(4)));
    // The inner op_build runs first as an argument and has already folded to 12, so the outer call
    // sees two constants and gives 14.
    ASSERT_NE(constant(node), nullptr);
    EXPECT_EQ(text_of(constant(node)), "14");
    free_expression(node);
    // ~0 & 255: the complement is the unsigned 32-bit value
    node = op_build(OP_COMPLEMENT, 1, num(0));
    EXPECT_DOUBLE_EQ(constant(node)->value.number, 4294967295.0);
    // The folded complement is handed over as an operand, so only the new result is freed
    // afterwards. The mask leaves the low 8 bits of 4294967295, which is 255.
    node = op_build(OP_BIT_AND, 2, node, num(255));
    EXPECT_EQ(text_of(constant(node)), "255");
    free_expression(node);
}

struct UnaryFold {
    const char *what;
    u16 op;
    // A function and not a ready node: the table is initialised before any test runs, when the
    // fixture has set up no packages, and each op_build call takes over its operand.
    OpNode *(*operand)();
    // Held as text because -0 and 0 compare equal as numbers, and the sign is part of what the
    // rows check.
    const char *expected;
};

// Some rows pin down an easily lost detail. int cuts toward zero and keeps the sign, so -3.7 gives
// -3 and -0.5 gives -0. The byte \xe9 must be read as unsigned, giving 233 and not -23. length of
// the number 10.5 counts the characters of its text, which are four. Only the empty string and "0"
// are false, so '00' is true.
const UnaryFold unary_folds[] = {
    {"-3", OP_NEGATE, [] { return num(3); }, "-3"},
    {"-0 is -0", OP_NEGATE, [] { return num(0); }, "-0"},
    {"!'0'", OP_NOT, [] { return str("0"); }, "1"},
    {"!'00' (a true string)", OP_NOT, [] { return str("00"); }, "0"},
    {"!''", OP_NOT, [] { return str(""); }, "1"},
    {"!0.0 number", OP_NOT, [] { return num(0); }, "1"},
    {"int(-3.7)", OP_INT, [] { return num(-3.7); }, "-3"},
    {"int(-0.5) is -0", OP_INT, [] { return num(-0.5); }, "-0"},
    {"ord('A')", OP_ORD, [] { return str("ABC"); }, "65"},
    {"ord('')", OP_ORD, [] { return str(""); }, "0"},
    {"ord of a high byte", OP_ORD, [] { return str("\xe9"); }, "233"},
    {"length('abc')", OP_LENGTH, [] { return str("abc"); }, "3"},
    {"length(10.5)", OP_LENGTH, [] { return num(10.5); }, "4"},
    {"sqrt(16)", OP_SQRT, [] { return num(16); }, "4"},
    {"exp(0)", OP_EXP, [] { return num(0); }, "1"},
    {"log(1)", OP_LOG, [] { return num(1); }, "0"},
    {"cos(0)", OP_COS, [] { return num(0); }, "1"},
};

TEST_F(ExprTest, UnaryConstantsFold) {
    for (const UnaryFold &f : unary_folds) {
        OpNode *node = op_build(f.op, 1, f.operand());
        ASSERT_NE(constant(node), nullptr) << f.what;
        EXPECT_EQ(text_of(constant(node)), f.expected) << f.what;
        free_expression(node);
    }
}

struct StringFold {
    const char *what;
    u16 op;
    // Both operands are made on demand, for the same reason as in UnaryFold.
    OpNode *(*left)();
    OpNode *(*right)();
    const char *expected;
};

// The repeat count is cut to 16 bits, so 65537 becomes 1 and yields a single "a", while a negative
// count yields an empty string. The logical operators give back the operand that decided the
// result, not 1 or 0: '' || 'y' is "y". The pair '10' and '10.0' differs under eq, which compares
// text, and matches under ==, which compares numbers.
const StringFold string_folds[] = {
    {"'ab' . 'cd'", OP_CONCAT, [] { return str("ab"); }, [] { return str("cd"); }, "abcd"},
    {"1 . 2", OP_CONCAT, [] { return num(1); }, [] { return num(2); }, "12"},
    {"'ab' x 3", OP_REPEAT, [] { return str("ab"); }, [] { return num(3); }, "ababab"},
    {"'ab' x 0", OP_REPEAT, [] { return str("ab"); }, [] { return num(0); }, ""},
    {"'ab' x -1", OP_REPEAT, [] { return str("ab"); }, [] { return num(-1); }, ""},
    {"'a' x 65537 (16-bit count)", OP_REPEAT, [] { return str("a"); },
     [] { return num(65537); }, "a"},
    {"'a' lt 'b'", OP_SLT, [] { return str("a"); }, [] { return str("b"); }, "1"},
    {"'ab' gt 'a'", OP_SGT, [] { return str("ab"); }, [] { return str("a"); }, "1"},
    {"'a' le 'a'", OP_SLE, [] { return str("a"); }, [] { return str("a"); }, "1"},
    {"'a' ge 'b'", OP_SGE, [] { return str("a"); }, [] { return str("b"); }, "0"},
    {"'10' eq '10.0'", OP_SEQ, [] { return str("10"); }, [] { return str("10.0"); }, "0"},
    {"'10' == '10.0'", OP_EQ, [] { return str("10"); }, [] { return str("10.0"); }, "1"},
    {"'a' ne 'b'", OP_SNE, [] { return str("a"); }, [] { return str("b"); }, "1"},
    {"'a' cmp 'b'", OP_SCMP, [] { return str("a"); }, [] { return str("b"); }, "-1"},
    {"'b' cmp 'a'", OP_SCMP, [] { return str("b"); }, [] { return str("a"); }, "1"},
    {"'x' && 'y'", OP_AND, [] { return str("x"); }, [] { return str("y"); }, "y"},
    {"'0' && 'y'", OP_AND, [] { return str("0"); }, [] { return str("y"); }, "0"},
    {"'' || 'y'", OP_OR, [] { return str(""); }, [] { return str("y"); }, "y"},
    {"'x' || 'y'", OP_OR, [] { return str("x"); }, [] { return str("y"); }, "x"},
    {"5 | 3 (numbers)", OP_BIT_OR, [] { return num(5); }, [] { return num(3); }, "7"},
};

TEST_F(ExprTest, StringAndLogicalConstantsFold) {
    for (const StringFold &f : string_folds) {
        // C++ leaves the order of the two operand calls open; that does no harm because each only
        // builds its own constant.
        OpNode *node = op_build(f.op, 2, f.left(), f.right());
        ASSERT_NE(constant(node), nullptr) << f.what;
        EXPECT_EQ(text_of(constant(node)), f.expected) << f.what;
        free_expression(node);
    }
}

TEST_F(ExprTest, ConditionalWithThreeConstantsFoldsToTheChosenOne) {
    OpNode *node = op_build(OP_COND_EXPR, 3, num(1), str("then"), str("else"));
    EXPECT_EQ(text_of(constant(node)), "then");
    free_expression(node);
    // The string "0" is false, so the third operand is chosen.
    node = op_build(OP_COND_EXPR, 3, str("0"), str("then"), str("else"));
    EXPECT_EQ(text_of(constant(node)), "else");
    free_expression(node);
    // Constant branches are not enough to fold: with a variable as the condition the node keeps
    // its operation. The branches still become literals inside it, but held ones.
    node = op_build(OP_COND_EXPR, 3, var("c"), str("then"), str("else"));
    EXPECT_EQ(node->op, OP_COND_EXPR);
    EXPECT_EQ(node->arg[2].kind, A_LITERAL | A_HELD);  // chosen at run time
    free_expression(node);
}

// Folding never decides what only the running program can: bit strings, domain errors,
// results too long for a string.
TEST_F(ExprTest, ConstantsThatMustWaitForRunTimeStayUnfolded) {
    // These nodes can be built directly in the table because it is local and so initialised after
    // SetUp. The loop below frees each one.
    struct {
        const char *what;
        OpNode *node;
        u16 op;
    } cases[] = {
        {"'AB' | '  ' may be a bit-string op", op_build(OP_BIT_OR, 2, str("AB"), str("  ")),
         OP_BIT_OR},
        {"~'AB' may complement bytes", op_build(OP_COMPLEMENT, 1, str("AB")), OP_COMPLEMENT},
        {"log(0) stops at run time", op_build(OP_LOG, 1, num(0)), OP_LOG},
        {"sqrt(-1) stops at run time", op_build(OP_SQRT, 1, num(-1)), OP_SQRT},
        {"'abc' x 30000 is too long", op_build(OP_REPEAT, 2, str("abc"), num(30000)), OP_REPEAT},
        {"$x + 1", op_build(OP_ADD, 2, var("x"), num(1)), OP_ADD},
    };
    for (auto &c : cases) {
        // The original opcode has to survive, since it is what does the work, or stops the
        // program, when the expression runs.
        EXPECT_EQ(c.node->op, c.op) << c.what;
        EXPECT_EQ(constant(c.node), nullptr) << c.what;
        free_expression(c.node);
    }
    // log(0) and sqrt(-1) must not be reported during construction either: the expression may sit
    // in code that never runs.
    EXPECT_EQ(syntax_error_count, 0);
}

TEST_F(ExprTest, ConstantZeroDivisorsAreReported) {
    // Division and modulo end differently. A constant division by zero still folds, to an
    // undefined scalar, while a modulo by zero keeps its node.
    OpNode *node = op_build(OP_DIVIDE, 2, num(1), num(0));
    ASSERT_NE(constant(node), nullptr);
    EXPECT_FALSE(scalar_defined(constant(node)));
    free_expression(node);
    node = op_build(OP_MODULO, 2, num(7), num(0));
    EXPECT_EQ(node->op, OP_MODULO);  // left unchanged
    free_expression(node);
    node = op_build(OP_MODULO, 2, num(7), num(0.5));  // (long) 0.5 is 0
    EXPECT_EQ(node->op, OP_MODULO);
    free_expression(node);
    // The call is reported, yet the node still folds to a constant, so later construction has a
    // normal operand to work with.
    node = op_build(OP_CRYPT, 2, str("pw"), str("ab"));
    EXPECT_NE(constant(node), nullptr);
    free_expression(node);
    // One division, two modulos and one crypt. Each report is counted and construction goes on, so
    // a single parse can list several errors.
    EXPECT_EQ(syntax_error_count, 4);
    // All four messages gather in one string, hence the searches for parts of it below instead of
    // a comparison of the whole.
    std::string r = reports();
    EXPECT_NE(r.find("Illegal division by constant zero in file test.wk at line 1"),
              std::string::npos) << r;
    EXPECT_NE(r.find("Illegal modulus of constant zero in file"), std::string::npos) << r;
    EXPECT_NE(r.find("The crypt() function is unimplemented due to excessive paranoia. in file"),
              std::string::npos) << r;
}

TEST_F(ExprTest, ConstantSubscriptBecomesOneOperandFetch) {
    OpNode *node = op_build(OP_AELEM, 2, op_item(A_STAB, symbol_add_array(sym("a"))), num(2));
    EXPECT_EQ(node->op, OP_ITEM);
    ASSERT_EQ(node->count, 1);
    EXPECT_EQ(node->arg[1].kind, A_ARYSTAB);
    EXPECT_EQ(node->arg[1].p.sym, sym("a"));
    // For this operand kind the length field holds the subscript: 2 is the index in $a[2], not a
    // size.
    EXPECT_EQ(node->arg[1].length, 2);
    // Used as an operand it is inlined with its subscript.
    OpNode *sum = op_build(OP_ADD, 2, node, var("x"));
    // The ITEM around the fetch is gone and its operand, subscript included, now sits directly in
    // the addition. The variable node must therefore not be used or freed after this.
    EXPECT_EQ(sum->arg[1].kind, A_ARYSTAB);
    EXPECT_EQ(sum->arg[1].length, 2);
    free_expression(sum);

    // A negative, a variable and a large subscript do not fit the compact form, so each keeps a
    // real AELEM operation. The three nodes are all made before the loop starts, and each is taken
    // over by one op_build call.
    for (OpNode *subscript : {num(-1), var("i"), num(40000)}) {
        node = op_build(OP_AELEM, 2, var("a"), subscript);
        EXPECT_EQ(node->op, OP_AELEM);
        free_expression(node);
    }
}

TEST_F(ExprTest, LengthOfAVariableIsAnOperandKind) {
    OpNode *node = op_build(OP_LENGTH, 1, var("x"));
    EXPECT_EQ(node->op, OP_ITEM);
    // No LENGTH operation is left: the operand kind itself stands for the length of $x. A constant
    // argument is folded to its number instead, as the unary table shows.
    EXPECT_EQ(node->arg[1].kind, A_LENSTAB);
    EXPECT_EQ(node->arg[1].p.sym, sym("x"));
    free_expression(node);
}

TEST_F(ExprTest, EvalOfABlockOrAConstantIsRewritten) {
    OpNode *node = op_build(OP_EVAL, 1, op_command(nullptr));
    EXPECT_EQ(node->op, OP_TRY);
    // The block is held so that the TRY operation starts it itself. Evaluated as an ordinary
    // operand, it would run before the operation could catch anything.
    EXPECT_EQ(node->arg[1].kind, A_CMD | A_HELD);
    free_expression(node);
    node = op_build(OP_EVAL, 1, str("1+1"));
    // Constant text is the same at every run, so it gets its own opcode. The text in $code can
    // change between runs and keeps the general EVAL.
    EXPECT_EQ(node->op, OP_EVALONCE);
    EXPECT_EQ(node->arg[1].kind, A_LITERAL);
    free_expression(node);
    node = op_build(OP_EVAL, 1, var("code"));
    EXPECT_EQ(node->op, OP_EVAL);
    free_expression(node);
}

TEST_F(ExprTest, RepeatByANonNumberWarnsUnderW) {
    warnings_enabled = true;
    // Capturing has to start before the nodes are built, because the warning is written during
    // construction.
    testing::internal::CaptureStderr();
    OpNode *node = op_build(OP_REPEAT, 2, str("a"), str("b"));
    // A string that looks like a number is accepted as a count, so this one must add no warning.
    OpNode *quiet = op_build(OP_REPEAT, 2, str("a"), str("2"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Right operand of x is not numeric"), std::string::npos) << err;
    // Searches again from one character past the first hit. Finding nothing shows that there was
    // exactly one warning, so the "2" node stayed quiet.
    EXPECT_EQ(err.find("not numeric", err.find("not numeric") + 1), std::string::npos) << err;
    free_expression(node);
    free_expression(quiet);
}

// ---------------------------------------------------------------------------------------
// Inlining and operand policy
// Catches an operand evaluated before the operation that must hold it, or in the wrong context.

TEST_F(ExprTest, SimpleOperandsAreInlinedAndThePolicyMarksThem) {
    // $x + $y: both evaluated first
    OpNode *node = op_build(OP_ADD, 2, var("x"), var("y"));
    // A_STAB means the operand points straight at the symbol, with no nested ITEM node in between
    // to evaluate.
    EXPECT_EQ(node->arg[1].kind, A_STAB);
    EXPECT_EQ(node->arg[2].kind, A_STAB);
    EXPECT_EQ(node->arg[2].p.sym, sym("y"));
    free_expression(node);
    // $x && $y: the second is held for the operation
    node = op_build(OP_AND, 2, var("x"), var("y"));
    EXPECT_EQ(node->arg[1].kind, A_STAB);
    // If $x is false, $y must not be evaluated at all, so the operation receives it unevaluated
    // and decides for itself.
    EXPECT_EQ(node->arg[2].kind, A_STAB | A_HELD);
    free_expression(node);
    // print FH LIST: the list in list context
    node = op_build(OP_PRINT, 2, op_item(A_WORD, sym("FH")), array("a"));
    // The mask drops modifier bits such as A_HELD, which this check leaves open.
    EXPECT_EQ(node->arg[1].kind & A_MASK, A_WORD);
    // An array read is not simple enough to inline, so it stays a nested expression and the list
    // context is recorded on the operand.
    EXPECT_EQ(node->arg[2].kind, A_EXPR);
    EXPECT_EQ(node->arg[2].flags, FLAG_LIST);
    free_expression(node);
    // a list assignment evaluates both sides in list context
    node = op_build(OP_AASSIGN, 2, array("a"), array("b"));
    EXPECT_EQ(node->arg[1].flags & FLAG_LIST, FLAG_LIST);
    EXPECT_EQ(node->arg[2].flags & FLAG_LIST, FLAG_LIST);
    free_expression(node);
    // a missing argument is an empty operand
    node = op_build(OP_SUBR, 2, op_item(A_WORD, sym("f")));
    // The call asks for two operands but supplies one. The second slot must still be filled in, so
    // that code walking the operands by count finds an empty one and not a stray pointer.
    EXPECT_EQ(node->arg[2].kind & A_MASK, A_NULL);
    EXPECT_EQ(node->arg[2].p.any, nullptr);
    free_expression(node);
}

TEST_F(ExprTest, ReadsAreInlinedOnlyIntoAnAssignment) {
    OpNode *node = op_build(OP_ASSIGN, 2, var("x"), op_item(A_READ, sym("STDIN")));
    EXPECT_EQ(node->arg[2].kind, A_READ);
    free_expression(node);
    node = op_build(OP_CONCAT, 2, var("x"), op_item(A_READ, sym("STDIN")));
    // Outside an assignment the read stays behind a nested expression. The next step has to look
    // through it.
    EXPECT_EQ(node->arg[2].kind, A_EXPR);
    // $x .= <STDIN> appends straight from the handle
    node = op_prefer_rcat(op_lvalue(node));
    // op_lvalue ran first and made $x a store target; op_prefer_rcat then replaced the
    // concatenation and lifted the read out of its nested node, so operand 2 goes from A_EXPR to
    // A_READ.
    EXPECT_EQ(node->op, OP_RCAT);
    EXPECT_EQ(node->arg[1].kind, A_LVAL);
    EXPECT_EQ(node->arg[2].kind, A_READ);
    EXPECT_EQ(node->arg[2].p.sym, sym("STDIN"));
    free_expression(node);
}

TEST_F(ExprTest, PolicyCanBeChangedForFileTests) {
    // The policy table is global, so the entry is saved here and put back at the end; otherwise
    // later tests would build file tests under the changed policy.
    u16 saved = operand_policy[OP_FTDIR];
    // Policy 0 holds the operand, so the operation gets the symbol FH itself and not its value.
    // Policy 1, set further down, has the operand evaluated first.
    op_set_policy(OP_FTDIR, 0);
    OpNode *node = op_build(OP_FTDIR, 1, var("FH"));
    EXPECT_EQ(node->arg[1].kind, A_STAB | A_HELD);
    free_expression(node);
    op_set_policy(OP_FTDIR, 1);
    node = op_build(OP_FTDIR, 1, var("name"));
    EXPECT_EQ(node->arg[1].kind, A_STAB);
    free_expression(node);
    op_set_policy(OP_FTDIR, saved);
}

// ---------------------------------------------------------------------------------------
// Lists
// Catches nested lists left unflattened, and list operands left in scalar context.

TEST_F(ExprTest, CommaChainsBecomeOneFlatList) {
    // The input is nested two deep, as a parser builds a, 2, b + c from the left. Flattening has
    // to give three operands and not a pair holding a pair.
    OpNode *node = op_listify(comma(comma(var("a"), num(2)), op_build(OP_ADD, 2, var("b"), var("c"))));
    EXPECT_EQ(node->op, OP_LIST);
    ASSERT_EQ(node->count, 3);
    // A LIST has no result scalar of its own.
    EXPECT_EQ(node->target, nullptr);
    EXPECT_EQ(node->arg[1].kind, A_STAB);
    EXPECT_EQ(node->arg[1].p.sym, sym("a"));
    EXPECT_EQ(node->arg[2].kind, A_LITERAL);
    EXPECT_EQ(node->arg[3].kind, A_EXPR);
    EXPECT_EQ(node->arg[3].p.node->op, OP_ADD);
    // Each element is marked, not just the list, because an element such as an array or a call can
    // itself yield several values.
    for (int i = 1; i <= 3; i++) EXPECT_EQ(node->arg[i].flags & FLAG_LIST, FLAG_LIST);
    free_expression(node);

    // An empty pair of parentheses still gives a node, so callers need no special case for null.
    OpNode *empty = op_listify(nullptr);
    EXPECT_EQ(empty->op, OP_LIST);
    EXPECT_EQ(empty->count, 0);
    free_expression(empty);

    // (expr) marks the expression list-valued; in a list place it gets a LIST around it
    OpNode *single = op_listify(op_build(OP_ADD, 2, var("a"), var("b")));
    EXPECT_EQ(single->op, OP_ADD);
    EXPECT_TRUE(single->flags & FLAG_LISTVALUED);
    // The wrapper holds the same node and not a copy, so freeing the wrapper frees the addition
    // too and single must not be freed separately.
    OpNode *wrapped = op_wrap_list_valued(single);
    EXPECT_EQ(wrapped->op, OP_LIST);
    EXPECT_EQ(wrapped->arg[1].p.node, single);
    free_expression(wrapped);
}

TEST_F(ExprTest, MultiKeySubscriptsJoinWithTheSubscriptSeparator) {
    OpNode *node = op_join_subscript(comma(str("a"), str("b")));
    EXPECT_EQ(node->op, OP_JOIN);
    // The tree reads as join($;, 'a', 'b'), so a subscript with several keys becomes one string
    // key. The separator is kept as a variable and is looked up at run time.
    EXPECT_EQ(node->arg[1].kind & A_MASK, A_STAB);
    EXPECT_EQ(node->arg[1].p.sym, sym(";"));
    ASSERT_EQ(node->arg[2].kind, A_EXPR);
    EXPECT_EQ(node->arg[2].p.node->op, OP_LIST);
    EXPECT_EQ(node->arg[2].p.node->count, 2);
    free_expression(node);
    OpNode *one = str("k");
    // One key needs no joining and comes back as the very same node.
    EXPECT_EQ(op_join_subscript(one), one);
    free_expression(one);
}

TEST_F(ExprTest, ReturnAndSlicesGetListValuedOperands) {
    OpNode *listed = op_listify(array("a"));
    // Puts an ITEM around the list-valued array to show that op_list_operand dissolves it: the
    // LIST below must hold the array node directly.
    OpNode *item = op_build(OP_ITEM, 1, listed);
    OpNode *node = op_list_operand(OP_RETURN, item);
    EXPECT_EQ(node->op, OP_LIST);
    EXPECT_EQ(node->arg[1].p.node, listed);
    free_expression(node);
    OpNode *slice = op_listify(op_build(OP_ASLICE, 2, var("a"), list(num(1), num(2))));
    node = op_list_operand(OP_PRINT, slice);
    EXPECT_EQ(node->op, OP_LIST);
    free_expression(node);
}

// ---------------------------------------------------------------------------------------
// Lvalues
// Catches a target of the wrong lvalue kind, a shared variable not marked, a wrong split limit.

TEST_F(ExprTest, ScalarTargetsBecomeLvalueKinds) {
    // Each row pairs a target as it is built for reading with the operand kind it must have once
    // it is assigned to.
    struct {
        const char *what;
        OpNode *target;
        u16 kind;
    } cases[] = {
        {"$x", var("x"), A_LVAL},
        {"$#a", op_item(A_ARYLEN, sym("a")), A_LARYLEN},
        {"$a[2]", op_build(OP_AELEM, 2, var("a"), num(2)), A_LARYSTAB},
        {"*glob", op_item(A_STAR, sym("g")), A_LSTAR},
        {"$a[$i]", op_build(OP_AELEM, 2, var("a"), var("i")), A_LEXPR},
    };
    for (auto &c : cases) {
        OpNode *node = op_lvalue(op_build(OP_ASSIGN, 2, c.target, num(1)));
        EXPECT_EQ(node->arg[1].kind, c.kind) << c.what;
        // Scalar assignments keep this flag even when nothing is shared, as in $x = 1. List
        // assignments are the ones that clear it after comparing their sides.
        EXPECT_TRUE(node->flags & FLAG_COMMON) << c.what;
        if (c.kind == A_LEXPR) {
            // A variable subscript leaves a nested node, and that node too must switch to its
            // storing form. $a[2] needs no such step, because its compact operand kind has a
            // storing counterpart.
            EXPECT_EQ(node->arg[1].p.node->op, OP_LAELEM) << c.what;
        }
        free_expression(node);
    }
    EXPECT_EQ(syntax_error_count, 0);
}

TEST_F(ExprTest, IllegalTargetsAreReportedWithTheirNames) {
    OpNode *node = op_lvalue(op_build(OP_ASSIGN, 2, str("abc"), num(1)));
    // The node is still returned after the error and must be freed as usual.
    free_expression(node);
    node = op_lvalue(op_build(OP_ASSIGN, 2, op_build(OP_ADD, 2, var("a"), num(1)), num(2)));
    free_expression(node);
    // (1, $b) = ...: an element that cannot be assigned
    node = op_lvalue(op_build(OP_ASSIGN, 2, list(num(1), var("b")), list(num(1), num(2))));
    free_expression(node);
    // ($a + 1, $b) = ...
    node = op_lvalue(op_build(OP_ASSIGN, 2, list(op_build(OP_ADD, 2, var("a"), num(1)), var("b")),
                              list(num(1), num(2))));
    free_expression(node);
    // Four bad targets, one report each. The valid $b beside a bad element adds none.
    EXPECT_EQ(syntax_error_count, 4);
    std::string r = reports();
    EXPECT_NE(r.find("Illegal item (LITERAL) as lvalue in file test.wk at line 1, "),
              std::string::npos) << r;
    // A target that stands alone is named by its operation, while the LEXPR message below names an
    // operand kind. Both wordings are required.
    EXPECT_NE(r.find("Illegal expression (ADD) as lvalue in file"), std::string::npos) << r;
    EXPECT_NE(r.find("Illegal item (LEXPR) as lvalue in file"), std::string::npos) << r;
}

TEST_F(ExprTest, ListAssignmentKeepsCommonOnlyWhenTheSidesShareAVariable) {
    // ($a, $b) = ($b, $a)
    OpNode *swap = op_lvalue(op_build(OP_ASSIGN, 2, list(var("a"), var("b")),
                                      list(var("b"), var("a"))));
    // Order matters when the sides share a variable. With $a = 1 and $b = 2, storing $b into $a
    // first and then reading $a for $b would leave 2 and 2, where a swap must give 2 and 1. The
    // flag marks the assignments where this can happen.
    EXPECT_TRUE(swap->flags & FLAG_COMMON);
    EXPECT_EQ(swap->arg[1].kind, A_LEXPR);
    EXPECT_EQ(swap->arg[1].flags & FLAG_LIST, FLAG_LIST);
    EXPECT_EQ(swap->arg[2].flags & FLAG_LIST, FLAG_LIST);
    OpNode *targets = swap->arg[1].p.node;
    // Both elements must become store targets of their own; converting only the outer list would
    // leave them as plain reads.
    EXPECT_EQ(targets->arg[1].kind & A_MASK, A_LVAL);
    EXPECT_EQ(targets->arg[2].kind & A_MASK, A_LVAL);
    free_expression(swap);
    // ($a, $b) = ($c, $d)
    OpNode *copy = op_lvalue(op_build(OP_ASSIGN, 2, list(var("a"), var("b")),
                                      list(var("c"), var("d"))));
    EXPECT_FALSE(copy->flags & FLAG_COMMON);
    free_expression(copy);
    // ($a[0], $b) = ($b, $a[0]): the element reads the same array
    OpNode *elements = op_lvalue(op_build(
        OP_ASSIGN, 2, list(op_build(OP_AELEM, 2, var("a"), num(0)), var("b")),
        list(var("b"), op_build(OP_AELEM, 2, var("a"), num(0)))));
    EXPECT_TRUE(elements->flags & FLAG_COMMON);
    free_expression(elements);
    // ($a, $b) = ($_, f()): a call may touch anything
    OpNode *call = op_lvalue(op_build(OP_ASSIGN, 2, list(var("a"), var("b")),
                                      list(var("c"), op_build(OP_SUBR, 2, op_item(A_WORD, sym("f"))))));
    // $c is not among the targets, so it is the call alone that keeps the flag set.
    EXPECT_TRUE(call->flags & FLAG_COMMON);
    free_expression(call);
    // @a = (1, 2)
    OpNode *whole = op_lvalue(op_build(OP_ASSIGN, 2, array("a"), list(num(1), num(2))));
    // Constants read no variable, so nothing on the right can be disturbed by filling @a.
    EXPECT_FALSE(whole->flags & FLAG_COMMON);
    EXPECT_EQ(whole->arg[1].p.node->op, OP_LARRAY);
    EXPECT_EQ(whole->arg[1].flags & FLAG_LIST, FLAG_LIST);
    EXPECT_EQ(whole->arg[2].flags & FLAG_LIST, FLAG_LIST);
    free_expression(whole);
}

TEST_F(ExprTest, OpCommonSymbolsReadsInterpolatedNames) {
    OpNode *a = op_listify(comma(var("a"), var("b")));
    OpNode *quoted = op_item(A_DOUBLEQUOTE, scalar_make("x\\$a ${b}y", 0));
    // The result is 0 when something is shared and 1 when nothing is. In this text the backslash
    // keeps $a from being a variable, but ${b} is read and is also in the list, so the answer is
    // 0.
    EXPECT_EQ(op_common_symbols(a, quoted), 0);
    OpNode *escaped = op_item(A_DOUBLEQUOTE, scalar_make("x\\$a $c", 0));
    // The escaped $a is skipped again and $c is not in the list, so nothing is shared.
    EXPECT_EQ(op_common_symbols(a, escaped), 1);
    OpNode *underscore = op_item(A_DOUBLEQUOTE, scalar_make("$_", 0));
    EXPECT_EQ(op_common_symbols(a, underscore), 0);  // $_ always counts as shared
    free_expression(a);
    free_expression(quoted);
    free_expression(escaped);
    free_expression(underscore);
}

TEST_F(ExprTest, SplitIntoAListGetsALimitOneAboveTheTargets) {
    // ($a, $b) = split(/,/, $s)
    OpNode *split = op_bind(OP_MATCH, var("s"), op_split(sym("_"), match(",", 0x0c), nullptr));
    EXPECT_EQ(split->op, OP_SPLIT);
    // op_split was given $_ as the string to split; binding has replaced it with $s.
    EXPECT_EQ(split->arg[1].kind, A_STAB);
    EXPECT_EQ(split->arg[1].p.sym, sym("s"));
    OpNode *node = op_lvalue(op_build(OP_ASSIGN, 2, list(var("a"), var("b")), split));
    ASSERT_EQ(split->arg[3].kind, A_LITERAL);
    // Two targets give a limit of 3. For "a,b,c,d" the pieces are "a", "b" and "c,d", and the
    // third is dropped. A limit of 2 would put "b,c,d" into $b, and no limit would split text that
    // nobody reads.
    EXPECT_EQ(text_of(split->arg[3].p.str), "3");
    free_expression(node);
    // ($a, @b) = split(...): no limit
    split = op_split(sym("_"), match(",", 0x0c), nullptr);
    node = op_lvalue(op_build(OP_ASSIGN, 2, list(var("a"), array("b")), split));
    // An array target takes all remaining pieces, so no number would be large enough and the
    // operand stays empty.
    EXPECT_EQ(split->arg[3].kind & A_MASK, A_NULL);
    free_expression(node);
}

TEST_F(ExprTest, ArrayAssignedFromSplitIsTheSplitItself) {
    OpNode *split = op_bind(OP_MATCH, var("s"), op_split(sym("_"), match(",", 0x0c), nullptr));
    // The pattern is fetched beforehand because op_lvalue records the destination in it, and the
    // checks below look there.
    SearchPattern *p = split->arg[2].p.pat;
    OpNode *node = op_lvalue(op_build(OP_ASSIGN, 2, array("a"), split));
    // The assignment node is gone and the split takes its place. Code that kept the old assignment
    // pointer would be using a dead node.
    EXPECT_EQ(node, split);
    EXPECT_TRUE(p->flags & PAT_ONCE_ONLY);
    ASSERT_NE(p->replacement, nullptr);
    // The destination travels in the pattern: its replacement expression names @a, so the split
    // can fill the array directly without building a temporary list.
    EXPECT_EQ(p->replacement->arg[1].p.sym, sym("a"));
    EXPECT_NE(symbol_array(sym("a")), nullptr);
    free_expression(node);
    // @a = split(/,/, $a[0]) reads the array it would empty: stays an assignment
    split = op_bind(OP_MATCH, op_build(OP_AELEM, 2, var("a"), var("i")),
                    op_split(sym("_"), match(",", 0x0c), nullptr));
    node = op_lvalue(op_build(OP_ASSIGN, 2, array("a"), split));
    EXPECT_EQ(node->op, OP_ASSIGN);
    free_expression(node);
}

TEST_F(ExprTest, SplitKeepsOnlyAWholeFloatingCheckString) {
    OpNode *split = op_split(sym("_"), match(",", 0x0c), num(4));
    SearchPattern *p = split->arg[2].p.pat;
    EXPECT_NE(p->check, nullptr);
    // An explicit limit is used as given and sits directly in the third operand.
    EXPECT_EQ(split->arg[3].kind, A_LITERAL);  // the limit's ITEM is dissolved
    free_expression(split);
    split = op_split(sym("_"), match("ab", 0x04), nullptr);
    // This second pattern keeps no check string, unlike the comma above.
    EXPECT_EQ(split->arg[2].p.pat->check, nullptr);
    free_expression(split);
    // a run-time pattern: a SearchPattern around the expression, on $_
    OpNode *pat_expr = var("re");
    split = op_split(sym("_"), pat_expr, var("n"));
    EXPECT_EQ(split->op, OP_SPLIT);
    // The pattern points at the expression node itself, so freeing the split frees that as well
    // and pat_expr must not be freed on its own.
    EXPECT_EQ(split->arg[2].p.pat->runtime, pat_expr);
    EXPECT_EQ(split->arg[3].kind, A_STAB);
    EXPECT_EQ(split->arg[1].p.sym, sym("_"));
    free_expression(split);
}

TEST_F(ExprTest, LocalListIsAOneOperandAssignment) {
    // local($a, $b)
    OpNode *node = op_lvalue(op_mark_local(op_build(
        OP_ASSIGN, 1, op_mark_local(op_wrap_list_valued(op_listify(comma(var("a"), var("b"))))))));
    EXPECT_EQ(node->op, OP_ASSIGN);
    // There is no right-hand side, so the second operand must not be read for this form; the count
    // is what tells it from an ordinary assignment.
    EXPECT_EQ(node->count, 1);
    EXPECT_TRUE(node->flags & FLAG_LOCAL);
    EXPECT_EQ(node->arg[1].kind, A_LEXPR);
    EXPECT_EQ(node->arg[1].flags & FLAG_LIST, FLAG_LIST);
    // Even with no value to store, the listed variables have to be targets, since local changes
    // them.
    EXPECT_EQ(node->arg[1].p.node->arg[1].kind & A_MASK, A_LVAL);
    free_expression(node);
}

TEST_F(ExprTest, DefinedExaminesWithoutCallingOrCreating) {
    // defined(&foo)
    OpNode *call = op_build(OP_SUBR, 2, op_item(A_WORD, sym("foo")));
    OpNode *node = op_lvalue(op_build(OP_DEFINED, 1, op_defined_operand(OP_DEFINED, call)));
    // Held, so the call node reaches DEFINED unevaluated; as an ordinary operand, &foo would be
    // run just to ask whether it exists.
    EXPECT_EQ(node->arg[1].kind, A_LEXPR | A_HELD);
    free_expression(node);
    // defined($a[5]), constant subscript: an element fetch without creation
    node = op_lvalue(op_build(OP_DEFINED, 1,
                              op_defined_operand(OP_DEFINED, op_build(OP_AELEM, 2, var("a"), num(5)))));
    ASSERT_EQ(node->arg[1].kind & A_MASK, A_LEXPR);
    OpNode *elem = node->arg[1].p.node;
    // op_build had already packed the constant subscript into an operand kind, so the element
    // operation has to be rebuilt from the symbol and the number 5. It must be the reading AELEM:
    // the LAELEM that assignment targets get is the form for storing.
    EXPECT_EQ(elem->op, OP_AELEM);
    EXPECT_EQ(elem->arg[1].p.sym, sym("a"));
    EXPECT_EQ(text_of(elem->arg[2].p.str), "5");
    free_expression(node);
    // defined($a[$i])
    node = op_lvalue(op_build(OP_DEFINED, 1,
                              op_defined_operand(OP_DEFINED, op_build(OP_AELEM, 2, var("a"), var("i")))));
    EXPECT_EQ(node->arg[1].p.node->op, OP_AELEM);
    free_expression(node);
    // defined(@a): the array is examined, not evaluated
    node = op_lvalue(op_build(OP_DEFINED, 1, op_defined_operand(OP_DEFINED, array("a"))));
    EXPECT_EQ(node->arg[1].kind, A_LEXPR | A_HELD);
    free_expression(node);
    EXPECT_EQ(syntax_error_count, 0);
}

// A substr or vec that is assigned to gets a target record with room for its piece;
// one that is only read keeps the plain target. Catches a target left too small for the
// store actions, which read the piece's offset and length after the record.
TEST_F(ExprTest, SubstrTargetsCarryRoomForTheirPiece) {
    for (u16 op : {OP_SUBSTR, OP_VEC}) {
        OpNode *read = op_build(op, 3, var("s"), num(1), num(2));
        Scalar *plain = read->target;
        OpNode *sum = op_build(OP_ADD, 2, read, num(1));
        // Being read as an operand must leave the target record alone. The extra room is only for
        // pieces that are stored into.
        EXPECT_EQ(read->target, plain) << op_name(op);
        free_expression(sum);

        OpNode *piece = op_build(op, 3, var("s"), num(1), num(2));
        plain = piece->target;
        // Without a target to begin with, the later check that the pointer changed would prove
        // nothing.
        ASSERT_NE(plain, nullptr) << op_name(op);
        OpNode *node = op_lvalue(op_build(OP_ASSIGN, 2, piece, str("x")));
        EXPECT_EQ(piece->arg[1].kind, A_LVAL) << op_name(op);
        ASSERT_NE(piece->target, nullptr) << op_name(op);
        // The old pointer serves only for this comparison. Once op_lvalue has replaced the record,
        // it must not be dereferenced.
        EXPECT_NE(piece->target, plain) << op_name(op) << ": the target was not enlarged";
        // The piece starts empty; writing it stays inside the record (the sanitizer run
        // checks the bounds).
        EXPECT_EQ(lvalue_offset(piece->target), 0) << op_name(op);
        EXPECT_EQ(lvalue_length(piece->target), 0) << op_name(op);
        // Both accessors give something that can be assigned, so these two lines write into the
        // extra room behind the record.
        lvalue_offset(piece->target) = 7;
        lvalue_length(piece->target) = 9;
        free_expression(node);
    }
    EXPECT_EQ(syntax_error_count, 0);
}

// ---------------------------------------------------------------------------------------
// Patterns
// Catches a binding that loses its target, and a pattern left linked after it is freed.

TEST_F(ExprTest, BindingAttachesTheTargetToTheLexersNode) {
    // $x =~ s/a/b/
    OpNode *subst = op_build_match(OP_SUBST, var("_"), pattern("a", 0x04));
    // A substitution changes its string, so even the default $_ is made a store target straight
    // away, before any binding.
    EXPECT_EQ(subst->arg[1].kind, A_LVAL);
    OpNode *node = op_bind(OP_MATCH, var("x"), subst);
    // The operator =~ passes OP_MATCH, but the node keeps its own operation; only the target is
    // exchanged.
    EXPECT_EQ(node->op, OP_SUBST);
    EXPECT_EQ(node->arg[1].kind, A_LVAL);
    EXPECT_EQ(node->arg[1].p.sym, sym("x"));
    EXPECT_EQ(node->arg[2].kind, A_SPAT | A_HELD);
    free_expression(node);
    // $x !~ /a/
    node = op_bind(OP_NMATCH, var("x"), match("a", 0x0c));
    // Here the operator does change the node: !~ turns a plain match into its negated form.
    EXPECT_EQ(node->op, OP_NMATCH);
    EXPECT_EQ(node->arg[1].p.sym, sym("x"));
    free_expression(node);
    // $x =~ $pat: a run-time pattern linked into the package
    OpNode *right = var("pat");
    node = op_bind(OP_MATCH, var("x"), right);
    EXPECT_EQ(node->op, OP_MATCH);
    ASSERT_EQ(node->arg[2].kind, A_SPAT | A_HELD);
    EXPECT_EQ(node->arg[2].p.pat->runtime, right);
    // The new pattern stands at the head of the package's list. Freeing the expression has to take
    // it out again, or the list would keep a pointer to freed memory.
    EXPECT_EQ(main_package->patterns, node->arg[2].p.pat);
    free_expression(node);
    EXPECT_EQ(main_package->patterns, nullptr);  // unlinked when freed
    EXPECT_EQ(syntax_error_count, 0);
}

TEST_F(ExprTest, SubstitutionOnAConstantIsAnIllegalLvalue) {
    OpNode *node = op_bind(OP_MATCH, str("abc"), op_build_match(OP_SUBST, var("_"), pattern("a", 4)));
    free_expression(node);
    // The same error must be found on both paths: above by the binding, here when the substitution
    // is built on a constant directly. That makes the two reports counted below.
    node = op_build_match(OP_SUBST, str("abc"), pattern("a", 4));
    free_expression(node);
    EXPECT_EQ(syntax_error_count, 2);
    EXPECT_NE(reports().find("Illegal lvalue in file"), std::string::npos) << reports();
}

TEST_F(ExprTest, DefinedOperandShapes) {
    OpNode *node = op_defined_operand(OP_DEFINED, array("a"));
    EXPECT_EQ(node->op, OP_ITEM);
    EXPECT_EQ(node->arg[1].kind, A_LEXPR | A_HELD);
    free_expression(node);
    OpNode *plain = var("x");
    // For an operation other than DEFINED, a plain variable comes back as the same node with its
    // operand kind untouched, so there is still only one node to free.
    EXPECT_EQ(op_defined_operand(OP_CHOP, plain), plain);
    EXPECT_EQ(plain->arg[1].kind, A_STAB);
    free_expression(plain);
}

}  // namespace
