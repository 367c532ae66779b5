// The parser's results and its life cycle: where the statement list goes, the three result
// codes, error recovery and reports, and that parse can run again after it has returned
// (interpolated strings are compiled by running it at run time).
// Catches statements sent to the wrong tree, errors miscounted, a parser that runs only once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "fixture.h"

namespace {

class ParserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture_packages();
        compile_state_reset();
        eval_depth = 1;  // reports go to $@, the list to eval_tree
        at_symbol = symbol_lookup("@", SYMBOL_CREATE);
    }
    void TearDown() override {
        for (Command *list : built) free_commands(list);
        eval_depth = 0;
        eval_tree = main_program = nullptr;
    }

    // Compiles text held whole in the buffer, as eval does; the lists built are freed
    // when the test ends.
    int parse_text(const std::string &text) {
        scalar_set_text(line_buffer, text.data(), u32(text.size()));
        lex_point_at_buffer();
        eval_tree = nullptr;
        main_program = nullptr;
        syntax_error_count = 0;
        scalar_set_text(symbol_value(at_symbol), "", 0);
        int result = parse();
        if (eval_tree) built.push_back(eval_tree);
        if (main_program) built.push_back(main_program);
        return result;
    }

    std::vector<Command *> built;

    static int list_length(Command *first) {
        int n = 0;
        for (Command *c = first; c; c = c->next) n++;
        return n;
    }
};

// The list of an eval text goes to eval_tree, by its first Command; main_program is left.
TEST_F(ParserTest, EvalTextGoesToEvalTree) {
    ASSERT_EQ(parse_text("$x = 1; $y = 2;\n"), PARSE_ACCEPTED);
    EXPECT_EQ(syntax_error_count, 0);
    ASSERT_NE(eval_tree, nullptr);
    EXPECT_EQ(eval_tree->head, eval_tree);
    EXPECT_EQ(eval_tree->kind, expr_cmd);
    EXPECT_EQ(list_length(eval_tree), 2);
    EXPECT_EQ(main_program, nullptr);
}

// A second and a third parse start afresh and build their own lists.
TEST_F(ParserTest, RunsAgainAfterReturning) {
    ASSERT_EQ(parse_text("$a = 1;\n"), PARSE_ACCEPTED);
    Command *first = eval_tree;
    ASSERT_EQ(parse_text("$b = 2; $c = 3; $d = 4;\n"), PARSE_ACCEPTED);
    ASSERT_NE(eval_tree, nullptr);
    EXPECT_NE(eval_tree, first);
    EXPECT_EQ(list_length(eval_tree), 3);
    // A failed parse leaves nothing behind that disturbs the next one.
    EXPECT_EQ(parse_text("if ($x) {\n"), PARSE_FAILED);
    ASSERT_EQ(parse_text("$e = 5;\n"), PARSE_ACCEPTED);
    EXPECT_EQ(syntax_error_count, 0);
    EXPECT_EQ(list_length(eval_tree), 1);
}

// With eval_depth 0 the list is the main program.
TEST_F(ParserTest, MainScriptGoesToMainProgram) {
    eval_depth = 0;
    ASSERT_EQ(parse_text("$x = 1;\n"), PARSE_ACCEPTED);
    ASSERT_NE(main_program, nullptr);
    EXPECT_EQ(main_program->kind, expr_cmd);
}

// A recovered error is reported and counted, but the parse itself is accepted.
TEST_F(ParserTest, RecoveredErrorIsCountedNotFatal) {
    EXPECT_EQ(parse_text("$a == $b == $c; $d = 1;\n"), PARSE_ACCEPTED);
    EXPECT_EQ(syntax_error_count, 1);
    EXPECT_NE(reports().find("parse error in file test.wk"), std::string::npos) << reports();
}

// Errors closer than three shifted tokens are absorbed; farther ones are reported.
TEST_F(ParserTest, CloseErrorsAreAbsorbed) {
    parse_text("1 == 2 == 3; 4 ) ;\n");
    EXPECT_EQ(syntax_error_count, 1) << reports();
    parse_text("1 == 2 == 3; $x = 4 ) ;\n");
    EXPECT_EQ(syntax_error_count, 2) << reports();
}

// End of input while recovering leaves no state to resume from.
TEST_F(ParserTest, EndOfInputInsideBlockFails) {
    EXPECT_EQ(parse_text("while (1) { $x = 1;\n"), PARSE_FAILED);
    EXPECT_EQ(syntax_error_count, 1);
}

// The stacks stop at 300 entries.
TEST_F(ParserTest, DeepNestingOverflowsTheStack) {
    std::string deep = "$x = " + std::string(300, '(') + "1" + std::string(300, ')') + ";\n";
    EXPECT_EQ(parse_text(deep), PARSE_STACK_OVERFLOW);
    EXPECT_NE(reports().find("parser stack overflow"), std::string::npos) << reports();
    // Nesting that fits within the grown stacks (more than the first 200 entries) is fine.
    std::string fits = "$x = " + std::string(250, '(') + "1" + std::string(250, ')') + ";\n";
    EXPECT_EQ(parse_text(fits), PARSE_ACCEPTED) << reports();
    EXPECT_EQ(syntax_error_count, 0);
}

// The words a default reduction must see in the statement state: a label at the very
// start and after a completed statement, and an operator after a hash subscript.
TEST_F(ParserTest, ExpectationIsSetBeforeTheNextToken) {
    ASSERT_EQ(parse_text("L1: while (1) { last L1; } $x = 1; L2: { last L2; }\n"),
              PARSE_ACCEPTED);
    EXPECT_EQ(syntax_error_count, 0) << reports();
    ASSERT_NE(eval_tree, nullptr);
    ASSERT_NE(eval_tree->label, nullptr);
    EXPECT_STREQ(eval_tree->label, "L1");
    ASSERT_EQ(parse_text("$r = $h{'a'} / 2 + $h{b} % 3;\n"), PARSE_ACCEPTED);
    EXPECT_EQ(syntax_error_count, 0) << reports();
}

}  // namespace
