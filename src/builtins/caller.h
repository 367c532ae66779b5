// caller: what the call frames tell about the subroutine calls under way, for scripts and
// for a debugger written in the language (which reads the arguments from @DB'args).
#pragma once

#include "tree/tree.h"

// caller and caller(depth): the values go above marks[0], the new top is returned (marks[0]
// when the depth passes the outermost call). Fatal "There is no caller" at the top level.
i32 caller_info(OpNode *node, int context, i32 *marks);
