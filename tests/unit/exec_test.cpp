// The statement executor and subroutine calls on statement lists built by hand: loop rings
// left by last, jumps taken directly and by unwinding (which must agree and leave the
// stacks as they were), return in both contexts, @_ aliasing, the frame put back when an
// error unwinds a call, the goto search, list assignment, and the recursion limit.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "exec/operations.h"
#include "front/construct.h"
#include "host/host.h"
#include "trees.h"
#include "fixture.h"

namespace {

using namespace tree;

OpNode *node(u16 op, std::initializer_list<Arg> args) { return build(op, args); }

// The increment rides on the argument: its flags bump the variable as it is fetched, so the
// surrounding OP_ITEM has nothing to do but yield the result.
OpNode *increment(const char *name) { return node(OP_ITEM, {lval(name, FLAG_PREFIX | FLAG_INCREMENT)}); }
OpNode *less(const char *name, double limit) { return node(OP_LT, {var(name), num(limit)}); }
// Without a label the node has no arguments, and the jump applies to the innermost loop.
OpNode *jump(u16 op, const char *label = nullptr) {
    return label ? node(op, {held(lit(label))}) : node(op, {});
}

constexpr u16 EVALUATE = fast_evaluate;

// What the tests build lives as long as a compiled script's tree: kept reachable (in a
// vector that is never destroyed) so that the leak check sees only real leaks.
std::vector<void *> &kept = *new std::vector<void *>;

Command *command(u8 kind) {
    Command *c = (Command *)mem_calloc(1, sizeof(Command));
    kept.push_back(c);
    c->kind = kind;
    c->line = 1;
    c->file = compile_position.file;
    c->package = main_package;
    return c;
}
// A plain statement: its expression is evaluated as the condition.
Command *statement(OpNode *e, u16 extra = 0) {
    Command *c = command(expr_cmd);
    c->condition = e;
    c->flags = CF_TEST_CONDITION | EVALUATE | extra;
    return c;
}
// `body if cond` (or unless, with CF_INVERTED).
Command *guarded(OpNode *body, OpNode *cond, u16 extra = 0) {
    // Here the condition decides and body_expr is evaluated on success, whereas statement() leaves
    // body_expr null and evaluates its expression as the condition itself.
    Command *c = command(expr_cmd);
    c->condition = cond;
    c->body.simple.body_expr = body;
    c->flags = CF_TEST_CONDITION | EVALUATE | extra;
    return c;
}
// Links the commands in order and points each one's head at the first. The list must not be empty,
// because the first element is read before the loop. The last command's next is left as it was, so
// a fresh command ends the list with null.
Command *list(std::initializer_list<Command *> cs) {
    Command *first = *cs.begin(), *prev = nullptr;
    for (Command *c : cs) {
        c->head = first;
        if (prev) prev->next = c;
        prev = c;
    }
    return first;
}
// A loop whose body ring ends with the test `last unless cond`, as finish_loop builds it.
Command *loop(const char *label, OpNode *cond, std::initializer_list<Command *> body) {
    Command *w = command(while_cmd);
    w->label = label ? copy_string(label) : nullptr;
    w->condition = cond;
    w->flags = CF_TEST_CONDITION | EVALUATE;
    // The same condition node serves twice: in the while command for the test on entry, and here
    // for the test after each pass. The inversion turns the jump into `last unless cond`.
    Command *exit_test = guarded(jump(OP_LAST), cond, CF_INVERTED);
    Command *first = *body.begin(), *prev = nullptr;
    for (Command *c : body) {
        c->head = first;
        if (prev) prev->next = c;
        prev = c;
    }
    // Closes the ring: last body command, exit test, first body command again. The next pointers
    // never reach null, so the loop ends through a jump and not by running off the list.
    prev->next = exit_test;
    exit_test->head = first;
    exit_test->next = first;
    w->body.compound.true_branch = first;
    // The exit test is also reachable from the while command itself, without walking the body to
    // find it.
    w->body.compound.else_branch = exit_test;
    return w;
}
// Bodies that use return are defined with with_return set, which puts them inside a block labelled
// _SUB_ for the return to leave. Its CF_VALUE_WANTED flag lets the block hand a value on to the
// caller. Other bodies are stored bare. An earlier definition under the same name is simply
// overwritten in the symbol.
Subroutine *define(const char *name, Command *body, bool with_return) {
    if (with_return) {
        Command *wrapper = command(block_cmd);
        wrapper->label = copy_string("_SUB_");
        wrapper->flags = CF_VALUE_WANTED;
        wrapper->head = wrapper;
        wrapper->body.compound.true_branch = body;
        body = wrapper;
    }
    Subroutine *sub = (Subroutine *)mem_calloc(1, sizeof(Subroutine));
    sub->body = body;
    symbol_subroutine(sym(name)) = sub;
    return sub;
}
OpNode *call(const char *name, std::initializer_list<Arg> args) {
    return node(OP_SUBR, {word(sym(name)), expr(node(OP_LIST, args), FLAG_LIST)});
}

double number(const char *name) { return scalar_to_number(symbol_value(sym(name))); }

class ExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_packages();
        eval_depth = 0;
        loop_top = -1;
        current_frame = nullptr;
        goto_target = nullptr;
        temps_base = temps_top;
    }
    void TearDown() override {
        unwind_save_stack(-1);
        temps_free_to(temps_base);
        eval_depth = 0;
        loop_top = -1;
    }
    // Runs a list in scalar context at the bottom of the stack; the single result.
    static std::string run(Command *c) {
        i32 top = cmd_exec(c, CONTEXT_SCALAR, -1);
        EXPECT_EQ(top, 0);
        return text_of(stack_vector()[0]);
    }
};

