// Running text under protection: an eval block runs its statements with a "_EVAL_" loop
// entry as the target of every fatal error inside it; the message is left in $@ and the
// script goes on. The caller's temporaries, patterns, statement and locals are restored
// however the block ends.
#include "builtins/builtins.h"
#include "driver/driver.h"
#include "exec/eval.h"
#include "exec/exec.h"

static void set_eval_error_empty() {
    if (!at_symbol) at_symbol = symbol_lookup("@", SYMBOL_CREATE);
    scalar_set_text(symbol_value(at_symbol), "", 0);
}

i32 run_protected(Command *list, int context, i32 base) {
    Command *statement = current_command;
    i32 old_temps_base = temps_base;
    i32 save_fill = save_stack->fill;
    SearchPattern *pattern = current_pattern;
    SearchPattern *used = last_used_pattern;
    auto restore = [&] {
        eval_depth--;
        temps_base = old_temps_base;
        current_pattern = pattern;
        last_used_pattern = used;
        current_command = statement;
    };
    temps_base = temps_top;
    set_eval_error_empty();
    eval_depth++;
    i32 entry = loop_push("_EVAL_", base);
    i32 top;
    try {
        top = cmd_exec(list, context, base);
    } catch (Unwind &u) {
        if (u.target != entry) {
            // A jump to a loop outside the block: it leaves the eval too; the loop that
            // catches it unwinds the save stack.
            restore();
            throw;
        }
        top = base;
        if (context != 1) {
            Scalar **st = stack_grow(top, 1);
            st[++top] = &scalar_undef;
        }
    }
    restore();
    if (loop_top >= entry) loop_top = entry - 1;
    unwind_save_stack(save_fill);
    return top;
}

i32 load_operation(OpNode *node, int, i32 *) {
    fatal_error("panic: %s is not built yet", op_name(node->op));
}
