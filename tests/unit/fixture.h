// Interpreter state the unit tests share: a main package to hold $@ and other names, no
// current statement or last-read handle, and fatal errors caught as inside an eval (they
// unwind to an "_EVAL_" loop entry, so a test can catch the Unwind and read $@); the
// readers of a value's text, of a hash element and of $@ that the tests compare with; the
// study tables; and the test's own files and directories.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbm/dbm_file.h"
#include "driver/driver.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "tree/tree.h"
#include "values/values.h"

// What start-up makes before any name is looked up, made afresh for each test: the main
// package bound to _main, the shared yes/no values, a save stack, and a compile position
// in the file test.wk that is also the current statement.
inline void fixture_packages() {
    scalar_set_text(&scalar_yes, "1", 1);
    scalar_set_text(&scalar_no, "", 0);
    main_package = hash_new(0);
    main_package->package_name = copy_string("main");
    current_package = main_package;
    compiling = true;
    symbol_hash(symbol_lookup("_main", SYMBOL_CREATE)) = main_package;
    save_stack = array_new(nullptr);
    compile_position = Command{};
    compile_position.file = symbol_for_file("test.wk");
    compile_position.package = main_package;
    compile_position.line = 1;
    current_command = &compile_position;
    last_read_handle = nullptr;
    warnings_enabled = false;
    env_symbol = nullptr;
}

// Undoes fixture_packages after a compiling test: the save stack goes (the next set-up
// makes a fresh one), and the eval depth, the count of syntax errors and -w are back to
// their start.
inline void fixture_packages_end() {
    array_free(save_stack);
    save_stack = nullptr;
    eval_depth = 0;
    syntax_error_count = 0;
    warnings_enabled = false;
}

// A lighter set-up for tests that only need names to live somewhere: the main package is
// made once and kept.

inline void fixture_main_package() {
    if (!main_package) {
        main_package = hash_new(0);
        main_package->package_name = copy_string("main");
    }
    if (!current_package) current_package = main_package;
    current_command = nullptr;
    last_read_handle = nullptr;
}

inline void fixture_catch_fatal_errors() {
    loop_top = -1;
    eval_depth = 1;
    loop_push("_EVAL_", 0);
}

// The Symbol of a name in the current package, made when it does not exist yet.
inline Symbol *sym(const char *name) { return symbol_lookup(name, SYMBOL_CREATE); }

// The text of a value as the program reads it ("<none>" for no value at all).
inline std::string text_of(Scalar *s) {
    if (!s) return "<none>";
    const char *t = scalar_to_string(s);  // makes the length valid
    return std::string(t, s->text ? s->length : 0);
}

// What the compiler's reports and caught fatal errors left in $@.
inline std::string reports() { return text_of(symbol_value(symbol_lookup("@", SYMBOL_CREATE))); }

// A dbm key or value as text, and back ("<none>" for no datum at all).
inline DbmDatum datum(const std::string &s) { return DbmDatum{s.data(), u32(s.size())}; }
inline std::string text_of(DbmDatum d) { return d.bytes ? std::string(d.bytes, d.length) : "<none>"; }

// The text of the hash's element for key, or "<undef>" when the hash has none.
inline std::string fetched(Hash *h, const std::string &key) {
    Scalar *v = hash_fetch(h, key.data(), u32(key.size()), false);
    return v == &scalar_undef ? "<undef>" : std::string(scalar_to_string(v), v->length);
}

// Builds the study tables of s the way study does (folding as a script with /i patterns
// does), so that the studied search can be checked.
inline void fixture_study(Scalar *s, bool fold) {
    static std::vector<i32> first_table(256), next_table;
    u32 n = s->length;
    next_table.assign(n ? n : 1, 0);
    for (i32 &f : first_table) f = -1;
    for (i32 p = i32(n) - 1; p >= 0; p--) {
        u8 c = u8(s->text[p]);
        next_table[size_t(p)] = first_table[c] < 0 ? -p : first_table[c] - p;
        first_table[c] = p;
        if (fold) first_table[fold_table[c]] = p;
    }
    study_first = first_table.data();
    study_next = next_table.data();
    studied_scalar = s;
    s->flags |= SCALAR_STUDIED;
}

// A fresh directory /tmp/wick-NAME-XXXXXX for a test's files (false when none can be
// made), and its removal with everything in it (0 on success).
inline bool fixture_temp_dir(const char *name, std::string *dir) {
    std::string templ = std::string("/tmp/wick-") + name + "-XXXXXX";
    if (!mkdtemp(templ.data())) return false;
    *dir = templ;
    return true;
}
inline int fixture_remove_dir(const std::string &dir) {
    std::string cmd = "rm -rf '" + dir + "'";
    return system(cmd.c_str());
}

// A file's whole content ("<missing>" when it cannot be opened), and a file made to hold
// exactly these bytes (false when it cannot be opened).
inline std::string file_contents(const std::string &path) {
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    int c;
    while ((c = fgetc(f)) != EOF) text += (char)c;
    fclose(f);
    return text;
}
inline bool file_write(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return true;
}
