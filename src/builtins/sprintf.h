// sprintf and printf's formatting: a printf-style format applied to a list of values with
// the integer widths of the 16-bit host (an int is 16 bits, a long 32).
#pragma once

#include "values/values.h"

// Formats values[1 .. n - 1] by the format values[0] into target (its set-magic runs).
// A null slot, or a value missing for a conversion, counts as the empty string. The
// values are read only; target may be one of them.
void sprintf_format(Scalar *target, i32 n, Scalar **values);
