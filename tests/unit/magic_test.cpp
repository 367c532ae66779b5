// Reading and storing the special variables, the settings they control, the store actions
// of %ENV, %SIG, $#name, substr targets and breakpoints, and signal delivery.
// Catches a special variable reading or storing the wrong setting, or a store that stays local.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "builtins/hashiter.h"
#include "builtins/match.h"
#include "builtins/subst.h"
#include "driver/driver.h"
#include "exec/exec.h"
#include "tree/tree.h"
#include "host/host.h"
#include "platform/platform.h"
#include "regex/regex.h"
#include "values/values.h"
#include "fixture.h"

namespace {

// Each test drives special variables without running a script. special() binds magic to a symbol,
// a store helper changes the variable's own scalar and then passes it to magic_set, and get()
// reads the setting back through magic_get. The settings are process-wide globals, so a test sees
// what an earlier one left unless SetUp, TearDown or the test itself resets it.
class MagicTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_packages();
        current_pattern = nullptr;
        current_output = nullptr;
        current_output_symbol = nullptr;
        delay_id_changes = 0;
        localizing = false;
        array_base = 0;
    }
    // current_pattern and the output pointers may refer to objects local to a test, so they are
    // cleared before the next one. signal_reset_all puts back default dispositions, which would
    // otherwise stay in force for the whole test process.
    void TearDown() override {
        warnings_enabled = false;
        array_base = 0;
        current_pattern = nullptr;
        current_output = nullptr;
        current_output_symbol = nullptr;
        signal_reset_all();
    }

    // What start-up's attach_name_magic does for a special variable.
    static Symbol *special(const char *name) {
        Symbol *sym = symbol_lookup(name, SYMBOL_CREATE);
        // The flag goes on the symbol's body and the magic on its value scalar. Kind 0 with no key
        // leaves the symbol as the only thing that tells which variable this is.
        symbol_body(sym)->symbol_flags |= SYMBOL_VALUE_MAGIC;
        scalar_attach_magic(symbol_value(sym), sym, 0, nullptr, 0);
        return sym;
    }
    static Scalar *get(Symbol *sym) { return magic_get(symbol_value(sym)->magic); }
    static std::string get_text(Symbol *sym) { return text_of(get(sym)); }
    // Pass n when the text holds a NUL byte, since strlen would stop there. An n of 0 means
    // "measure it", which gives the right answer for the empty string too.
    static void store_text(Symbol *sym, const char *t, u32 n = 0) {
        Scalar *v = symbol_value(sym);
        scalar_set_text(v, t, n ? n : u32(strlen(t)));
        magic_set(v->magic, v);
    }
    static void store_number(Symbol *sym, double x) {
        Scalar *v = symbol_value(sym);
        scalar_set_number(v, x);
        magic_set(v->magic, v);
    }
    static void store_undef(Symbol *sym) {
        Scalar *v = symbol_value(sym);
        // The copy has to leave the magic on v in place, because the next line still reads it.
        scalar_copy(v, &scalar_undef);
        magic_set(v->magic, v);
    }
    // An element of a hash with the element magic the evaluator attaches for a store.
    static Scalar *element(Symbol *sym, const char *key, int kind) {
        // The hash must exist before symbol_hash is used, and the fetch with true creates a
        // missing key. The key is handed to the magic as well, so a store action can tell which
        // element changed.
        symbol_add_hash(sym);
        Scalar *e = hash_fetch(symbol_hash(sym), key, u32(strlen(key)), true);
        scalar_attach_magic(e, sym, kind, key, u32(strlen(key)));
        return e;
    }
    static void store_element(Scalar *e, const char *t) {
        scalar_set_string(e, t);
        magic_set(e->magic, e);
    }
    // $, $\ and $# own their setting Scalars; back to "never set" without leaking them.
    static void release_output_settings() {
        for (Scalar **setting :
             {&output_field_separator, &output_record_separator, &numeric_format}) {
            // An unset setting is a null pointer. Clearing it after the free matters because the
            // next call would free the same Scalar again.
            if (*setting) scalar_free(*setting);
            *setting = nullptr;
        }
    }
    static void (*installed(int host))(int) {
        struct sigaction sa;
        // A null new action makes sigaction a pure query. The argument is the host's signal
        // number, not the number from the signal table.
        sigaction(host, nullptr, &sa);
        return sa.sa_handler;
    }
};

