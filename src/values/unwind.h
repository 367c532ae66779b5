// The loop stack and the one non-local exit: entries are pushed by loops, eval, require and
// do FILE; next/last/redo and fatal errors pop down to an entry and then unwind_to it.
// Unwinding is a C++ exception caught only by the frame that pushed the target entry,
// so every frame it crosses runs its destructors.
#pragma once

#include "values/array.h"

struct LoopEntry {
    const char *label;  // or null
    i32 value_depth;    // value-stack position at entry
    u64 boundary;       // the executor's walk that takes jumps to it by returning, or 0
    bool returns;       // labelled _SUB_ (see loop_push): the target of a return
    bool loop;          // pushed by the executor's walk, which catches a LoopUnwind to it
};

extern LoopEntry *loop_stack;
extern i32 loop_top;       // -1 when empty
extern i32 loop_capacity;  // grows by LOOP_STACK_STEP entries
constexpr i32 LOOP_STACK_STEP = 128;

// The labels of the loop entries that are no script loops: the body of a subroutine that
// contains return (return leaves it like last), and eval, require and do FILE (fatal errors
// inside unwind to it).
constexpr const char SUB_LABEL[] = "_SUB_";
constexpr const char EVAL_LABEL[] = "_EVAL_";
// The label of a subroutine body that returns (and of a sort block that does): every
// return looks for it.
inline bool is_sub_label(const char *l) {
    return l[0] == '_' && l[1] == 'S' && l[2] == 'U' && l[3] == 'B' && l[4] == '_' && !l[5];
}

// Jump values delivered to a loop entry.
enum : int { JUMP_EVAL = 1, JUMP_REDO = 112, JUMP_NEXT = 113, JUMP_LAST = 114 };

struct Unwind {
    i32 target;  // loop-stack index of the entry being returned to
    int value;   // JUMP_*
};
// The unwind to an entry marked `loop`: only the walks that push such entries catch this
// type, so that an unwind to an eval or the top level passes every loop on its way without
// being caught and thrown again (each costs the unwinder a new search).
struct LoopUnwind : Unwind {};

i32 loop_push(const char *label, i32 value_depth);
void loop_pop();
[[noreturn]] void unwind_to(i32 target, int value);

extern i32 eval_depth;            // nesting of eval, require and do FILE
// The evaluation stack (pushed and popped by the executor): loop entries record its depth.
extern Array *value_stack;
