// caller: walks the call frames from the current one. Frames entered through the
// debugger's &DB'sub are not counted, so a debugger sees the script's own depths.
// @DB'args receives the frame's own argument Scalars (no copies); it owns none of them.
#include "tree/tree.h"
#include "builtins/caller.h"
#include "exec/operations.h"

static Scalar **top_slot(i32 k) { return stack_grow(k - 1, 1) + k; }

static i32 push_temp(i32 top, Scalar *s) {
    *top_slot(top + 1) = scalar_mark_temp(s);
    return top + 1;
}

static const char *package_of(Command *cmd) {
    SymbolTable *t = cmd ? cmd->package : nullptr;
    return t && t->package_name ? t->package_name : "main";
}

// The frame depth calls up from the current one, or none past the outermost.
static CallFrame *frame_at(i32 depth) {
    Symbol *db = symbol_lookup("DB'sub", 0);
    Subroutine *dbsub = db ? symbol_subroutine(db) : nullptr;
    for (CallFrame *frame = current_frame; frame; frame = frame->previous) {
        if (dbsub && frame->previous && frame->previous->sub == dbsub) depth++;
        if (depth == 0) return frame;
        depth--;
    }
    return nullptr;
}

// @DB'args becomes an alias of the frame's arguments.
static void share_arguments(Array *args) {
    Array *a = symbol_array(symbol_add_array(symbol_lookup("DB'args", SYMBOL_CREATE)));
    if (a->flags & ARRAY_OWNING) {  // values the script assigned are its own: released
        array_clear(a);
        a->flags &= (u8)~ARRAY_OWNING;
    }
    if (a->max < args->fill) array_store(a, args->fill, nullptr);
    for (i32 i = 0; i <= args->fill; i++) a->elements[i] = args->elements[i];
    a->fill = args->fill;
}

i32 caller_info(OpNode *node, int context, i32 *marks) {
    if (!current_frame) fatal_error("There is no caller");
    i32 m0 = marks[0];
    bool with_depth = has_first_operand(node);
    i32 depth = with_depth ? number_to_int16(scalar_to_number(stack_vector()[m0 + 1])) : 0;
    CallFrame *frame = frame_at(depth);
    if (!frame && context != CONTEXT_SCALAR) return m0;
    Command *cmd = frame ? frame->caller : nullptr;
    if (context == CONTEXT_SCALAR) {
        // Past the outermost frame a scalar context gets the undefined value: the slot
        // above m0 still holds the depth operand, which must not be taken for a result.
        Scalar *subject = node->target;
        if (frame)
            scalar_set_string(subject, package_of(cmd));
        else
            scalar_copy(subject, &scalar_undef);
        scalar_set_magic(subject);
        *top_slot(m0 + 1) = subject;
        return m0 + 1;
    }
    i32 top = m0;
    top = push_temp(top, scalar_make(package_of(cmd), 0));
    Scalar *file = cmd && cmd->file ? symbol_value(cmd->file) : nullptr;
    const char *name = file ? scalar_to_string(file) : "";
    top = push_temp(top, scalar_make(name, file ? file->length : 0));
    top = push_temp(top, scalar_make_number(cmd ? (u16)cmd->line : 0));
    if (!with_depth) return top;
    Scalar *sub_name = scalar_new(0);
    symbol_effective_full_name(sub_name, frame->symbol);
    top = push_temp(top, sub_name);
    top = push_temp(top, scalar_make_number(frame->has_args));
    top = push_temp(top, scalar_make_number(frame->wants_list));
    if (frame->has_args && frame->args) share_arguments(frame->args);
    return top;
}