TEST_F(MagicTest, RecordSeparatorModes) {
    Symbol *rs = special("/");
    // Storing the empty string selects paragraph mode: the separator becomes two newlines and the
    // flag is set, while reading the variable still gives the empty string.
    store_text(rs, "");
    EXPECT_TRUE(record_separator.paragraph);
    EXPECT_EQ(std::string(record_separator.text, record_separator.length), "\n\n");
    EXPECT_EQ(record_separator.character, '\n');
    EXPECT_EQ(get_text(rs), "");  // the variable keeps what was stored

    store_text(rs, "ab");
    EXPECT_FALSE(record_separator.paragraph);
    EXPECT_EQ(std::string(record_separator.text, record_separator.length), "ab");
    // For a longer separator the character field holds its last byte, here 'b' of "ab".
    EXPECT_EQ(record_separator.character, 'b');

    store_text(rs, "\xe9");
    // The byte 0xe9 must come out as 233. Taken through a signed char it would be -23.
    EXPECT_EQ(record_separator.character, 233);

    store_undef(rs);
    // 511 lies above the byte range of 0 to 255, so no input byte can equal it. The length stays 1
    // even though there is no real separator text.
    EXPECT_EQ(record_separator.character, 511);
    EXPECT_EQ(record_separator.length, 1u);
    EXPECT_FALSE(record_separator.paragraph);

    store_text(rs, "\n");
    EXPECT_EQ(record_separator.character, '\n');
    EXPECT_EQ(record_separator.length, 1u);
}

TEST_F(MagicTest, OutputSeparatorsAndNumericFormat) {
    // An earlier test may have set these, and the checks below need the never-set state, which
    // reads as an empty string of length 0.
    release_output_settings();
    Symbol *ofs = special(","), *ors = special("\\"), *fmt = special("#");
    EXPECT_EQ(get_text(ofs), "");
    EXPECT_EQ(magic_length(symbol_value(ofs)->magic), 0u);
    EXPECT_EQ(get_text(fmt), "");

    // The explicit length of 3 carries the NUL in the middle; measured with strlen, the text would
    // be cut to "-".
    store_text(ofs, "-\0-", 3);
    store_text(ors, "\n");
    store_text(fmt, "%.2f");
    ASSERT_NE(output_field_separator, nullptr);
    EXPECT_EQ(text_of(output_field_separator), std::string("-\0-", 3));
    EXPECT_EQ(text_of(output_record_separator), "\n");
    EXPECT_EQ(text_of(numeric_format), "%.2f");
    // A later change of the variable's own scalar does not reach the setting.
    scalar_set_string(symbol_value(ofs), "changed");
    EXPECT_EQ(get_text(ofs), std::string("-\0-", 3));
    // magic_length has to agree with the text magic_get returns, so it reports 3 for the setting
    // and not 7 for "changed".
    EXPECT_EQ(magic_length(symbol_value(ofs)->magic), 3u);
    EXPECT_EQ(magic_length(symbol_value(ors)->magic), 1u);
    EXPECT_EQ(get_text(fmt), "%.2f");
    release_output_settings();
}

