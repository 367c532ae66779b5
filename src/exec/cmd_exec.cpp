// The statement executor: walks a statement list, deciding each condition by the fast path
// chosen at construction or by evaluate, and runs if chains, switch tables, blocks and
// loops, the next/last/redo/return jumps back to their loops and the goto label search.
// Invariants: a loop entry is popped by the walk that pushed it, or discarded by the jump
// that passes over it; a jump reaches its loop either by returning through the executor's
// own walks (when nothing else lies between) or by unwind_to, never both.
#include <sys/resource.h>

#include <cerrno>

#include <bit>
#include <cmath>

#include "builtins/match.h"
#include "exec/operations.h"
#include "host/read.h"
#include "platform/platform.h"
#include "regex/regex.h"

const char *match_hint;
char *goto_target;

// ---------------------------------------------------------------------------------------
// Direct jumps
//
// Unwinding costs microseconds per jump, and a return happens on every subroutine call and
// a last at the end of every loop. A jump taken by a statement of the executor's own (a
// statement whose expression is next, last, redo or return) whose target loop belongs to a
// walk reached by returning is recorded as pending instead: each walk returns at once
// until the one that pushed the entry takes it. Every public cmd_exec call starts a new
// boundary. A boundary is passing when its caller returns at once on a pending jump and
// its own caller does the same up to the walk around it (the block of a statement that is
// do BLOCK alone); a jump may be left pending when every boundary between it and its
// target's is passing. Boundaries are numbered in the order they start, so the innermost
// boundary that is not passing (the floor) decides: the target's boundary must be at or
// above it.

static u64 boundary_serial;
static u64 exec_boundary;
static u64 boundary_floor;  // the innermost boundary that does not pass jumps
i32 pending_jump_target = -1;
static int pending_value;

namespace {
// Starts a new boundary for a public cmd_exec and puts back the one around it when the
// list returns (end). An unwind passing through puts back nothing, so that it meets no
// cleanup here (each costs the unwinder a restart): whoever catches it puts back the
// boundaries it saved before its try (jump_boundaries_restore). Until then they may stay
// those of a scope the unwind left, which are never below the catcher's own (boundaries
// are numbered in the order they start), so at worst a jump unwinds that could have
// returned.
struct BoundaryScope {
    u64 saved;
    u64 saved_floor;
    explicit BoundaryScope(bool passing) : saved(exec_boundary), saved_floor(boundary_floor) {
        exec_boundary = ++boundary_serial;
        if (!passing) boundary_floor = exec_boundary;
    }
    void end() const {
        exec_boundary = saved;
        boundary_floor = saved_floor;
    }
};
}  // namespace

JumpBoundaries jump_boundaries() { return JumpBoundaries{exec_boundary, boundary_floor}; }

void jump_boundaries_restore(JumpBoundaries b) {
    exec_boundary = b.boundary;
    boundary_floor = b.floor;
}

static i32 push_loop_entry(const char *label, i32 top) {
    i32 i = loop_push(label, top);
    loop_stack[i].boundary = exec_boundary;
    loop_stack[i].loop = true;  // its pusher catches the LoopUnwind to it
    return i;
}

i32 loop_find_target(const char *label) {
    i32 target = loop_top;
    if (label == SUB_LABEL || (label && is_sub_label(label))) {
        while (target >= 0 && !loop_stack[target].returns) target--;
    } else if (label) {
        while (target >= 0) {
            const char *l = loop_stack[target].label;
            if (l && l[0] == label[0] && strcmp(l, label) == 0) break;
            target--;
        }
    }
    // Nothing is discarded before the label is found: the error of a bad label inside an
    // eval still finds the eval's entry.
    if (target < 0) {
        if (label && strcmp(label, SUB_LABEL) == 0) fatal_error("Can't return outside a subroutine");
        fatal_error("Bad label: %s", label ? label : "<null>");
    }
    while (loop_top > target) loop_pop();
    return target;
}

// Leaves for loop entry target (the top entry): recorded as pending when the walk that
// pushed it is reached by returning, otherwise by unwinding.
bool jump_leave_pending(i32 target, int value) {
    u64 boundary = loop_stack[target].boundary;
    if (!boundary || boundary < boundary_floor) return false;
    pending_jump_target = target;
    pending_value = value;
    return true;
}

static void take_jump(i32 target, int value) {
    if (!jump_leave_pending(target, value)) unwind_to(target, value);
}

// die inside an eval block whose walks reach it by returning: caught as the unwinding
// would catch it ($@ holds the completed message, the loop entries above the eval's go,
// errno is what it was), but left pending for the eval instead. False, with nothing
// changed, when the error must unwind (the caller then raises it).
bool die_leave_pending(const char *text) {
    if (eval_depth <= 0) return false;
    i32 target = loop_top;
    while (target >= 0 && !(loop_stack[target].label && strcmp(loop_stack[target].label, EVAL_LABEL) == 0))
        target--;
    if (target < 0) return false;
    u64 boundary = loop_stack[target].boundary;
    if (!boundary || boundary < boundary_floor) return false;
    int err = errno;
    // Looked up first: nothing may reuse the message buffer between building and storing.
    Symbol *at = symbol_lookup("@", SYMBOL_CREATE);
    const char *message = build_message("%s", text);
    scalar_set_text(symbol_value(at), message, (u32)strlen(message));
    while (loop_top > target) loop_pop();
    errno = err;
    pending_jump_target = target;
    pending_value = JUMP_EVAL;
    return true;
}

// ---------------------------------------------------------------------------------------
// The machine stack: deep recursion ends with a message instead of a crash.

char *machine_stack_floor;

[[noreturn]] void machine_stack_exhausted() {
    fatal_error("Recursion too deep: the machine stack is exhausted");
}

static void set_machine_stack_floor(char *here);

static void check_machine_stack() {
    char here;
    if (!machine_stack_floor) [[unlikely]] {
        set_machine_stack_floor(&here);
        return;
    }
    if (&here < machine_stack_floor) machine_stack_exhausted();
}

