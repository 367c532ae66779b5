// sort with a comparison routine makes no allocation per comparison: after a first run
// (which makes the sort stack and grows the temporaries list), sorting 3000 values with a
// named subroutine, one that returns, and a block takes only a handful of requests, so a
// request that fails after a few of them is never reached.
// Catches a comparison that copies, allocates a frame or grows a stack on every call.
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

class SortTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_packages();
        line_buffer = scalar_new(80);
        script_stream = nullptr;
        eval_depth = 1;
        loop_top = -1;
        current_frame = nullptr;
        temps_base = temps_top;
        at_symbol = symbol_lookup("@", SYMBOL_CREATE);
    }
    void TearDown() override {
        for (Command *list : built) free_commands(list);
        unwind_save_stack(-1);
        temps_free_to(temps_base);
        eval_depth = 0;
        eval_tree = main_program = nullptr;
    }

    // Compiles text as eval does; the statement list.
    std::vector<Command *> built;
    Command *compile(const std::string &text) {
        scalar_set_text(line_buffer, text.data(), u32(text.size()));
        lex_point_at_buffer();
        eval_tree = nullptr;
        syntax_error_count = 0;
        EXPECT_EQ(parse(), PARSE_ACCEPTED) << text;
        built.push_back(eval_tree);
        return eval_tree;
    }

    static void run(Command *list) {
        cmd_exec(list, CONTEXT_SCALAR, -1);
        temps_free_to(temps_base);
    }

    static double number(const char *name) {
        return scalar_to_number(symbol_value(symbol_lookup(name, SYMBOL_CREATE)));
    }
};

TEST_F(SortTest, ComparisonsAllocateNothing) {
    run(compile("sub by { $a + 0 <=> $b + 0; }\n"
                "sub backwards { return $b <=> $a; }\n"
                "for ($i = 0; $i < 3000; $i++) { push(@list, ($i * 7919) % 3001); }\n"));
    Command *sorts = compile("$low = (sort by @list)[0];\n"
                             "$high = (sort backwards @list)[0];\n"
                             "$block = (sort { $a * 1 <=> $b * 1 } @list)[0];\n");
    run(sorts);  // the first run makes what every later sort reuses
    ASSERT_EQ(number("low"), 0);
    ASSERT_EQ(number("high"), 3000);
    EXPECT_EXIT(
        {
            // About 30000 comparisons: one request each would reach the failing one.
            mem_fail_after(12);
            run(sorts);
            mem_fail_after(0);
            bool right = number("low") == 0 && number("high") == 3000 && number("block") == 0;
            exit(right ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