TEST_F(MagicTest, FlagsAndNumbers) {
    // Three of these names are single control characters written in octal: \027 is 23 (control-W),
    // \006 is control-F and \024 is 20 (control-T).
    Symbol *multi = special("*"), *base = special("["), *warn = special("\027"),
           *status = special("?"), *fd = special("\006"), *start = special("\024");
    store_number(multi, 2);
    EXPECT_TRUE(multiline_matching);
    // The flag follows the truth of the stored value: the number 2 turns it on, and the text "0"
    // turns it off although it is not empty.
    store_text(multi, "0");
    EXPECT_FALSE(multiline_matching);

    store_number(base, 1);
    EXPECT_EQ(array_base, 1);
    EXPECT_EQ(scalar_to_number(get(base)), 1);

    store_number(warn, 1);
    EXPECT_TRUE(warnings_enabled);
    EXPECT_EQ(scalar_to_number(get(warn)), 1);
    store_number(warn, 0);
    EXPECT_FALSE(warnings_enabled);

    // The status is kept whole: 256 reads back as 256 and is not shifted down to an exit code of
    // 1.
    store_number(status, 256);
    EXPECT_EQ(child_status, 256);
    EXPECT_EQ(scalar_to_number(get(status)), 256);
    // SetUp does not reset child_status, so the test does.
    child_status = 0;

    EXPECT_EQ(scalar_to_number(get(fd)), 2);
    // The start time is a 32-bit clock value.
    store_number(start, 1700000000);
    EXPECT_EQ(start_time, 1700000000);
    EXPECT_EQ(scalar_to_number(get(start)), 1700000000);
}

TEST_F(MagicTest, InPlaceExtension) {
    Symbol *ext = special("\011");
    store_text(ext, ".bak");
    // A null pointer and an empty string are different settings here: undef gives null and reads
    // back as undefined, while "" stays a real, empty extension.
    ASSERT_NE(inplace_extension, nullptr);
    EXPECT_STREQ(inplace_extension, ".bak");
    EXPECT_EQ(get_text(ext), ".bak");
    store_undef(ext);
    EXPECT_EQ(inplace_extension, nullptr);
    EXPECT_FALSE(scalar_defined(get(ext)));
    store_text(ext, "");
    ASSERT_NE(inplace_extension, nullptr);  // defined but empty: edit without a backup
    EXPECT_STREQ(inplace_extension, "");
    store_undef(ext);
}

TEST_F(MagicTest, ErrorNumberIsNumberAndText) {
    Symbol *err = special("!");
    // errno is set after special(), because the calls in there could overwrite it.
    errno = ENOENT;
    // One scalar carries both faces of the error: its number is the errno value and its text the
    // host's message.
    Scalar *v = get(err);
    EXPECT_EQ(scalar_to_number(v), ENOENT);
    EXPECT_EQ(text_of(v), host_error_text(ENOENT));
    // Reading the variable must not disturb errno, or a script that looked at it twice could see
    // two different errors.
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    v = get(err);
    EXPECT_EQ(scalar_to_number(v), 0);
    // Error 0 reads as empty text, not as the host's wording for success, so the variable is false
    // in both forms.
    EXPECT_EQ(text_of(v), "");
    store_number(err, EACCES);
    EXPECT_EQ(errno, EACCES);
    errno = 0;
}

