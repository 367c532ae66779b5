// Message completion with the script position and the last-read handle, warnings, the exit
// status of a fatal error, and a fatal error inside eval unwinding to its loop entry.
// Catches a message completed with the wrong position or handle, and a wrong exit status.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/driver.h"
#include "exec/exec.h"
#include "tree/tree.h"
#include "host/host.h"
#include "platform/platform.h"
#include "values/values.h"
#include "fixture.h"

namespace {

class MessageTest : public ::testing::Test {
protected:
    Command command{};
    std::string dir;

    void SetUp() override {
        fixture_main_package();
        command.file = symbol_for_file("script.wk");
        command.line = 3;
        current_command = &command;
        last_read_handle = nullptr;
        eval_depth = 0;
        loop_top = -1;
        ASSERT_TRUE(fixture_temp_dir("message", &dir));
    }
    void TearDown() override {
        current_command = nullptr;
        last_read_handle = nullptr;
        eval_depth = 0;
        loop_top = -1;
        ASSERT_EQ(fixture_remove_dir(dir), 0);
    }
    // Makes NAME the last-read handle with LINE lines read.
    static void read_from(const char *name, i32 line) {
        Symbol *sym = symbol_lookup(name, SYMBOL_CREATE);
        if (!symbol_file_handle(sym)) symbol_file_handle(sym) = filehandle_new();
        symbol_file_handle(sym)->line_number = line;
        last_read_handle = sym;
    }
};

struct CompletionCase {
    const char *what;
    u16 line;
    const char *handle;  // last-read handle, or null
    i32 handle_line;
    const char *text;
    const char *expected;
};

const CompletionCase completion_cases[] = {
    {"position then period", 3, nullptr, 0, "boom", "boom at script.wk line 3.\n"},
    {"line 0 gives only the period", 0, nullptr, 0, "boom", "boom.\n"},
    {"newline-terminated text unchanged", 3, "STDIN", 2, "boom\n", "boom\n"},
    {"handle part names STDIN", 3, "STDIN", 2, "boom", "boom at script.wk line 3, <STDIN> line 2.\n"},
    {"the ARGV walk shows <>", 3, "ARGV", 7, "boom", "boom at script.wk line 3, <> line 7.\n"},
    {"handle with no lines read", 3, "INPUT", 0, "boom", "boom at script.wk line 3.\n"},
    {"handle part without a line", 0, "STDIN", 2, "boom", "boom, <STDIN> line 2.\n"},
    {"empty text", 3, nullptr, 0, "", " at script.wk line 3.\n"},
};

// Both the "%s" form (die and warn texts) and a formatted message complete the same way.
TEST_F(MessageTest, CompletionRules) {
    for (const CompletionCase &c : completion_cases) {
        SCOPED_TRACE(c.what);
        command.line = c.line;
        last_read_handle = nullptr;
        if (c.handle) read_from(c.handle, c.handle_line);
        EXPECT_STREQ(build_message("%s", c.text), c.expected);
        EXPECT_STREQ(build_message("%s%s", c.text, ""), c.expected);
    }
}

// No message is cut, however long the text or the formatted result.
TEST_F(MessageTest, LongMessagesArePrintedWhole) {
    std::string text(30000, 'x');
    std::string expected = text + " at script.wk line 3.\n";
    EXPECT_EQ(std::string(build_message("%s", text.c_str())), expected);
    EXPECT_EQ(std::string(build_message("Can't find %s", text.c_str())), "Can't find " + expected);
    EXPECT_EQ(std::string(build_message("%d %s", 12, text.c_str())), "12 " + expected);
}

// A warning goes to standard error at once and leaves errno (`$!`) alone.
TEST_F(MessageTest, WarningGoesToStandardError) {
    std::string file = dir + "/err";
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int saved = dup(2);
    dup2(fd, 2);
    errno = EDOM;
    warn_message("Use of %s", "thing");
    int after = errno;
    dup2(saved, 2);
    close(saved);
    close(fd);
    EXPECT_EQ(after, EDOM);
    EXPECT_EQ(file_contents(file), "Use of thing at script.wk line 3.\n");
}

struct ExitCase {
    int error_number;
    i32 child;
    int status;
};

// The error number wins, then the child's exit code, then 255.
TEST_F(MessageTest, FatalErrorExitStatus) {
    const ExitCase cases[] = {{2, 0, 2}, {0, 256, 1}, {0, 0, 255}, {5, 256, 5}, {0, 0x8000, 128}};
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EXIT(
            {
                child_status = c.child;
                errno = c.error_number;
                fatal_error("boom");
            },
            ::testing::ExitedWithCode(c.status), "^boom at script\\.wk line 3\\.\n$");
    }
}

