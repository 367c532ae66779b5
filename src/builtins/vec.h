// vec: a bit field of a string read as a number, and bound to the node's target so that a
// store into the target writes the field back (the 'v' store action, vec_store.h).
#pragma once

#include "builtins/vec_store.h"
#include "tree/tree.h"

// vec(s, offset, width). In lvalue mode (s is the subject, the variable itself) the string
// is grown to hold the field and the node's target is bound to it; the result Scalar
// (the subject, or the node's target in lvalue mode) holds the field's value.
Scalar *vec_get(OpNode *node, Scalar *subject, Scalar *s, Scalar *offset, Scalar *width);