TEST_F(MagicTest, PageSettingsOfTheCurrentOutputHandle) {
    Symbol *out = symbol_lookup("STDOUT", SYMBOL_CREATE);
    current_output_symbol = out;
    Symbol *flush = special("|"), *len = special("="), *left = special("-"), *page = special("%"),
           *fmt = special("~"), *top = special("^");

    store_number(flush, 1);  // creates the FileHandle
    FileHandle *fh = symbol_file_handle(out);
    ASSERT_NE(fh, nullptr);
    // SetUp left current_output null. The first store makes the handle for current_output_symbol
    // and points current_output at it, and the later settings act on that same handle.
    EXPECT_EQ(current_output, fh);
    EXPECT_NE(fh->flags & FH_FLUSH, 0);
    EXPECT_EQ(scalar_to_number(get(flush)), 1);
    store_number(flush, 0);
    EXPECT_EQ(fh->flags & FH_FLUSH, 0);
    EXPECT_EQ(scalar_to_number(get(flush)), 0);

    // Nothing has stored a page length yet, so 60 is what a new handle starts with.
    EXPECT_EQ(scalar_to_number(get(len)), 60);
    store_number(len, 30);
    EXPECT_EQ(fh->page_length, 30);
    store_number(left, 12);
    EXPECT_EQ(fh->lines_left, 12);
    EXPECT_EQ(scalar_to_number(get(left)), 12);
    // A negative count is clamped: -5 is stored as 0.
    store_number(left, -5);
    EXPECT_EQ(fh->lines_left, 0);
    store_number(page, 3);
    EXPECT_EQ(fh->page_number, 3);
    EXPECT_EQ(scalar_to_number(get(page)), 3);

    // With no format name set, the names come from the handle: its own name for the body, and the
    // same name with _TOP added for the page top.
    EXPECT_EQ(get_text(fmt), "STDOUT");
    EXPECT_EQ(get_text(top), "STDOUT_TOP");
    store_text(fmt, "SUMMARY");
    store_text(top, "HEADER");
    EXPECT_STREQ(fh->format_name, "SUMMARY");
    // A store sets both the name and the symbol it stands for, and the two have to stay in step.
    // The lookup passes no create flag, so the check itself adds no symbol.
    EXPECT_EQ(fh->format_symbol, symbol_lookup("SUMMARY", 0));
    EXPECT_STREQ(fh->top_format_name, "HEADER");
    EXPECT_EQ(fh->top_format_symbol, symbol_lookup("HEADER", 0));
    EXPECT_EQ(get_text(fmt), "SUMMARY");
    EXPECT_EQ(get_text(top), "HEADER");
}

TEST_F(MagicTest, LineNumberOfTheLastReadHandle) {
    Symbol *dot = special(".");
    store_number(dot, 4);
    EXPECT_EQ(scalar_to_number(get(dot)), 4);  // no handle read yet: the stored value
    Symbol *in = symbol_lookup("IN", SYMBOL_CREATE);
    symbol_file_handle(in) = filehandle_new();
    symbol_file_handle(in)->line_number = 7;
    // Once a handle has been read, its own counter wins: the variable gives 7 although 4 was
    // stored in it.
    last_read_handle = in;
    EXPECT_EQ(scalar_to_number(get(dot)), 7);
    // SetUp does not clear this pointer, so the test must, or later tests would still see the
    // handle.
    last_read_handle = nullptr;
}

