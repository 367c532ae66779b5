// Interpreter state the unit tests share: a main package to hold $@ and other names, no
// current statement or last-read handle, and fatal errors caught as inside an eval (they
// unwind to an "_EVAL_" loop entry, so a test can catch the Unwind and read $@).
#pragma once

#include "exec/exec.h"
#include "values/values.h"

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
