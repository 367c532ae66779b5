// Interpreter state the unit tests share: a main package to hold $@ and other names, no
// current statement or last-read handle, and fatal errors caught as inside an eval (they
// unwind to an "_EVAL_" loop entry, so a test can catch the Unwind and read $@); and the
// readers of a value's text and of $@ that the tests compare with.
#pragma once

#include "driver/driver.h"
#include "exec/exec.h"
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

// The text of a value as the program reads it ("<none>" for no value at all).
inline std::string text_of(Scalar *s) {
    if (!s) return "<none>";
    const char *t = scalar_to_string(s);  // makes the length valid
    return std::string(t, s->text ? s->length : 0);
}

// What the compiler's reports and caught fatal errors left in $@.
inline std::string reports() { return text_of(symbol_value(symbol_lookup("@", SYMBOL_CREATE))); }
