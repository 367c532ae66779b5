// The switch handler's settings: input separators of -0, output separators of -l, the
// in-place extension of -i, and where handling continues within one argument.
// Catches a switch setting the wrong separator or extension, or stopping within its argument.
#include <gtest/gtest.h>

#include <string>

#include <cstdlib>
#include <vector>

#include "driver/driver.h"
#include "fixture.h"

namespace {

std::string separator_text(const InputSeparator &s) { return std::string(s.text, s.length); }

TEST(Switches, ZeroSelectsTheInputSeparator) {
    struct Case {
        const char *text;
        std::string expect;
        int character;
        bool paragraph;
        size_t consumed;
    } cases[] = {
        {"0", std::string(1, '\0'), 0, false, 1},   // -0 alone: the NUL character
        {"00", "\n\n", '\n', true, 2},              // paragraph mode
        {"0777", "", 0777, false, 4},               // whole-file mode: nothing matches
        {"012", "\n", '\n', false, 3},
        {"0351", "\351", 0351, false, 4},           // a byte above 127 is a separator too
        {"012345", "\123", 0123, false, 4},         // at most four digits are read
    };
    for (const Case &c : cases) {
        const char *next = process_switch(c.text);
        EXPECT_EQ(separator_text(switch_separator), c.expect) << c.text;
        EXPECT_EQ(switch_separator.character, c.character) << c.text;
        EXPECT_EQ(switch_separator.paragraph, c.paragraph) << c.text;
        EXPECT_EQ(next, c.text + c.consumed) << c.text;
    }
}

TEST(Switches, LineEndCopiesTheSeparatorOrReadsOctal) {
    process_switch("00");
    const char *next = process_switch("l");
    ASSERT_NE(output_record_separator, nullptr);
    EXPECT_EQ(std::string(output_record_separator->text, output_record_separator->length), "\n\n");
    EXPECT_TRUE(line_end_mode);
    EXPECT_EQ(*next, '\0');
    const char *text = "l015n";
    next = process_switch(text);
    EXPECT_EQ(std::string(output_record_separator->text, output_record_separator->length), "\r");
    EXPECT_EQ(next, text + 4);  // the n is handled next
    process_switch("l12");
    EXPECT_EQ(std::string(output_record_separator->text, output_record_separator->length), "\n");
}

TEST(Switches, InPlaceExtensionEndsAtWhiteSpace) {
    EXPECT_EQ(process_switch("i.bak -w"), nullptr);
    EXPECT_STREQ(inplace_extension, ".bak");
    process_switch("i");
    EXPECT_STREQ(inplace_extension, "");
    process_switch("i.\xe9t\xe9 x");  // bytes above 127 are never white space
    EXPECT_STREQ(inplace_extension, ".\xe9t\xe9");
}

TEST(Switches, LettersContinueWithinOneArgument) {
    loop_mode = print_loop_mode = warnings_enabled = false;
    const char *text = "nwp";
    const char *next = process_switch(text);
    EXPECT_EQ(next, text + 1);
    next = process_switch(next);
    next = process_switch(next);
    EXPECT_TRUE(loop_mode && warnings_enabled && print_loop_mode);
    EXPECT_EQ(process_switch(" -n"), nullptr);  // white space ends the #! line's switches
}

}  // namespace

namespace {

// @INC: -I directories from the command line come first (attached or as the next
// argument), then WICKLIB's pieces (empty pieces skipped), the library folder and ".".
TEST(Switches, IncludePathOrder) {
    fixture_main_package();
    compiling = true;
    inc_symbol = symbol_add_array(symbol_lookup("INC", SYMBOL_CREATE));
    array_clear(symbol_array(inc_symbol));
    if (!include_options) include_options = scalar_make("", 0);
    const char *args[] = {"wick", "-I", "first", "-Isecond", "-w", "script", "arg"};
    std::vector<char *> argv;
    for (const char *a : args) argv.push_back(const_cast<char *>(a));
    setenv("WICKLIB", "lib1;;lib2;", 1);
    int script = parse_switches((int)argv.size(), argv.data());
    build_include_path();
    unsetenv("WICKLIB");
    EXPECT_EQ(script, 5);
    std::vector<std::string> got;
    Array *inc = symbol_array(inc_symbol);
    for (i32 i = 0; i <= array_length(inc); i++) {
        Scalar *s = array_fetch(inc, i, false);
        got.emplace_back(s->text, s->length);
    }
    std::vector<std::string> expect = {"first", "second", "lib1", "lib2", WICK_LIBRARY_DIR, "."};
    EXPECT_EQ(got, expect);
    // The preprocessor sees the -I switches as written.
    EXPECT_EQ(std::string(include_options->text, include_options->length), "-I first -Isecond ");
}

}  // namespace
