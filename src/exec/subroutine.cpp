// Subroutine calls, list assignment and local, and the whole-variable operations defined,
// undef and study.
// Invariants: every call that can die, jump or run further code pushes its frame onto the
// save stack, so leaving the subroutine by any path (its end, return, last, a fatal error
// caught by an eval) puts back the caller's @_, frame and recursion depth when the save
// stack is unwound (only a body of one operation that can do none of these runs without
// one, see frameless_operation); a call's results are copied once, into temporaries,
// before its locals are restored.
#include <unistd.h>

#include "exec/exec.h"
#include "front/free.h"
#include "platform/platform.h"

CallFrame *current_frame;

// ---------------------------------------------------------------------------------------
// Local arrays and hashes

Array *localize_array(Symbol *sym) {
    if (!symbol_array(sym)) symbol_add_array(sym);
    Scalar *e = save_push_entry(SAVE_ARRAY);
    e->value.pointer = sym;
    e->text = reinterpret_cast<char *>(symbol_array(sym));
    symbol_array(sym) = nullptr;
    symbol_add_array(sym);
    return symbol_array(sym);
}

Hash *localize_hash(Symbol *sym) {
    if (!symbol_hash(sym)) symbol_add_hash(sym);
    Scalar *e = save_push_entry(SAVE_HASH);
    e->value.pointer = sym;
    e->text = reinterpret_cast<char *>(symbol_hash(sym));
    symbol_hash(sym) = nullptr;
    symbol_add_hash(sym);
    return symbol_hash(sym);
}

// v[1..n]: entry 0 of a recursion save list is unused. A foreach index holder (which
// never holds a text or a number) starts afresh at -1; the list's other Scalars, results
// of expressions, keep their values, which the new activation may still be reading
// (an argument such as $n - 1 is one of them).
void save_scalar_values(Scalar **v, i32 n) {
    for (i32 i = 1; i <= n; i++) {
        if (!v[i]) continue;
        save_scalar_value(v[i]);
        if (!v[i]->flags && !v[i]->number_valid) v[i]->value.count = -1;
    }
}

// ---------------------------------------------------------------------------------------
// Calls

// Subroutines undefined while one of their calls is still running: their records (and
// bodies) are released when the last such call ends.
static Subroutine **undefined_running;
static i32 undefined_running_count;

static void release_when_idle(Subroutine *sub) {
    undefined_running = (Subroutine **)mem_realloc(
        undefined_running, (size_t)(undefined_running_count + 1) * sizeof(Subroutine *));
    undefined_running[undefined_running_count++] = sub;
}

static void release_if_undefined(Subroutine *sub) {
    for (i32 i = 0; i < undefined_running_count; i++) {
        if (undefined_running[i] != sub) continue;
        undefined_running[i] = undefined_running[--undefined_running_count];
        subroutine_free(sub);
        return;
    }
}

void frame_restore(Scalar *entry) {
    CallFrame *frame = reinterpret_cast<CallFrame *>(entry->text);
    current_command = frame->caller;
    current_frame = frame->previous;
    frame->sub->depth = frame->saved_depth;
    if (frame->has_args) {
        Symbol *underscore = underscore_symbol();
        array_free(frame->args);
        symbol_array(underscore) = frame->saved_args;
    }
    if (undefined_running_count && frame->sub->depth == 0) release_if_undefined(frame->sub);
    // The frame is the entry's own buffer, which goes back to the free list with it.
}

// Frame entries of calls that ended normally, kept for the next calls (see pop_frame):
// off the save stack and the free list, their buffers big enough for a frame.
constexpr int FRAME_POOL_SIZE = 8;
static Scalar *frame_pool[FRAME_POOL_SIZE];
static int frame_pool_count;