// The floor, measured from the first statement list run, which is near the top of the
// stack.
[[gnu::noinline]] static void set_machine_stack_floor(char *here) {
    {
        struct rlimit rl;
        size_t limit = 8u << 20;
        if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
            limit = (size_t)rl.rlim_cur;
        if (limit > (512u << 20)) limit = 512u << 20;
        // Room kept for the message, the unwinding and the evaluation between two checks.
        size_t reserve = limit / 8;
        if (reserve < (256u << 10)) reserve = 256u << 10;
        if (reserve > (4u << 20)) reserve = 4u << 20;
        size_t usable = limit > reserve * 2 ? limit - reserve : limit / 2;
        machine_stack_floor = here - usable;
    }
}

// ---------------------------------------------------------------------------------------
// Helpers of the walk

namespace {
// One walk over a statement list.
struct Walk {
    int context;
    i32 top;
    i32 entry_save_depth;  // save-stack fill at the start of the walk
    Scalar *r;             // the current result
    i32 p;                 // the current list result's top, -2 for none
    i32 entry;             // the loop entry the current Command pushed, -1 for none
    i32 foreach_base;      // save-stack fill when the current foreach loop started
};

enum Test { TEST_DECIDED, TEST_DECIDED_NO_FLIP, TEST_EVALUATE, TEST_SKIP };
enum LoopEnd { LOOP_BODY_DONE, LOOP_RETEST, LOOP_DONE, LOOP_NOT_FOUND, LOOP_PROPAGATE };
}  // namespace

static i32 run_list(Command *cmd, int context, i32 top);
static inline i32 run_branch(Command *b, int context, i32 top);

static Scalar *value_at(i32 p) { return p >= 0 ? stack_vector()[p] : &scalar_undef; }

// The context of a branch, a loop body or a statement's expression: a list only when the
// caller asked for one and the statement's value may be the block's.
static int wanted(int context, u16 f) {
    return context == CONTEXT_LIST && (f & CF_VALUE_WANTED) ? CONTEXT_LIST : CONTEXT_SCALAR;
}

static void record_last_result(const Walk &w) {
    if (w.context == CONTEXT_LIST) {
        last_result = nullptr;
        last_result_base = w.top;
        last_result_count = w.p > w.top ? w.p - w.top : 0;
    } else {
        last_result = w.r;
    }
}

// Temporaries are freed before each evaluation; most statements made none.
static inline void free_temporaries() {
    if (temps_top > temps_base) temps_free_to(temps_base);
}

static void clear_goto_target() {
    mem_free(goto_target);
    goto_target = nullptr;
}

// The value of the variable a fast path reads, through its magic when it has value magic.
static inline Scalar *variable_value(Symbol *sym) {
    Scalar *v = symbol_scalar(sym);
    return v ? v : &scalar_undef;
}

static Scalar *yes_no(bool m) { return m ? &scalar_yes : &scalar_no; }

// The settings copy of a flip-flop: c takes the fast path of the saved Command s.
static u16 copy_settings(Command *c, Command *s, u16 f) {
    c->flags &= CF_TEST_CONDITION | CF_MODIFIER_LOOP | CF_LABEL_PUSHED;
    c->flags |= s->flags;
    c->fast_string = s->fast_string;
    c->fast_length = s->fast_length;
    c->fast_symbol = s->fast_symbol;
    return c->flags | (f & CF_LABEL_PUSHED);
}

static Command *flip_copy(Command *c, int i) {
    return c->condition ? c->condition->arg[i].p.cmd : nullptr;
}

// The foreach index lives in the holder's value field, read and saved as 32 bits: on this
// little-endian host the saved low half is the whole index.
static_assert(std::endian::native == std::endian::little);
static i32 foreach_index(Scalar *holder) { return (i32)holder->value.count; }
static i32 *foreach_index_address(Scalar *holder) {
    return reinterpret_cast<i32 *>(&holder->value.count);
}

// ---------------------------------------------------------------------------------------
// Fast-path tests

// v's text begins with (prefix) or equals the constant, whose compared length is
// fast_length (for equality the terminating NUL is compared too).
static bool constant_compare(Command *c, Scalar *v, bool prefix) {
    const char *t = scalar_to_string(v);
    const char *k = c->fast_string->text;
    if (!k || t[0] != k[0]) return false;
    u32 n = c->fast_length;
    if (prefix ? v->length < n : (u32)v->length + 1 != n) return false;
    return memcmp(k, t, n) == 0;
}

static Test string_compare(Command *c, u16 f, bool prefix, Walk &w, bool &m) {
    Scalar *v = variable_value(c->fast_symbol);
    if (constant_compare(c, v, prefix)) {
        if (!(f & CF_SURE_ON_MATCH)) return TEST_EVALUATE;
        if (c->fast_pattern) {
            if (prefix)
                pattern_found_constant(c->fast_pattern, v->text, v->length, v->text,
                                       c->fast_length);
            last_used_pattern = c->fast_pattern;
        }
        m = !(f & CF_TEST_NEGATED);
    } else {
        if (!(f & CF_SURE_ON_MISMATCH)) return TEST_EVALUATE;
        m = (f & CF_TEST_NEGATED) != 0;
    }
    w.r = yes_no(m);
    return TEST_DECIDED;
}

// A match whose constant keeps being found without deciding anything (every subject has
// it) may still have a literal that every match starts with, and subjects that lack it
// cannot match: the scan looks for that literal from now on, deciding every subject
// without it. The constant is rewritten in place, since a loop's exit test shares it;
// the Commands sharing it test the same match, whose found constant never decided either.
// Only a plain match qualifies: a range takes its tests' settings from copies of them.
static bool scan_start_string_instead(Command *c) {
    SearchPattern *pat = c->fast_pattern;
    Regex *rx = pat ? pat->regex : nullptr;
    OpNode *cond = c->condition;
    if (!rx || rx->fold || !rx->start_string || !rx->start_string->length || !cond ||
        (cond->op != OP_MATCH && cond->op != OP_NMATCH) ||
        (c->flags & (CF_SURE_ON_MATCH | CF_FLIP_FLOP)) || !(c->flags & CF_SURE_ON_MISMATCH))
        return false;
    Scalar *k = c->fast_string;
    Scalar *start = rx->start_string;
    if (k->length == start->length && memcmp(k->text, start->text, start->length) == 0)
        return false;  // it is the start string already
    scalar_set_text(k, start->text, start->length);
    fast_search_compile(k, false);
    k->value.count = 100;
    c->fast_length = k->length;
    return true;
}

