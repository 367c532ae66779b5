// Start-up and driver: the settings the command line switches make, the switch handler,
// the include path and the script that start-up opened. Other subsystems read these.
#pragma once

#include "values/values.h"

extern bool autosplit_mode;       // -a
extern bool syntax_check_only;    // -c
extern bool debugger_enabled;     // -d
extern bool loop_mode;            // -n
extern bool print_loop_mode;      // -p
extern bool line_end_mode;        // -l
extern bool warnings_enabled;     // -w
extern bool unsafe_unlink;        // -U
extern bool undump_requested;     // -u
extern bool preprocess_mode;      // -P
extern bool switch_variables;     // -s
extern bool path_search;          // -S
extern bool extract_mode;         // -x
extern char *extract_directory;   // -xdir, or null
extern char *inplace_extension;   // -i[ext], or null
extern bool create_all_symbols;   // the script uses eval, require, format or do FILE

// The separator chosen by -0 (copied into record_separator after compilation).
extern InputSeparator switch_separator;

extern char *script_path;          // the script's name as messages show it
extern HostStream *script_stream;  // the lexer reads the script from here
extern Scalar *line_buffer;        // the lexer's current line
extern Scalar *subroutine_name;    // "main", or the sub being compiled
extern char *temporary_script;     // the -e temporary file's name while it exists
extern Scalar *include_options;    // -I options collected for the preprocessor
extern Symbol *inc_symbol;         // @INC and %INC

extern int program_argc;
extern char **program_argv;

// The identification text and the numeric version made at start-up.
extern char identification_text[];
extern char numeric_version[];
constexpr int PATCH_LEVEL = 36;

const char *process_switch(const char *text);
// The switches of a #! line: the letters after its "wick -", up to the first space.
void process_line_switches(const char *line);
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
// Runs a compiled statement list (an eval block) so that a fatal error inside it ends
// only the block, its message in $@; results go above base, the new top returns.
i32 run_protected(Command *list, int context, i32 base);
// The evaluator's REQUIRE, DOFILE, EVAL and EVALONCE: compiles and runs the text (the
// value of operand 1, or $_) through compile_and_run; the results go above marks[0] and
// the new top is returned.
i32 load_operation(OpNode *node, int context, i32 *marks);