// Pushes a call frame entry and makes the frame current. The frame lives in the entry's
// text buffer, so a recycled entry brings a buffer that is big enough already.
static CallFrame *push_frame(Subroutine *sub, Symbol *sym, int context, bool has_args) {
    Scalar *e = frame_pool_count ? frame_pool[--frame_pool_count] : scalar_new(sizeof(CallFrame));
    e->state = SAVE_FRAME;
    array_push(save_stack, e);
    CallFrame *frame = reinterpret_cast<CallFrame *>(e->text);
    frame->sub = sub;
    frame->symbol = sym;
    frame->previous = current_frame;
    frame->caller = current_command;
    frame->saved_args = nullptr;
    frame->args = nullptr;
    frame->saved_depth = sub->depth;
    frame->wants_list = (u16)context;
    frame->has_args = has_args;
    current_frame = frame;
    return frame;
}

// The end of a call: the save stack back to old_save. The body's locals above the frame
// are put back first; the frame, then the only entry the call left, as it nearly always
// is, comes off here and its entry is kept for the next call; anything else is the
// unwinder's.
static inline void pop_frame(i32 old_save) {
    if (save_stack->fill > old_save + 1 &&
        save_stack->elements[old_save + 1]->state == SAVE_FRAME)
        unwind_save_stack(old_save + 1);
    if (save_stack->fill != old_save + 1 ||
        save_stack->elements[save_stack->fill]->state != SAVE_FRAME) {
        unwind_save_stack(old_save);
        return;
    }
    Scalar *e = array_pop(save_stack);
    frame_restore(e);
    if (frame_pool_count < FRAME_POOL_SIZE) {
        frame_pool[frame_pool_count++] = e;
    } else {
        e->state = 0;
        scalar_free(e);
    }
}

// The call's @_: an alias Array over the argument values on the stack above sp, the
// caller's @_ kept in the frame to be put back when the call ends.
static inline void alias_arguments(CallFrame *frame, i32 count, i32 sp) {
    Symbol *underscore = underscore_symbol();
    frame->saved_args = symbol_array(underscore);
    frame->args = array_alias(underscore, count, stack_vector() + sp + 1);
    symbol_array(underscore) = frame->args;
}

// The recursion bookkeeping of a new activation: a recursive one keeps the outer
// activation's values of the Scalars the body may change.
static void enter_activation(Subroutine *sub, Symbol *sym) {
    sub->depth++;
    if (sub->depth < 2) return;
    if (sub->depth == 100 && warnings_enabled)
        warn_message("Deep recursion on subroutine \"%s\"",
                     symbol_name(symbol_body(sym)->effective));
    if (Array *list = sub->save_list) save_scalar_values(list->elements, list->fill);
}

// The Symbol a call names: the word itself, or the symbol named by a variable's value.
static Symbol *called_symbol(Operand &o) {
    if (operand_kind(o) == A_WORD) return o.p.sym;
    Symbol *var = o.p.sym;
    if (!var || !is_symbol(var)) return nullptr;
    Scalar *v = symbol_scalar(var);
    if (!v || !scalar_defined(v)) return nullptr;
    const char *name = scalar_to_string(v);
    return *name ? symbol_lookup(name, SYMBOL_CREATE) : nullptr;
}

// Whether s is one of the newest temporaries, made after the list stood at `since`: such a
// result (a scalar return value is one) is a copy already, which no restoring of locals
// touches and which lives until the caller's statement ends. Only a few are searched.
static bool made_by_call(Scalar *s, i32 since) {
    i32 lowest = temps_top - 4 > since ? temps_top - 4 : since;
    for (i32 k = temps_top; k > lowest; k--)
        if (temps[k] == s) return true;
    return false;
}

// Whether v is a value the argument expression holds itself: one of its constants or the
// result Scalar of one of its operations (a ?: or || hands on the result of the operand it
// chose, so the walk goes down the whole expression).
static bool held_by_expression(const OpNode *n, const Scalar *v) {
    if (n->target == v) return true;
    for (int i = 1; i <= n->count; i++) {
        const Operand &o = n->arg[i];
        u16 kind = o.kind & A_MASK;
        if (kind == A_LITERAL && o.p.str == v) return true;
        if ((kind == A_EXPR || kind == A_LEXPR) && o.p.node && held_by_expression(o.p.node, v))
            return true;
    }
    return false;
}

