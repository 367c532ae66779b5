// Execution: the loop stack whose entries are the targets of next/last/redo and of fatal
// errors inside eval, the save stack that local and blocks restore from, the current
// statement, and the one non-local exit mechanism (unwind_to).
// Unwinding is a C++ exception caught only by the frame that pushed the target entry,
// so every frame it crosses runs its destructors.
#pragma once

#include "values/values.h"

// A subroutine: a script body, or a function supplied by the program itself.
struct Subroutine {
    Command *body;  // a body containing return is wrapped in a block labelled "_SUB_"
    // Program-supplied, or null: called with the user index, the stack index of the slot
    // holding the result Scalar (the arguments follow it) and the argument count; returns
    // the new top.
    int (*user_function)(int index, i32 top, i32 count);
    u16 user_index;
    Symbol *file;   // the _<file Symbol of the defining source
    i32 depth;      // active calls
    Array *save_list;  // Scalars preserved on a recursive entry
};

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

struct LoopEntry {
    const char *label;  // or null
    i32 value_depth;    // value-stack position at entry
};

extern LoopEntry *loop_stack;
extern i32 loop_top;       // -1 when empty
extern i32 loop_capacity;  // grows by 128 entries

// Jump values delivered to a loop entry.
enum : int { JUMP_EVAL = 1, JUMP_REDO = 112, JUMP_NEXT = 113, JUMP_LAST = 114 };

struct Unwind {
    i32 target;  // loop-stack index of the entry being returned to
    int value;   // JUMP_*
};

i32 loop_push(const char *label, i32 value_depth);
void loop_pop();
[[noreturn]] void unwind_to(i32 target, int value);

extern Command *current_command;  // the statement being compiled or run
extern i32 eval_depth;            // nesting of eval, require and do FILE
extern Array *save_stack;
extern Array *value_stack;
extern char *goto_target;

// Save-stack kinds (kept in each entry's state byte).
enum : u8 {
    SAVE_SCALAR = 0,
    SAVE_ARRAY = 2,
    SAVE_HASH = 3,
    SAVE_INT16 = 4,
    SAVE_INT32 = 5,
    SAVE_SCALAR_SLOT = 6,
    SAVE_HASH_SLOT = 7,
    SAVE_SYMBOL_CLEAR = 8,
    SAVE_FRAME = 9,
    SAVE_ARRAY_SLOT = 10,
};

// Pushes a new entry of the given kind whose text field is free to carry an address.
Scalar *save_push_entry(u8 kind);
void save_scalar_value(Scalar *s);
void save_int16(i16 *address);
void save_int32(i32 *address);
void save_scalar_slot(Scalar **address);
void save_hash_slot(Hash **address);
void save_array_slot(Array **address);
void schedule_symbol_clear(Symbol *sym);
void save_pointer_slot(void **address);  // the last-read handle saved by local($.)
void unwind_save_stack(i32 depth);
// Puts back what a subroutine call frame entry recorded (the subroutine-call code).
void frame_restore(Scalar *entry);

// Calls the subroutine of sub_symbol for a delivered signal, in scalar context, with the
// signal's name as its only argument, keeping the interrupted statement's stacks intact.
void sub_call_for_signal(Symbol *sub_symbol, const char *signal_name);

// Local arrays and hashes (save kinds 2 and 3): the Symbol gets a fresh empty Array or Hash,
// which is returned; the old one comes back when the block ends. save_scalar_values saves
// v[1..n] and restarts the foreach index holders among them at -1.
Array *localize_array(Symbol *sym);
Hash *localize_hash(Symbol *sym);
void save_scalar_values(Scalar **v, i32 n);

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

// Where the executor's fast scan found a pattern's constant in the variable's text; the
// next do_match or do_subst takes it and clears it.
extern const char *match_hint;
