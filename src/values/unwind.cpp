// The loop stack and the one non-local exit: entries are pushed by loops, eval, require and
// do FILE; next/last/redo and fatal errors pop down to an entry and then unwind_to it.
// Invariant: whoever calls unwind_to has already popped the stack so that the target is the
// top entry; the frame that pushed that entry is the only one that catches the Unwind.
#include "values/unwind.h"

LoopEntry *loop_stack;
i32 loop_top = -1;
i32 loop_capacity;

i32 eval_depth;
Array *value_stack;

i32 loop_push(const char *label, i32 value_depth) {
    if (loop_top + 1 >= loop_capacity) {
        loop_capacity += LOOP_STACK_STEP;
        loop_stack = (LoopEntry *)mem_realloc(loop_stack, (size_t)loop_capacity * sizeof(LoopEntry));
    }
    loop_top++;
    loop_stack[loop_top].label = label;
    loop_stack[loop_top].value_depth = value_depth;
    loop_stack[loop_top].boundary = 0;  // reached by unwinding only
    loop_stack[loop_top].returns = label && is_sub_label(label);
    loop_stack[loop_top].loop = false;
    return loop_top;
}

void loop_pop() {
    if (loop_top >= 0) loop_top--;
}

// The unwinding mechanism is chosen here alone: a C++ exception, so every frame it crosses
// runs its destructors on the way to the catching loop or eval.
void unwind_to(i32 target, int value) {
    if (target >= 0 && target <= loop_top && loop_stack[target].loop)
        throw LoopUnwind{{target, value}};
    throw Unwind{target, value};
}
