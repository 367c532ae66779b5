// The evaluator's host operations (hostops.cpp): processes, file status and the file
// tests, directories, operations on names, and the operations this host does not offer,
// which end the script with their fixed message. The dispatch's call-back into host/.
#pragma once

#include "wick.h"

// Whether the code is one of the operations host_operation performs.
bool is_host_operation(u16 code);
// Performs it after the operand loop: the result goes at marks[0] + 1 (or a list from
// there), and the new top is returned.
i32 host_operation(OpNode *node, Scalar *subject, int context, i32 *marks);
