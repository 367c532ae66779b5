// The expression evaluator: evaluate, the evaluation stack it shares with the statement
// executor, the truth test, and the operations of other pieces that its dispatch calls.
// Stack slots hold borrowed Scalar pointers; the vector moves when it grows, so callers
// re-read it (stack_vector) after anything that may evaluate.
#pragma once

#include <cmath>

#include "exec/exec.h"
#include "front/front.h"

// Context of an evaluation.
enum : int { CONTEXT_SCALAR = 0, CONTEXT_LIST = 1 };

// Operand marks: mark 0 is the base, mark i (1..7) the top after operand i; operand i's
// values lie at marks[i - 1] + 1 .. marks[i].
constexpr int MARK_COUNT = 8;

// Computes node's value(s) onto the evaluation stack above top and returns the new top.
// A single result is at top + 1; a null node gives scalar_undef.
i32 evaluate(OpNode *node, int context, i32 top);

// The evaluation stack (value_stack of exec.h). stack_grow makes sure slots up to top + n
// exist (creating the stack on first use) and returns the vector; stack_push grows by one
// and stores s at top + 1, returning the new top.
Scalar **stack_grow(i32 top, i32 n);
i32 stack_push(i32 top, Scalar *s);
inline Scalar **stack_vector() { return value_stack->elements; }

// Truth of a value: a valid text is true unless it is empty or "0"; otherwise a valid
// number is true unless it is 0.0; otherwise false.
bool scalar_true(Scalar *s);

// Runs the store action of s's magic, when it has magic.
inline void scalar_set_magic(Scalar *s) {
    if (s->magic) magic_set(s->magic, s);
}

// Conversions of script numbers to 16- and 32-bit integers: truncation toward zero,
// wrapping to the low bits (two's complement) when out of range.
inline i32 number_to_int32(double x) {
    if (!std::isfinite(x)) return 0;
    if (x > -4503599627370496.0 && x < 4503599627370496.0) return (i32)(u32)(i64)x;
    double m = std::fmod(x, 4294967296.0);  // whole already: only the low bits remain
    if (m < 0) m += 4294967296.0;
    return (i32)(u32)m;
}
inline i16 number_to_int16(double x) { return (i16)(u16)(u32)number_to_int32(x); }

// ---------------------------------------------------------------------------------------
// Provided by the statement executor and the subroutine-call code (cmd_exec.cpp,
// subroutine.cpp). Each returns the new top of the evaluation stack.

i32 cmd_exec(Command *cmd, int context, i32 top);

// The lowest machine-stack address deep recursion may reach (set by the first statement
// list run; null before): below it evaluation stops with a message instead of a crash.
extern char *machine_stack_floor;
[[noreturn]] void machine_stack_exhausted();
i32 call_subroutine(OpNode *node, int context, i32 *marks);
i32 do_assign(OpNode *node, int context, i32 *marks);
i32 do_study(Scalar *s, OpNode *node, int context, i32 *marks);
i32 defined_test(Scalar *target, OpNode *node, int context, i32 *marks);
i32 undefine(Scalar *target, OpNode *node, int context, i32 *marks);

// The statement executor's last-result record, which a loop left by `last` delivers as its
// value: in scalar context last_result; in list context (last_result null) the values at
// last_result_base + 1 .. last_result_base + last_result_count. The executor records it
// before each evaluation; RETURN and LAST with a list value set it before they jump.
// Defined in evaluate.cpp.
extern Scalar *last_result;
extern i32 last_result_base;
extern i32 last_result_count;

// ---------------------------------------------------------------------------------------
// Operations the dispatch hands out (operations.cpp). The stack conventions are the
// evaluator's: marks[0] is the base, each returns the new top where it says so.

// An element of a by its script subscript: minus $[, a negative index then counts from the
// end; out of range gives scalar_undef (never created, also with create).
Scalar *array_element(Array *a, double subscript, bool create);
// Slices: kind 2 a list slice (operand 3's values), 1 an array slice, 0 a hash slice;
// with lvalue the elements are created for a list assignment.
i32 take_slice(Symbol *sym, Scalar *subject, int kind, bool lvalue, int context, i32 *marks);
// Appends copies of operand 2's values to a; the last new Scalar or scalar_undef.
Scalar *push_values(Array *a, i32 *marks);
void unshift_values(Array *a, i32 *marks);
// (list) x count.
i32 repeat_list(i32 *marks);
// lo .. hi in list context: numbers, or magic string increments.
i32 do_range(int context, i32 *marks);
// Joins the values after operand 1 with operand 1's value as separator into subject.
void join_list(Scalar *subject, i32 *marks);
// chop of one value (or of every element behind an array or hash lvalue marker); the
// target receives the character removed.
void chop_value(Scalar *target, Scalar *s);
// &, | and ^ of two texts as bit strings, into subject.
void string_bit_op(int code, Scalar *subject, Scalar *l, Scalar *r);

