// Loading and protected runs (load.cpp), as the evaluator's dispatch calls them: eval of a
// block, and eval STRING, do FILE and require.
#pragma once

#include "wick.h"

// Runs a compiled statement list (an eval block) so that a fatal error inside it ends
// only the block, its message in $@; results go above base, the new top returns.
i32 run_protected(Command *list, int context, i32 base);
// The evaluator's REQUIRE, DOFILE, EVAL and EVALONCE: compiles and runs the text (the
// value of operand 1, or $_) through compile_and_run; the results go above marks[0] and
// the new top is returned.
i32 load_operation(OpNode *node, int context, i32 *marks);
