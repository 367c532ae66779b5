// Printing (print.cpp): print and printf.
#pragma once

#include "wick.h"

// print and printf: 1 on success, 0 on failure.
int print_operation(OpNode *node, i32 *marks);