// @_ names the caller's variables themselves, but not what the call's argument expression
// holds: the body could change a constant through $_[0], and a recursive activation
// computing the same expression again (&fact($_[0] - 1)) would overwrite the outer
// activation's argument while its @_ still names it. Those arguments are passed as copies,
// which live with the caller's statement. A single string or read argument is built in the
// call's own target.
static void copy_held_arguments(const OpNode *call, i32 sp, i32 count) {
    const Operand &args = call->arg[2];
    u16 kind = args.kind & A_MASK;
    if (kind == A_STAB || kind == A_ARYSTAB) return;  // a variable
    if (kind == A_EXPR && args.p.node->op == OP_LIST) {
        // The usual list of variables alone holds nothing of its own.
        const OpNode *list = args.p.node;
        int i = 1;
        while (i <= list->count && (list->arg[i].kind == A_STAB || list->arg[i].kind == A_ARYSTAB))
            i++;
        if (i > list->count) return;
    }
    Scalar **st = stack_vector();
    for (i32 i = sp + 1; i <= sp + count; i++) {
        Scalar *v = st[i];
        bool held = v == call->target || (kind == A_LITERAL && v == args.p.str) ||
                    (kind == A_EXPR && held_by_expression(args.p.node, v));
        if (held) st[i] = scalar_temp_copy(v);
    }
}

// The operations that, on two simple values, can neither die nor run a script's code: a
// body made of one of them shows nothing of its call but its reads of @_ and the line of
// a warning, so its later calls run without a frame (the evaluator's evaluate_call).
// Division and modulo are not among them: their error must find the frame in place.
// 2 marks those whose value the evaluator may compute from two numbers alone (a hint: it
// checks again), 1 the others, 0 the operations that need a frame.
static u8 frameless_operation(u16 code) {
    switch (code) {
    case OP_MULTIPLY: case OP_ADD: case OP_SUBTRACT: case OP_LT: case OP_GT: case OP_LE:
    case OP_GE: case OP_EQ: case OP_NE:
        return 2;
    case OP_CONCAT: case OP_POW: case OP_NCMP: case OP_SLT: case OP_SGT: case OP_SLE:
    case OP_SGE: case OP_SEQ: case OP_SNE: case OP_SCMP:
        return 1;
    default:
        return 0;
    }
}

// Whether the body is one statement whose value is an operation on two simple values
// (sub add { return $_[0] + $_[1]; }), decided on the first call.
static inline bool single_expression(Subroutine *sub) {
    if (!sub->shape) [[unlikely]] {
        bool returns = false;
        OpNode *e = nullptr;
        sub->single_statement = cmd_single_expression(sub->body, &e, &returns);
        sub->single_expression = e;
        sub->single_returns = returns;
        // 3: no such statement, and the body is the wrapper of one that returns.
        sub->shape = sub->single_statement ? 1 : cmd_return_wrapper(sub->body) ? 3 : 2;
        sub->frameless = sub->single_statement && e->target ? frameless_operation(e->op) : 0;
    }
    return sub->shape == 1;
}

// Runs such a body by evaluating its expression: its value is at sp, and the last-result
// record is what the walk of the body would have left. The value is the operation's own
// result Scalar, which the next call changes: it is copied once, unless the caller copies
// it at once itself (consumed).
static i32 run_single_expression(Subroutine *sub, i32 sp, bool consumed) {
    current_command = sub->single_statement;
    i32 top = evaluate(sub->single_expression, CONTEXT_SCALAR, sp - 1);
    Scalar **st = stack_vector();
    Scalar *v = consumed ? st[top] : scalar_temp_copy(st[top]);
    st[sp] = v;
    if (!sub->single_returns) {
        // The walk recorded its empty start before the statement.
        last_result = current_frame->wants_list ? nullptr : &scalar_undef;
        last_result_base = sp - 1;
        last_result_count = 0;
    } else if (current_frame->wants_list) {
        last_result = nullptr;
        last_result_base = sp - 1;
        last_result_count = 1;
    } else {
        last_result = v;
    }
    return sp;
}