// ---------------------------------------------------------------------------------------
// Loops and jumps
// Catches a direct jump and an unwinding one that disagree, or that leave the stacks changed.

TEST_F(ExecTest, LoopRingEndsThroughItsExitTest) {
    // while ($i < 3) { ++$i; }
    Command *w = loop(nullptr, less("i", 3), {statement(increment("i"))});
    // With $i unset the entry test sees 0 < 3. The exit test lets the ring go round at 1 and 2,
    // and at 3 it takes the `last`, which must also remove the loop's entry.
    run(list({w}));
    EXPECT_EQ(number("i"), 3);
    EXPECT_EQ(loop_top, -1);
    EXPECT_EQ(save_stack->fill, -1);
}

TEST_F(ExecTest, LastDeliversTheValueOfTheStatementBeforeIt) {
    // { 'seven'; last; 'never'; } as the block's value.
    Command *b = command(block_cmd);
    // The flag makes the block keep its statements' values. The `last` yields none of its own, so
    // 'seven' has to survive the jump.
    b->flags = CF_VALUE_WANTED;
    b->body.compound.true_branch =
        list({statement(node(OP_ITEM, {lit("seven")})), statement(jump(OP_LAST)),
              statement(node(OP_ITEM, {lit("never")}))});
    EXPECT_EQ(run(list({b})), "seven");
    EXPECT_EQ(loop_top, -1);
}

// OUTER: while ($o < 3) { ++$o; while ($i < 100) { ++$i; <jump> } ++$never; }
static Command *nested_next(Command *jumper) {
    // The limit of 100 is far beyond what the tests expect: if the jump failed to leave the inner
    // loop, $i would climb to 100 and ++$never would run.
    Command *inner = loop(nullptr, less("i", 100), {statement(increment("i")), jumper});
    return loop("OUTER", less("o", 3),
                {statement(increment("o")), inner, statement(increment("never"))});
}

