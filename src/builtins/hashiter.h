// Hash iteration (hashiter.cpp): keys, values, each and a hash in list context.
#pragma once

#include "wick.h"

// Hash iteration for keys, values, each and a hash in list context (code OP_KEYS,
// OP_VALUES or OP_HASH); results go above m0 on the evaluation stack, the new top returns.
i32 keys_values_operation(Scalar *subject, Hash *h, int code, int context, i32 m0);
i32 each_operation(Scalar *subject, Hash *h, int context, i32 m0);