// The call of a body of one operation (single_expression): it only reads its arguments
// and cannot call again, so the values the argument expression holds need no copies, and
// the frame is normally the only save-stack entry the call leaves.
// old_save is the save-stack depth the call started at.
static i32 call_single_expression(OpNode *node, Subroutine *sub, Symbol *sym, int context,
                                  i32 *marks, bool has_args, i32 old_save) {
    i32 sp = marks[1];
    i32 count = marks[2] - marks[1];
    SearchPattern *old_pattern = current_pattern;
    i32 old_temps_base = temps_base;
    CallFrame *frame = push_frame(sub, sym, context, has_args);
    temps_base = temps_top;
    if (has_args) alias_arguments(frame, count, sp);
    enter_activation(sub, sym);
    i32 top = run_single_expression(sub, sp, (node->flags & FLAG_ASSIGNED_AT_ONCE) != 0);
    temps_base = old_temps_base;
    pop_frame(old_save);
    current_pattern = old_pattern;
    return top;
}

i32 call_subroutine(OpNode *node, int context, i32 *marks) {
    i32 base = marks[0];
    i32 sp = marks[1];
    i32 count = marks[2] - marks[1];
    SearchPattern *old_pattern = current_pattern;
    i32 old_save = save_stack->fill;
    i32 old_temps_base = temps_base;
    bool has_args = operand_kind(node->arg[2]) != A_NULL;

    Symbol *sym = called_symbol(node->arg[1]);
    if (!sym) fatal_error("Undefined subroutine called");
    Subroutine *sub = symbol_subroutine(sym);
    if (!sub) {
        symbol_full_name(node->target, sym);
        fatal_error("Undefined subroutine \"%s\" called", scalar_to_string(node->target));
    }
    if (node->op == OP_DBSUBR && !sub->user_function) {
        // Under the debugger every script call runs through &DB'sub, which finds the
        // called name in $DB'sub.
        Symbol *db = symbol_lookup("DB'sub", 0);
        Subroutine *dbsub = db ? symbol_subroutine(db) : nullptr;
        if (!dbsub) fatal_error("No DBsub routine");
        save_scalar_value(symbol_value(db));
        symbol_full_name(symbol_value(db), sym);
        sub = dbsub;
    }
    if (single_expression(sub) && !goto_target)
        return call_single_expression(node, sub, sym, context, marks, has_args, old_save);

    if (has_args && !sub->user_function) copy_held_arguments(node, sp, count);
    CallFrame *frame = push_frame(sub, sym, context, has_args);
    temps_base = temps_top;
    i32 call_temps = temps_top;  // temporaries above this one were made by the call
    i32 top;
    if (sub->user_function) {
        frame->has_args = 0;
        frame->saved_args = frame->args = nullptr;
        stack_vector()[sp] = node->target;
        top = sub->user_function(sub->user_index, sp, has_args ? count : 0);
    } else {
        if (has_args) alias_arguments(frame, count, sp);
        enter_activation(sub, sym);
        top = sub->shape == 3 ? cmd_exec_body(sub->body, context, sp - 1)
                              : cmd_exec(sub->body, context, sp - 1);
    }

    temps_base = old_temps_base;
    Scalar **st = stack_vector();
    // A single result that is a copy made by the call already is not copied again (a list
    // might hold one such copy twice, where the copies must be distinct).
    if (!(top == base + 1 && made_by_call(st[top], call_temps)))
        for (i32 i = base + 1; i <= top; i++) st[i] = scalar_temp_copy(st[i]);
    pop_frame(old_save);
    current_pattern = old_pattern;
    return top;
}

