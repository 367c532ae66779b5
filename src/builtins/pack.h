// pack and unpack: binary records built from values and taken apart again by a template of
// letters with counts, in the byte order and widths of the 16-bit little-endian host.
#pragma once

#include "values/values.h"

// pack: the template at marks[1], the values at marks[1] + 1 .. marks[2]; the packed
// bytes go into target (its set-magic runs).
void pack_values(Scalar *target, i32 *marks);

// unpack: the template at marks[0] + 1, the data at marks[0] + 2; the values (new
// temporaries) are pushed from marks[0] + 1 on and the new top is returned. In scalar
// context only the template's first item is processed and one value results.
i32 unpack_string(Scalar *target, int context, i32 *marks);
