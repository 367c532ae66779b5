// Name lookup with package qualification, the used-more-than-once mark and the typo check,
// generated and file Symbols, reset of variables, and *name assignment.
// Catches a name found in the wrong package, a wrong typo report, slots shared or lost by *x.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "builtins/hashiter.h"
#include "builtins/match.h"
#include "builtins/subst.h"
#include "driver/driver.h"
#include "exec/operations.h"
#include "tree/tree.h"
#include "host/host.h"
#include "platform/platform.h"
#include "values/values.h"
#include "fixture.h"

namespace {

// Fixture for the tests that look Symbols up by name. Lookup depends on global state
// (current_package, compiling, current_command), so a test may change these freely and TearDown
// puts them back. The helpers return plain values or table pointers, so test bodies compare names
// as std::string and Symbols by address.
class SymbolTest : public ::testing::Test {
protected:
    void SetUp() override { fixture_packages(); }
    // The pointer reset matters most: a test may leave current_command pointing at a Command on
    // its own stack, which is gone by the time the next test runs.
    void TearDown() override {
        current_package = main_package;
        compiling = true;
        current_command = &compile_position;
    }

    // Writes the name into a temporary Scalar and copies it out by length before that Scalar is
    // freed, so the result owns its characters.
    static std::string full_name(Symbol *sym) {
        Scalar *s = scalar_new(0);
        symbol_full_name(s, sym);
        std::string name(s->text, s->length);
        scalar_free(s);
        return name;
    }
    // Differs from full_name once a name is an alias: after foo is aliased to bar, full_name still
    // gives main'foo while this gives main'bar.
    static std::string effective_name(Symbol *sym) {
        Scalar *s = scalar_new(0);
        symbol_effective_full_name(s, sym);
        std::string name(s->text, s->length);
        scalar_free(s);
        return name;
    }
    // package p;
    static SymbolTable *enter_package(const char *name) {
        // A package's table hangs off a Symbol named with a leading underscore. Unqualified names
        // of that form resolve in main, so the holder of p is found as _p whatever package is
        // current.
        std::string holder = std::string("_") + name;
        Symbol *sym = symbol_lookup(holder.c_str(), SYMBOL_CREATE);
        // The table is made only on the first entry; entering the same package again must return
        // the same table, or Symbols created earlier would be lost to lookup.
        if (!symbol_hash(sym)) {
            symbol_hash(sym) = hash_new(0);
            symbol_hash(sym)->package_name = copy_string(name);
        }
        current_package = symbol_hash(sym);
        return current_package;
    }
    // Assignment to a *name: the store, then its store action.
    static void assign_glob(Symbol *sym, Scalar *value) {
        // The order matters: the copy puts the assigned value into the Symbol itself, and
        // magic_set then acts on what was stored, turning the text or glob value into shared or
        // fresh slots.
        scalar_copy(sym, value);
        magic_set(sym->magic, sym);
    }
};

TEST_F(SymbolTest, QualifiedNamesFindTheirPackage) {
    Symbol *x = symbol_lookup("x", SYMBOL_CREATE);
    // Flags of 0 create nothing, so a match here means that the name was resolved to the existing
    // Symbol. An empty qualifier, as in 'x, stands for main.
    EXPECT_EQ(symbol_lookup("main'x", 0), x);
    EXPECT_EQ(symbol_lookup("'x", 0), x);
    EXPECT_EQ(full_name(x), "main'x");

    Symbol *px = symbol_lookup("p'x", SYMBOL_CREATE);
    ASSERT_NE(px, nullptr);
    EXPECT_NE(px, x);
    EXPECT_EQ(full_name(px), "p'x");
    // The package table is the hash of _p in main.
    Symbol *holder = symbol_lookup("_p", 0);
    ASSERT_NE(holder, nullptr);
    // Reads the package table directly, with no creation, to show where p'x is stored: main holds
    // _p, and the hash of _p holds x under its bare one-character name.
    EXPECT_EQ(hash_fetch(symbol_hash(holder), "x", 1, false), px);

    // a'b'x: the table of b lives in the Symbol _b of package a.
    Symbol *abx = symbol_lookup("a'b'x", SYMBOL_CREATE);
    EXPECT_EQ(full_name(abx), "a'b'x");
    Symbol *b_holder = symbol_lookup("a'_b", 0);
    ASSERT_NE(b_holder, nullptr);
    EXPECT_EQ(hash_fetch(symbol_hash(b_holder), "x", 1, false), abx);
    // Only unqualified underscore names are forced into main. With its qualifier, _b stays in
    // package a, which is what lets packages nest.
    EXPECT_EQ(full_name(b_holder), "a'_b");
    // A trailing quote qualifies nothing.
    EXPECT_EQ(full_name(symbol_lookup("q'", SYMBOL_CREATE)), "main'q'");
}

TEST_F(SymbolTest, CurrentPackageAndNamesForcedIntoMain) {
    Symbol *main_x = symbol_lookup("x", SYMBOL_CREATE);
    std::vector<Symbol *> mains;
    const char *forced[] = {"ARGV", "ARGVOUT", "ENV", "INC", "SIG", "STDIN", "STDOUT",
                            "STDERR", "_foo", "_", "1", "/", "0"};
    // These are created while main is current, so the saved pointers are main's Symbols and can be
    // compared after the switch to p.
    for (const char *name : forced) mains.push_back(symbol_lookup(name, SYMBOL_CREATE));

    SymbolTable *p = enter_package("p");
    Symbol *px = symbol_lookup("x", SYMBOL_CREATE);
    EXPECT_NE(px, main_x);
    EXPECT_EQ(px, symbol_lookup("p'x", 0));
    EXPECT_EQ(symbol_lookup("'x", 0), main_x);
    for (size_t i = 0; i < mains.size(); i++)
        EXPECT_EQ(symbol_lookup(forced[i], 0), mains[i]) << forced[i];
    // Forced only as whole names: ENVY is the package's own.
    EXPECT_EQ(full_name(symbol_lookup("ENVY", SYMBOL_CREATE)), "p'ENVY");

    // At run time the running statement's package decides.
    current_package = main_package;
    // With compiling off, lookup must take the package from current_command. current_package was
    // just set to main, which has its own x, so a lookup that used the wrong source would return
    // main_x instead of px.
    compiling = false;
    Command statement{};
    statement.package = p;
    current_command = &statement;
    EXPECT_EQ(symbol_lookup("x", 0), px);
}

TEST_F(SymbolTest, LookupCreatesOnlyWhenAskedAndMarksReuse) {
    EXPECT_EQ(symbol_lookup("nothing", 0), nullptr);
    Symbol *once = symbol_lookup("once", SYMBOL_CREATE);
    ASSERT_NE(once, nullptr);
    EXPECT_TRUE(is_symbol(once));
    // Must be checked before the next lookup of the name, because that lookup is itself the second
    // use that sets the mark.
    EXPECT_EQ(once->flags & SCALAR_MULTI, 0);
    EXPECT_EQ(symbol_body(once)->effective, once);
    EXPECT_NE(symbol_value(once), nullptr);
    // Finding an existing Symbol counts as a reuse even without SYMBOL_CREATE.
    EXPECT_EQ(symbol_lookup("once", 0), once);
    EXPECT_NE(once->flags & SCALAR_MULTI, 0);
    // SYMBOL_MULTI sets the mark at creation, so a name seen once is already exempt from the typo
    // check.
    Symbol *marked = symbol_lookup("marked", SYMBOL_CREATE | SYMBOL_MULTI);
    EXPECT_NE(marked->flags & SCALAR_MULTI, 0);
}

TEST_F(SymbolTest, DigitNamesReadTheMatchGroups) {
    for (const char *name : {"1", "2", "10"}) {
        Symbol *sym = symbol_lookup(name, SYMBOL_CREATE);
        EXPECT_NE(symbol_body(sym)->symbol_flags & SYMBOL_VALUE_MAGIC, 0) << name;
        ASSERT_NE(symbol_value(sym)->magic, nullptr) << name;
        EXPECT_EQ(symbol_value(sym)->magic->magic_kind, 0) << name;
    }
    // Although it is a digit, 0 is not a match group, so it gets neither the flag nor a magic
    // record on its value.
    Symbol *zero = symbol_lookup("0", SYMBOL_CREATE);
    EXPECT_EQ(symbol_body(zero)->symbol_flags, 0);
    EXPECT_EQ(symbol_value(zero)->magic, nullptr);
}

TEST_F(SymbolTest, GeneratedAndFileSymbols) {
    Symbol *a = symbol_generate();
    Symbol *b = symbol_generate();
    std::string na(symbol_name(a)), nb(symbol_name(b));
    ASSERT_EQ(na.rfind("_GEN_", 0), 0u);
    // Skips the five characters of _GEN_ and compares the counters: if the first name were _GEN_4,
    // the second would have to be _GEN_5.
    EXPECT_EQ(atoi(nb.c_str() + 5), atoi(na.c_str() + 5) + 1);
    EXPECT_EQ(full_name(a), "main'" + na);

    enter_package("p");
    Symbol *file = symbol_for_file("lib/x.wk");
    // Package p is current here, yet the file's Symbol is found in main, because its name begins
    // with an underscore.
    EXPECT_EQ(file, symbol_lookup("_<lib/x.wk", 0));
    EXPECT_STREQ(scalar_to_string(symbol_value(file)), "lib/x.wk");
    EXPECT_EQ(symbol_array(file), nullptr);  // no debugger: no line array
    // A quote in a file name is part of the name.
    Symbol *quoted = symbol_for_file("it's.wk");
    // The table is read directly because symbol_lookup would take the quote as a package
    // separator. The key _<it's.wk is 9 characters long.
    EXPECT_EQ(hash_fetch(main_package, "_<it's.wk", 9, false), quoted);
    EXPECT_EQ(full_name(quoted), "main'_<it's.wk");
}

TEST_F(SymbolTest, PossibleTypoNamesEachSingleUseWithItsLine) {
    // Creation records the line current at that moment, so the line is set before each lookup that
    // a later report must place.
    compile_position.line = 3;
    symbol_lookup("colour", SYMBOL_CREATE);
    compile_position.line = 5;
    symbol_lookup("color", SYMBOL_CREATE);
    // Two uses set the reuse mark, so this name must be missing from the report.
    symbol_lookup("twice", SYMBOL_CREATE);
    symbol_lookup("twice", SYMBOL_CREATE);
    // Each standard handle name is used just once, in both cases, and must still be left out of
    // the a to z and A to Z reports.
    for (const char *name : {"STDIN", "STDOUT", "STDERR", "stdin", "stdout", "stderr"})
        symbol_lookup(name, SYMBOL_CREATE);
    compile_position.line = 7;
    symbol_lookup("Zed", SYMBOL_CREATE);
    compile_position.line = 9;

    testing::internal::CaptureStderr();
    warn_possible_typos('a', 'z');
    std::string out = testing::internal::GetCapturedStderr();
    // Newest first within the bucket of c.
    EXPECT_EQ(out,
              "Possible typo: \"color\" at test.wk line 5.\n"
              "Possible typo: \"colour\" at test.wk line 3.\n");
    EXPECT_EQ(compile_position.line, 9);

    testing::internal::CaptureStderr();
    warn_possible_typos('A', 'Z');
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Possible typo: \"Zed\" at test.wk line 7.\n");
}

