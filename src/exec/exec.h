// The executor's exports: the statement executor, the evaluator with its evaluation stack,
// subroutine calls and assignment, and the call frames of active subroutines.
// Stack slots hold borrowed Scalar pointers; the vector moves when it grows, so callers
// re-read it (stack_vector) after anything that may evaluate.
#pragma once

#include "exec/frame.h"
#include "exec/signal.h"
#include "tree/tree.h"
#include "values/values.h"

// ---------------------------------------------------------------------------------------
// The evaluator (evaluate.cpp)

// Context of an evaluation.
enum : int { CONTEXT_SCALAR = 0, CONTEXT_LIST = 1 };

// Operand marks: mark 0 is the base, mark i (1..7) the top after operand i; operand i's
// values lie at marks[i - 1] + 1 .. marks[i].
constexpr int MARK_COUNT = 8;

// Computes node's value(s) onto the evaluation stack above top and returns the new top.
// A single result is at top + 1; a null node gives scalar_undef.
// passing: the caller returns at once when a jump is pending afterwards, as every frame up
// to the statement walk does; the operand loop and the binary operations pass it on to
// their own operands, and a next, last, redo or return reached that way (also inside a
// do block) leaves by returning instead of unwinding.
i32 evaluate(OpNode *node, int context, i32 top, bool passing = false);

// The evaluation stack (value_stack of values/unwind.h). stack_grow makes sure slots up to
// top + n exist (creating the stack on first use) and returns the vector; stack_push grows
// by one and stores s at top + 1, returning the new top.
Scalar **stack_grow(i32 top, i32 n);
constexpr i32 VALUE_STACK_STEP = 128;  // spare slots a growth of the stack adds
i32 stack_push(i32 top, Scalar *s);
inline Scalar **stack_vector() { return value_stack->elements; }
// The slot at index k of the evaluation stack (re-read after anything that may evaluate).
inline Scalar *&slot(i32 k) { return value_stack->elements[k]; }

// ---------------------------------------------------------------------------------------
// Provided by the statement executor and the subroutine-call code (cmd_exec.cpp,
// subroutine.cpp). Each returns the new top of the evaluation stack.

i32 cmd_exec(Command *cmd, int context, i32 top);
// The statement of a subroutine body that is one `return EXPR` (returns set) or one plain
// statement, whose EXPR is a number or string operation on two simple operands (a
// variable, a constant, a constant-subscript element): its value is the body's, and its
// evaluation cannot jump, call or touch the loop stack, so a call may evaluate it in place
// of walking the body. Null for any other body; *expression is set to EXPR.
Command *cmd_single_expression(Command *body, OpNode **expression, bool *returns);
// cmd_exec for a caller that returns at once when a jump is pending afterwards, as every
// frame up to the statement walk around it does: next, last, redo and return inside the
// list then leave by returning instead of unwinding.
i32 cmd_exec_passing(Command *cmd, int context, i32 top);
// Whether the body is the _SUB_ wrapper of a body that returns: a bare block around the
// list, with nothing of a loop but its label.
bool cmd_return_wrapper(const Command *c);
// cmd_exec for a subroutine's body that is such a wrapper; the caller copies its values
// before it restores what the body saved.
i32 cmd_exec_body(Command *cmd, int context, i32 top);
// cmd_exec for an eval block's list, whose loop entry the caller pushed; a die the list's
// walks take by returning leaves the entry pending (see die_leave_pending).
i32 cmd_exec_protected(Command *cmd, int context, i32 top, i32 entry);
// Sets $@ to the completed message of a die and leaves the innermost eval's entry pending,
// when the eval's walks reach it by returning (true); false: the caller raises the error.
bool die_leave_pending(const char *text);
// The executor's jump boundaries: a public cmd_exec puts them back when its list
// returns, not when an unwind passes through it. A frame that catches an Unwind and goes
// on running puts back what it saved before its try.
struct JumpBoundaries {
    u64 boundary;
    u64 floor;
};
JumpBoundaries jump_boundaries();
void jump_boundaries_restore(JumpBoundaries b);
// The loop entry a jump left pending is for (-1: none).
extern i32 pending_jump_target;
inline bool jump_pending() { return pending_jump_target >= 0; }
// Leaves for loop entry target by returning when the walk that pushed it can take the
// jump that way (true), else false: the caller unwinds.
bool jump_leave_pending(i32 target, int value);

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
// Subroutine call frames (subroutine.cpp)

// One active call; it lives in the text buffer of a save-stack entry of kind 9.
struct CallFrame {
    Subroutine *sub;
    Symbol *symbol;
    CallFrame *previous;
    Command *caller;
    Array *saved_args;
    Array *args;
    i32 saved_depth;
    u16 wants_list;
    u8 has_args;
};

extern CallFrame *current_frame;

// Local arrays and hashes (save kinds 2 and 3): the Symbol gets a fresh empty Array or Hash,
// which is returned; the old one comes back when the block ends. save_scalar_values saves
// v[1..n] and restarts the foreach index holders among them at -1.
Array *localize_array(Symbol *sym);
Hash *localize_hash(Symbol *sym);
void save_scalar_values(Scalar **v, i32 n);

// Calls the subroutine of sub_symbol for a delivered signal, in scalar context, with the
// signal's name as its only argument, keeping the interrupted statement's stacks intact.
void sub_call_for_signal(Symbol *sub_symbol, const char *signal_name);

// ---------------------------------------------------------------------------------------
// Statement executor (cmd_exec.cpp)

// The unwind_to target of goto and dump: the top-level return point of the run, which
// empties the loop stack and runs the main list again looking for the label.
constexpr i32 UNWIND_TOP_LEVEL = -1;

// The loop entry that redo, next, last or return (label "_SUB_") with the given label goes
// to (null: the innermost entry). The entries above it are discarded, so it is the top
// entry. When there is none, nothing is discarded and the error is fatal: "Can't return
// outside a subroutine" for "_SUB_", else "Bad label: %s" with the label or "<null>".
i32 loop_find_target(const char *label);

// The label a goto is looking for while the main list runs again (owned text), or null.
extern char *goto_target;

// Where the executor's fast scan found a pattern's constant in the variable's text; the
// next do_match or do_subst takes it and clears it.
extern const char *match_hint;

// ---------------------------------------------------------------------------------------
// Interpolated strings (interp_run.cpp)

// Builds the string's current value into destination (compiling the string first when
// needed), evaluating the list above stack index top. Returns the destination, or none
// for the shared undefined Scalar.
Scalar *interp_run(Scalar *destination, Scalar *string, i32 top);