void sub_call_for_signal(Symbol *sub_symbol, const char *signal_name) {
    Subroutine *sub = symbol_subroutine(sub_symbol);
    if (!sub) return;
    i32 old_save = save_stack->fill;
    i32 old_temps_base = temps_base;
    // The handler runs on a stack of its own, which is also its @_: the interrupted
    // evaluation's values stay untouched.
    save_array_slot(&value_stack);
    Symbol *underscore = underscore_symbol();
    CallFrame *frame = push_frame(sub, sub_symbol, CONTEXT_SCALAR, true);
    frame->saved_args = symbol_array(underscore);
    Array *args = array_new(underscore);
    args->flags &= (u8)~ARRAY_OWNING;
    array_push(args, scalar_mark_temp(scalar_make(signal_name, 0)));
    frame->args = args;
    symbol_array(underscore) = args;
    value_stack = args;
    enter_activation(sub, sub_symbol);
    temps_base = temps_top;
    if (sub->user_function) {
        stack_grow(0, 1)[1] = &scalar_undef;
        sub->user_function(sub->user_index, 1, 0);
    } else {
        cmd_exec(sub->body, CONTEXT_SCALAR, 0);
    }
    temps_base = old_temps_base;
    unwind_save_stack(old_save);
}

// ---------------------------------------------------------------------------------------
// List assignment

// An alias Array assigned as a whole (@_ = ...) takes the new values as its own: it
// forgets the Scalars it aliased and owns the copies it is given.
static void own_elements(Array *a) {
    if (a->flags & ARRAY_OWNING) return;
    array_set_length(a, -1);
    for (i32 i = 0; i <= a->max; i++) a->elements[i] = nullptr;
    a->flags |= ARRAY_OWNING;
}

// The magic kind the elements of an assigned hash get, after the hash is emptied.
static int clear_assigned_hash(Symbol *sym, Hash *h) {
    int kind = 0;
    if (sym == env_symbol) {
        environment_clear();
        kind = 'E';
    } else if (sym == sig_symbol) {
        signal_reset_all();
        kind = 'S';
    } else if (h->dbm) {
        kind = 'D';
    }
    hash_clear(h, true);
    return kind;
}

// Ids changed by the assignment take effect together at its end.
static void apply_id_changes() {
    int pending = delay_id_changes & ~0x100;
    delay_id_changes = 0;
    if (pending & 0x03) {
        if (user_id != effective_user_id) {
            localizing = false;
            fatal_error("No setreuid available");
        }
        user_id = (i32)getuid();
        effective_user_id = (i32)geteuid();
    }
    if (pending & 0x30) {
        if (group_id != effective_group_id) {
            localizing = false;
            fatal_error("No setregid available");
        }
        group_id = (i32)getgid();
        effective_group_id = (i32)getegid();
    }
}

// Whether the two sides of a list assignment that may share variables share none this
// time: every target is a plain scalar without magic (whose store changes nothing else)
// and no value on the right is one of them, so no store can change a value still to be
// read. Long lists are not searched.
static bool sides_apart(Scalar **st, i32 first_left, i32 last_left, i32 first_right,
                        i32 last_right) {
    // Only values that are no temporaries would be copied: with none (the fields of a
    // split, the results of operations), there is nothing to look for.
    i32 variables = 0;
    for (i32 r = first_right; r <= last_right; r++)
        if (st[r] && !(st[r]->flags & SCALAR_TEMP)) variables++;
    if (variables == 0) return true;
    if ((i64)(last_left - first_left + 1) * (last_right - first_right + 1) > 64) return false;
    for (i32 l = first_left; l <= last_left; l++) {
        Scalar *t = st[l];
        if (!t) continue;
        if (t->state != STATE_NORMAL || t->magic) return false;
        for (i32 r = first_right; r <= last_right; r++)
            if (st[r] == t) return false;
    }
    return true;
}

