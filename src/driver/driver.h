// Start-up and driver: the switch handler, the include path, the version texts and the
// start-up phases. The settings the switches make are in values/settings.h.
#pragma once

#include "driver/load.h"
#include "driver/line_switches.h"
#include "values/values.h"

extern Scalar *include_options;    // -I options collected for the preprocessor
extern Symbol *inc_symbol;         // @INC and %INC

// The identification text and the numeric version made at start-up.
extern char identification_text[];
extern char numeric_version[];
constexpr int PATCH_LEVEL = 36;

const char *process_switch(const char *text);
void add_include_dirs(const char *list);
void print_usage(const char *program_path);
[[noreturn]] void print_version_and_exit();

// Start-up phases, in the order main runs them.
void make_version_texts();
int parse_switches(int argc, char **argv);  // returns the index of the script name
void complete_e_switch();
void build_include_path();
void choose_script(const char *name);
void open_script();
void extract_script();
[[noreturn]] void startup_run(int argc, char **argv);
// The run phase (run.cpp), after a successful compilation: the special variables, the
// standard handles, the -s variables, $0, @ARGV, %ENV and $$ (script_index: the position
// of the script name in program_argv, its arguments following it); the -w check of names
// used once; the run of the main statement list and the exit.
void startup_special_symbols(int script_index);
void startup_check_typos();
// Warns "Possible typo" for each Symbol of main whose name starts with a byte in lo..hi and
// was used only once, naming the line where the name was first seen.
void warn_possible_typos(int lo, int hi);
[[noreturn]] void startup_run_main();
// Value magic for the special variable name (looked up, created only with
// create_all_symbols), and for each one-character name of the text.
void attach_name_magic(const char *name, const char *key, u32 key_length);
void attach_special_magic(const char *characters);

// Compiles the text of source and runs it: op OP_EVAL for an eval string, OP_DOFILE or
// OP_REQUIRE for a file name. The text compiles in package; a fatal error inside ends only
// the load, its message in $@ (require raises it again). Results go above base (one
// scalar_undef on failure unless context is list); the new top is returned. With keep the
// compiled list is left in eval_tree for the caller to take over.
i32 compile_and_run(Scalar *source, int op, SymbolTable *package, bool keep, int context,
                    i32 base);
