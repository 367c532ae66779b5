// The list operators that work on the evaluation stack or an array's elements: sort,
// reverse, splice and grep. Each takes the operand marks of its node (operand 1 leaves one
// placeholder slot, so marks[1] = marks[0] + 1) and returns the new top; a list result
// lies from marks[0] + 1 on.
#pragma once

#include "values/values.h"

// sort with the byte comparison, a subroutine (named or held by a variable) or a block;
// the list's own Scalars are returned in order. Scalar context: the undefined value.
i32 sort_list(Scalar *subject, OpNode *node, int context, i32 *marks);
// reverse in list context: the values in reverse order.
i32 reverse_list(i32 *marks);
// reverse in scalar context: the subject becomes the last value's text reversed.
i32 reverse_string(Scalar *subject, i32 *marks);
// splice of a: offset, length and replacement values are operand 2's values; the removed
// Scalars (list context) or the last of them (scalar context) result.
i32 splice_array(Array *a, int context, i32 *marks);
// grep: operand 1's expression evaluated with $_ aliased to each value of operand 2's
// list; the values it is true for (list context) or their count in subject.
i32 grep_list(OpNode *node, Scalar *subject, int context, i32 *marks);