TEST_F(SymbolTest, ResetEmptiesNamesByFirstLetterAndRange) {
    // Fills the value, array and hash of a name, so that a reset which skips one of them shows up.
    auto make = [](const char *name) {
        Symbol *sym = symbol_lookup(name, SYMBOL_CREATE);
        scalar_set_string(symbol_value(sym), "full");
        symbol_add_array(sym);
        array_push(symbol_array(sym), scalar_make("e", 1));
        symbol_add_hash(sym);
        hash_store(symbol_hash(sym), "k", 1, scalar_make("v", 1), 0);
        return sym;
    };
    Symbol *xa = make("Xa"), *lx = make("xa"), *a = make("apple"), *c = make("cherry"),
           *d = make("date");
    Symbol *num = symbol_lookup("Xn", SYMBOL_CREATE);
    scalar_set_number(symbol_value(num), 5);

    reset_variables("X", main_package);
    EXPECT_EQ(symbol_value(xa)->length, 0);
    EXPECT_TRUE(scalar_defined(symbol_value(xa)));  // an empty text, not undefined
    // array_length gives the last index, not a count: the one element pushed by make gives 0, and
    // an emptied array gives -1.
    EXPECT_EQ(array_length(symbol_array(xa)), -1);
    EXPECT_EQ(hash_iter_init(symbol_hash(xa)), 0);
    // A value that held only a number becomes undefined, unlike the text value above, which stays
    // defined but empty.
    EXPECT_FALSE(scalar_defined(symbol_value(num)));
    EXPECT_STREQ(scalar_to_string(symbol_value(lx)), "full");

    // The letters are a range followed by a single letter: a to c covers apple and cherry, x
    // covers xa, and date falls outside.
    reset_variables("a-cx", main_package);
    for (Symbol *sym : {a, c, lx}) {
        EXPECT_EQ(symbol_value(sym)->length, 0) << symbol_name(sym);
        EXPECT_EQ(array_length(symbol_array(sym)), -1) << symbol_name(sym);
    }
    EXPECT_STREQ(scalar_to_string(symbol_value(d)), "full");
    EXPECT_EQ(array_length(symbol_array(d)), 0);

    // The main package table (held by _main) survives a range that covers '_'.
    reset_variables("A-z", main_package);
    // In ASCII the underscore (95) lies between Z (90) and a (97), so the range reaches _main.
    // Getting the same Symbol back shows that its table was not emptied.
    EXPECT_EQ(symbol_lookup("date", 0), d);
}