TEST_F(ExecTest, NextWithALabelLeavesTheInnerLoopDirectly) {
    run(list({nested_next(statement(jump(OP_NEXT, "OUTER")))}));
    EXPECT_EQ(number("o"), 3);
    EXPECT_EQ(number("i"), 3);  // one pass of the inner loop per outer pass
    EXPECT_EQ(number("never"), 0);
    EXPECT_EQ(loop_top, -1);
    EXPECT_EQ(save_stack->fill, -1);
}

TEST_F(ExecTest, NextWithALabelFromInsideADoBlockUnwinds) {
    // The jump lies behind an evaluated block, so it crosses the evaluator.
    Command *inside = list({statement(jump(OP_NEXT, "OUTER"))});
    run(list({nested_next(statement(node(OP_ITEM, {block(inside)})))}));
    EXPECT_EQ(number("o"), 3);
    EXPECT_EQ(number("i"), 3);
    EXPECT_EQ(number("never"), 0);
    EXPECT_EQ(loop_top, -1);
    EXPECT_EQ(save_stack->fill, -1);
}

TEST_F(ExecTest, RedoRunsTheBodyAgainWithoutTesting) {
    // while ($i < 1) { ++$n; ++$i; redo if $n < 3; }
    Command *w = loop(nullptr, less("i", 1),
                      {statement(increment("n")), statement(increment("i")),
                       guarded(jump(OP_REDO), less("n", 3))});
    // Three runs of the body: $n and $i go 1, 2, 3 together, with redo taken at 1 and 2. Had redo
    // tested the loop condition, 1 < 1 would have ended the loop with both at 1.
    run(list({w}));
    EXPECT_EQ(number("n"), 3);
    EXPECT_EQ(number("i"), 3);
}

TEST_F(ExecTest, AJumpToAMissingLabelIsFatal) {
    eval_depth = 1;
    loop_push("_EVAL_", -1);
    Command *w = loop(nullptr, less("i", 5), {statement(jump(OP_LAST, "NOWHERE"))});
    EXPECT_THROW(cmd_exec(list({w}), CONTEXT_SCALAR, -1), Unwind);
    // The error went to the eval, which found its entry under the loop's.
    EXPECT_EQ(loop_top, 0);
    EXPECT_EQ(reports(), "Bad label: NOWHERE at test.wk line 1.\n");
}

// ---------------------------------------------------------------------------------------
// Subroutine calls
// Catches a frame, @_ or the caller's arguments not put back after a call, also after an error.

TEST_F(ExecTest, ReturnGivesAListOrItsLastValue) {
    // sub three { return ('a', 'b', 'c'); 'never'; }
    define("three",
           list({statement(node(OP_RETURN, {word(nullptr), expr(node(OP_LIST, {lit("a"), lit("b"), lit("c")}), FLAG_LIST)})),
                 statement(node(OP_ITEM, {lit("never")}))}),
           true);
    Command *c = list({statement(call("three", {}), CF_VALUE_WANTED)});
    i32 top = cmd_exec(c, CONTEXT_LIST, -1);
    ASSERT_EQ(top, 2);
    EXPECT_EQ(text_of(stack_vector()[0]) + text_of(stack_vector()[1]) + text_of(stack_vector()[2]), "abc");
    EXPECT_EQ(run(c), "c");
    EXPECT_EQ(loop_top, -1);
    EXPECT_EQ(current_frame, nullptr);
    EXPECT_EQ(symbol_subroutine(sym("three"))->depth, 0);
}

TEST_F(ExecTest, ReturnFromNestedLoopsInASubroutine) {
    // sub find { while ($k < 10) { ++$k; return $k if $k == 4; } 'none'; }
    define("find",
           list({loop(nullptr, less("k", 10),
                      {statement(increment("k")),
                       guarded(node(OP_RETURN, {word(nullptr), var("k", FLAG_LIST)}),
                               node(OP_EQ, {var("k"), num(4)}))}),
                 statement(node(OP_ITEM, {lit("none")}))}),
           true);
    // $k counts 1, 2, 3 and the guard fires at 4. The return then has to leave both the while loop
    // and the _SUB_ block; if it left just the loop, the result would be 'none'.
    EXPECT_EQ(run(list({statement(call("find", {}))})), "4");
    EXPECT_EQ(loop_top, -1);
    EXPECT_EQ(save_stack->fill, -1);
}

