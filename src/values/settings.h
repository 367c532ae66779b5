// The run's settings that every layer reads: what the command line switches chose, the
// program's argument vector, and facts about the compiled script that the run relies on.
// The driver sets the switch settings before compiling; the compiler sets the facts.
#pragma once

#include "values/scalar.h"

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

extern int program_argc;
extern char **program_argv;

// Facts about the compiled script.
extern bool case_fold_used;        // a pattern or substitution with the i modifier was compiled
extern bool vec_used;              // `vec` appears: & | ^ on two strings work on bit strings
extern bool match_variables_used;  // $&, $` or $' appears in the script
// Incremented by the lexer for each `study` it reads; the regex compiler then prepares
// even one-character search strings for the studied search.
extern i32 study_count;

// The text write prints before a new page: $^L's scalar (set at start-up).
extern Scalar *form_feed;