TEST_F(SymbolTest, ResetWithoutLettersReArmsOnceOnlyPatterns) {
    SearchPattern spent{}, other{};
    spent.flags = 0x0003;  // matched once, once-only
    other.flags = 0x0100;
    spent.next = &other;
    main_package->patterns = &spent;
    reset_variables("", main_package);
    // Only the lowest bit, the matched mark, is cleared: 0x0003 becomes 0x0002, so the pattern
    // stays once-only and can match again.
    EXPECT_EQ(spent.flags, 0x0002);
    EXPECT_EQ(other.flags, 0x0100);
    // Both patterns live on this test's stack, so the list head must be detached before they go
    // out of scope.
    main_package->patterns = nullptr;
}

TEST_F(SymbolTest, ResetOfEnvEmptiesTheProcessEnvironment) {
    // The reset empties the real environment of the test process, so its entries are copied as
    // strings first and set again at the end. The probe is added after the copy and so is not
    // brought back.
    std::vector<std::string> saved;
    for (char **e = environ; e && *e; e++) saved.push_back(*e);
    setenv("WICK_RESET_PROBE", "1", 1);
    env_symbol = symbol_lookup("ENV", SYMBOL_CREATE);
    symbol_add_hash(env_symbol);
    hash_store(symbol_hash(env_symbol), "WICK_RESET_PROBE", 16, scalar_make("1", 1), 0);

    // The first letter decides: D leaves ENV alone, while E selects it and empties both the hash
    // and the process environment.
    reset_variables("D", main_package);
    EXPECT_NE(getenv("WICK_RESET_PROBE"), nullptr);
    reset_variables("E", main_package);
    EXPECT_EQ(getenv("WICK_RESET_PROBE"), nullptr);
    EXPECT_EQ(environ[0], nullptr);
    EXPECT_EQ(hash_iter_init(symbol_hash(env_symbol)), 0);

    for (const std::string &entry : saved) {
        // Splits at the first equals sign, so an entry such as A=b=c gives the name A and the
        // value b=c.
        size_t eq = entry.find('=');
        if (eq != std::string::npos)
            set_environment(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1);
    }
    env_symbol = nullptr;
}