TEST_F(ExecTest, ArgumentsAreAliasedAndTheCallersArgumentsComeBack) {
    // sub set { $_[0] = 'changed'; } with @_ of the caller kept aside.
    define("set", list({statement(node(OP_SASSIGN, {{A_LARYSTAB, sym("_")}, lit("changed")}))}),
           false);
    Array *outer_args = symbol_array(symbol_add_array(sym("_")));
    scalar_set_string(symbol_value(sym("x")), "orig");
    run(list({statement(call("set", {var("x", FLAG_LIST)}))}));
    EXPECT_EQ(text_of(symbol_value(sym("x"))), "changed");
    EXPECT_EQ(symbol_array(sym("_")), outer_args);
}

TEST_F(ExecTest, AnErrorInsideACallPutsTheFrameBackWhenTheSaveStackUnwinds) {
    define("fail", list({statement(node(OP_DIE, {word(nullptr), expr(node(OP_LIST, {lit("boom\n")}), FLAG_LIST)}))}),
           false);
    Array *outer_args = symbol_array(symbol_add_array(sym("_")));
    i32 depth = save_stack->fill;
    eval_depth = 1;
    loop_push("_EVAL_", -1);
    EXPECT_THROW(cmd_exec(list({statement(call("fail", {num(1)}))}), CONTEXT_SCALAR, -1), Unwind);
    EXPECT_NE(current_frame, nullptr);
    unwind_save_stack(depth);  // what the eval does
    EXPECT_EQ(current_frame, nullptr);
    EXPECT_EQ(symbol_array(sym("_")), outer_args);
    EXPECT_EQ(symbol_subroutine(sym("fail"))->depth, 0);
    EXPECT_EQ(reports(), "boom\n");
}

TEST_F(ExecTest, ASignalHandlerRunsOnItsOwnStackWithTheSignalName) {
    // sub handler { $got = $_[0]; }
    define("handler", list({statement(node(OP_SASSIGN, {lval("got"), {A_ARYSTAB, sym("_")}}))}),
           false);
    stack_grow(-1, 8);
    Array *stack = value_stack;
    i32 depth = save_stack->fill;
    sub_call_for_signal(sym("handler"), "INT");
    EXPECT_EQ(text_of(symbol_value(sym("got"))), "INT");
    EXPECT_EQ(value_stack, stack);
    EXPECT_EQ(save_stack->fill, depth);
    EXPECT_EQ(current_frame, nullptr);
}

TEST_F(ExecTest, UndefiningARunningSubroutineKeepsItsBodyUntilTheCallEnds) {
    // sub once { undef &once; 'ran'; }
    OpNode *undef = node(OP_UNDEF, {{A_LEXPR | A_HELD, node(OP_SUBR, {word(sym("once")), none()})}});
    define("once", list({statement(undef), statement(node(OP_ITEM, {lit("ran")}))}), false);
    // 'ran' comes from the statement after the undef, so the body must outlive its own removal
    // from the symbol.
    EXPECT_EQ(run(list({statement(call("once", {}))})), "ran");
    EXPECT_EQ(symbol_subroutine(sym("once")), nullptr);
}

// EXPECT_EXIT runs its statement in a child process, so the exit with 255 does not end the test
// program; the message is matched against the child's stderr. The test does not use the ExecTest
// fixture and so prepares the packages itself.
TEST(ExecDeathTest, EndlessRecursionStopsWithAMessage) {
    fixture_packages();
    // sub down { &down; }
    define("down", list({statement(node(OP_SUBR, {word(sym("down")), none()}))}), false);
    EXPECT_EXIT(cmd_exec(list({statement(node(OP_SUBR, {word(sym("down")), none()}))}),
                         CONTEXT_SCALAR, -1),
                ::testing::ExitedWithCode(255), "Recursion too deep: the machine stack is exhausted");
}