static Test scan_match(Command *c, u16 f, Walk &w, bool &m) {
    Scalar *v = variable_value(c->fast_symbol);
    Scalar *k = c->fast_string;
    const char *t = scalar_to_string(v);
    const char *found;
    // The studied search starts from the constant's rarest character, which only a
    // compiled search string records.
    if ((v->flags & SCALAR_STUDIED) && v == studied_scalar && (k->flags & SCALAR_FAST_SEARCH))
        found = study_first[(u8)k->magic_kind] < 0 ? nullptr : studied_search(v, k);
    else
        found = fast_search(t, t + v->length, k);
    i64 &useful = k->value.count;
    if (found && (f & CF_SURE_ON_MATCH)) {
        useful++;
        if (c->fast_pattern) {
            pattern_found_constant(c->fast_pattern, t, v->length, found, k->length);
            last_used_pattern = c->fast_pattern;
        }
        m = !(f & CF_TEST_NEGATED);
    } else if (!found && (f & CF_SURE_ON_MISMATCH)) {
        useful++;
        // What the failed match would leave behind.
        if (Regex *rx = c->fast_pattern ? c->fast_pattern->regex : nullptr) {
            rx->group_starts[0] = nullptr;
            rx->resume_position = 0;
        }
        m = (f & CF_TEST_NEGATED) != 0;
    } else {
        if (found) match_hint = found;
        // A scan that keeps failing to decide is not worth its cost, unless the pattern's
        // start string can take its place.
        if (--useful < 0 && !scan_start_string_instead(c))
            c->flags = (u16)((c->flags & ~(CF_FAST_KIND | CF_LABEL_PUSHED)) | fast_evaluate);
        return TEST_EVALUATE;
    }
    w.r = yes_no(m);
    return TEST_DECIDED;
}

[[gnu::always_inline]] static inline Test numeric_compare(Command *c, u16 f, Walk &w, bool &m) {
    Scalar *v = variable_value(c->fast_symbol);
    if (c->fast_length == OP_EQ && warnings_enabled && !v->number_valid && !looks_like_number(v))
        warn_message("Possible use of == on string value");
    double a = scalar_to_number(v);
    double b = scalar_to_number(c->fast_string);
    bool t;
    switch (c->fast_length) {
    case OP_LT: t = a < b; break;
    case OP_GT: t = a > b; break;
    case OP_LE: t = a <= b; break;
    case OP_GE: t = a >= b; break;
    case OP_EQ: t = a == b; break;
    default: t = a != b; break;
    }
    if (!(f & (t ? CF_SURE_ON_MATCH : CF_SURE_ON_MISMATCH))) return TEST_EVALUATE;
    m = t;
    w.r = yes_no(t);
    return TEST_DECIDED;
}

// while (<FH>): a line read straight into $_.
[[gnu::always_inline]] static inline Test read_line(Command *c, u16 f, Walk &w, bool &m) {
    Symbol *handle = c->fast_symbol;
    if ((f & CF_FAST_KIND) == fast_indirect_read) {
        handle = symbol_lookup(scalar_to_string(variable_value(c->fast_symbol)), SYMBOL_CREATE);
        if (!symbol_file_handle(handle)) symbol_file_handle(handle) = filehandle_new();
    }
    last_read_handle = handle;
    Scalar *line = symbol_value(underscore_symbol());
    w.r = line;
    FileHandle *fh = symbol_file_handle(handle);
    HostStream *stream = fh ? fh->input : nullptr;
    for (;;) {
        if (stream && scalar_read_line(line, stream, 0)) {
            m = !(line->length == 1 && line->text[0] == '0');
            fh->line_number++;
            return TEST_DECIDED;
        }
        if (!fh || !(fh->flags & FH_ARGV)) break;
        if (!fh->input) return TEST_EVALUATE;  // the expression's read starts the walk
        stream = io_argv_advance(handle);
        if (stream) continue;
        break;
    }
    w.r = &scalar_undef;
    m = false;
    return TEST_DECIDED;
}

// The chop statement: the variable loses its last character into scalar_chopped.
static Test chop_variable(Command *c, Walk &w, bool &m) {
    static Scalar *scalar_chopped;
    if (!scalar_chopped) scalar_chopped = scalar_new(0);
    Scalar *v = variable_value(c->fast_symbol);
    scalar_to_string(v);
    u32 n = v->length ? 1 : 0;
    if (n && c->fast_length == CHOP_LINE_END) [[unlikely]] {
        // A paragraph's lines, and a record read with no separator, end with a newline.
        int end = record_separator.paragraph || record_separator.character == 511
                      ? '\n'
                      : record_separator.character;
        if ((u8)v->text[v->length - 1] != end) {
            m = false;
            scalar_set_text(scalar_chopped, "", 0);
            w.r = scalar_chopped;
            return TEST_DECIDED;
        }
    }
    m = n != 0;
    scalar_set_text(scalar_chopped, v->text + v->length - n, n);
    if (v != &scalar_undef) {
        scalar_set_text(v, nullptr, v->length - n);
        scalar_set_magic(v);
    }
    w.r = scalar_chopped;
    return TEST_DECIDED;
}

// One step of foreach: the loop variable becomes an alias of the next element.
[[gnu::always_inline]] static inline Test foreach_step(Command *c, Walk &w, bool &m) {
    Scalar *holder = c->fast_string;
    Symbol *var = c->fast_symbol;
    i32 i = foreach_index(holder);
    Symbol *list = c->condition->arg[1].p.sym;
    if (!symbol_array(list)) symbol_add_array(list);
    Array *a = symbol_array(list);
    if (i < 0) {
        w.foreach_base = save_stack->fill;
        save_scalar_slot(&symbol_value(var));
        save_int32(foreach_index_address(holder));
        // A goto into the body starts the loop at its inner step, inside the body's walk:
        // what the step keeps must outlive the unwinding between iterations, as the outer
        // step's saves do.
        if (c->kind != while_cmd) w.entry_save_depth = save_stack->fill;
    } else if (c->kind != while_cmd && save_stack->fill > w.entry_save_depth) {
        unwind_save_stack(w.entry_save_depth);
    }
    if (i < a->fill) {
        Scalar *e = a->elements[i + 1];  // within the fill: array_fetch only makes a missing one
        symbol_value(var) = e ? e : array_fetch(a, i + 1, true);
        holder->value.count = i + 1;
        m = true;
    } else {
        if (i < 0 && save_stack->fill > w.foreach_base) unwind_save_stack(w.foreach_base);
        w.r = &scalar_undef;
        holder->value.count = -1;
        m = false;
    }
    w.p = -2;
    return TEST_DECIDED_NO_FLIP;
}

