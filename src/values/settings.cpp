// The run's settings: switch settings, the argument vector and the compiled script's facts.
// Plain variables with their start values; the driver and the compiler write them.
#include "values/settings.h"

bool autosplit_mode, syntax_check_only, debugger_enabled, loop_mode, print_loop_mode;
bool line_end_mode, warnings_enabled, unsafe_unlink, undump_requested, preprocess_mode;
bool switch_variables, path_search, extract_mode, create_all_symbols;
char *extract_directory;
char *inplace_extension;
InputSeparator switch_separator = {const_cast<char *>("\n"), 1, '\n', false};

int program_argc;
char **program_argv;

bool case_fold_used;
bool vec_used;
bool match_variables_used;
i32 study_count;

Scalar *form_feed;