TEST_F(MagicTest, MatchVariablesReadTheCurrentPattern) {
    // The digit names skip special() and are used straight after the lookup, so symbol_lookup is
    // expected to give them their magic.
    Symbol *one = symbol_lookup("1", SYMBOL_CREATE), *two = symbol_lookup("2", SYMBOL_CREATE);
    Symbol *amp = special("&"), *pre = special("`"), *post = special("'"), *plus = special("+");
    store_text(one, "before");
    EXPECT_EQ(get_text(one), "before");  // no match yet: the stored value
    EXPECT_EQ(magic_length(symbol_value(one)->magic), 6u);

    // "say hello world" =~ /(hel+)o( )?x?/ matched "hello", group 2 not taking part.
    static char subject[] = "say hello world";
    // The pointers are placed by hand and no matching runs. Entry 0 is the whole match, bytes 4 to
    // 9, "hello"; entry 1 is bytes 4 to 7, "hel"; a null pair marks a group that took no part.
    char *starts[3] = {subject + 4, subject + 4, nullptr};
    char *ends[3] = {subject + 9, subject + 7, nullptr};
    Regex r{};
    r.group_starts = starts;
    r.group_ends = ends;
    r.group_count = 2;
    // The last group that matched is 1 although the pattern has 2, so $+ must give "hel" and not
    // an undefined group 2.
    r.last_group = 1;
    // These bounds give the text around the match: bytes 0 to 4 are "say " (4 long) and bytes 9 to
    // 15 are " world" (6 long).
    r.subject_begin = subject;
    r.subject_end = subject + strlen(subject);
    SearchPattern p{};
    p.regex = &r;
    // p, r and the pointer arrays are locals, so TearDown must clear current_pattern before
    // anything reads it again.
    current_pattern = &p;

    EXPECT_EQ(get_text(one), "hel");
    EXPECT_FALSE(scalar_defined(get(two)));
    EXPECT_EQ(get_text(amp), "hello");
    EXPECT_EQ(get_text(pre), "say ");
    EXPECT_EQ(get_text(post), " world");
    EXPECT_EQ(get_text(plus), "hel");
    EXPECT_EQ(magic_length(symbol_value(amp)->magic), 5u);
    EXPECT_EQ(magic_length(symbol_value(one)->magic), 3u);
    EXPECT_EQ(magic_length(symbol_value(two)->magic), 0u);
    EXPECT_EQ(magic_length(symbol_value(pre)->magic), 4u);
    EXPECT_EQ(magic_length(symbol_value(post)->magic), 6u);
    // A group beyond the pattern's groups is undefined.
    EXPECT_FALSE(scalar_defined(get(symbol_lookup("3", SYMBOL_CREATE))));
    // Stores into match variables change nothing.
    store_text(amp, "x");
    EXPECT_EQ(get_text(amp), "hello");

    // A failed match clears the start of group 0.
    starts[0] = nullptr;
    EXPECT_FALSE(scalar_defined(get(amp)));
    // After a failed match the whole match reads as undefined, but the text before it reads as an
    // empty string.
    EXPECT_EQ(get_text(pre), "");
}

TEST_F(MagicTest, ProgramNameIsCutToTheArgumentArea) {
    // The argument strings and the environment follow each other, one NUL apart.
    static char area[] = "wick\0a.wk\0X=1\0";
    static const char original[] = "wick\0a.wk\0X=1\0";
    // The strings start at offsets 0, 5 and 10, and the last one, "X=1", ends at offset 13. Names
    // longer than those 13 bytes are cut.
    char *argv[] = {area, area + 5, nullptr};
    char *env[] = {area + 10, nullptr};
    // These globals describe the real test process, and the arrays put in their place are locals,
    // so the old values must be back before the test returns.
    char **saved_argv = program_argv, **saved_env = host_environment;
    int saved_argc = program_argc;
    program_argv = argv;
    program_argc = 2;
    host_environment = env;

    Symbol *zero = symbol_lookup("0", SYMBOL_CREATE);
    scalar_attach_magic(symbol_value(zero), zero, 0, nullptr, 0);
    store_text(zero, "short");
    EXPECT_EQ(get_text(zero), "short");
    store_text(zero, "a name longer than the area");
    // "a name longer" is exactly 13 characters, so the cut falls right after that word.
    EXPECT_EQ(get_text(zero), std::string("a name longer than the area", 13));
    store_text(zero, "exactly13char");
    EXPECT_EQ(get_text(zero), "exactly13char");
    EXPECT_EQ(memcmp(area, original, sizeof area), 0);  // the process's memory is left alone

    program_argv = saved_argv;
    program_argc = saved_argc;
    host_environment = saved_env;
}

TEST_F(MagicTest, EnvironmentElementStoreReachesTheProcess) {
    Symbol *env = symbol_lookup("ENV", SYMBOL_CREATE);
    Scalar *e = element(env, "WICK_MAGIC_PROBE", 'E');
    store_element(e, "hello there");
    ASSERT_NE(getenv("WICK_MAGIC_PROBE"), nullptr);
    EXPECT_STREQ(getenv("WICK_MAGIC_PROBE"), "hello there");
    // An empty value stays in the environment as an empty string; the variable is not removed.
    // EXPECT_STREQ would fail on a null pointer.
    store_element(e, "");
    EXPECT_STREQ(getenv("WICK_MAGIC_PROBE"), "");
    set_environment("WICK_MAGIC_PROBE", nullptr);
}