i32 do_assign(OpNode *node, int context, i32 *marks) {
    i32 base = marks[0];
    i32 first_left = marks[0] + 1, last_left = marks[1];
    i32 first_right = marks[1] + 1, last_right = marks[2];
    bool local = (node->flags & FLAG_LOCAL) != 0;
    localizing = local;
    delay_id_changes = 0x100;
    Scalar **st = stack_vector();
    if ((node->flags & FLAG_COMMON) && !sides_apart(st, first_left, last_left, first_right, last_right)) {
        // The two sides may share variables: no store may change a value still to be read.
        // A temporary is no variable's value, so it is already what the copy would be.
        for (i32 i = first_right; i <= last_right; i++)
            if (st[i] && !(st[i]->flags & SCALAR_TEMP)) st[i] = scalar_temp_copy(st[i]);
    }
    i32 next = first_right;
    bool aggregate = false;
    for (i32 l = first_left; l <= last_left; l++) {
        Scalar *target = st[l];
        if (!target) continue;
        u8 state = target->state;
        if (state < STATE_HASH_LVALUE) {
            if (local) save_scalar_value(target);
            if (next <= last_right) {
                if (st[next] != target) scalar_copy(target, st[next]);
                st[next++] = target;
            } else {
                scalar_copy(target, &scalar_undef);
                if (context == CONTEXT_LIST) {
                    st = stack_grow(last_right, 1);
                    st[++last_right] = target;
                    next = last_right + 1;
                }
            }
            scalar_set_magic(target);
        } else if (state == STATE_ARRAY_LVALUE) {
            Symbol *sym = static_cast<Symbol *>(target->value.pointer);
            Array *a;
            if (local) {
                a = localize_array(sym);
            } else {
                if (!symbol_array(sym)) symbol_add_array(sym);
                a = symbol_array(sym);
                own_elements(a);
                array_set_length(a, -1);
            }
            for (i32 i = 0; next <= last_right; i++, next++) {
                Scalar *v = scalar_new(0);
                scalar_copy(v, st[next]);
                st[next] = v;
                array_store(a, i, v);
            }
            aggregate = true;
        } else if (state == STATE_HASH_LVALUE) {
            Symbol *sym = static_cast<Symbol *>(target->value.pointer);
            Hash *h;
            int kind = 0;
            if (local) {
                h = localize_hash(sym);
            } else {
                if (!symbol_hash(sym)) symbol_add_hash(sym);
                h = symbol_hash(sym);
                kind = clear_assigned_hash(sym, h);
            }
            for (; next + 1 <= last_right; next += 2) {
                Scalar *k = st[next];
                const char *key = k ? scalar_to_string(k) : "";
                u32 len = k ? k->length : 0;
                Scalar *v = scalar_new(0);
                if (st[next + 1]) scalar_copy(v, st[next + 1]);
                st[next + 1] = v;
                hash_store(h, key, len, v, hash_code(h, key, len));
                if (kind) {
                    scalar_attach_magic(v, sym, kind, key, len);
                    magic_set(v->magic, v);
                }
            }
            next = last_right + 1;  // a last key without a value is dropped
            aggregate = true;
        } else {
            localizing = false;
            delay_id_changes = 0;
            fatal_error("panic: do_assign");
        }
    }
    if (delay_id_changes & ~0x100) apply_id_changes();
    delay_id_changes = 0;
    localizing = false;

    if (context == CONTEXT_LIST) {
        // The list is the assigned variables: with scalars alone they are the left side
        // itself (surplus right values were dropped); an array or hash took over the right
        // slots, which move down to the base.
        if (!aggregate) return last_left;
        i32 n = last_right - first_right + 1;
        if (n > 0) memmove(st + base + 1, st + first_right, (size_t)n * sizeof(Scalar *));
        return base + n;
    }
    scalar_set_number(node->target, (double)(marks[2] - marks[1]));
    st[base + 1] = node->target;
    return base + 1;
}

// ---------------------------------------------------------------------------------------
// defined, undef, study

// The variable operation under defined or undef (its operand is held, not evaluated).
static OpNode *held_operation(OpNode *node, const char *message) {
    if (node->count < 1 || operand_kind(node->arg[1]) != A_LEXPR || !node->arg[1].p.node)
        fatal_error("%s", message);
    return node->arg[1].p.node;
}

// The Symbol of the subroutine a held call names, or none (an empty name).
static Symbol *held_subroutine_symbol(OpNode *call) {
    return call->count >= 1 ? called_symbol(call->arg[1]) : nullptr;
}

static i32 push_number(Scalar *target, double x, i32 *marks) {
    scalar_set_number(target, x);
    stack_vector()[marks[0] + 1] = target;
    return marks[0] + 1;
}

