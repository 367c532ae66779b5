// Printing (print.cpp): print and printf, and writing the $, and $\ separators.
#pragma once

#include "wick.h"

// print and printf: 1 on success, 0 on failure.
int print_operation(OpNode *node, i32 *marks);
// Writes $, or $\ (a null or empty separator writes nothing and is no failure); false
// when the write failed.
bool print_separator(HostStream *stream, Scalar *separator);