TEST_F(MagicTest, SignalElementStoreInstallsHandlers) {
    sig_symbol = symbol_lookup("SIG", SYMBOL_CREATE);
    Scalar *intr = element(sig_symbol, "INT", 'S');
    store_element(intr, "IGNORE");
    EXPECT_EQ(installed(SIGINT), SIG_IGN);

    store_element(intr, "handler");
    // A plain handler name is rewritten in the element itself to carry the main package, so the
    // script reads back the qualified name.
    EXPECT_STREQ(scalar_to_string(intr), "main'handler");
    EXPECT_NE(installed(SIGINT), SIG_IGN);
    EXPECT_NE(installed(SIGINT), SIG_DFL);

    store_element(intr, "p'handler");  // qualified: kept as it is
    EXPECT_STREQ(scalar_to_string(intr), "p'handler");

    store_element(intr, "DEFAULT");
    EXPECT_EQ(installed(SIGINT), SIG_DFL);
    // Ignoring the signal first gives the empty store something to undo; otherwise SIG_DFL would
    // already be in force and the check would prove nothing.
    store_element(intr, "IGNORE");
    store_element(intr, "");
    EXPECT_EQ(installed(SIGINT), SIG_DFL);

    // Table numbers map onto this host's numbers: USR1 is 16 in the table.
    store_element(element(sig_symbol, "USR1", 'S'), "IGNORE");
    EXPECT_EQ(installed(SIGUSR1), SIG_IGN);
    signal_reset_all();
    EXPECT_EQ(installed(SIGUSR1), SIG_DFL);
}

TEST_F(MagicTest, UnknownSignalNamesWarn) {
    sig_symbol = symbol_lookup("SIG", SYMBOL_CREATE);
    testing::internal::CaptureStderr();
    // Only ALARM is reported while warnings are off. BOGUS passes silently here and is reported
    // further down, once warnings_enabled is set.
    store_element(element(sig_symbol, "ALARM", 'S'), "IGNORE");
    store_element(element(sig_symbol, "BOGUS", 'S'), "IGNORE");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "No such signal: SIGALARM at test.wk line 1.\n");

    warnings_enabled = true;
    testing::internal::CaptureStderr();
    store_element(element(sig_symbol, "BOGUS", 'S'), "handler");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "No such signal: SIGBOGUS at test.wk line 1.\n");
}

// Lookups give the table's fixed numbers, whatever the host uses. A name not in the table, such as
// CHLD or lower-case "int", gives 0, and so does ZERO, so 0 alone does not tell them apart.
TEST_F(MagicTest, SignalNumbersAreTheTables) {
    EXPECT_EQ(signal_number("HUP"), 1);
    EXPECT_EQ(signal_number("INT"), 2);
    EXPECT_EQ(signal_number("ALRM"), 14);
    EXPECT_EQ(signal_number("USR1"), 16);
    EXPECT_EQ(signal_number("ABRT"), 22);
    EXPECT_EQ(signal_number("ZERO"), 0);
    EXPECT_EQ(signal_number("CHLD"), 0);
    EXPECT_EQ(signal_number("int"), 0);
    EXPECT_STREQ(signal_names[21], "BREAK");
}