i32 defined_test(Scalar *target, OpNode *node, int context, i32 *marks) {
    OpNode *sub = held_operation(node, "Illegal argument to defined()");
    bool defined = false;
    switch (sub->op) {
    case OP_ARRAY:
    case OP_LARRAY:
    case OP_ASLICE:
    case OP_LASLICE: {
        Symbol *sym = sub->arg[1].p.sym;
        defined = sym && symbol_array(sym) && symbol_array(sym)->max >= 0;
        break;
    }
    case OP_HASH:
    case OP_LHASH:
    case OP_HSLICE:
    case OP_LHSLICE: {
        Symbol *sym = sub->arg[1].p.sym;
        defined = sym && symbol_hash(sym) && symbol_hash(sym)->buckets;
        break;
    }
    case OP_SUBR:
    case OP_DBSUBR: {
        Symbol *sym = held_subroutine_symbol(sub);
        defined = sym && symbol_subroutine(sym);
        break;
    }
    default:
        break;
    }
    return push_number(target, defined ? 1 : 0, marks);
}

i32 undefine(Scalar *target, OpNode *node, int context, i32 *marks) {
    OpNode *sub = held_operation(node, "Illegal argument to undef()");
    switch (sub->op) {
    case OP_ARRAY:
    case OP_LARRAY: {
        Symbol *sym = sub->arg[1].p.sym;
        Array *a = symbol_array(sym);
        if (a && !(a->flags & ARRAY_OWNING)) {
            // An alias (a call's @_) belongs to its call frame, which frees it: emptied.
            array_set_length(a, -1);
            break;
        }
        array_free(a);
        symbol_array(sym) = nullptr;
        symbol_add_array(sym);
        break;
    }
    case OP_HASH:
    case OP_LHASH: {
        Symbol *sym = sub->arg[1].p.sym;
        Hash *h = symbol_hash(sym);
        // A package table stays: compiled code holds pointers to its Symbols.
        if (h && h->coefficients == 0) break;
        if (sym == env_symbol) environment_clear();
        if (sym == sig_symbol) signal_reset_all();
        hash_free(h, true);  // a bound hash empties its file too
        symbol_hash(sym) = nullptr;
        break;
    }
    case OP_SUBR:
    case OP_DBSUBR: {
        Symbol *sym = held_subroutine_symbol(sub);
        if (sym && symbol_subroutine(sym)) {
            Subroutine *s = symbol_subroutine(sym);
            symbol_subroutine(sym) = nullptr;
            // A body still running is released when its last call ends.
            if (s->depth > 0) release_when_idle(s);
            else subroutine_free(s);
        }
        break;
    }
    default:
        fatal_error("Can't undefine that kind of object");
    }
    return push_number(target, 0, marks);
}

static i32 study_capacity = -1;

i32 do_study(Scalar *s, OpNode *node, int context, i32 *marks) {
    if (s == &scalar_undef) s = nullptr;  // the shared constant is never marked
    i32 n = 0;
    if (s) {
        scalar_to_string(s);
        n = s->length;
    }
    if (studied_scalar && studied_scalar != s) studied_scalar->flags &= (u8)~SCALAR_STUDIED;
    studied_scalar = s;
    double result = 0;
    if (n > 0) {
        if (study_capacity < 0) {
            study_capacity = n + 80;
            study_first = (i32 *)mem_alloc(256 * sizeof(i32));
            study_next = (i32 *)mem_alloc((size_t)study_capacity * sizeof(i32));
        } else if (n > study_capacity) {
            study_capacity = n + n / 4;
            study_next = (i32 *)mem_realloc(study_next, (size_t)study_capacity * sizeof(i32));
        }
        for (int c = 0; c < 256; c++) study_first[c] = -1;
        const u8 *t = reinterpret_cast<const u8 *>(s->text);
        for (i32 p = n - 1; p >= 0; p--) {
            u8 c = t[p];
            study_next[p] = study_first[c] < 0 ? -p : study_first[c] - p;
            study_first[c] = p;
            if (case_fold_used) study_first[fold_table[c]] = p;
        }
        s->flags |= SCALAR_STUDIED;
        result = 1;
    } else {
        if (s) s->flags &= (u8)~SCALAR_STUDIED;
        studied_scalar = nullptr;
    }
    return push_number(node->target, result, marks);
}
