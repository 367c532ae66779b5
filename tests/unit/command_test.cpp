// Statement construction: the fast paths chosen for conditions, the character and number
// switch tables, if chains, loop rings with their exit tests and next jumps, statement
// modifiers, subroutine definitions, debugger hooks and syntax error reports.
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Builds statements by hand with small helpers around the construction functions and checks the
// fields of the resulting commands instead of running them. The usual path is: make expression
// nodes, wrap each in a command, chain them with list(), close the chain with block(), inspect the
// head that comes back, then free it. Much of the checked shape exists only after closing, because
// what follows a statement affects how it is built. The construction code works on global state
// such as the current line, the pending tokens and the debugger switch, so the fixture resets it
// around its tests. The last part measures the heap over repeated builds and checks the exit on
// too many errors.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// AddressSanitizer puts its own allocator in place of malloc, so mallinfo2 would not see these
// allocations and the leak test has to ask the sanitizer for its count.
static size_t heap_in_use() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
static size_t heap_in_use() { return mallinfo2().uordblks; }
#endif

#include "builtins/hashiter.h"
#include "builtins/match.h"
#include "builtins/subst.h"
#include "driver/driver.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "tree/tree.h"
#include "front/lexer.h"
#include "host/host.h"
#include "values/values.h"
#include "fixture.h"
#include "nodes.h"

namespace {

// Prints $_ to the default handle. Each call makes new nodes, because a tree releases its nodes
// when it is freed and the same node must not hang in two statements.
OpNode *print() {
    return op_build(OP_PRINT, 2, op_item(A_WORD, nullptr), op_item(A_STAB, sym("_")));
}
// The expression goes into the third argument, the condition slot, and the body stays empty. This
// is how a plain statement arrives from the parser, and it lets closing the block split `$x &&
// print` into a test and a body.
Command *stmt(OpNode *expr) { return make_simple_command(expr_cmd, nullptr, expr, nullptr); }
// expr if cond
Command *guarded(OpNode *expr, OpNode *cond) {
    // Unlike stmt(), the expression is passed as the body and the condition slot starts empty, to
    // be filled by add_condition.
    return add_condition(make_simple_command(expr_cmd, nullptr, nullptr, expr), cond);
}
// Use the returned head, not the first command passed in: closing can put a switch or a debugger
// hook in front of it.
Command *block(Command *c) { return close_block(c); }
Command *list(std::initializer_list<Command *> commands) {
    // An empty list gives nullptr. The result is what append_command returned last, which is what
    // close_block takes; such a result can itself be an element of another list, as `rest` is in
    // build_and_free_everything.
    Command *last = nullptr;
    for (Command *c : commands) last = append_command(last, c);
    return last;
}


// Drops the sure, inversion and negation bits that share the flags word, so that a test can
// compare the chosen path alone.
u16 kind(const Command *c) { return c->flags & CF_FAST_KIND; }
// With both bits set the fast test settles the condition whichever way it comes out. With one bit
// set, the other outcome still needs the full condition.
constexpr u16 BOTH_SURE = CF_SURE_ON_MATCH | CF_SURE_ON_MISMATCH;

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_packages();
        compile_state_reset();
        // With the debugger on, closing a block puts a hook in front of the first statement, and
        // every test that looks at the head would find the hook instead.
        debugger_enabled = false;
        // Inside an eval, error reports collect in $@, where reports() can read them. The death
        // test sets this to 0 to get them on stderr.
        eval_depth = 1;
        scalar_set_text(symbol_value(sym("@")), "", 0);
    }
    void TearDown() override {
        fixture_packages_end();
        // Cleared again because the debugger test turns it on and a test outside this fixture
        // would inherit it.
        debugger_enabled = false;
    }
};

// ---------------------------------------------------------------------------------------
// Fast paths of simple statements
// Catches a fast path that decides otherwise than the test it replaces, or is wrongly sure.