TEST_F(MagicTest, DeliveredSignalWithoutSubroutineWarnsUnderW) {
    sig_symbol = symbol_lookup("SIG", SYMBOL_CREATE);
    store_element(element(sig_symbol, "USR2", 'S'), "nobody");
    warnings_enabled = true;
    testing::internal::CaptureStderr();
    // raise returns only after the handler has run, so the pending flag can be checked at once.
    raise(SIGUSR2);
    // The delivery only records the signal; its handler runs with the pending ones.
    EXPECT_TRUE(signal_pending_any);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Reading the captured text ends the capture, so a new one is needed before the pending
    // handlers run.
    testing::internal::CaptureStderr();
    // Running the pending signals clears the flag and finds no subroutine of that name. The
    // message shows the name as the script wrote it, without the main package.
    signal_run_pending();
    EXPECT_FALSE(signal_pending_any);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SIGUSR2 handler \"nobody\" not defined.\n");
    warnings_enabled = false;
    testing::internal::CaptureStderr();
    raise(SIGUSR2);
    signal_run_pending();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MagicTest, ArrayLengthStoreFollowsTheBase) {
    Symbol *a = symbol_lookup("a", SYMBOL_CREATE);
    symbol_add_array(a);
    Scalar *len = symbol_array(a)->length_scalar;
    scalar_set_number(len, 4);
    magic_set(len->magic, len);
    EXPECT_EQ(array_length(symbol_array(a)), 4);
    array_base = 1;
    // The stored value is an index counted from array_base: with base 1, storing 2 leaves 2 - 1 =
    // 1, while with base 0 the 4 was taken as it stood.
    scalar_set_number(len, 2);
    magic_set(len->magic, len);
    EXPECT_EQ(array_length(symbol_array(a)), 1);
}

