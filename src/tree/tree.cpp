// The state the compiler and the executor share about the tree: the statement being
// compiled or run, the compile position, and the current and last-used patterns.
// current_command is null before the first statement; compile_position is never freed.
#include "tree/tree.h"

Command *current_command;
Command compile_position;
SearchPattern *current_pattern;
SearchPattern *last_used_pattern;