TEST_F(SymbolTest, GlobAssignedATextAliasesEverySlot) {
    Symbol *bar = symbol_lookup("bar", SYMBOL_CREATE);
    Symbol *foo = symbol_lookup("foo", SYMBOL_CREATE);
    // An alias drops the name's own slots without freeing them (local, @_ and foreach
    // may still point at them); nothing else holds foo's here, so the test frees it.
    Scalar *foo_own = symbol_value(foo);
    Scalar *text = scalar_make("bar", 3);
    assign_glob(foo, text);
    scalar_free(text);
    ASSERT_TRUE(is_symbol(foo));
    EXPECT_EQ(symbol_value(foo), symbol_value(bar));
    // bar started with a value only. Assigning its name as text first gives bar the missing array,
    // hash and file handle, so both names share slots that exist from then on.
    ASSERT_NE(symbol_array(bar), nullptr);
    ASSERT_NE(symbol_hash(bar), nullptr);
    ASSERT_NE(symbol_file_handle(bar), nullptr);
    EXPECT_EQ(symbol_file_handle(bar)->page_length, 60);
    EXPECT_EQ(symbol_array(foo), symbol_array(bar));
    EXPECT_EQ(symbol_hash(foo), symbol_hash(bar));
    EXPECT_EQ(symbol_file_handle(foo), symbol_file_handle(bar));
    EXPECT_EQ(symbol_body(foo)->effective, bar);
    EXPECT_EQ(full_name(foo), "main'foo");
    EXPECT_EQ(effective_name(foo), "main'bar");
    // The name may be qualified; an alias keeps its own package in its full name.
    Symbol *pfoo = symbol_lookup("p'foo", SYMBOL_CREATE);
    Scalar *pfoo_own = symbol_value(pfoo);
    // The length 0 leaves scalar_make to measure the text itself; the alias reaching bar shows
    // that the whole name arrived.
    text = scalar_make("main'bar", 0);
    assign_glob(pfoo, text);
    scalar_free(text);
    EXPECT_EQ(symbol_value(pfoo), symbol_value(bar));
    EXPECT_EQ(full_name(pfoo), "p'foo");
    EXPECT_EQ(effective_name(pfoo), "main'bar");
    scalar_free(foo_own);
    scalar_free(pfoo_own);
}