TEST_F(MagicTest, IdsMayOnlyTakeTheirCounterpartsValue) {
    // The globals start from the process's real ids, with real and effective equal, so the store
    // of effective_user_id below asks for no change.
    user_id = effective_user_id = i32(getuid());
    group_id = effective_group_id = i32(getgid());
    Symbol *uid = special("<"), *gid = special("(");
    EXPECT_EQ(scalar_to_number(get(uid)), getuid());
    EXPECT_EQ(get_text(gid), std::to_string(getgid()));
    store_number(uid, effective_user_id);
    EXPECT_EQ(user_id, i32(getuid()));

    // Inside a list assignment the change only waits.
    delay_id_changes = 0x100;
    store_number(uid, effective_user_id + 1);
    store_number(gid, effective_group_id + 1);
    // The marker 0x100 makes stores wait. Each one adds its own bit, 1 for the user id and 16 for
    // the group id, and updates the global at once without touching the process.
    EXPECT_EQ(delay_id_changes, 0x100 | 1 | 16);
    EXPECT_EQ(user_id, effective_user_id + 1);
    // The marker is dropped and the globals are put back by hand, so the waiting changes are never
    // applied.
    delay_id_changes = 0;
    user_id = effective_user_id;
    group_id = effective_group_id;

    // EXPECT_EXIT runs the store in a child process, so neither the exit nor the changed user_id
    // reaches this one. The child must exit by itself with a non-zero status and the message on
    // stderr.
    EXPECT_EXIT(store_number(uid, effective_user_id + 1),
                [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
                "setruid\\(\\) not implemented");
    EXPECT_EXIT(store_number(special(")"), group_id + 1),
                [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
                "setegid\\(\\) not implemented");
}

TEST_F(MagicTest, BreakpointStoreSwitchesTheLineHook) {
    Symbol *file = symbol_lookup("_<prog.wk", SYMBOL_CREATE);
    symbol_add_array(file);
    Command hook{};
    // Only the lowest bit should move: 14 becomes 15 with a breakpoint and 14 again without, while
    // 0x0100 stays set throughout.
    hook.flags = 0x0100 | 14;
    Scalar *line = array_fetch(symbol_array(file), 3, true);
    scalar_attach_magic(line, file, 0, nullptr, 0);
    // The Command hangs on the magic of array element 3. A store into hash key "3" of the same
    // symbol has to go through that element to reach its flags.
    line->magic->value.pointer = &hook;

    Symbol *dbline = file;
    symbol_add_hash(dbline);
    Scalar *on = element(dbline, "3", 'L');
    store_element(on, "1");
    EXPECT_EQ(hook.flags, 0x0100 | 15);
    store_element(on, "0");
    EXPECT_EQ(hook.flags, 0x0100 | 14);
    // A store into the hooked line itself has no store action.
    scalar_set_string(line, "x");
    magic_set(line->magic, line);
    EXPECT_EQ(hook.flags, 0x0100 | 14);

    testing::internal::CaptureStderr();
    store_element(element(dbline, "5", 'L'), "1");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't break at that line\n");
}

TEST_F(MagicTest, SubstrTargetStoreRewritesThePiece) {
    Scalar *target = scalar_make("hello world", 0);
    // The stored Scalar is embedded in the LvalueTarget, and offset and length are reached through
    // it, so the whole struct must be allocated and not just a Scalar.
    LvalueTarget *piece = static_cast<LvalueTarget *>(mem_calloc(1, sizeof(LvalueTarget)));
    Scalar *stored = &piece->scalar;
    lvalue_offset(stored) = 0;
    lvalue_length(stored) = 5;
    // The magic pointer refers to the target string itself here, and kind 's' on the target makes
    // magic_set treat the store as a substring replacement.
    stored->magic = target;
    target->magic_kind = 's';
    scalar_set_string(stored, "Howdy,");
    magic_set(stored->magic, stored);
    // Bytes 0 to 5, "hello", give way to the six bytes of "Howdy,", so the target grows by one and
    // " world" is kept.
    EXPECT_EQ(text_of(target), "Howdy, world");
    EXPECT_EQ(stored->magic, nullptr);  // the binding serves one store
    // The Scalar is part of piece, so its text is freed by hand and its memory goes with piece.
    mem_free(stored->text);
    mem_free(piece);
    scalar_free(target);
}

TEST_F(MagicTest, ProgramSuppliedVariablesCallTheirAccessors) {
    // These are static because the accessors are lambdas without captures, which can reach static
    // locals but not ordinary ones.
    static int last_index;
    static std::string last_set;
    MagicAccess access{[](int index, Scalar *v) { scalar_set_number(v, index * 10); },
                       [](int index, Scalar *v) {
                           last_index = index;
                           last_set = scalar_to_string(v);
                       },
                       7};
    Symbol *sym = symbol_lookup("pal'KEY", SYMBOL_CREATE);
    magic_attach_access(sym, access);
    // Attaching the accessors must also set the symbol's flag, which special() does by hand for
    // the built-in variables.
    EXPECT_NE(symbol_body(sym)->symbol_flags & SYMBOL_VALUE_MAGIC, 0);
    EXPECT_EQ(scalar_to_number(get(sym)), 70);
    store_text(sym, "new");
    EXPECT_EQ(last_index, 7);
    EXPECT_EQ(last_set, "new");
    // The read accessor works out 7 * 10 each time and the write accessor only records, so the
    // stored "new" does not show up in a read.
    EXPECT_EQ(scalar_to_number(get(sym)), 70);
}

TEST_F(MagicTest, DebuggerFlagKeepsTheScriptsLastUsedPattern) {
    Symbol *flag = special("\020");
    SearchPattern script{}, debugger{};
    debugger_enabled = true;
    last_used_pattern = &script;
    // Turning the flag off remembers last_used_pattern, and turning it on again puts that one
    // back, so matches made in between leave no trace for the script.
    store_number(flag, 0);
    EXPECT_FALSE(debugger_enabled);
    last_used_pattern = &debugger;  // a match made by the debugger's own code
    store_number(flag, 1);
    EXPECT_TRUE(debugger_enabled);
    EXPECT_EQ(last_used_pattern, &script);
    EXPECT_EQ(scalar_to_number(get(flag)), 1);
    debugger_enabled = false;
    // Both patterns are locals, so the global must not keep pointing at one after the test ends.
    last_used_pattern = nullptr;
}

}  // namespace
