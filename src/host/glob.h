// File-name patterns (<*.c>): the names come from the wickglob helper, started directly
// with the pattern's words as its arguments, so nothing in a pattern reaches a shell.
#pragma once

#include "values/values.h"

// Opens the helper's output (names each ended by a NUL byte) as the handle's input pipe:
// 1 on success, 0 with errno set when the helper cannot be started.
int glob_open(Symbol *handle, const char *pattern, u32 length);