// ---------------------------------------------------------------------------------------
// goto
// Catches a label search that misses a label inside a block it must enter.

TEST_F(ExecTest, GotoSearchRunsAnIfBlockFromTheLabel) {
    // if ($never) { ++$a; L: ++$b; } ++$c;  searched for L
    Command *labelled = statement(increment("b"));
    labelled->label = copy_string("L");
    Command *branch = list({statement(increment("a")), labelled});
    Command *cond = command(if_cmd);
    // The condition is false, so normal execution would skip the branch: $b can reach 1 only
    // through the label search.
    cond->condition = node(OP_ITEM, {var("never")});
    cond->flags = CF_TEST_CONDITION | EVALUATE;
    cond->body.compound.true_branch = branch;
    Command *after = statement(increment("c"));
    // Called for its linking alone: cond is followed by after, and both get their head.
    list({cond, after});
    // An if without an else points its else branch at the statement that follows it.
    cond->body.compound.else_branch = after;
    goto_target = copy_string("L");
    // Starting with goto_target set makes the executor search instead of run. ++$a is passed over,
    // the label L ends the search and clears the target, and execution goes on normally through
    // ++$b and ++$c.
    cmd_exec(cond, CONTEXT_SCALAR, -1);
    EXPECT_EQ(goto_target, nullptr);
    EXPECT_EQ(number("a"), 0);
    EXPECT_EQ(number("b"), 1);
    EXPECT_EQ(number("c"), 1);
}

// ---------------------------------------------------------------------------------------
// List assignment
// Catches values overwritten before they are read, wrong counts, and locals not put back.

class AssignTest : public ExecTest {
protected:
    // Pushes the left Scalars, then the right ones, and assigns in the given context.
    static i32 assign(std::initializer_list<Scalar *> left, std::initializer_list<Scalar *> right,
                      int context, u16 flags = 0) {
        // marks holds the index just below the left side, the last left index and the last right
        // index. Two variables and three values fill slots 0 to 4 and give {-1, 1, 4}. do_assign
        // relies on these bounds to tell the sides apart.
        i32 marks[MARK_COUNT] = {-1};
        i32 top = -1;
        for (Scalar *s : left) top = stack_push(top, s);
        marks[1] = top;
        for (Scalar *s : right) top = stack_push(top, s);
        marks[2] = top;
        OpNode *n = node(OP_AASSIGN, {});
        kept.push_back(n);
        n->flags = flags;
        return do_assign(n, context, marks);
    }
    static Scalar *v(const char *name) { return symbol_value(sym(name)); }
    static Scalar *s(const char *t) {
        Scalar *v = scalar_make(t, (u32)strlen(t));
        kept.push_back(v);
        return v;
    }
    // A whole array on the left is represented by a Scalar whose pointer is the array's symbol and
    // whose state says so. The state must be set, since nothing else tells it from an ordinary
    // variable.
    static Scalar *array_marker(const char *name) {
        Scalar *m = scalar_new(0);
        kept.push_back(m);
        m->value.pointer = symbol_add_array(sym(name));
        m->state = STATE_ARRAY_LVALUE;
        return m;
    }
    static Scalar *hash_marker(const char *name) {
        Scalar *m = scalar_new(0);
        kept.push_back(m);
        m->value.pointer = symbol_add_hash(sym(name));
        m->state = STATE_HASH_LVALUE;
        return m;
    }
};

