// The file handle operations of the evaluator's dispatch: each checks its handle operand,
// calls one stream operation and turns the outcome into a result value.
#include "exec/operations.h"

i32 file_operation(OpNode *node, Scalar *, int, i32 *) {
    fatal_error("panic: %s is not built yet", op_name(node->op));
}
