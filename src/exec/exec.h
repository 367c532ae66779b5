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
    int (*user_function)(int index, int context, i32 base);  // program-supplied, or null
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