// Pending standard output comes out before the message, and the -e script is deleted.
TEST_F(MessageTest, FatalErrorFlushesOutputAndRemovesTemporaryScript) {
    std::string out = dir + "/out";
    static char script[256];
    snprintf(script, sizeof script, "%s/wkXXXXXX", dir.c_str());
    int tfd = host_make_temp(script);
    ASSERT_GE(tfd, 0);
    close(tfd);
    EXPECT_EXIT(
        {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            stream_puts("output first\n", host_stdout);
            temporary_script = copy_string(script);
            child_status = 0;
            errno = 0;
            fatal_error("Can't open %s", "x");
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_EQ(file_contents(out), "output first\nCan't open x at script.wk line 3.\n");
    struct stat st;
    EXPECT_NE(stat(script, &st), 0);
}

// Inside eval the text goes to $@ and the innermost "_EVAL_" entry is unwound to; the
// entries above it (loops inside the eval) are popped, and errno is kept.
TEST_F(MessageTest, FatalErrorInsideEvalUnwinds) {
    eval_depth = 2;
    loop_push("_EVAL_", 0);
    i32 inner = loop_push("_EVAL_", 5);
    loop_push(nullptr, 6);
    loop_push("LINE", 7);
    read_from("STDIN", 4);
    errno = EDOM;
    bool caught = false;
    try {
        fatal_error("oops %d", 42);
    } catch (const Unwind &u) {
        caught = true;
        EXPECT_EQ(u.target, inner);
        EXPECT_EQ(u.value, JUMP_EVAL);
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(loop_top, inner);
    EXPECT_EQ(errno, EDOM);
    Symbol *at = symbol_lookup("@", 0);
    ASSERT_NE(at, nullptr);
    EXPECT_STREQ(scalar_to_string(symbol_value(at)), "oops 42 at script.wk line 3, <STDIN> line 4.\n");

    caught = false;
    try {
        fatal_error("%s", "died\n");
    } catch (const Unwind &u) {
        caught = u.target == inner;
    }
    EXPECT_TRUE(caught);
    EXPECT_STREQ(scalar_to_string(symbol_value(at)), "died\n");
}

// An error inside eval with no "_EVAL_" entry left ends the process with "Bad label".
TEST_F(MessageTest, FatalErrorInsideEvalWithoutEntry) {
    EXPECT_EXIT(
        {
            eval_depth = 1;
            loop_push("OUTER", 0);
            child_status = 0;
            errno = 0;
            fatal_error("oops");
        },
        ::testing::ExitedWithCode(255), "^Bad label: _EVAL_ at script\\.wk line 3\\.\n$");
}

TEST_F(MessageTest, AllocationTooLarge) {
    EXPECT_EXIT(allocation_too_large(0x10000), ::testing::ExitedWithCode(1),
                "^Allocation too large: 10000\n$");
}

// The loop stack grows by 128 entries and keeps what was pushed.
TEST_F(MessageTest, LoopStackGrows) {
    static const char *labels[] = {"A", "B", "C"};
    for (i32 i = 0; i < 300; i++) EXPECT_EQ(loop_push(labels[i % 3], i), i);
    EXPECT_EQ(loop_top, 299);
    EXPECT_GE(loop_capacity, 300);
    EXPECT_EQ(loop_capacity % 128, 0);
    EXPECT_STREQ(loop_stack[128].label, labels[128 % 3]);
    EXPECT_EQ(loop_stack[299].value_depth, 299);
    for (int i = 0; i < 301; i++) loop_pop();
    EXPECT_EQ(loop_top, -1);
}

}  // namespace