TEST_F(AssignTest, SurplusValuesAreCountedAndDropped) {
    i32 top = assign({v("a"), v("b")}, {s("1"), s("2"), s("3")}, CONTEXT_SCALAR);
    ASSERT_EQ(top, 0);
    EXPECT_EQ(text_of(stack_vector()[0]), "3");
    top = assign({v("a"), v("b")}, {s("4"), s("5"), s("6")}, CONTEXT_LIST);
    ASSERT_EQ(top, 1);  // the two variables
    EXPECT_EQ(stack_vector()[0], v("a"));
    EXPECT_EQ(stack_vector()[1], v("b"));
    EXPECT_EQ(text_of(v("b")), "5");
}

TEST_F(AssignTest, MissingValuesLeaveTheVariablesUndefinedAndListed) {
    // The old value makes the check meaningful: $c must be actively undefined when the values run
    // out, not merely skipped.
    scalar_set_string(v("c"), "old");
    i32 top = assign({v("a"), v("b"), v("c")}, {s("7")}, CONTEXT_LIST);
    ASSERT_EQ(top, 2);
    EXPECT_EQ(stack_vector()[2], v("c"));
    EXPECT_FALSE(scalar_defined(v("c")));
}

TEST_F(AssignTest, SharedVariablesSwapWhenMarkedCommon) {
    scalar_set_string(v("a"), "one");
    scalar_set_string(v("b"), "two");
    assign({v("a"), v("b")}, {v("b"), v("a")}, CONTEXT_SCALAR, FLAG_COMMON);
    EXPECT_EQ(text_of(v("a")) + text_of(v("b")), "twoone");
}

TEST_F(AssignTest, AnArrayTakesTheRestAndTheListMovesDown) {
    i32 top = assign({v("first"), array_marker("rest")}, {s("1"), s("2"), s("3")}, CONTEXT_LIST);
    ASSERT_EQ(top, 2);
    Array *rest = symbol_array(sym("rest"));
    ASSERT_EQ(rest->fill, 1);
    EXPECT_EQ(text_of(rest->elements[0]) + text_of(rest->elements[1]), "23");
    EXPECT_EQ(stack_vector()[1], rest->elements[0]);
}

TEST_F(AssignTest, AHashPairsTheValuesAndDropsAnOddKey) {
    assign({hash_marker("h")}, {s("k"), s("v"), s("odd")}, CONTEXT_SCALAR);
    Hash *h = symbol_hash(sym("h"));
    EXPECT_EQ(text_of(hash_fetch(h, "k", 1, false)), "v");
    EXPECT_EQ(hash_fetch(h, "odd", 3, false), &scalar_undef);
}

TEST_F(AssignTest, AssigningAnAliasArrayGivesItValuesOfItsOwn) {
    Scalar *caller = s("caller");
    Symbol *underscore = sym("_");
    Array *alias = array_alias(underscore, 1, &caller);
    symbol_array(underscore) = alias;
    assign({array_marker("_")}, {s("x"), s("y")}, CONTEXT_SCALAR);
    EXPECT_EQ(text_of(caller), "caller");
    ASSERT_EQ(alias->fill, 1);
    EXPECT_EQ(text_of(alias->elements[1]), "y");
    array_free(alias);  // owns x and y now; the caller's Scalar is untouched
    symbol_array(underscore) = nullptr;
    scalar_free(caller);
}

TEST_F(AssignTest, LocalValuesComeBackWhenTheSaveStackUnwinds) {
    scalar_set_string(v("x"), "outer");
    symbol_array(symbol_add_array(sym("l")));
    array_push(symbol_array(sym("l")), s("kept"));
    i32 depth = save_stack->fill;
    assign({v("x"), array_marker("l")}, {s("inner"), s("new")}, CONTEXT_SCALAR, FLAG_LOCAL);
    EXPECT_EQ(text_of(v("x")), "inner");
    EXPECT_EQ(text_of(symbol_array(sym("l"))->elements[0]), "new");
    unwind_save_stack(depth);
    EXPECT_EQ(text_of(v("x")), "outer");
    EXPECT_EQ(text_of(symbol_array(sym("l"))->elements[0]), "kept");
}

}  // namespace