// The debugger hook runs only while single-stepping, tracing or a signal asks for it.
static bool debugger_active() {
    static const char *const names[] = {"DB'single", "DB'signal", "DB'trace"};
    for (const char *name : names) {
        Symbol *sym = symbol_lookup(name, 0);
        if (sym && symbol_value(sym) && symbol_value(sym)->value.number != 0.0) return true;
    }
    return false;
}

// The condition decided by the Command's fast path, where it can be.
[[gnu::always_inline]] static inline Test fast_test(Command *c, u16 &f, Walk &w, bool &m) {
    switch (f & CF_FAST_KIND) {
    case fast_false:
        w.r = c->fast_string;
        if (f & CF_SURE_ON_MISMATCH) {
            m = false;
            return TEST_DECIDED_NO_FLIP;
        }
        return TEST_EVALUATE;
    case fast_true:
        w.r = c->fast_string;
        if (!(f & CF_SURE_ON_MATCH)) return TEST_EVALUATE;
        m = true;
        return TEST_DECIDED;
    case fast_variable:
        w.r = variable_value(c->fast_symbol);
        m = scalar_truth(w.r);
        return f & (m ? CF_SURE_ON_MATCH : CF_SURE_ON_MISMATCH) ? TEST_DECIDED : TEST_EVALUATE;
    case fast_anchored_match:
        if (!multiline_matching) return string_compare(c, f, true, w, m);
        if (!c->fast_string->length || (f & CF_SURE_ON_MATCH)) return TEST_EVALUATE;
        return scan_match(c, f, w, m);
    case fast_string_compare:
        return string_compare(c, f, false, w, m);
    case fast_scan_match:
        return scan_match(c, f, w, m);
    case fast_numeric_compare:
        return numeric_compare(c, f, w, m);
    case fast_read_line:
    case fast_indirect_read:
        return read_line(c, f, w, m);
    case fast_unflip: {
        temps_free_to(temps_base);
        w.p = evaluate(c->condition, wanted(w.context, f), w.top);
        w.r = value_at(w.p);
        m = scalar_truth(w.r);
        // The end test switched the range off: back to the start test.
        if (c->condition->op == OP_FLIP) f = copy_settings(c, flip_copy(c, 3), f);
        return TEST_DECIDED_NO_FLIP;
    }
    case fast_chop:
        return chop_variable(c, w, m);
    case fast_foreach:
        return foreach_step(c, w, m);
    case fast_no_breakpoint:
        return debugger_active() ? TEST_EVALUATE : TEST_SKIP;
    default:  // fast_evaluate, fast_char_class, fast_breakpoint
        return TEST_EVALUATE;
    }
}

// A range condition decided by a fast test lets the range toggle.
static void flip_flop(Command *c, u16 &f, Walk &w, bool &m) {
    if (m) {
        temps_free_to(temps_base);
        if (c->condition->op == OP_FLOP) {
            w.p = evaluate(c->condition, CONTEXT_SCALAR, w.top);
            f = copy_settings(c, flip_copy(c, 3), f);
        } else {
            w.p = evaluate(c->condition, CONTEXT_SCALAR, w.top);
            if (c->condition->op == OP_FLOP) f = copy_settings(c, flip_copy(c, 4), f);
        }
    } else if (c->condition->op == OP_FLOP) {
        m = true;  // inside the range
    }
}

// ---------------------------------------------------------------------------------------
// Jump statements

// The LAST of a list value: the values move down to just above the loop's stack depth.
static void move_last_values(i32 target) {
    if (last_result || last_result_count <= 0) return;
    i32 to = loop_stack[target].value_depth + 1;
    i32 from = last_result_base + 1;
    i32 n = last_result_count;
    Scalar **st = stack_grow(to - 1, n);
    if (to <= from)
        for (i32 i = 0; i < n; i++) st[to + i] = scalar_temp_copy(st[from + i]);
    else
        for (i32 i = n - 1; i >= 0; i--) st[to + i] = scalar_temp_copy(st[from + i]);
}

// The values of return's list, evaluated above top; their top is returned.
static i32 return_values(OpNode *n, i32 top) {
    Operand &o = n->arg[2];
    switch (operand_kind(o)) {
    case A_EXPR:
        return evaluate(o.p.node, o.flags & FLAG_LIST ? CONTEXT_LIST : CONTEXT_SCALAR, top);
    case A_STAB:
        return stack_push(top, variable_value(o.p.sym));
    default:  // A_LITERAL
        return stack_push(top, o.p.str);
    }
}

