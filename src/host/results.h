// How the host operations of the evaluator's dispatch hand back their result: one value in
// the slot at marks[0] + 1, whose index is the new top. Private to host/; a number result
// is written into the operation's subject and runs its set-magic.
#pragma once

#include "exec/exec.h"

inline i32 put(i32 *marks, Scalar *result) {
    slot(marks[0] + 1) = result;
    return marks[0] + 1;
}

inline i32 put_number(Scalar *subject, i32 *marks, double v) {
    scalar_set_number(subject, v);
    scalar_set_magic(subject);
    return put(marks, subject);
}

inline i32 put_truth(i32 *marks, bool yes) { return put(marks, yes ? &scalar_yes : &scalar_no); }