TEST_F(SymbolTest, GlobAssignedAnotherGlobValue) {
    Symbol *bar = symbol_lookup("bar", SYMBOL_CREATE);
    symbol_add_array(bar);
    Symbol *foo = symbol_lookup("foo", SYMBOL_CREATE);
    Scalar *foo_own = symbol_value(foo);  // dropped by the alias, freed by the test
    // The value of *bar: a copy of its Symbol, carrying an 'X' record of the name.
    Scalar *value = scalar_new(0);
    scalar_copy(value, bar);
    ASSERT_NE(value->magic, nullptr);
    EXPECT_EQ(value->magic->magic_kind, 'X');
    assign_glob(foo, value);
    EXPECT_EQ(symbol_value(foo), symbol_value(bar));
    // bar's array was added beforehand, so this compares a real shared array, not two null
    // pointers.
    EXPECT_EQ(symbol_array(foo), symbol_array(bar));
    EXPECT_EQ(symbol_body(foo)->effective, bar);
    EXPECT_EQ(symbol_hash(bar), nullptr);  // a glob value adds no slots
    EXPECT_STREQ(symbol_name(foo), "foo");
    scalar_free(value);
    scalar_free(foo_own);
}

TEST_F(SymbolTest, GlobAssignedTheEmptyTextGetsFreshSlotsUntilTheBlockEnds) {
    Symbol *foo = symbol_lookup("foo", SYMBOL_CREATE);
    Scalar *old_value = symbol_value(foo);
    scalar_set_string(old_value, "kept");
    // Holds the last index of the save stack, so the entry pushed by the assignment is expected at
    // depth + 1.
    i32 depth = array_length(save_stack);
    Scalar *empty = scalar_make("", 0);
    assign_glob(foo, empty);
    scalar_free(empty);
    ASSERT_TRUE(is_symbol(foo));
    EXPECT_NE(symbol_value(foo), old_value);
    EXPECT_FALSE(scalar_defined(symbol_value(foo)));
    EXPECT_EQ(symbol_body(foo)->effective, foo);
    EXPECT_EQ(full_name(foo), "main'foo");
    // The clearing is scheduled on the save stack (kind 8, the Symbol in magic).
    ASSERT_EQ(array_length(save_stack), depth + 1);
    Scalar *entry = array_fetch(save_stack, depth + 1, false);
    EXPECT_EQ(entry->state, SAVE_SYMBOL_CLEAR);
    EXPECT_EQ(entry->magic, foo);

    symbol_add_array(foo);
    symbol_file_handle(foo) = filehandle_new();
    // Called directly instead of by leaving a block. It must drop the array and file handle and
    // renew the value, while the Symbol keeps its name and its place in the package table.
    symbol_clear(foo);
    ASSERT_TRUE(is_symbol(foo));
    EXPECT_EQ(symbol_array(foo), nullptr);
    EXPECT_EQ(symbol_file_handle(foo), nullptr);
    EXPECT_FALSE(scalar_defined(symbol_value(foo)));
    EXPECT_EQ(symbol_lookup("foo", 0), foo);
    EXPECT_STREQ(symbol_name(foo), "foo");
    scalar_free(old_value);  // the slots before the assignment were dropped, not freed
}

// Uses no fixture, since a new file handle depends on neither packages nor lookup state.
TEST(FileHandleNew, StartsZeroedWithPageLength60) {
    FileHandle *fh = filehandle_new();
    EXPECT_EQ(fh->page_length, 60);
    EXPECT_EQ(fh->input, nullptr);
    EXPECT_EQ(fh->line_number, 0);
    EXPECT_EQ(fh->lines_left, 0);
    EXPECT_EQ(fh->format_name, nullptr);
    EXPECT_EQ(fh->type, 0);
    EXPECT_EQ(fh->flags, 0);
    mem_free(fh);
}

}  // namespace