TEST_F(CommandTest, ModifierOnAVariableTestsItsTruthDirectly) {
    // The trailing `1;` is there so that the guarded statement is not the last of its block. A
    // last statement supplies the block's value and is built differently; most tests here add such
    // a filler for that reason.
    Command *first = block(list({guarded(print(), var("x")), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_variable);
    EXPECT_EQ(first->fast_symbol, sym("x"));
    // A plain variable is either true or false, so looking at it answers the whole condition and
    // nothing is left to evaluate.
    EXPECT_EQ(first->flags & BOTH_SURE, BOTH_SURE);
    EXPECT_EQ(first->condition, nullptr);  // the fast path replaces it
    EXPECT_EQ(first->body.simple.body_expr->op, OP_PRINT);
    EXPECT_FALSE(first->flags & CF_INVERTED);
    free_commands(first);
}

// Whether `$x && print` may be split depends on its place in the block, which is known only when
// the block is closed. The same tree is therefore tried with and without a statement after it.
TEST_F(CommandTest, AndOrStatementsBecomeModifiers) {
    // $x && print; 1;
    Command *first = block(list({stmt(op_build(OP_AND, 2, var("x"), print())), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_variable);
    EXPECT_EQ(first->fast_symbol, sym("x"));
    EXPECT_EQ(first->flags & BOTH_SURE, BOTH_SURE);
    ASSERT_NE(first->body.simple.body_expr, nullptr);
    EXPECT_EQ(first->body.simple.body_expr->op, OP_PRINT);
    EXPECT_FALSE(first->flags & CF_INVERTED);
    free_commands(first);
    // $x || print; 1;
    first = block(list({stmt(op_build(OP_OR, 2, var("x"), print())), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_variable);
    // The right side of || runs when the left side is false, so the test on $x is the same as for
    // && and only the inversion bit differs.
    EXPECT_TRUE(first->flags & CF_INVERTED);
    free_commands(first);
    // As the last statement its value is wanted: it stays an expression.
    first = block(stmt(op_build(OP_AND, 2, var("x"), print())));
    EXPECT_EQ(first->body.simple.body_expr, nullptr);
    EXPECT_EQ(first->condition->op, OP_AND);
    EXPECT_TRUE(first->flags & CF_VALUE_WANTED);
    free_commands(first);
}

TEST_F(CommandTest, UnlessOnANegationIsNotInverted) {
    // invert_command supplies the `unless`. The condition added next is itself a negation, and the
    // two cancel: `print unless !$x` runs exactly when $x is true.
    Command *c = invert_command(make_simple_command(expr_cmd, nullptr, nullptr, print()));
    add_condition(c, op_build(OP_NOT, 1, var("x")));
    Command *first = block(list({c, stmt(num(1))}));
    EXPECT_FALSE(first->flags & CF_INVERTED);
    EXPECT_EQ(kind(first), fast_variable);
    EXPECT_EQ(first->fast_symbol, sym("x"));
    free_commands(first);
    // unless (!($x == 1)): the inner node takes the NOT's place
    c = invert_command(make_simple_command(expr_cmd, nullptr, nullptr, print()));
    add_condition(c, op_build(OP_NOT, 1, op_build(OP_EQ, 2, var("x"), num(1))));
    first = block(list({c, stmt(num(1))}));
    EXPECT_FALSE(first->flags & CF_INVERTED);
    // The comparison must be looked at again once the NOT is gone. If the NOT stayed on top, no
    // fast path for == could be picked.
    EXPECT_EQ(kind(first), fast_numeric_compare);
    free_commands(first);
}

TEST_F(CommandTest, ConstantConditionsAreDecidedOnce) {
    // The number 1 is true and the string "0" is false in this language, so one constant of each
    // outcome is covered.
    Command *first = block(list({guarded(print(), num(1)), guarded(print(), str("0")),
                                 stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_true);
    EXPECT_EQ(first->flags & BOTH_SURE, BOTH_SURE);
    EXPECT_EQ(first->condition, nullptr);
    Command *second = first->next;
    EXPECT_EQ(kind(second), fast_false);
    // The false path has to hold on to the constant: the value of the skipped statement is "0",
    // not an empty string, so dropping it along with the condition would change a result.
    ASSERT_NE(second->fast_string, nullptr);
    EXPECT_STREQ(scalar_to_string(second->fast_string), "0");  // the statement's value
    free_commands(first);
}

// One operator with the path and bits expected for it; `what` only labels a failure.
struct ComparisonCase {
    const char *what;
    u16 op;
    // Picks the right operand: the string 'ab' when true, the number 3 when false.
    bool string_constant;
    u16 expected_kind;
    u16 flags;  // negation and sure bits
};

// The string path only asks whether the two are equal. For `lt` and `gt` equality proves the
// answer false, hence negated and sure on a match: with $x 'ab', `$x lt 'ab'` is false at once.
// With $x 'b' the mismatch does not tell the order, so the condition is still evaluated. Numeric
// comparisons carry their operator along, so both outcomes are sure and no negation bit is needed.
const ComparisonCase comparisons[] = {
    {"$x eq 'ab'", OP_SEQ, true, fast_string_compare, BOTH_SURE},
    {"$x ne 'ab'", OP_SNE, true, fast_string_compare, CF_TEST_NEGATED | BOTH_SURE},
    {"$x lt 'ab'", OP_SLT, true, fast_string_compare, CF_TEST_NEGATED | CF_SURE_ON_MATCH},
    {"$x gt 'ab'", OP_SGT, true, fast_string_compare, CF_TEST_NEGATED | CF_SURE_ON_MATCH},
    {"$x le 'ab' (no fast path)", OP_SLE, true, fast_evaluate, 0},
    {"$x == 3", OP_EQ, false, fast_numeric_compare, BOTH_SURE},
    {"$x != 3", OP_NE, false, fast_numeric_compare, BOTH_SURE},
    {"$x < 3", OP_LT, false, fast_numeric_compare, BOTH_SURE},
    {"$x >= 3", OP_GE, false, fast_numeric_compare, BOTH_SURE},
};

TEST_F(CommandTest, ComparisonsWithAConstantGetTheirFastPath) {
    for (const ComparisonCase &k : comparisons) {
        // Made anew on each pass, since free_commands at the end of the pass releases the tree it
        // hangs in.
        OpNode *constant = k.string_constant ? str("ab") : num(3);
        Command *first = block(list({guarded(print(), op_build(k.op, 2, var("x"), constant)),
                                     stmt(num(1))}));
        EXPECT_EQ(kind(first), k.expected_kind) << k.what;
        EXPECT_EQ(first->flags & (CF_TEST_NEGATED | BOTH_SURE), k.flags) << k.what;
        if (k.expected_kind == fast_string_compare) {
            EXPECT_EQ(first->fast_symbol, sym("x")) << k.what;
            EXPECT_STREQ(first->fast_string->text, "ab") << k.what;
            // Two characters and the terminator. With a length of 2 the value "abc" would pass as
            // equal to "ab"; at 3 its 'c' is compared with the NUL and fails.
            EXPECT_EQ(first->fast_length, 3) << k.what;  // the NUL is compared too
        }
        if (k.expected_kind == fast_numeric_compare) {
            // For numbers the length field has no length to hold and carries the operator code
            // instead, so one path serves ==, !=, < and >=.
            EXPECT_EQ(first->fast_length, k.op) << k.what;
            EXPECT_DOUBLE_EQ(first->fast_string->value.number, 3) << k.what;
        }
        free_commands(first);
    }
}

TEST_F(CommandTest, AndOrContextLimitsWhatTheFastTestDecides) {
    // if ($x eq 'a' && $y): a match alone proves nothing, a mismatch proves false
    Command *chain = make_if_command(
        if_cmd, op_build(OP_AND, 2, op_build(OP_SEQ, 2, var("x"), str("a")), var("y")),
        block(stmt(print())), nullptr);
    Command *first = block(list({chain, stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_string_compare);
    EXPECT_EQ(first->flags & BOTH_SURE, CF_SURE_ON_MISMATCH);
    // The condition has to stay, because a match leaves the question open: with $x 'b' the test is
    // false at once, but with $x 'a' the answer depends on $y.
    EXPECT_NE(first->condition, nullptr);
    free_commands(first);
    // if ($x == 1 || $y): a match proves true
    chain = make_if_command(if_cmd,
                            op_build(OP_OR, 2, op_build(OP_EQ, 2, var("x"), num(1)), var("y")),
                            block(stmt(print())), nullptr);
    first = block(list({chain, stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_numeric_compare);
    // The mirror image of the case above: $x equal to 1 makes the || true without looking at $y,
    // while any other value leaves it to $y.
    EXPECT_EQ(first->flags & BOTH_SURE, CF_SURE_ON_MATCH);
    free_commands(first);
    // if (($a && $b) || $c): both contexts, no fast path at all
    chain = make_if_command(
        if_cmd, op_build(OP_OR, 2, op_build(OP_AND, 2, var("a"), var("b")), var("c")),
        block(stmt(print())), nullptr);
    first = block(list({chain, stmt(num(1))}));
    // No outcome of $a settles this condition. If $a is false, $c can still make it true; if $a is
    // true, $b has yet to be tested. A sure bit in either direction would give wrong answers.
    EXPECT_EQ(kind(first), 0);
    EXPECT_EQ(first->flags & BOTH_SURE, 0);
    free_commands(first);
}

TEST_F(CommandTest, ConstantPatternsAreTestedByTheirCheckString) {
    // /^foo/ && print;
    OpNode *m = match("foo", PAT_CONSTANT_IS_ALL);
    // Taken now because the match node is folded into the statement when the block is closed, and
    // the pattern is then looked at through this pointer.
    SearchPattern *p = m->arg[2].p.pat;
    Command *first = block(list({stmt(op_build(OP_AND, 2, m, print())), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_anchored_match);
    EXPECT_EQ(first->flags & BOTH_SURE, BOTH_SURE);
    EXPECT_EQ(first->fast_symbol, sym("_"));
    EXPECT_STREQ(first->fast_string->text, "foo");
    // No terminator is counted here, unlike the string comparison: /^foo/ accepts "food", so only
    // the first three characters may be compared.
    EXPECT_EQ(first->fast_length, 3);
    EXPECT_EQ(first->fast_pattern, p);
    // Had the pattern kept its check string as well, the same three characters would be compared a
    // second time when the pattern is run.
    EXPECT_EQ(p->check, nullptr);  // tested once, by the fast path
    free_commands(first);
    // print if /foo/ (searched anywhere, not the whole pattern): only a miss decides
    m = match("foo", PAT_FLOATING_CONSTANT);
    first = block(list({guarded(print(), m), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_scan_match);
    EXPECT_EQ(first->flags & BOTH_SURE, CF_SURE_ON_MISMATCH);
    free_commands(first);
    // print if $x !~ /foo/
    m = op_bind(OP_NMATCH, var("x"), match("foo", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL));
    first = block(list({guarded(print(), m), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_scan_match);
    // !~ uses the same search as =~ and turns the result round, in the way `ne` does with the
    // equality test.
    EXPECT_TRUE(first->flags & CF_TEST_NEGATED);
    // The binding replaces the default target $_, so the fast test must look at $x.
    EXPECT_EQ(first->fast_symbol, sym("x"));
    free_commands(first);
    // a global match gets no fast path
    m = match("foo", PAT_GLOBAL | PAT_CONSTANT_IS_ALL);
    first = block(list({guarded(print(), m), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_evaluate);
    // Without a fast path the pattern is run in full and still needs its check string, so it must
    // not have been taken away.
    EXPECT_NE(m->arg[2].p.pat->check, nullptr);
    free_commands(first);
}

TEST_F(CommandTest, SubstitutionKeepsItsCheckString) {
    OpNode *s = op_build_match(OP_SUBST, var("_"), pattern("a", PAT_FLOATING_CONSTANT));
    SearchPattern *p = s->arg[2].p.pat;
    Command *first = block(list({stmt(s), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_scan_match);
    // If there is no "a" there is nothing to substitute and the statement is done. If one is
    // found, the substitution still has to run to change the text, so a match can never be the
    // final answer.
    EXPECT_EQ(first->flags & BOTH_SURE, CF_SURE_ON_MISMATCH);
    EXPECT_NE(p->check, nullptr);
    free_commands(first);
}

// `$i++` has to keep a copy of the old value for its result, which `++$i` does not. When nobody
// uses the result the two have the same effect, so the cheaper one may stand in.
TEST_F(CommandTest, UnusedPostfixIncrementBecomesPrefix) {
    OpNode *inc = op_set_operand_flags(1, FLAG_POSTFIX | FLAG_INCREMENT,
                                       op_lvalue(op_build(OP_ITEM, 1, var("i"))));
    Command *first = block(list({stmt(inc), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_evaluate);
    // The node is changed in place, so the pointer kept from before the block was closed shows the
    // new flag.
    EXPECT_EQ(inc->arg[1].flags & (FLAG_POSTFIX | FLAG_PREFIX), FLAG_PREFIX);
    free_commands(first);
    // as a block's value the old value is wanted
    inc = op_set_operand_flags(1, FLAG_POSTFIX | FLAG_INCREMENT,
                               op_lvalue(op_build(OP_ITEM, 1, var("i"))));
    first = block(stmt(inc));
    EXPECT_EQ(inc->arg[1].flags & (FLAG_POSTFIX | FLAG_PREFIX), FLAG_POSTFIX);
    free_commands(first);
}

TEST_F(CommandTest, ChopOfAVariableIsAFastPath) {
    // The chop is the whole statement, not a test before one, so the fast path does the work
    // itself and no expression remains.
    OpNode *chop = op_lvalue(op_build(OP_CHOP, 1, var("line")));
    Command *first = block(list({stmt(chop), stmt(num(1))}));
    EXPECT_EQ(kind(first), fast_chop);
    EXPECT_EQ(first->fast_symbol, sym("line"));
    EXPECT_EQ(first->condition, nullptr);
    free_commands(first);
}

TEST_F(CommandTest, NumericCompareWithAWordWarnsUnderW) {
    warnings_enabled = true;
    testing::internal::CaptureStderr();
    Command *first = block(list({guarded(print(), op_build(OP_EQ, 2, var("x"), str("abc"))),
                                 guarded(print(), op_build(OP_EQ, 2, var("x"), str("12"))),
                                 stmt(num(1))}));
    // All output of the three statements has been captured by now, because the warning comes while
    // the tree is being built and not when it runs.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Possible use of == on string value"), std::string::npos) << err;
    // The second search starts one character after the first hit, so finding nothing means exactly
    // one warning: "abc" got it and "12", which reads as a number, did not. The check before this
    // one makes sure there was a first hit.
    EXPECT_EQ(err.find("string value", err.find("string value") + 1), std::string::npos) << err;
    free_commands(first);
}

// ---------------------------------------------------------------------------------------
// If chains and switch tables
// Catches a chain or switch that sends a value elsewhere than the tests in order would.

// if (c1) {...} elsif (c2) {...} ... with each test written as its condition.
Command *if_chain(std::initializer_list<OpNode *> conditions, bool with_else) {
    // At least one condition is needed, since conds[0] is used without a check. A single condition
    // gives a plain `if`.
    std::vector<OpNode *> conds(conditions);
    Command *alt = with_else ? block(stmt(print())) : nullptr;
    // Built from the end, because each elsif takes the rest of the chain as its alternative. With
    // three conditions the body sees i as 2 and then 1; conds[0] is left for the leading `if`.
    for (size_t i = conds.size(); i-- > 1;)
        alt = make_compound_command(elsif_cmd, 1, conds[i], block(stmt(print())), alt);
    return make_if_command(if_cmd, conds[0], block(stmt(print())), alt);
}

TEST_F(CommandTest, IfChainIsOneFlatList) {
    Command *after = stmt(print());
    Command *first = block(list({if_chain({var("a"), var("b")}, true), after}));
    ASSERT_EQ(first->kind, if_cmd);
    // In the flat form a failed test simply goes on to the next command, so the second test has to
    // follow directly.
    Command *second = first->next;
    ASSERT_EQ(second->kind, if_cmd);
    Command *last = second->next;
    ASSERT_EQ(last->kind, else_cmd);
    EXPECT_EQ(last->next, after);
    // every if continues after the chain when its branch ran
    EXPECT_EQ(first->body.compound.else_branch, after);
    EXPECT_EQ(second->body.compound.else_branch, after);
    // Every command of the list, the else and the statement after the chain included, points back
    // to the same first command.
    for (Command *c = first; c; c = c->next) EXPECT_EQ(c->head, first);
    free_commands(first);
    // an if that ends its block has nothing after it: its value is wanted
    first = block(if_chain({var("a")}, false));
    EXPECT_EQ(first->body.compound.else_branch, nullptr);
    EXPECT_TRUE(first->flags & CF_VALUE_WANTED);
    free_commands(first);
}

// Where a switch sends a value: the table entry its lookup picks, values below the
// table's range taking the first entry and values above it the last, as the walk does.
Command *switch_target(Command *sw, int value) {
    // The offset is the value that belongs to entry 0, and `max` is the last valid index, not the
    // number of entries. The clamping means both end entries answer for everything beyond them. In
    // the x, y, z test 'w' must reach `after`, so entry 0 cannot be the entry of 'x' itself.
    int i = value - sw->body.sw.offset;
    if (i < 0) i = 0;
    if (i > sw->body.sw.max) i = sw->body.sw.max;
    return sw->body.sw.table[i];
}

struct Route {
    int value;
    Command *to;
};

// Each value reaches the test that claims it, any other value what follows the run.
void expect_routes(Command *sw, std::initializer_list<Route> routes) {
    // The value is part of the message because one call checks many routes and the pointers alone
    // would not tell which one failed.
    for (const Route &r : routes) EXPECT_EQ(switch_target(sw, r.value), r.to) << "value " << r.value;
}

TEST_F(CommandTest, ThreeStringTestsOnOneVariableBecomeACharacterSwitch) {
    Command *after = stmt(print());
    Command *first = block(list({if_chain({op_build(OP_SEQ, 2, var("x"), str("x")),
                                           op_build(OP_SEQ, 2, var("x"), str("y")),
                                           op_build(OP_SEQ, 2, var("x"), str("z"))},
                                          false),
                                 after}));
    // The switch is put in front of the tests and does not replace them. They stay in the list as
    // its targets, and each one still makes its own comparison after the jump.
    ASSERT_EQ(first->kind, char_switch_cmd);
    EXPECT_EQ(first->fast_symbol, sym("x"));
    Command *tx = first->next, *ty = tx->next, *tz = ty->next;
    ASSERT_EQ(tx->kind, if_cmd);
    EXPECT_STREQ(tx->fast_string->text, "x");
    EXPECT_STREQ(tz->fast_string->text, "z");
    // 'w' and '{' are the direct neighbours of 'x' and 'z' in ASCII and catch a table that is off
    // by one; 0 and 255 are the ends of the byte range and catch a wrong clamp or a signed
    // character.
    expect_routes(first, {{0, after}, {'a', after}, {'w', after}, {'x', tx}, {'y', ty},
                          {'z', tz}, {'{', after}, {255, after}});
    EXPECT_EQ(tz->next, after);
    // The branch link must lead past the remaining tests here too, as in a chain without a switch.
    EXPECT_EQ(tx->body.compound.else_branch, after);
    free_commands(first);

    // two tests are not worth a table
    first = block(list({if_chain({op_build(OP_SEQ, 2, var("x"), str("x")),
                                  op_build(OP_SEQ, 2, var("x"), str("y"))},
                                 false),
                        stmt(print())}));
    EXPECT_EQ(first->kind, if_cmd);
    free_commands(first);
    // nor three tests on different variables, nor negated ones
    first = block(list({if_chain({op_build(OP_SEQ, 2, var("x"), str("x")),
                                  op_build(OP_SEQ, 2, var("y"), str("y")),
                                  op_build(OP_SEQ, 2, var("x"), str("z"))},
                                 false),
                        stmt(print())}));
    EXPECT_EQ(first->kind, if_cmd);
    free_commands(first);
    first = block(list({if_chain({op_build(OP_SNE, 2, var("x"), str("x")),
                                  op_build(OP_SNE, 2, var("x"), str("y")),
                                  op_build(OP_SNE, 2, var("x"), str("z"))},
                                 false),
                        stmt(print())}));
    EXPECT_EQ(first->kind, if_cmd);
    free_commands(first);
}

TEST_F(CommandTest, CharacterSwitchGivesEachCharacterToItsFirstClaimant) {
    // /^ab/, eq 'b', eq 'ac', then a statement: the third test's 'a' is taken already
    OpNode *m = match("ab", PAT_CONSTANT_IS_ALL);
    // These are three separate statements and not an elsif chain: a run of neighbouring statements
    // that test the same variable is gathered as well. The anchored match can take part because
    // it, too, depends on the first character.
    Command *first = block(list({guarded(print(), m),
                                 guarded(print(), op_build(OP_SEQ, 2, var("_"), str("b"))),
                                 guarded(print(), op_build(OP_SEQ, 2, var("_"), str("ac")))}));
    ASSERT_EQ(first->kind, char_switch_cmd);
    // The text 'ac' is sent to the first test, which fails. The walk then goes down the list and
    // still reaches the third test, so leaving that one out of the table loses nothing.
    Command *ta = first->next, *tb = ta->next;
    EXPECT_EQ(kind(ta), fast_anchored_match);
    // The list ends after the run: what no test claims goes nowhere.
    expect_routes(first, {{'`', nullptr}, {'a', ta}, {'b', tb}, {'c', nullptr}, {'z', nullptr}});
    free_commands(first);
}

TEST_F(CommandTest, ThreeNumberTestsBecomeANumberSwitchWhenDenseAndWhole) {
    Command *after = stmt(print());
    Command *first = block(list({if_chain({op_build(OP_EQ, 2, var("n"), num(1)),
                                           op_build(OP_EQ, 2, var("n"), num(2)),
                                           op_build(OP_EQ, 2, var("n"), num(3))},
                                          false),
                                 after}));
    ASSERT_EQ(first->kind, number_switch_cmd);
    EXPECT_EQ(first->fast_symbol, sym("n"));
    Command *t1 = first->next, *t2 = t1->next, *t3 = t2->next;
    // 0 and 4 border the tested numbers, while -70000 and 70000 lie outside what 16 bits can hold
    // and would land on a wrong entry if the value were cut short before the range check.
    expect_routes(first, {{-70000, after}, {0, after}, {1, t1}, {2, t2}, {3, t3}, {4, after},
                          {70000, after}});
    free_commands(first);

    // Each third number spoils the table in its own way: 1000 leaves a wide gap after 2, 1.5 is
    // not a whole number and 70000 is further away still. The tests must then stay as an ordinary
    // chain.
    for (double odd : {1000.0, 1.5, 70000.0}) {
        first = block(list({if_chain({op_build(OP_EQ, 2, var("n"), num(1)),
                                      op_build(OP_EQ, 2, var("n"), num(2)),
                                      op_build(OP_EQ, 2, var("n"), num(odd))},
                                     false),
                            stmt(print())}));
        EXPECT_EQ(first->kind, if_cmd) << odd;
        free_commands(first);
    }
}

TEST_F(CommandTest, NumberSwitchRangesClaimTheEntriesOutsideTheTable) {
    // if ($n < 0) elsif ($n == 0) elsif ($n <= 2) elsif ($n > 5)
    Command *after = stmt(print());
    Command *first = block(list({if_chain({op_build(OP_LT, 2, var("n"), num(0)),
                                           op_build(OP_EQ, 2, var("n"), num(0)),
                                           op_build(OP_LE, 2, var("n"), num(2)),
                                           op_build(OP_GT, 2, var("n"), num(5))},
                                          false),
                                 after}));
    ASSERT_EQ(first->kind, number_switch_cmd);
    // Each whole value goes to the first test it passes, as the chain would decide.
    Command *lt = first->next, *eq = lt->next, *le = eq->next, *gt = le->next;
    // Where tests overlap the earlier one wins: -1 passes both < 0 and <= 2 and goes to the first,
    // and 0 goes to == before <= sees it. 3 to 5 pass none. -70000 and 70000 are clamped to the
    // end entries, so those must belong to the < and > tests and not to `after`.
    expect_routes(first, {{-70000, lt}, {-1, lt}, {0, eq}, {1, le}, {2, le}, {3, after},
                          {5, after}, {6, gt}, {70000, gt}});
    free_commands(first);
}

// ---------------------------------------------------------------------------------------
// Loops
// Catches a ring that skips its exit test, a next that misses the continue block, a leak.

Command *while_loop(OpNode *cond, Command *body, Command *cont = nullptr,
                    const char *label = nullptr) {
    Command *loop = make_compound_command(while_cmd, 1, cond, body, cont);
    // The label must be set before finish_loop, which turns matching `next` statements into jumps.
    // Set later, `next INNER` would not be recognised as belonging to this loop.
    if (label) set_label(copy_string(label), loop);
    return finish_loop(loop);
}

TEST_F(CommandTest, LoopBodyIsARingLeftThroughItsExitTest) {
    Command *body = block(list({stmt(print()), stmt(print())}));
    Command *second = body->next;
    Command *loop = while_loop(var("x"), body);
    EXPECT_EQ(kind(loop), fast_variable);
    // The added exit test closes the ring: body, second, exit test, body again. The loop command
    // tests $x before the first pass and the exit test does so after each one.
    Command *exit_test = second->next;
    ASSERT_NE(exit_test, nullptr);
    EXPECT_EQ(exit_test->next, body);
    EXPECT_EQ(exit_test->kind, expr_cmd);
    // Together with the OP_LAST body this reads `last unless $x`: the loop is left when $x is
    // false, otherwise the walk goes on to the first body statement.
    EXPECT_TRUE(exit_test->flags & CF_INVERTED);
    EXPECT_EQ(exit_test->fast_symbol, sym("x"));
    ASSERT_NE(exit_test->body.simple.body_expr, nullptr);
    EXPECT_EQ(exit_test->body.simple.body_expr->op, OP_LAST);
    EXPECT_EQ(loop->body.compound.else_branch, exit_test);
    // The body no longer ends in a null link, so freeing must recognise the ring; simply following
    // `next` would never stop.
    free_commands(block(loop));
}

TEST_F(CommandTest, NextInTheBodyBecomesAJump) {
    Command *cont = block(stmt(print()));
    // Pointers to the individual statements are kept because the conversion happens in place: the
    // same commands are inspected afterwards with a changed kind.
    Command *plain = stmt(op_build(OP_NEXT, 0));
    Command *guarded_next = guarded(op_build(OP_NEXT, 0), var("y"));
    Command *own = stmt(op_build(OP_NEXT, 1, op_literal(copy_string("INNER"))));
    Command *outer = stmt(op_build(OP_NEXT, 1, op_literal(copy_string("OUTER"))));
    Command *body = block(list({plain, guarded_next, own, outer}));
    Command *loop = while_loop(var("x"), body, cont, "INNER");
    EXPECT_EQ(plain->kind, next_cmd);
    EXPECT_EQ(plain->body.compound.else_branch, cont);
    // A bare next jumps at once, while the guarded one below must keep its test on $y, or it would
    // skip the rest of the body on every pass.
    EXPECT_FALSE(plain->flags & CF_TEST_CONDITION);
    EXPECT_EQ(guarded_next->kind, next_cmd);
    EXPECT_TRUE(guarded_next->flags & CF_TEST_CONDITION);
    EXPECT_EQ(guarded_next->body.compound.else_branch, cont);
    EXPECT_EQ(own->kind, next_cmd);
    EXPECT_EQ(outer->kind, expr_cmd);  // another loop's label: an ordinary next
    EXPECT_EQ(outer->next, cont);      // the continue block follows the body
    Command *exit_test = cont->next;
    // The full ring is body, continue block, exit test, body. The jumps aim at the continue block
    // and not at the exit test, so the block also runs on a pass cut short by `next`.
    EXPECT_EQ(exit_test->next, body);
    free_commands(block(loop));
}

TEST_F(CommandTest, LoopReadingAHandleReadsIntoUnderscore) {
    Symbol *in = sym("STDIN");
    symbol_file_handle(in) = filehandle_new();
    Command *loop = while_loop(op_item(A_READ, in), block(stmt(print())));
    EXPECT_EQ(kind(loop), fast_read_line);
    EXPECT_EQ(loop->fast_symbol, in);
    // The fast path both reads the line and stores it in $_, so no expression is left to evaluate.
    EXPECT_EQ(loop->condition, nullptr);
    free_commands(block(loop));

    // <> keeps its assignment: the first read opens the first file
    Symbol *argv = symbol_add_array(sym("ARGV"));
    symbol_file_handle(argv) = filehandle_new();
    // These flags set this handle apart from the STDIN case above: it is the <> handle and has not
    // started reading yet.
    symbol_file_handle(argv)->flags = FH_ARGV | FH_START;
    loop = while_loop(op_item(A_READ, argv), block(stmt(print())));
    EXPECT_EQ(kind(loop), fast_read_line);
    ASSERT_NE(loop->condition, nullptr);
    EXPECT_EQ(loop->condition->op, OP_ASSIGN);
    // The assignment to $_ was added by the loop, so its left side must have been made a proper
    // target as a written assignment would be.
    EXPECT_EQ(loop->condition->arg[1].kind, A_LVAL);
    EXPECT_EQ(loop->condition->arg[1].p.sym, sym("_"));
    EXPECT_EQ(loop->condition->arg[2].kind, A_READ);
    free_commands(block(loop));

    // while ($_ = <STDIN>) is the same read; while ($x = <STDIN>) is evaluated
    loop = while_loop(op_lvalue(op_build(OP_ASSIGN, 2, var("_"), op_item(A_READ, in))),
                      block(stmt(print())));
    EXPECT_EQ(kind(loop), fast_read_line);
    EXPECT_EQ(loop->condition, nullptr);
    free_commands(block(loop));
    loop = while_loop(op_lvalue(op_build(OP_ASSIGN, 2, var("x"), op_item(A_READ, in))),
                      block(stmt(print())));
    // The fast read stores into $_ only. A loop that assigns to $x needs its assignment carried
    // out as written.
    EXPECT_EQ(kind(loop), fast_evaluate);
    free_commands(block(loop));

    // while (<$fh>) reads from the handle the variable names
    loop = while_loop(op_item(A_INDREAD, sym("fh")), block(stmt(print())));
    EXPECT_EQ(kind(loop), fast_indirect_read);
    EXPECT_EQ(loop->fast_symbol, sym("fh"));
    free_commands(block(loop));

    // while (<*.c>) assigns each name to $_
    loop = while_loop(op_item(A_GLOB, symbol_generate()), block(stmt(print())));
    ASSERT_NE(loop->condition, nullptr);
    EXPECT_EQ(loop->condition->op, OP_ASSIGN);
    EXPECT_EQ(loop->condition->arg[2].kind, A_GLOB);
    free_commands(block(loop));
}

TEST_F(CommandTest, ModifierLoops) {
    // print while <STDIN>;
    Command *c = add_loop(make_simple_command(expr_cmd, nullptr, nullptr, print()),
                          op_item(A_READ, sym("STDIN")));
    EXPECT_EQ(kind(c), fast_read_line);
    // The first flag asks for a test before the first pass, so nothing is printed when there is no
    // line to read. The second marks a loop that came from a modifier and not from a block.
    EXPECT_EQ(c->flags & (CF_TEST_CONDITION | CF_MODIFIER_LOOP),
              CF_TEST_CONDITION | CF_MODIFIER_LOOP);
    free_commands(block(c));
    // do { ... } while $x; runs the block before the first test
    c = add_loop(make_simple_command(expr_cmd, nullptr, nullptr,
                                     op_command(block(stmt(print())))),
                 var("x"));
    // The body expression being a `do` block is what clears the flag, and this decides whether the
    // block runs once when $x is false from the start.
    EXPECT_FALSE(c->flags & CF_TEST_CONDITION);
    EXPECT_TRUE(c->flags & CF_MODIFIER_LOOP);
    free_commands(block(c));
    // do f() while $x; too, but &f() while $x tests first
    OpNode *call = op_build(OP_SUBR, 2, op_item(A_WORD, sym("f")), op_listify(nullptr));
    // The only difference between the two calls in this test. It must be set before add_loop,
    // which looks at the body to decide when the first test is made.
    call->flags |= FLAG_DO_CALL;
    c = add_loop(make_simple_command(expr_cmd, nullptr, nullptr, call), var("x"));
    EXPECT_FALSE(c->flags & CF_TEST_CONDITION);
    free_commands(block(c));
    call = op_build(OP_SUBR, 2, op_item(A_WORD, sym("f")), op_listify(nullptr));
    c = add_loop(make_simple_command(expr_cmd, nullptr, nullptr, call), var("x"));
    EXPECT_TRUE(c->flags & CF_TEST_CONDITION);
    free_commands(block(c));
}

TEST_F(CommandTest, ForeachStepsThroughAnIndex) {
    OpNode *items = op_build(OP_ARRAY, 1, op_item(A_STAB, symbol_add_array(sym("a"))));
    Command *loop = make_compound_command(while_cmd, 1, items, block(stmt(print())), nullptr);
    loop = finish_loop(make_foreach(sym("i"), loop));
    EXPECT_EQ(kind(loop), fast_foreach);
    EXPECT_EQ(loop->fast_symbol, sym("i"));
    ASSERT_NE(loop->fast_string, nullptr);
    // The index starts before element 0, so stepping first and reading afterwards begins with the
    // first element. The cast gives the stored count its sign back for the comparison.
    EXPECT_EQ((i32)loop->fast_string->value.count, -1);
    EXPECT_EQ(loop->condition, items);
    free_commands(block(loop));
}

TEST_F(CommandTest, ForeachOverAListFreesItsHiddenArray) {
    // foreach (1, 2) { print }: @_GEN_n = (1, 2) and a loop over @_GEN_n
    Symbol *hidden = symbol_add_array(symbol_generate());
    // The name is copied while the symbol exists; after the tree is freed it is the only way left
    // to look for it.
    std::string name = symbol_name(hidden);
    Command *copy = stmt(op_lvalue(op_build(
        OP_ASSIGN, 2, op_wrap_list_valued(op_build(OP_ARRAY, 1, op_item(A_STAB, hidden))),
        op_wrap_list_valued(op_listify(op_build(OP_COMMA, 2, num(1), num(2)))))));
    Command *loop = make_compound_command(while_cmd, 0,
                                          op_build(OP_ARRAY, 1, op_item(A_STAB, hidden)),
                                          block(stmt(print())), nullptr);
    loop = finish_loop(make_foreach(sym("_"), loop));
    Command *first = block(append_command(copy, loop));
    EXPECT_EQ(first, copy);
    // The last argument forbids creating the entry, so a missing name yields the shared undefined
    // scalar. Allowing it would make the lookup bring back the very symbol being checked.
    EXPECT_NE(hash_fetch(main_package, name.c_str(), (u32)name.size(), false), &scalar_undef);
    free_commands(first);
    // The array was made for this one loop. If freeing left it in the package, every such foreach
    // that is built and freed would leave a symbol behind.
    EXPECT_EQ(hash_fetch(main_package, name.c_str(), (u32)name.size(), false), &scalar_undef);
}

TEST_F(CommandTest, FlipFlopKeepsStartAndEndTests) {
    OpNode *range = op_build(OP_FLIP_OR_RANGE, 4,
                             match("a", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL),
                             match("b", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL));
    // Set by hand, since no statement is executed here. optimize_condition is then called
    // directly, because the operator changes only after the statement was built.
    range->op = OP_FLIP;  // what the first scalar-context run makes of it
    Command *c = guarded(print(), range);
    optimize_condition(c, 1, true);
    EXPECT_TRUE(c->flags & CF_FLIP_FLOP);
    EXPECT_EQ(kind(c), fast_scan_match);
    ASSERT_EQ(c->condition, range);
    // The node was built with room for four operands but given two. The saved tests go into slots
    // 3 and 4 while the count stays at 2, so they are not taken for operands of the range.
    EXPECT_EQ(range->count, 2);
    // A flip-flop waits first for its start pattern and then for its end pattern, and each of the
    // two has its own prepared test. The texts "a" and "b" below show that they were not swapped
    // or shared.
    Command *start_test = range->arg[3].p.cmd, *end_test = range->arg[4].p.cmd;
    ASSERT_NE(start_test, nullptr);
    ASSERT_NE(end_test, nullptr);
    EXPECT_EQ(kind(start_test), fast_scan_match);
    EXPECT_STREQ(start_test->fast_string->text, "a");
    EXPECT_EQ(kind(end_test), fast_scan_match);
    EXPECT_STREQ(end_test->fast_string->text, "b");
    free_commands(block(c));
}

// ---------------------------------------------------------------------------------------
// Subroutines
// Catches a missing return wrapper, values lost across recursion, hooks on the wrong line.

TEST_F(CommandTest, ReturnWrapsTheBodyInASubBlock) {
    // Building this node is what sets return_seen; define_subroutine reads the flag to decide on
    // the wrapper.
    Command *body = block(list({guarded(op_build(OP_RETURN, 2, op_item(A_WORD, nullptr), var("x")),
                                        var("y")),
                                stmt(num(2))}));
    Subroutine *sub = define_subroutine(copy_string("f"), body);
    EXPECT_EQ(symbol_subroutine(sym("f")), sub);
    ASSERT_NE(sub->body, nullptr);
    EXPECT_EQ(sub->body->kind, block_cmd);
    // The labelled block gives `return` something to leave, in the way a loop label does for
    // `last`.
    EXPECT_STREQ(sub->body->label, "_SUB_");
    EXPECT_EQ(sub->body->head, sub->body);
    EXPECT_TRUE(sub->body->flags & CF_VALUE_WANTED);
    EXPECT_EQ(sub->body->body.compound.true_branch, body);
    // The flag must be cleared here. Otherwise the next subroutine, which has no return, would be
    // wrapped too; the second half of the test would then not find its plain body.
    EXPECT_FALSE(return_seen);
    EXPECT_EQ(sub->file, compile_position.file);

    // without return the body is the list itself; the old one is released
    Command *plain = block(stmt(print()));
    warnings_enabled = true;
    testing::internal::CaptureStderr();
    sub = define_subroutine(copy_string("f"), plain);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Subroutine f redefined"), std::string::npos) << err;
    EXPECT_EQ(sub->body, plain);
    symbol_clear(sym("f"));  // releases the subroutine with its body
    EXPECT_EQ(symbol_subroutine(sym("f")), nullptr);
}

TEST_F(CommandTest, ValuesWaitingAcrossARecursiveCallAreSaved) {
    // ($a . $b) + f(): the concatenation's result waits while f runs
    OpNode *concat = op_build(OP_CONCAT, 2, var("a"), var("b"));
    // The call names the subroutine being defined, so this is direct recursion: the inner run of f
    // uses the same expression nodes as the outer one.
    OpNode *call = op_build(OP_SUBR, 2, op_item(A_WORD, sym("f")), op_listify(nullptr));
    OpNode *sum = op_build(OP_ADD, 2, concat, call);
    Subroutine *sub = define_subroutine(copy_string("f"), block(stmt(sum)));
    ASSERT_NE(sub->save_list, nullptr);
    Array *saved = sub->save_list;
    ASSERT_EQ(saved->fill, 1);
    // Entries start at index 1, so a fill of 1 means one saved value. It is the result scalar of
    // the concatenation: the inner call computes its own concatenation into the same scalar, and
    // without saving it the outer addition would use the inner text.
    EXPECT_EQ(saved->elements[1], concat->target);
    // f() + ($a . $b): nothing waits
    concat = op_build(OP_CONCAT, 2, var("a"), var("b"));
    call = op_build(OP_SUBR, 2, op_item(A_WORD, sym("f")), op_listify(nullptr));
    sub = define_subroutine(copy_string("f"), block(stmt(op_build(OP_ADD, 2, call, concat))));
    // Here the call has finished before the concatenation is computed, so nothing can be
    // overwritten. The list exists but has no entry after index 0.
    EXPECT_EQ(sub->save_list->fill, 0);
    symbol_clear(sym("f"));
}

int program_function(int, i32 top, i32) { return top; }

TEST_F(CommandTest, ProgramSubroutinesNeedTheirNameUnlessAllSymbolsAreCreated) {
    create_all_symbols = false;
    EXPECT_EQ(define_program_subroutine("pal'nothing_yet", 3, program_function, "palf"),
              nullptr);
    // Called for its side effect: looking the name up creates the symbol, which stands for a
    // script that mentions this subroutine.
    sym("pal'box");
    Subroutine *sub = define_program_subroutine("pal'box", 3, program_function, "palf");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->user_index, 3);
    EXPECT_EQ(sub->user_function, program_function);
    EXPECT_EQ(sub->file, symbol_for_file("palf"));
    create_all_symbols = true;
    EXPECT_NE(define_program_subroutine("pal'other", 4, program_function, "palf"), nullptr);
    // A global switch, put back so that later tests do not define subroutines nobody asked for.
    create_all_symbols = false;
    symbol_clear(sym("pal'box"));
    symbol_clear(sym("pal'other"));
}

TEST_F(CommandTest, DebuggerHooksTheFirstStatementOfEachLine) {
    debugger_enabled = true;
    Symbol *file = compile_position.file;
    symbol_add_array(file);
    for (int line = 1; line <= 6; line++)
        array_store(symbol_array(file), line, scalar_make("text\n", 0));
    compile_position.line = 3;
    Command *one = make_simple_command(expr_cmd, nullptr, nullptr, print());
    Command *two = make_simple_command(expr_cmd, nullptr, nullptr, print());
    Command *first = block(list({one, two}));
    // The head is now the hook, placed before the first statement so that the debugger is called
    // before anything on the line runs.
    ASSERT_NE(first, one);
    EXPECT_TRUE(first->flags & CF_DEBUG_HOOK);
    // The hook holds a call to DB'DB as its condition, but starts on a path that stands for a line
    // without a breakpoint.
    EXPECT_EQ(kind(first), fast_no_breakpoint);
    EXPECT_EQ(first->line, 3);
    EXPECT_EQ(first->next, one);
    EXPECT_EQ(one->next, two);  // the second statement on line 3 has none
    ASSERT_EQ(first->condition->op, OP_SUBR);
    EXPECT_EQ(first->condition->arg[1].kind & A_MASK, A_WORD);
    EXPECT_EQ(first->condition->arg[1].p.sym, sym("DB'DB"));
    Scalar *line = symbol_array(file)->elements[3];
    EXPECT_TRUE(line->number_valid);
    ASSERT_NE(line->magic, nullptr);
    // The source line points to its hook, so a change to the line's scalar can reach the command
    // that has to react to it.
    EXPECT_EQ(line->magic->value.pointer, first);

    // sub f { ... } from line 2 to line 5
    subroutine_line = 2;
    compile_position.line = 5;
    define_subroutine(copy_string("f"), first);
    Hash *subs = symbol_hash(sym("DB'sub"));
    ASSERT_NE(subs, nullptr);
    Scalar *where = hash_fetch(subs, "main'f", 6, false);
    ASSERT_NE(where, &scalar_undef);
    EXPECT_STREQ(scalar_to_string(where), "test.wk:2-5");
    subroutine_line = 0;
    symbol_clear(sym("f"));
    EXPECT_EQ(line->magic->value.pointer, nullptr);  // the freed hook is forgotten
}

TEST_F(CommandTest, StatementsTakeThePendingLine) {
    compile_position.line = 9;
    statement_line = 4;
    Command *c = stmt(print());
    EXPECT_EQ(c->line, 4);
    EXPECT_EQ(statement_line, 65535);
    Command *d = stmt(print());
    EXPECT_EQ(d->line, 9);
    EXPECT_EQ(d->file, compile_position.file);
    EXPECT_EQ(d->package, main_package);
    free_commands(block(list({c, d})));
}

TEST_F(CommandTest, FormatsReplaceTheirOldLines) {
    // Zeroed memory matters: the links and fields not set below must be null when the format is
    // released.
    FormatLine *line = static_cast<FormatLine *>(mem_calloc(1, sizeof(FormatLine)));
    line->literal = copy_string("text\n");
    line->values_text = scalar_make("$a);", 0);
    define_format(sym("STDOUT"), line);
    EXPECT_EQ(symbol_format(sym("STDOUT")), line);
    FormatLine *other = static_cast<FormatLine *>(mem_calloc(1, sizeof(FormatLine)));
    other->value_expr = op_build(OP_ITEM, 1, op_build(OP_ADD, 2, var("a"), var("b")));
    // Defining the format again hands over the new lines and releases the old ones, so `line` must
    // not be touched after this.
    define_format(sym("STDOUT"), other);
    EXPECT_EQ(symbol_format(sym("STDOUT")), other);
    // A null list removes the format and releases the last lines.
    define_format(sym("STDOUT"), nullptr);
}

// ---------------------------------------------------------------------------------------
// Syntax errors
// Catches a report naming the wrong file, line or next tokens, and a runaway string not hinted.

TEST_F(CommandTest, SyntaxErrorsNameTheFileLineAndWhatCameNext) {
    compile_position.line = 7;
    // The literal is split after \xa8 because a hex escape takes all hex digits that follow, and
    // the 'b' and 'a' of "bar" are such digits.
    char buffer[] = "  foo \xa8" "bar baz";
    // With no token text to quote, the report has to fall back on the lookahead token's number.
    scan_pos = token_start = prev_token_start = nullptr;
    struct {
        int token;
        const char *context;
    } lookahead[] = {
        {0, "at EOF"}, {'x', "next char x"}, {3, "next char ^C"}, {300, "next token ???"},
        {127, "at EOF"},
    };
    for (auto &k : lookahead) {
        // Reports add up in $@, so it is emptied before each one to compare a single message.
        scalar_set_text(symbol_value(sym("@")), "", 0);
        lookahead_token = k.token;
        EXPECT_EQ(report_syntax_error("parse error"), 0);
        EXPECT_EQ(reports(), std::string("parse error in file test.wk at line 7, ") + k.context + "\n");
    }
    // two tokens: from the one before last (spaces skipped), high bits cleared
    prev_token_start = buffer;
    // Offset 6 is the \xa8 after two spaces, "foo" and another space; offset 10 is just past
    // "bar". Clearing the high bit turns 0xa8 into 0x28, the '(' in the expected text. The
    // lookahead token still holds 127 from the loop, so the quoted text takes precedence.
    token_start = buffer + 6;
    scan_pos = buffer + 10;
    scalar_set_text(symbol_value(sym("@")), "", 0);
    report_syntax_error("parse error");
    EXPECT_EQ(reports(), "parse error in file test.wk at line 7, next 2 tokens \"foo (bar\"\n");
    // one token
    prev_token_start = token_start;
    scalar_set_text(symbol_value(sym("@")), "", 0);
    report_syntax_error("parse error");
    // With both starts equal only one token is quoted, and its high bit is kept as it stands in
    // the source.
    EXPECT_EQ(reports(), "parse error in file test.wk at line 7, next token \"\xa8" "bar\"\n");
    scan_pos = token_start = prev_token_start = nullptr;
    // Five reports from the table and two with quoted text.
    EXPECT_EQ(syntax_error_count, 7);
}

TEST_F(CommandTest, RunawayStringsAreHinted) {
    compile_position.line = 12;
    lookahead_token = 0;
    scan_pos = token_start = prev_token_start = nullptr;
    string_start_line = 4;
    // The string ends on the line of the error and began eight lines earlier, which is what makes
    // it a likely cause. Both delimiters are shown in the hint, hence the pair of quotes.
    string_end_line = 12;
    string_open_char = '"';
    string_close_char = '"';
    report_syntax_error("parse error");
    EXPECT_EQ(reports(), "parse error in file test.wk at line 12, at EOF\n"
                         "  (Might be a runaway multi-line \"\" string starting on line 4)\n");
    string_start_line = string_end_line = 0;
}

// ---------------------------------------------------------------------------------------
// Freeing
// Catches a freed tree that keeps memory, and a tenth error that does not stop the run.

// One of everything construction makes: if chains and switch tables, loops with next and
// continue blocks, foreach over a hidden array, patterns of every kind, split into an
// array, list assignments, local, substr targets, a flip-flop's copies, subroutines with
// return and formats.
void build_and_free_everything() {
    Symbol *in = sym("STDIN");
    Command *chain = if_chain({op_build(OP_SEQ, 2, var("x"), str("a")),
                               op_build(OP_SEQ, 2, var("x"), str("b")),
                               op_build(OP_SEQ, 2, var("x"), str("c"))},
                              true);
    Command *numbers = if_chain({op_build(OP_EQ, 2, var("n"), num(1)),
                                 op_build(OP_EQ, 2, var("n"), num(2)),
                                 op_build(OP_GT, 2, var("n"), num(3))},
                                false);
    Command *inner = while_loop(op_item(A_READ, in),
                                block(list({stmt(op_build(OP_NEXT, 0)),
                                            guarded(print(), match("x", PAT_CONSTANT_IS_ALL))})),
                                block(stmt(print())), "L");
    Symbol *hidden = symbol_add_array(symbol_generate());
    Command *copy = stmt(op_lvalue(op_build(
        OP_ASSIGN, 2, op_build(OP_ARRAY, 1, op_item(A_STAB, hidden)),
        op_wrap_list_valued(op_listify(op_build(OP_COMMA, 2, num(1), str("two")))))));
    Command *each = finish_loop(make_foreach(
        sym("i"), make_compound_command(while_cmd, 0,
                                        op_build(OP_ARRAY, 1, op_item(A_STAB, hidden)),
                                        block(stmt(print())), nullptr)));
    OpNode *split = op_lvalue(op_build(
        OP_ASSIGN, 2, op_build(OP_ARRAY, 1, var("f")),
        op_bind(OP_MATCH, var("s"), op_split(sym("_"), match(",", 0x0c), nullptr))));
    OpNode *swap = op_lvalue(op_build(OP_ASSIGN, 2,
                                      op_listify(op_build(OP_COMMA, 2, var("a"), var("b"))),
                                      op_listify(op_build(OP_COMMA, 2, var("b"), var("a")))));
    OpNode *local = op_lvalue(op_mark_local(op_build(
        OP_ASSIGN, 1, op_mark_local(op_wrap_list_valued(op_listify(op_build(
                          OP_COMMA, 2, var("a"), op_build(OP_AELEM, 2, var("a"), var("i")))))))));
    OpNode *substr = op_lvalue(op_build(OP_ASSIGN, 2,
                                        op_build(OP_SUBSTR, 3, var("s"), num(1), num(2)), str("x")));
    OpNode *subst = op_bind(OP_MATCH, var("s"),
                            op_build_match(OP_SUBST, var("_"), pattern("q", PAT_FLOATING_CONSTANT)));
    OpNode *runtime = op_bind(OP_NMATCH, var("s"),
                              op_item(A_DOUBLEQUOTE, scalar_make("a$b", 0)));
    OpNode *range = op_build(OP_FLIP_OR_RANGE, 4,
                             match("a", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL),
                             match("b", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL));
    range->op = OP_FLIP;
    Command *flip = guarded(print(), range);
    // Prepares the saved start and end tests, so that freeing also has to find the commands hidden
    // in the uncounted slots.
    optimize_condition(flip, 1, true);
    Command *rest = list({stmt(split), stmt(swap), stmt(local), stmt(substr), stmt(subst),
                          guarded(print(), runtime), flip,
                          stmt(op_build(OP_EVAL, 1, op_command(block(stmt(print()))))),
                          stmt(op_build(OP_TRANS, 2, var("_")))});
    // `rest` is a list already, so all of its statements must be joined on and freed with the
    // others.
    Command *program = block(list({chain, numbers, inner, copy, each, rest, stmt(num(1))}));
    free_commands(program);

    Command *body = block(list({guarded(op_build(OP_RETURN, 2, op_item(A_WORD, nullptr), var("x")),
                                        var("y")),
                                stmt(op_build(OP_ADD, 2, op_build(OP_CONCAT, 2, var("a"), var("b")),
                                              op_build(OP_SUBR, 2, op_item(A_WORD, sym("g")))))}));
    // Defining g again each round must release the body from the round before. One body stays
    // alive between rounds, which keeps the heap level and not empty.
    define_subroutine(copy_string("g"), body);
    FormatLine *line = static_cast<FormatLine *>(mem_calloc(1, sizeof(FormatLine)));
    line->literal = copy_string("text\n");
    line->value_expr = op_build(OP_ITEM, 1, op_build(OP_ADD, 2, var("a"), var("b")));
    define_format(sym("F"), line);
    // Nothing is executed here, so temporaries made during construction would pile up and look
    // like a leak.
    temps_free_to(-1);  // what the executor does before each statement
}

TEST_F(CommandTest, FreeingATreeReleasesEverythingItOwns) {
    // The first rounds let symbol tables and other growing stores reach their final size; measured
    // from the start, that growth would count as a leak.
    for (int i = 0; i < 100; i++) build_and_free_everything();  // tables reach their size
    size_t before = heap_in_use();
    for (int i = 0; i < 200; i++) build_and_free_everything();
    size_t after = heap_in_use();
    // 512 bytes over 200 rounds is less than 3 bytes a round. Even one lost 8-byte block per round
    // would make 1600 and fail, while a single late growth of a small table is tolerated.
    EXPECT_LE(after, before + 512) << "grew by " << (after - before) << " bytes in 200 rounds";
    symbol_clear(sym("g"));
    define_format(sym("F"), nullptr);
}

// Uses no fixture: the statement runs in a child process and does its own setup, so the exit and
// the changed globals do not touch the other tests.
TEST(CommandDeathTest, TheTenthSyntaxErrorStopsTheRun) {
    // Eleven calls are made but ten reports are expected, followed by the closing message and the
    // end of the output. If the tenth call returned, the eleventh would add to the text and the
    // pattern would no longer fit. WIFEXITED also demands a regular exit, so dying from a signal
    // does not count.
    EXPECT_EXIT(
        {
            fixture_packages();
            eval_depth = 0;
            syntax_error_count = 0;
            lookahead_token = 0;
            for (int i = 0; i < 11; i++) report_syntax_error("parse error");
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        "(parse error in file test.wk at line 1, at EOF\n){10}test.wk has too many errors.\n$");
}

}  // namespace