// Whether the node is a next, last, redo or return the executor takes itself; other
// shapes (a computed label, an unusual return operand) are left to the evaluator.
static inline bool direct_jump_node(OpNode *n) {
    // RETURN, REDO, NEXT and LAST are consecutive codes: one test rules out the rest.
    static_assert(OP_REDO == OP_RETURN + 1 && OP_NEXT == OP_RETURN + 2 && OP_LAST == OP_RETURN + 3);
    if ((unsigned)(n->op - OP_RETURN) > 3u) return false;
    switch (n->op) {
    case OP_REDO:
    case OP_NEXT:
    case OP_LAST:
        return !has_first_operand(n) ||
               operand_kind(n->arg[1]) == A_LITERAL;
    case OP_RETURN:
        if (n->count < 2 || (n->arg[2].kind & A_HELD)) return false;
        switch (operand_kind(n->arg[2])) {
        case A_EXPR:
        case A_STAB:
        case A_LITERAL:
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

// Runs the jump statement n: it is left pending for a walk of this boundary, or unwinds.
static void jump_statement(OpNode *n, const Walk &w) {
    const char *label = nullptr;
    int value = n->op;
    if (n->op == OP_RETURN) {
        i32 p = return_values(n, w.top);
        if (current_frame && current_frame->wants_list) {
            last_result = nullptr;
            last_result_base = w.top;
            last_result_count = p - w.top;
        } else {
            last_result = scalar_temp_copy(p > w.top ? stack_vector()[p] : &scalar_undef);
        }
        label = SUB_LABEL;
        value = OP_LAST;
    } else if (n->count >= 1 && operand_kind(n->arg[1]) == A_LITERAL) {
        label = scalar_to_string(n->arg[1].p.str);
    }
    i32 target = loop_find_target(label);
    if (value == OP_LAST) move_last_values(target);
    take_jump(target, value);
}

// One statement's expression, after the last-result and temporaries steps: its value(s)
// go above top. False when it was a next, last, redo or return that left by the
// returning path (the caller then returns at once).
[[gnu::always_inline]] static inline bool statement_value(OpNode *e, Walk &w, int context,
                                                          i32 top) {
    record_last_result(w);
    free_temporaries();
    if (direct_jump_node(e)) {
        jump_statement(e, w);
        return false;
    }
    // A jump inside the expression (in a do block, or an operand of && || ?:) comes back
    // here pending, by returning.
    w.p = evaluate(e, context, top, true);
    if (pending_jump_target >= 0) return false;
    w.r = value_at(w.p);
    return true;
}

// ---------------------------------------------------------------------------------------
// Blocks and loops

// The end of a loop pass that saved something: the save stack goes back to the fill the
// pass began with. The pass's value may be one of the locals just put back, so it is
// dropped: the exit test gives the loop its value.
[[gnu::noinline]] static void end_pass(Walk &w) {
    unwind_save_stack(w.entry_save_depth);
    w.r = &scalar_undef;
    w.p = -2;
}

// A block_cmd or while_cmd, run or (while a goto searches for its label) searched: pushes
// the loop entry, runs the body and continue block, and takes the jumps delivered to it.
static LoopEnd run_loop(Walk &w, Command *c, u16 &f, bool search) {
    if (!(f & CF_LABEL_PUSHED)) {
        f |= CF_LABEL_PUSHED;
        w.entry = push_loop_entry(c->label, w.top);
    }
    Command *body = c->body.compound.true_branch;
    Command *cont = c->body.compound.else_branch;
    SearchPattern *old_pattern = current_pattern;
    i32 old_save = save_stack->fill;
    // A jump out of a subroutine call skips the call's own restoring of the base, and
    // an unwinding one that of the boundaries.
    i32 old_temps_base = temps_base;
    const JumpBoundaries own = jump_boundaries();
    bool in_body = true;
    for (;;) {
        int jump;
        try {
            if (in_body) {
                if (body) {
                    w.p = run_list(body, wanted(w.context, f), w.top);
                    if (pending_jump_target >= 0) goto pending;
                    w.r = value_at(w.p);
                }
                if (search && goto_target) {
                    // Not in the body: perhaps in the continue block.
                    if (cont) {
                        w.p = run_list(cont, wanted(w.context, f), w.top);
                        if (pending_jump_target >= 0) goto pending;
                        w.r = value_at(w.p);
                    }
                    if (goto_target) return LOOP_NOT_FOUND;
                    goto finish;
                }
            }
            // The continue step.
            if (cont) {
                w.p = run_list(cont, wanted(w.context, f), w.top);
                if (pending_jump_target >= 0) goto pending;
                w.r = value_at(w.p);
            }
            // A loop without statements of its own (while (!$done) {}) meets no statement
            // boundary: a caught signal's subroutine runs here before the test again.
            if (signal_pending_any) [[unlikely]] signal_run_pending();
        finish:
            current_pattern = old_pattern;
            if (save_stack->fill > old_save) {
                if (f & CF_VALUE_WANTED) {
                    // The block's values must outlive the locals they may be.
                    Scalar **st = stack_vector();
                    for (i32 i = w.top + 1; i <= w.p; i++) st[i] = scalar_temp_copy(st[i]);
                    if (w.p > w.top) w.r = st[w.p];
                }
                unwind_save_stack(old_save);
            }
            return c->kind == while_cmd ? LOOP_RETEST : LOOP_BODY_DONE;
        pending:
            if (pending_jump_target != w.entry) return LOOP_PROPAGATE;
            pending_jump_target = -1;
            jump = pending_value;
        } catch (LoopUnwind &u) {
            if (u.target != w.entry) throw;
            jump_boundaries_restore(own);
            jump = u.value;
        }
        search = false;
        f = c->flags | CF_LABEL_PUSHED;
        temps_base = old_temps_base;
        if (save_stack->fill > old_save) unwind_save_stack(old_save);
        switch (jump) {
        case JUMP_REDO:
            in_body = true;
            break;
        case JUMP_NEXT:
            w.r = &scalar_undef;
            w.p = -2;
            in_body = false;
            break;
        case JUMP_LAST:
            if (last_result) {
                w.r = last_result;
                w.p = -2;
            } else {
                w.p = w.top + last_result_count;
                w.r = value_at(w.p);
            }
            current_pattern = old_pattern;
            return LOOP_DONE;
        default:
            fatal_error("longjmp returned bad value (%d)", jump);
        }
    }
}

// Numeric switch: where the walk goes for the variable's value. The table holds what the
// replaced tests decide for whole numbers (below and above its range too); for any other
// value the tests run in order, from the copy of the first one.
static Command *number_switch_target(Command *c) {
    double x = scalar_to_number(variable_value(c->fast_symbol));
    if (x != std::floor(x)) return c->next;  // also a value that is not a number
    double n = x - c->body.sw.offset;
    i32 i = n <= 0 ? 0 : n >= c->body.sw.max ? c->body.sw.max : (i32)n;
    return c->body.sw.table[i];
}

static i32 char_switch_index(Command *c) {
    i32 n = (u8)scalar_to_string(variable_value(c->fast_symbol))[0] - c->body.sw.offset;
    if (n < 0) return 0;
    if (n > c->body.sw.max) return c->body.sw.max;
    return n;
}

// ---------------------------------------------------------------------------------------
// The walk

// A statement that is an expression alone, evaluated for its effect and value: its
// condition is always evaluated (no fast test decides it, fast_false without its sure bit
// never does), and nothing follows from its truth (no body, inversion, repetition, range
// or loop entry).
static inline bool plain_statement(const Command *c, u16 f) {
    constexpr u16 shape = CF_FAST_KIND | CF_TEST_CONDITION | CF_MODIFIER_LOOP | CF_INVERTED |
                          CF_LABEL_PUSHED | CF_FLIP_FLOP;
    u16 bits = f & shape;
    return c->kind == expr_cmd && !c->body.simple.body_expr &&
           (bits == ((u16)CF_TEST_CONDITION | (u16)fast_evaluate) ||
            (bits == ((u16)CF_TEST_CONDITION | (u16)fast_false) && !(f & CF_SURE_ON_MISMATCH)));
}

// A statement whose test is a foreach step and nothing more: the exit test that ends each
// pass of a foreach body (last unless the step found an element). No range, repetition or
// loop entry of its own; its truth is the step's, inverted.
static inline bool foreach_step_statement(const Command *c, u16 f) {
    constexpr u16 shape = CF_FAST_KIND | CF_TEST_CONDITION | CF_MODIFIER_LOOP | CF_INVERTED |
                          CF_LABEL_PUSHED | CF_FLIP_FLOP;
    return c->kind == expr_cmd && c->body.simple.body_expr &&
           (f & shape) == ((u16)CF_TEST_CONDITION | (u16)CF_INVERTED | (u16)fast_foreach);
}

// What the walk knows of a statement, found from its flags the first time and again
// whenever they change (a fast path chosen or given up at run time): a plain statement
// (see plain_statement) whose expression is or is not a jump the executor takes itself,
// a foreach pass's exit test (see foreach_step_statement), any other exit test that ends
// each pass of a loop, or any other.
enum : u8 { WALK_PLAIN = 1, WALK_PLAIN_JUMP, WALK_FOREACH_STEP, WALK_PASS_END, WALK_OTHER };

static inline u8 walk_kind(Command *c, u16 f) {
    // The key is the flags complemented: a new Command's 0 matches no flags a Command has
    // (its fast kind is never 0x3f).
    if (c->walk_key == (u16)~f) [[likely]]
        return c->walk;
    u8 k = foreach_step_statement(c, f)        ? WALK_FOREACH_STEP
           : c->ends_pass                      ? WALK_PASS_END
           : !plain_statement(c, f)            ? WALK_OTHER
           : direct_jump_node(c->condition)   ? WALK_PLAIN_JUMP
                                               : WALK_PLAIN;
    c->walk_key = (u16)~f;
    c->walk = k;
    return k;
}

// Internal consistency at a statement boundary (checking builds only): the list's base is
// a slot of the evaluation stack, the save stack has not been unwound below what the list
// found, and the temporaries and loop stacks are well formed.
static void check_statement_boundary(const Walk &w, i32 top) {
    if (top < -1 || (value_stack && top > value_stack->max))
        fatal_error("panic: evaluation stack base %ld at a statement", (long)top);
    if (save_stack->fill < w.entry_save_depth)
        fatal_error("panic: save stack unwound below its statement list");
    if (temps_top < -1 || temps_base < -1 || loop_top < -1 || loop_top >= loop_capacity)
        fatal_error("panic: temporaries or loop stack out of bounds at a statement");
}

// The walk is compiled once for each context, so that a loop body run for its effects
// (the scalar walk, nearly every one) decides nothing about lists per statement.
template <bool List>
static i32 walk_list(Command *cmd, i32 top) {
    constexpr int context = List ? CONTEXT_LIST : CONTEXT_SCALAR;
    Walk w;
    w.context = context;
    w.top = top;
    w.entry_save_depth = save_stack->fill;
    w.r = &scalar_undef;
    w.p = -2;
    w.entry = -1;
    w.foreach_base = -1;
    last_result_count = 0;

    Command *c = cmd;
    u16 f = 0;
    bool m = false;
    Test t;
    u16 kind;
    OpNode *e;
    while (c) {
        // The statement boundary is where a caught signal's subroutine runs.
        if (signal_pending_any) [[unlikely]] signal_run_pending();
        f = c->flags;
        if (internal_checks) check_statement_boundary(w, top);
        u8 walk = walk_kind(c, f);
        if (walk != WALK_OTHER && !goto_target) {
            if (walk != WALK_PLAIN) [[unlikely]] {
                if (walk == WALK_FOREACH_STEP) {
                    // The next element aliased, the walk goes on into the body; at the end
                    // of the list the statement's body (its last) runs. (The test below,
                    // with what is known of the statement; the step puts back what the
                    // pass saved.)
                    current_command = c;
                    foreach_step(c, w, m);
                    if (m) {
                        c = c->next;
                        continue;
                    }
                    goto decided;
                }
                if (walk == WALK_PASS_END) {
                    // A pass of the loop is over: what it saved is put back before the
                    // test of the next one.
                    if (save_stack->fill > w.entry_save_depth) end_pass(w);
                    goto test;
                }
                // A jump alone, taken as statement_value takes it.
                current_command = c;
                if ((f & CF_FAST_KIND) == fast_false) w.r = c->fast_string;
                record_last_result(w);
                free_temporaries();
                jump_statement(c->condition, w);
                return top;
            }
            // A statement that is only an expression: its value is taken and, whatever its
            // truth, the walk goes on with the next Command. (statement_value, with what
            // is known of the statement.)
            current_command = c;
            if ((f & CF_FAST_KIND) == fast_false) w.r = c->fast_string;  // as its test sets it
            if (List) {
                record_last_result(w);
            } else {
                last_result = w.r;
            }
            free_temporaries();
            e = c->condition;
            w.p = evaluate(e, wanted(context, f), top, true);
            if (pending_jump_target >= 0) return top;
            w.r = value_at(w.p);
            c = c->next;
            continue;
        }
        if (goto_target) {
            // The goto label search: run into the blocks that may hold the label.
            if (c->label && strcmp(c->label, goto_target) == 0) {
                clear_goto_target();
                goto test;
            }
            switch (c->kind) {
            case if_cmd:
            case else_cmd: {
                SearchPattern *old_pattern = current_pattern;
                i32 old_save = save_stack->fill;
                w.p = run_list(c->body.compound.true_branch, wanted(context, f), top);
                if (pending_jump_target >= 0) return top;
                w.r = value_at(w.p);
                current_pattern = old_pattern;
                if (save_stack->fill > old_save) unwind_save_stack(old_save);
                // Found in this branch: the rest of the chain is skipped as after a true
                // test. Not found: the search goes on into the chain's later branches.
                c = c->kind == if_cmd && !goto_target ? c->body.compound.else_branch : c->next;
                if (c && c->head == c && goto_target) return top;
                continue;
            }
            case block_cmd:
            case while_cmd:
                switch (run_loop(w, c, f, true)) {
                case LOOP_BODY_DONE: goto body_done;
                case LOOP_RETEST: goto test;
                case LOOP_DONE: goto next_statement;
                case LOOP_PROPAGATE: return top;
                case LOOP_NOT_FOUND: break;
                }
                break;
            default:
                break;
            }
            if (f & CF_LABEL_PUSHED) {
                loop_pop();
                w.entry = -1;
            }
            c = c->next;
            // Back at the start of a loop ring: the label is not in this block.
            if (c && c->head == c) return top;
            continue;
        }

    test:
        current_command = c;
        if (f & CF_TEST_CONDITION) {
            kind = f & CF_FAST_KIND;
            if (kind == fast_numeric_compare)
                t = numeric_compare(c, f, w, m);  // the test of nearly every counting loop
            else
                t = kind == fast_evaluate ? TEST_EVALUATE : fast_test(c, f, w, m);
            if (t == TEST_DECIDED && !(f & CF_FLIP_FLOP)) {
                // Decided by the fast test (as below, with what is known here): the test of
                // counting and reading loops.
                w.p = -2;
                if (m == ((f & CF_INVERTED) != 0)) goto next_statement;  // false once inverted
                goto decided;
            }
            if (t == TEST_SKIP) goto next_statement;
            // A decided test's value is r alone: a list left by an earlier statement is
            // not this statement's value.
            if (t != TEST_EVALUATE && kind != fast_unflip) w.p = -2;
            if (t == TEST_EVALUATE) {
                // The test's value is the statement's only when it has no body.
                bool own = c->kind == expr_cmd && !c->body.simple.body_expr;
                if (!statement_value(c->condition, w, own ? wanted(context, f) : CONTEXT_SCALAR,
                                     top))
                    return top;
                m = w.p > top && w.r ? scalar_truth(w.r) : false;
            } else if (t == TEST_DECIDED && (f & CF_FLIP_FLOP)) {
                flip_flop(c, f, w, m);
            }
            if (f & CF_INVERTED) m = !m;
            if (!m) goto next_statement;
        }

    decided:
        switch (c->kind) {
        case expr_cmd:
            if ((e = c->body.simple.body_expr) && !statement_value(e, w, wanted(context, f), top))
                return top;
            goto body_done;
        case if_cmd:
        case else_cmd: {
            SearchPattern *old_pattern = current_pattern;
            i32 old_save = save_stack->fill;
            w.r = c->kind == if_cmd ? &scalar_yes : &scalar_undef;
            w.p = -2;
            if (Command *branch = c->body.compound.true_branch) {
                w.p = run_branch(branch, wanted(context, f), top);
                if (pending_jump_target >= 0) return top;
                w.r = value_at(w.p);
            }
            current_pattern = old_pattern;
            if (save_stack->fill > old_save) unwind_save_stack(old_save);
            if (c->kind == else_cmd) goto body_done;
            c = c->body.compound.else_branch;  // the statement after the chain
            continue;
        }
        case block_cmd:
        case while_cmd:
            switch (run_loop(w, c, f, false)) {
            case LOOP_BODY_DONE: goto body_done;
            case LOOP_RETEST: goto test;
            case LOOP_PROPAGATE: return top;
            default: goto next_statement;
            }
        case next_cmd:
            c = c->body.compound.else_branch;
            continue;
        case number_switch_cmd:
            c = number_switch_target(c);
            continue;
        case char_switch_cmd:
            // Multi-line matching changes what the replaced tests mean: run them in order.
            c = multiline_matching ? c->next : c->body.sw.table[char_switch_index(c)];
            continue;
        case elsif_cmd:
            fatal_error("panic: ELSIF");
        default:
            fatal_error("panic: cmd_exec");
        }

    body_done:  // a statement modifier loop tests its condition again
        if (f & CF_MODIFIER_LOOP) {
            f |= CF_TEST_CONDITION;
            // Its next pass meets no statement boundary: a caught signal's subroutine
            // runs here.
            if (signal_pending_any) [[unlikely]] signal_run_pending();
            goto test;
        }
    next_statement:  // the statement is over: its loop entry goes, the walk moves on
        if (f & CF_LABEL_PUSHED) {
            loop_pop();
            w.entry = -1;
            if ((f & CF_FAST_KIND) == fast_foreach && save_stack->fill > w.foreach_base)
                unwind_save_stack(w.foreach_base);
        }
        c = c->next;
    }

    if (context == CONTEXT_LIST && w.p >= -1) return w.p;
    // stack_push, with the growth test inline: the stack nearly always has the room.
    Array *st = value_stack;
    if (st && top + 1 <= st->max) [[likely]] {
        st->elements[top + 1] = w.r;
        return top + 1;
    }
    return stack_push(top, w.r);
}

static i32 run_list(Command *cmd, int context, i32 top) {
    return context == CONTEXT_LIST ? walk_list<true>(cmd, top) : walk_list<false>(cmd, top);
}

// run_list for the branch of an if: a branch of one plain statement, in scalar context,
// runs here as the walk would run it (its signal check, last result and temporaries, its
// value pushed above top), without a walk of its own.
static inline i32 run_branch(Command *b, int context, i32 top) {
    if (context != CONTEXT_SCALAR || b->next || goto_target || internal_checks)
        return run_list(b, context, top);
    if (signal_pending_any) [[unlikely]] {
        signal_run_pending();
        if (goto_target) return run_list(b, context, top);
    }
    u16 f = b->flags;
    if (walk_kind(b, f) != WALK_PLAIN) return run_list(b, context, top);
    current_command = b;
    last_result_count = 0;
    last_result = (f & CF_FAST_KIND) == fast_false ? b->fast_string : &scalar_undef;
    free_temporaries();
    i32 p = evaluate(b->condition, CONTEXT_SCALAR, top, true);
    if (pending_jump_target >= 0) return top;
    Scalar *r = value_at(p);
    Array *st = value_stack;
    if (st && top + 1 <= st->max) [[likely]] {
        st->elements[top + 1] = r;
        return top + 1;
    }
    return stack_push(top, r);
}

// The operations whose direct evaluation on two simple operands only reads them and sets
// the node's target.
static bool simple_binary(const OpNode *n) {
    switch (n->op) {
    case OP_CONCAT: case OP_POW: case OP_MULTIPLY: case OP_DIVIDE: case OP_MODULO:
    case OP_ADD: case OP_SUBTRACT: case OP_LT: case OP_GT: case OP_LE: case OP_GE:
    case OP_EQ: case OP_NE: case OP_NCMP: case OP_SLT: case OP_SGT: case OP_SLE:
    case OP_SGE: case OP_SEQ: case OP_SNE: case OP_SCMP:
        break;
    default:
        return false;
    }
    if (n->count != 2) return false;
    for (int i = 1; i <= 2; i++) {
        const Operand &o = n->arg[i];
        if (o.kind != A_STAB && o.kind != A_LITERAL && o.kind != A_ARYSTAB) return false;
        if (o.flags & (FLAG_LIST | FLAG_PREFIX | FLAG_POSTFIX)) return false;
    }
    return true;
}

Command *cmd_single_expression(Command *body, OpNode **expression, bool *returns) {
    if (!body || body->next) return nullptr;
    *returns = false;
    Command *c = body;
    if (c->kind == block_cmd) {
        // The _SUB_ wrapper of a body that returns: a bare block around the statement.
        if (!c->label || !is_sub_label(c->label) || c->next || c->condition ||
            (c->flags & (CF_TEST_CONDITION | CF_MODIFIER_LOOP | CF_FLIP_FLOP)) ||
            c->body.compound.else_branch)
            return nullptr;
        c = c->body.compound.true_branch;
        if (!c || c->next || c->label) return nullptr;
    }
    u16 f = c->flags;
    if (c->label || !plain_statement(c, f) || (f & CF_FAST_KIND) != fast_evaluate || !c->condition)
        return nullptr;
    OpNode *e = c->condition;
    if (e->op == OP_RETURN) {
        if (c == body || !direct_jump_node(e) || operand_kind(e->arg[2]) != A_EXPR) return nullptr;
        e = e->arg[2].p.node;
        // return's list of one value.
        if (e && e->op == OP_LIST && e->count == 1 && e->arg[1].kind == A_EXPR)
            e = e->arg[1].p.node;
        *returns = true;
    } else if (c != body) {
        return nullptr;  // a wrapped body is one that returns
    }
    if (!e || !simple_binary(e)) return nullptr;
    *expression = e;
    return c;
}

// A list run inside a boundary of its own; a passing one lets jumps through to the loops
// outside it.
static inline i32 run_bounded(Command *cmd, int context, i32 top, bool passing) {
    check_machine_stack();
    BoundaryScope scope(passing);
    top = run_list(cmd, context, top);
    scope.end();
    return top;
}

i32 cmd_exec(Command *cmd, int context, i32 top) { return run_bounded(cmd, context, top, false); }

i32 cmd_exec_passing(Command *cmd, int context, i32 top) {
    return run_bounded(cmd, context, top, true);
}

// An eval block's list: the eval's loop entry (pushed by the caller) belongs to this
// boundary, so that a die in the list's own walks reaches it by returning.
i32 cmd_exec_protected(Command *cmd, int context, i32 top, i32 entry) {
    check_machine_stack();
    BoundaryScope scope(false);
    loop_stack[entry].boundary = exec_boundary;
    top = run_list(cmd, context, top);
    scope.end();
    return top;
}

bool cmd_return_wrapper(const Command *c) {
    constexpr u16 loop_bits = CF_TEST_CONDITION | CF_MODIFIER_LOOP | CF_FLIP_FLOP | CF_LABEL_PUSHED;
    return c && c->kind == block_cmd && c->label && is_sub_label(c->label) && !c->next &&
           !c->condition && !(c->flags & loop_bits) && !c->body.compound.else_branch;
}

// A call's body that is such a wrapper runs as the walk and run_loop would run its wrapper
// statement (the loop entry pushed for the list, a jump delivered to it by returning or
// by unwinding taken as the loop takes it, the value the walk would leave), without that
// walk and loop of its own. The caller copies the values and restores the save stack.
i32 cmd_exec_body(Command *cmd, int context, i32 top) {
    if (goto_target) return cmd_exec(cmd, context, top);
    check_machine_stack();
    BoundaryScope scope(false);
    const JumpBoundaries own = jump_boundaries();
    i32 entry = push_loop_entry(cmd->label, top);
    Command *body = cmd->body.compound.true_branch;
    int list_context = wanted(context, cmd->flags);
    i32 old_temps_base = temps_base;
    Scalar *r = &scalar_undef;  // the walk's value, as run_loop leaves it
    i32 p = -2;
    for (;;) {
        int jump;
        try {
            if (body) {
                p = run_list(body, list_context, top);
                if (pending_jump_target >= 0) {
                    if (pending_jump_target != entry) {  // as the walk returns
                        scope.end();
                        return top;
                    }
                    pending_jump_target = -1;
                    jump = pending_value;
                    goto taken;
                }
                r = value_at(p);
            }
            break;
        } catch (LoopUnwind &u) {
            if (u.target != entry) throw;
            jump_boundaries_restore(own);
            jump = u.value;
        }
    taken:
        temps_base = old_temps_base;
        if (jump == JUMP_REDO) continue;
        if (jump == JUMP_NEXT) {
            r = &scalar_undef;
            p = -2;
        } else if (jump == JUMP_LAST) {
            if (last_result) {
                r = last_result;
                p = -2;
            } else {
                p = top + last_result_count;
                r = value_at(p);
            }
        } else {
            fatal_error("longjmp returned bad value (%d)", jump);
        }
        break;
    }
    loop_pop();
    scope.end();
    if (context == CONTEXT_LIST && p >= -1) return p;
    return stack_push(top, r);
}

