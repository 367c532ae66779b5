// Statement construction: Commands built, linked, labelled and closed for the grammar, the
// fast paths chosen for their conditions, the switch tables, the loop rings, subroutine
// and format definitions, syntax error reports, and the freeing of statement trees.
// Invariants: every Command's head is the first of its list; a closed loop body is a ring
// that ends in the loop's exit test, a copy of the loop Command that owns the loop's
// label, constant and condition; an if chain's else_branch points past the chain.
#include <cstdio>

#include "front/construct.h"
#include "front/lexer.h"
#include "platform/platform.h"


// A one-shot override: new_command takes this line for the next Command it builds and sets it back
// to NO_LINE, so later Commands fall back to the current statement's line.
u16 statement_line = NO_LINE;
// Set by scan_expression when it meets OP_RETURN. define_subroutine clears it before its scan and
// reads it afterwards to decide whether the body needs the _SUB_ wrapper.
bool return_seen;
// Non-null just while define_subroutine scans a body; push_saved does nothing when it is null, so
// the scanning functions can run without a list.
Array *recursion_save_list;
int syntax_error_count;
// Consulted by error_context as the last resort, when the scanner's text positions give nothing to
// quote.
int lookahead_token;

// The fast kind shares the flags word with the other CF_ bits, so it is read and written through
// its mask. close_block and finish_loop take zero to mean that no kind has been chosen yet.
static u16 fast_kind(const Command *c) { return c->flags & CF_FAST_KIND; }
static void set_fast_kind(Command *c, u16 kind) {
    c->flags = (u16)((c->flags & ~CF_FAST_KIND) | kind);
}
// The statement whose file and line new Commands and messages take.
static Command *current_statement() {
    return current_command ? current_command : &compile_position;
}

static const char *file_name(Symbol *file) {
    if (file && is_symbol(file) && symbol_value(file)) return scalar_to_string(symbol_value(file));
    return "";
}

// A Command that was never linked has a null head and counts as a list of one.
static Command *first_of(Command *c) { return c && c->head ? c->head : c; }

// ---------------------------------------------------------------------------------------
// Making and linking Commands

static Command *new_command(int kind, OpNode *condition) {
    Command *c = static_cast<Command *>(mem_calloc(1, sizeof(Command)));
    c->kind = (u8)kind;
    c->condition = condition;
    if (condition) c->flags |= CF_TEST_CONDITION;
    Command *cur = current_statement();
    if (statement_line != NO_LINE) {
        c->line = statement_line;
        statement_line = NO_LINE;
    } else {
        c->line = cur->line;
    }
    c->file = cur->file;
    c->package = current_package;
    return c;
}

// With the debugger on, a hook may be linked in front. The caller still gets c back, because
// add_debug_hook returns the last Command of the joined list; the hook is reached through c->head.
Command *make_simple_command(int kind, Symbol *sym, OpNode *condition, OpNode *expr) {
    Command *c = new_command(kind, condition);
    c->body.simple.body_symbol = sym;
    c->body.simple.body_expr = expr;
    return debugger_enabled ? add_debug_hook(c) : c;
}

static Command *compound(int kind, OpNode *condition, Command *t, Command *e) {
    Command *c = new_command(kind, condition);
    c->body.compound.true_branch = t;
    c->body.compound.else_branch = e;
    return c;
}

// Callers pass debuggable as 0 for a Command that should get no hook of its own even while
// debugging.
Command *make_compound_command(int kind, int debuggable, OpNode *condition,
                               Command *true_branch, Command *else_branch) {
    Command *c = compound(kind, condition, true_branch, else_branch);
    return debugger_enabled && debuggable ? add_debug_hook(c) : c;
}

// The Command a chain element is reached through: its debugger hook when it has one.
static Command *entry_of(Command *c) {
    Command *h = c->head;
    if (h && h != c && (h->flags & CF_DEBUG_HOOK) && h->next == c) return h;
    return c;
}

// Flattens a nested if/elsif/else into one list and returns its last Command, the form
// append_command and close_block expect. For if A, elsif B, else C the list is A, B, C, and both A
// and B have else_branch set to C. With no else, the last test is the end and points at itself.
// close_block later moves these pointers past the chain.
Command *make_if_command(int kind, OpNode *condition, Command *true_branch, Command *alt) {
    Command *first = compound(kind, condition, true_branch, alt);
    Command *tail = first;
    // alt is either a chain of elsif Commands or a plain else body. The walk stops at the last
    // test, so whatever is left in its else_branch is the body to wrap in an else_cmd.
    while (tail->body.compound.else_branch &&
           tail->body.compound.else_branch->kind == elsif_cmd)
        tail = tail->body.compound.else_branch;
    Command *end = tail;
    if (tail->body.compound.else_branch) {
        Command *e = make_compound_command(else_cmd, 1, nullptr,
                                           tail->body.compound.else_branch, nullptr);
        tail->body.compound.else_branch = e;
        end = e;
    }
    // One flat list: if, elsif..., else, every if pointing at the end for now.
    for (Command *c = first;;) {
        // Read before else_branch is overwritten with end below; after that the nested link to the
        // next test would be lost.
        Command *following = c->body.compound.else_branch;
        c->head = first;
        // Once in the flat list an elsif behaves as an if, and close_block looks for if_cmd when
        // it fixes the chain's targets.
        if (c->kind == elsif_cmd) c->kind = if_cmd;
        if (c->kind == if_cmd) c->body.compound.else_branch = end;
        if (c == end) break;
        // entry_of finds a hook through the Command's old head, so it has to run before the next
        // pass sets that head to first.
        Command *entry = entry_of(following);
        entry->head = first;
        c->next = entry;
        c = following;
    }
    // The hook goes before the first test, not before end, because add_debug_hook works from the
    // head of the list; end is still what comes back.
    return debugger_enabled ? add_debug_hook(end) : end;
}

// Joins the whole list that b belongs to after the list that a belongs to, and returns the last
// Command of the result. Either argument may be null. a need not be the last element and b need
// not be the first: the end is found by walking and the start by b's head.
Command *append_command(Command *a, Command *b) {
    if (!b) return a;
    if (!b->head) b->head = b;
    Command *bfirst = b->head;
    Command *first = bfirst;
    if (a) {
        if (!a->head) a->head = a;
        first = a->head;
        Command *last = a;
        for (;; last = last->next) {
            last->head = first;
            if (!last->next) break;
        }
        last->next = bfirst;
    }
    Command *c = bfirst;
    for (;; c = c->next) {
        // The heads of b's list must be rewritten too, since first_of relies on them to get from
        // the last Command back to the start.
        c->head = first;
        if (!c->next) break;
    }
    return c;
}

// Takes ownership of text, which is freed at once when there is no Command to carry it.
Command *set_label(char *text, Command *c) {
    if (!c) {
        mem_free(text);
        return c;
    }
    // Setting the same pointer again must not free the text that is about to be stored.
    if (c->label != text) mem_free(c->label);
    c->label = text;
    return c;
}

// The slot is overwritten without freeing what it held, so c should arrive with no condition of
// its own.
Command *add_condition(Command *c, OpNode *expr) {
    if (!c) return c;
    c->condition = expr;
    c->flags |= CF_TEST_CONDITION;
    return c;
}

// The expression a simple statement runs: its body, or the condition slot that a plain
// expression statement uses.
static OpNode *statement_expr(Command *c) {
    return c->body.simple.body_expr ? c->body.simple.body_expr : c->condition;
}

// Turns a statement into one repeated by a while or until modifier. The condition is stored first
// because add_input_assignment inspects and may replace it.
Command *add_loop(Command *c, OpNode *expr) {
    if (!c) return c;
    c->condition = expr;
    c->flags |= CF_TEST_CONDITION | CF_MODIFIER_LOOP;
    // An inverted loop, as until makes, gets no implied assignment to $_ from a bare read.
    if (!(c->flags & CF_INVERTED)) add_input_assignment(c);
    // do BLOCK while ... and do sub(...) while ... run once before the first test.
    OpNode *e = c->kind == expr_cmd ? c->body.simple.body_expr : nullptr;
    bool runs_first = c->kind == block_cmd;
    if (e && e->op == OP_ITEM && e->count >= 1 && operand_kind(e->arg[1]) == A_CMD) runs_first = true;
    if (e && (e->op == OP_SUBR || e->op == OP_DBSUBR) && (e->flags & FLAG_DO_CALL))
        runs_first = true;
    // Clearing the flag skips the first test; the condition itself stays in place for the later
    // ones.
    if (runs_first) c->flags &= ~CF_TEST_CONDITION;
    return c;
}

// Toggles the sense of the first real Command in the list, stepping over a debugger hook, whose
// own condition must stay as it is. Inverting twice restores the original sense.
Command *invert_command(Command *c) {
    if (!c) return c;
    Command *f = first_of(c);
    if ((f->flags & CF_DEBUG_HOOK) && f->next) f = f->next;
    f->flags ^= CF_INVERTED;
    return c;
}

// Marks a loop as a foreach over sym. The loop position lives in a Scalar kept in fast_string,
// starting at -1, so find_local_uses can put it on the save list when the body may call back into
// the same subroutine.
Command *make_foreach(Symbol *sym, Command *loop) {
    if (!loop) return loop;
    set_fast_kind(loop, fast_foreach);
    loop->fast_symbol = sym;
    Scalar *index = scalar_new(0);
    index->value.count = -1;
    loop->fast_string = index;
    return loop;
}

// ---------------------------------------------------------------------------------------
// Fast paths

static bool is_variable(const Operand &o) {
    u16 k = operand_kind(o);
    return k == A_STAB || k == A_LVAL;
}

// The handle counts as ARGV either by its flag or by its name, so it is recognised even before a
// file handle has been attached to the symbol.
static bool is_argv_handle(Symbol *sym) {
    if (!sym || !is_symbol(sym)) return false;
    FileHandle *fh = symbol_file_handle(sym);
    if (fh && (fh->flags & FH_ARGV)) return true;
    return strcmp(symbol_name(sym), "ARGV") == 0;
}

// The read operand of a condition that is only <FH>, <$name> or <pattern>.
static Operand *read_operand(OpNode *cond) {
    if (!cond || cond->op != OP_ITEM || cond->count < 1) return nullptr;
    u16 k = cond->arg[1].kind;
    return (k == A_READ || k == A_INDREAD || k == A_GLOB) ? &cond->arg[1] : nullptr;
}

// Nulling the slot prevents a second release later. CF_TEST_CONDITION is left alone: a fast path
// still stands for a test, while link_next_jumps clears the flag itself when the test is really
// gone.
static void release_condition(Command *c) {
    free_expression(c->condition);
    c->condition = nullptr;
}

// Gives a condition that is just a read its implied assignment. Calling it again is harmless:
// after the first call the condition is null or an assignment, and read_operand rejects both.
// add_loop and finish_loop may therefore both call it.
void add_input_assignment(Command *c) {
    Operand *o = read_operand(c->condition);
    if (!o) return;
    // Copied out now because release_condition frees the node that o points into.
    Symbol *handle = o->p.sym;
    switch (o->kind) {
    case A_READ:
        set_fast_kind(c, fast_read_line);
        c->fast_symbol = handle;
        if (is_argv_handle(handle)) {
            // The read of the first ARGV file must open it: keep $_ = <ARGV>.
            c->condition = op_lvalue(
                op_build(OP_ASSIGN, 2, op_item(A_STAB, underscore_symbol()), c->condition));
        } else {
            release_condition(c);
        }
        break;
    case A_INDREAD:
        set_fast_kind(c, fast_indirect_read);
        c->fast_symbol = handle;
        release_condition(c);
        break;
    default: {  // A_GLOB
        // A foreach over a glob assigns to its own loop variable; other loops assign to $_.
        Symbol *to = fast_kind(c) == fast_foreach && c->fast_symbol ? c->fast_symbol
                                                                     : underscore_symbol();
        c->condition = op_lvalue(op_build(OP_ASSIGN, 2, op_item(A_STAB, to), c->condition));
        // Drops the foreach kind, so the loop is tested through the new assignment instead of
        // stepping through a list.
        set_fast_kind(c, 0);
        break;
    }
    }
}

// An operand as a node of its own.
static OpNode *operand_node(Operand &o) {
    if ((o.kind & ~A_HELD) == A_EXPR) return o.p.node;
    OpNode *item = op_alloc(1);
    item->op = OP_ITEM;
    item->arg[1] = o;
    return item;
}

// Sure bits left for a test whose "true" side is the match (or, negated, the mismatch)
// once the enclosing && (bit 1) or || (bit 2) is taken into account.
static u16 reduce_sure(u16 sure, bool negated, int context) {
    u16 true_side = negated ? CF_SURE_ON_MISMATCH : CF_SURE_ON_MATCH;
    u16 false_side = negated ? CF_SURE_ON_MATCH : CF_SURE_ON_MISMATCH;
    if (context & 1) sure &= (u16)~true_side;
    if (context & 2) sure &= (u16)~false_side;
    return sure;
}

// Chooses the fast path of a match; returns the kind (fast_evaluate when none).
static u16 match_fast_path(Command *c, OpNode *node, int context) {
    Operand &var = node->arg[1];
    Operand &pat_operand = node->arg[2];
    SearchPattern *pat = operand_kind(pat_operand) == A_SPAT ? pat_operand.p.pat : nullptr;
    bool subst = node->op == OP_SUBST || node->op == OP_NSUBST;
    if (!is_variable(var) || !pat || !pat->check || (!subst && (pat->flags & PAT_GLOBAL)))
        return fast_evaluate;
    c->fast_symbol = var.p.sym;
    scalar_free(c->fast_string);
    // The Command needs its own copy because the pattern's constant may be freed a few lines
    // below.
    c->fast_string = scalar_duplicate(pat->check);
    c->fast_length = pat->check->length;
    u16 sure = 0;
    // When the constant is the whole pattern, finding it proves the match. Substitutions and
    // once-only patterns are left out, because a success there has further work to do.
    if ((pat->flags & PAT_CONSTANT_IS_ALL) && !(pat->flags & PAT_ONCE_ONLY) && !subst)
        sure |= CF_SURE_ON_MATCH;
    // The fast path tests the constant; the match itself need not test it again.
    if (node->op != OP_SUBST) {
        scalar_free(pat->check);
        pat->check = nullptr;
    }
    // A subject without the constant cannot match, so a miss is conclusive for substitutions as
    // well.
    sure |= CF_SURE_ON_MISMATCH;
    bool negated = node->op == OP_NMATCH || node->op == OP_NSUBST;
    sure = reduce_sure(sure, negated, context);
    if (!sure) return fast_evaluate;
    if (negated) c->flags |= CF_TEST_NEGATED;
    c->fast_pattern = pat;
    c->flags |= sure;
    // A constant that may float is searched for in the subject; otherwise it is compared at a
    // fixed place.
    return (pat->flags & PAT_FLOATING_CONSTANT) ? fast_scan_match : fast_anchored_match;
}

// Reduces string operators to one equality comparison with the literal, recorded with the bits
// that say which outcome settles the condition.
static u16 string_fast_path(Command *c, OpNode *node, int context) {
    Scalar *lit = node->arg[2].p.str;
    // Forces the literal into text form so that its length field is valid when read below, even
    // for a number such as the 5 in $x eq 5.
    scalar_to_string(lit);
    u16 sure;
    bool negated = false;
    switch (node->op) {
    // Equality proves that lt and gt are both false, so a match is sure and the sense is negated.
    // A difference says nothing about order and needs the full evaluation. Inside || that one sure
    // side is useless, and reduce_sure leaves 0.
    case OP_SLT: case OP_SGT: negated = true; sure = CF_SURE_ON_MATCH; break;
    case OP_SNE: negated = true; sure = CF_SURE_ON_MATCH | CF_SURE_ON_MISMATCH; break;
    default: sure = CF_SURE_ON_MATCH | CF_SURE_ON_MISMATCH; break;
    }
    sure = reduce_sure(sure, negated, context);
    if (!sure) return fast_evaluate;
    c->fast_symbol = node->arg[1].p.sym;
    scalar_free(c->fast_string);
    c->fast_string = scalar_duplicate(lit);
    c->fast_length = (u16)(lit->length + 1);  // the NUL after the text is compared too
    if (negated) c->flags |= CF_TEST_NEGATED;
    c->flags |= sure;
    return fast_string_compare;
}

// Stores the literal as a number in fast_string and the operator itself in fast_length;
// make_number_switch reads both back from there.
static u16 numeric_fast_path(Command *c, OpNode *node, int context) {
    Scalar *lit = node->arg[2].p.str;
    c->fast_symbol = node->arg[1].p.sym;
    // A literal that already has a valid number, or that looks like one, is not worth a warning.
    if (warnings_enabled && !lit->number_valid && !looks_like_number(lit)) {
        // The block is closed after its last line was read: name the test's own line.
        Command *saved = current_command;
        current_command = c;
        warn_message("Possible use of == on string value");
        current_command = saved;
    }
    scalar_free(c->fast_string);
    c->fast_string = scalar_make_number(scalar_to_number(lit));
    c->fast_length = node->op;
    u16 sure;
    // Inside && only a false comparison settles the result, inside || only a true one; standing
    // alone, both do.
    if (context & 1) sure = CF_SURE_ON_MISMATCH;
    else if (context & 2) sure = CF_SURE_ON_MATCH;
    else sure = CF_SURE_ON_MATCH | CF_SURE_ON_MISMATCH;
    c->flags |= sure;
    return fast_numeric_compare;
}

// The copies a flip-flop's statement switches its fast-path settings with: operand 3
// holds the start test, operand 4 the end test.
static void prepare_flip_flop(Command *c, bool simple) {
    OpNode *flip = c->condition;
    if (!flip || flip->count < 2 || (flip->flags & FLAG_FLIP_COPIES)) return;
    if (flip->count < 4) {
        // Room is needed for operands 0 to 4, hence five of them. With a count of 2, the memset
        // clears arg[3] and arg[4].
        flip = static_cast<OpNode *>(mem_realloc(flip, sizeof(OpNode) + 5 * sizeof(Operand)));
        memset(&flip->arg[flip->count + 1], 0, (size_t)(4 - flip->count) * sizeof(Operand));
        // The node may have moved, so pointers to it taken earlier are stale. That is why
        // optimize_condition calls finish_fast_path as its last step.
        c->condition = flip;
    }
    Command *start_test = static_cast<Command *>(mem_alloc(sizeof(Command)));
    Command *end_test = static_cast<Command *>(mem_alloc(sizeof(Command)));
    *start_test = *c;
    *end_test = *c;
    end_test->flags &= (u16)~(CF_FAST_KIND | CF_TEST_NEGATED | CF_SURE_ON_MATCH |
                              CF_SURE_ON_MISMATCH | CF_FLIP_FLOP);
    // This pointer is still shared with c and start_test. Without the reset, the second
    // optimisation would free their string through the copy.
    end_test->fast_string = nullptr;
    end_test->fast_symbol = nullptr;
    end_test->fast_pattern = nullptr;
    end_test->fast_length = 0;
    flip->arg[3] = Operand{};
    flip->arg[4] = Operand{};
    flip->arg[3].p.cmd = start_test;
    flip->arg[4].p.cmd = end_test;
    // Operands 3 and 4 stay outside the count, so code that walks operands by count, such as
    // scan_expression, does not take them for expressions.
    flip->count = 2;
    op_note_flip_copies(flip);
    // Index 2 makes the search start at the end test. The flip-flop bit in the context rules out
    // the paths that release the condition, which matters because end_test shares it with c.
    optimize_condition(end_test, 2, simple);
}

static void finish_fast_path(Command *c, u16 kind, int context, int flipflop_index,
                             bool simple) {
    if (context & 4) c->flags |= CF_FLIP_FLOP;
    // The kind must be in place before prepare_flip_flop copies the Command as the start test.
    set_fast_kind(c, kind);
    if (c->flags & CF_FLIP_FLOP) {
        if (flipflop_index == 1)
            prepare_flip_flop(c, simple);
        else if (kind == fast_evaluate)
            set_fast_kind(c, fast_unflip);
    }
}

// Simplifies c's condition and picks the cheapest way to test it. It looks at the leftmost simple
// test, the first to be evaluated, and records which of its outcomes decide the whole.
// flipflop_index is 1 for an ordinary call and 2 for a flip-flop's end test; simple says that c is
// an expression statement with an unused body slot to fill.
void optimize_condition(Command *c, int flipflop_index, bool simple) {
    OpNode *cond = c->condition;
    if (!cond) {
        c->flags &= ~CF_TEST_CONDITION;
        return;
    }
    // When the statement's value is wanted, splitting && or || or removing a ! could change that
    // value, so those rewrites are skipped.
    bool value_wanted = (c->flags & CF_VALUE_WANTED) != 0;
    // A statement a && b runs as b if a; a || b as b unless a.
    if (simple && !c->body.simple.body_expr && !value_wanted &&
        (cond->op == OP_AND || cond->op == OP_OR) && cond->count >= 2) {
        cond->arg[2].kind &= (u16)~A_HELD;
        // Both operands are moved into nodes of their own before the && or || node is released.
        OpNode *first = operand_node(cond->arg[1]);
        OpNode *second = operand_node(cond->arg[2]);
        // For $a || f() the test becomes $a, inverted, with f() as the body, so f() runs when $a
        // is false.
        if (cond->op == OP_OR) c->flags ^= CF_INVERTED;
        op_free_item(cond);
        c->body.simple.body_expr = second;
        c->condition = cond = first;
    }
    if (!value_wanted) {
        // Strips leading negations by flipping CF_INVERTED: !!$x toggles it twice and leaves a
        // plain test of $x. A negated expression replaces its parent node; a negated simple
        // operand reuses the node as an OP_ITEM.
        while (cond->op == OP_NOT && cond->count >= 1) {
            if (cond->arg[1].kind == A_EXPR) {
                OpNode *inner = cond->arg[1].p.node;
                op_free_item(cond);
                cond = inner;
            } else {
                cond->op = OP_ITEM;
            }
            c->condition = cond;
            c->flags ^= CF_INVERTED;
        }
    }
    if (cond->count == 0) {
        set_fast_kind(c, fast_evaluate);
        return;
    }

    // Bit 1 means the test lies inside &&, bit 2 inside ||, and bit 4 inside a flip-flop.
    int context = 0;
    OpNode *node = cond;
    int index = flipflop_index;
    if (node->op == OP_FLIP) context |= 4;
    // Descends through the first operands until it reaches a test that is neither && nor ||. For
    // ($x eq 'a' && f()) || g() it passes both operators and ends with context 3. After the first
    // step the index is 1, since the flip-flop index applies to the top node alone.
    for (;;) {
        if (node->op == OP_AND) context |= 1;
        else if (node->op == OP_OR) context |= 2;
        if (context == 0 || index > node->count || operand_kind(node->arg[index]) != A_EXPR) break;
        node = node->arg[index].p.node;
        index = 1;
        if (node->op != OP_AND && node->op != OP_OR) break;
    }
    // Under both && and || neither outcome of the first test settles the whole condition, so there
    // is nothing for a fast path to gain.
    if ((context & 3) == 3) return;
    if (index > node->count) {
        finish_fast_path(c, fast_evaluate, context, flipflop_index, simple);
        return;
    }

    Operand &o = node->arg[index];
    // An increment or decrement must really happen, so the operand cannot be replaced by a plain
    // look at the variable.
    if (o.flags & (FLAG_POSTFIX | FLAG_PREFIX)) {
        set_fast_kind(c, fast_evaluate);
        // The old value of $x++ is not used: ++$x is cheaper.
        if (simple && !c->body.simple.body_expr && !value_wanted && cond->op == OP_ITEM &&
            (o.flags & FLAG_POSTFIX)) {
            o.flags = (u16)((o.flags & ~FLAG_POSTFIX) | FLAG_PREFIX);
        }
        return;
    }

    u16 kind = fast_evaluate;
    switch (node->op) {
    case OP_ITEM: case OP_FLIP: case OP_AND: case OP_OR: {
        u16 k = operand_kind(o);
        if (k != A_LITERAL && k != A_STAB && k != A_LVAL) break;
        if (k == A_LITERAL) {
            Scalar *lit = o.p.str;
            kind = scalar_truth(lit) ? fast_true : fast_false;
            scalar_free(c->fast_string);
            // The literal's value is kept as well as its truth, because the condition that held it
            // may be released below.
            c->fast_string = scalar_duplicate(lit);
        } else {
            kind = fast_variable;
            c->fast_symbol = o.p.sym;
        }
        if (!(context & 1)) c->flags |= CF_SURE_ON_MATCH;
        if (!(context & 2)) c->flags |= CF_SURE_ON_MISMATCH;
        // Alone, the variable or literal is the entire condition and the node is no longer needed.
        // Inside &&, || or a flip-flop the rest must still be evaluated, so it stays.
        if (context == 0) release_condition(c);
        break;
    }
    case OP_MATCH: case OP_NMATCH: case OP_SUBST: case OP_NSUBST:
        if (node->count >= 2) kind = match_fast_path(c, node, context);
        break;
    case OP_SEQ: case OP_SNE: case OP_SLT: case OP_SGT:
        if (node->count >= 2 && is_variable(node->arg[1]) && node->arg[2].kind == A_LITERAL)
            kind = string_fast_path(c, node, context);
        break;
    case OP_EQ: case OP_NE: case OP_LE: case OP_GE: case OP_LT: case OP_GT:
        if (node->count >= 2 && is_variable(node->arg[1]) && node->arg[2].kind == A_LITERAL)
            kind = numeric_fast_path(c, node, context);
        break;
    case OP_ASSIGN:
        // Only a condition that is the read itself: inside && or || the read decides
        // nothing alone.
        if (context == 0 && node->count >= 2 && is_variable(node->arg[1]) &&
            node->arg[1].p.sym == underscore_symbol()) {
            Operand &r = node->arg[2];
            Operand *read = nullptr;
            // The read may be the assignment's direct operand or be wrapped in an OP_ITEM node;
            // both shapes are accepted.
            if (r.kind == A_READ) read = &r;
            else if (r.kind == A_EXPR && r.p.node && r.p.node->op == OP_ITEM &&
                     r.p.node->count >= 1 && r.p.node->arg[1].kind == A_READ)
                read = &r.p.node->arg[1];
            if (read) {
                kind = fast_read_line;
                c->fast_symbol = read->p.sym;
                // As in add_input_assignment, an ARGV read keeps its condition.
                if (!is_argv_handle(read->p.sym)) release_condition(c);
            }
        }
        break;
    case OP_CHOP:
        // chop alone decides its statement; inside && or || it is evaluated.
        if (context == 0 && is_variable(node->arg[1])) {
            kind = fast_chop;
            c->fast_symbol = node->arg[1].p.sym;
            release_condition(c);
            // The pending mark is used up by the first chop that gets this fast path, so a later
            // chop does not inherit it.
            if (line_end_chop_pending) {
                c->fast_length = CHOP_LINE_END;
                line_end_chop_pending = false;
            }
        }
        break;
    default:
        break;
    }

    finish_fast_path(c, kind, context, flipflop_index, simple);
}

// ---------------------------------------------------------------------------------------
// Switch tables

enum { NOT_CANDIDATE, CHAR_CANDIDATE, NUMBER_CANDIDATE };

// Decides whether a test can sit behind a jump table. It must be a plain, uninverted test on a
// variable with a stored constant, and a failed comparison must settle it, because the table skips
// tests that cannot succeed.
static int switch_candidate(const Command *c) {
    if (c->flags & (CF_TEST_NEGATED | CF_INVERTED)) return NOT_CANDIDATE;
    if (!c->fast_symbol || !c->fast_string) return NOT_CANDIDATE;
    switch (fast_kind(c)) {
    case fast_anchored_match:
    case fast_string_compare:
        return (c->flags & CF_SURE_ON_MISMATCH) ? CHAR_CANDIDATE : NOT_CANDIDATE;
    case fast_char_class:
        return CHAR_CANDIDATE;
    case fast_numeric_compare: {
        u16 both = CF_SURE_ON_MATCH | CF_SURE_ON_MISMATCH;
        // != is left out because the values it accepts do not form one unbroken range of table
        // slots.
        return (c->flags & both) == both && c->fast_length != OP_NE ? NUMBER_CANDIDATE
                                                                    : NOT_CANDIDATE;
    }
    default:
        return NOT_CANDIDATE;
    }
}

// The run's first Command keeps its place and becomes the switch; a copy of it takes its
// place among the tests. Returns the copy.
static Command *become_switch(Command *first, int kind) {
    Command *copy = static_cast<Command *>(mem_alloc(sizeof(Command)));
    *copy = *first;
    Command *head = first->head;
    Symbol *sym = first->fast_symbol;
    u16 line = first->line;
    Symbol *file = first->file;
    SymbolTable *package = first->package;
    memset(first, 0, sizeof(Command));
    first->kind = (u8)kind;
    first->head = head ? head : first;
    first->fast_symbol = sym;
    first->next = copy;
    first->line = line;
    first->file = file;
    first->package = package;
    if (copy->head == first && !head) copy->head = first;
    return copy;
}

// Slot 0 stands for values below min and the last slot for values above max. Subtracting offset,
// which is min - 1, maps min to slot 1. sw.max is the index of the last slot, not the number of
// slots.
static void install_table(Command *sw, Command **table, int entries, int min, int max) {
    sw->body.sw.table = static_cast<Command **>(mem_alloc((size_t)entries * sizeof(Command *)));
    memcpy(sw->body.sw.table, table, (size_t)entries * sizeof(Command *));
    sw->body.sw.offset = (i16)(min - 1);
    sw->body.sw.max = (i16)(max - min + 2);
}

// Dispatches on the first byte of the variable. Each slot holds the earliest test in list order
// that the byte allows, or the Command after the run when there is none.
void make_char_switch(Command *first, int count) {
    Command *tests[256] = {};
    Command *after = first;
    // Must be found before become_switch inserts the copy, which makes the list one longer.
    for (int i = 0; i < count; i++) after = after->next;
    Command *copy = become_switch(first, char_switch_cmd);
    Command *c = copy;
    for (int i = 0; i < count; i++, c = c->next) {
        if (fast_kind(c) == fast_char_class) {
            const u8 *bits = reinterpret_cast<const u8 *>(c->fast_string->text);
            // The class is a bitmap with eight characters to a byte: character 65 is bit 1 of byte
            // 8.
            for (int ch = 0; ch < 256; ch++)
                if (bits && (bits[ch >> 3] & (1 << (ch & 7))) && !tests[ch]) tests[ch] = c;
        } else {
            int ch = (u8)scalar_to_string(c->fast_string)[0];
            // An earlier test keeps its slot, because it would have run first in the original
            // order.
            if (!tests[ch]) tests[ch] = c;
        }
    }
    int min = 256, max = -1;
    for (int ch = 0; ch < 256; ch++)
        if (tests[ch]) {
            if (ch < min) min = ch;
            max = ch;
        }
    // No character was claimed; a three-slot table is built, with its entries all leading past the
    // run.
    if (max < 0) min = max = 0;
    // Two extra slots cover the values outside the range. Tests on 'a' and 'd' give min 97, max
    // 100 and 6 entries: slots 1 to 4 for 'a' to 'd', with 'b' and 'c' leading to after.
    int entries = max - min + 3;
    Command **table = static_cast<Command **>(mem_alloc((size_t)entries * sizeof(Command *)));
    for (int i = 0; i < entries; i++) {
        int ch = min + i - 1;
        // The bounds on i are checked first, because ch can be -1 or 256 in the outer slots and
        // would index outside tests.
        table[i] = (i >= 1 && i <= max - min + 1 && tests[ch]) ? tests[ch] : after;
    }
    install_table(first, table, entries, min, max);
    mem_free(table);
}

// Returns false before changing anything when the constants do not suit a table, so the run then
// stays a plain list of tests.
bool make_number_switch(Command *first, int count) {
    Command *c = first;
    int min = 0, max = 0;
    for (int i = 0; i < count; i++, c = c->next) {
        double v = c->fast_string->value.number;
        // Only whole numbers that fit 16 bits index a table.
        if (!c->fast_string->number_valid || !(v >= -32768 && v <= 32767) || v != (double)(int)v)
            return false;
        int adjusted = (int)v;
        // <= and >= count with the first whole number that fails them: <= 5 as 6, >= 5 as 4. The
        // value just past the boundary thus gets a place in the table.
        if (c->fast_length == OP_LE) adjusted++;
        if (c->fast_length == OP_GE) adjusted--;
        if (i == 0 || adjusted < min) min = adjusted;
        if (i == 0 || adjusted > max) max = adjusted;
    }
    // Keeps sparse tables from growing large: three tests may span at most 16 values.
    if (max - min > 2 * count + 10) return false;
    if (min - 1 < -32768 || max - min + 2 > 32767) return false;  // offset and size are 16-bit
    // The loop above has stepped past the last test of the run, so c is now the Command that
    // follows it.
    Command *after = c;
    int entries = max - min + 3;
    Command **table = static_cast<Command **>(mem_calloc((size_t)entries, sizeof(Command *)));
    Command *copy = become_switch(first, number_switch_cmd);
    c = copy;
    for (int i = 0; i < count; i++, c = c->next) {
        // For == 1, == 3 and <= 5, min is 1, max is 6 and there are 8 entries. The first two tests
        // take slots 1 and 3. The third has at = 5 and fills what is free in 0 to 5, that is 0, 2,
        // 4 and 5. Slots 6 and 7 lead to after.
        int at = (int)c->fast_string->value.number - min + 1;
        int lo = 0, hi = -1;
        switch (c->fast_length) {
        case OP_EQ: lo = hi = at; break;
        case OP_LT: lo = 0; hi = at - 1; break;
        case OP_LE: lo = 0; hi = at; break;
        case OP_GT: lo = at + 1; hi = entries - 1; break;
        case OP_GE: lo = at; hi = entries - 1; break;
        default: break;
        }
        if (lo < 0) lo = 0;
        if (hi > entries - 1) hi = entries - 1;
        for (int e = lo; e <= hi; e++)
            if (!table[e]) table[e] = c;
    }
    // Done last, because a null slot is how the loop above recognises one that no earlier test has
    // claimed.
    for (int e = 0; e < entries; e++)
        if (!table[e]) table[e] = after;
    install_table(first, table, entries, min, max);
    mem_free(table);
    return true;
}

// Shorter runs, including the empty one close_block starts with, stay as they are. A refused
// number table needs no handling, since the tests are still in the list.
static void finish_run(Command *first, int count, int sort) {
    if (count < 3) return;
    if (sort == NUMBER_CANDIDATE)
        make_number_switch(first, count);
    else
        make_char_switch(first, count);
}

// ---------------------------------------------------------------------------------------
// Closing blocks and loops

static bool is_do_block(OpNode *e) {
    return e && e->op == OP_ITEM && e->count >= 1 && operand_kind(e->arg[1]) == A_CMD;
}

// Completes a list once its last Command is known and returns the first. It must run once per
// list: a second pass would move the else_branch pointers one statement further.
Command *close_block(Command *last) {
    if (!last) return nullptr;
    Command *first = first_of(last);
    for (Command *c = first; c; c = c->next) {
        if (c->kind == if_cmd) {
            Command *end = c->body.compound.else_branch;
            // The chain's end now has its final successor, so a failed test can jump straight
            // there. Null means the chain closes the block; finish_loop later fills such open ends
            // through link_next_jumps.
            c->body.compound.else_branch = end ? end->next : nullptr;
            if (!c->body.compound.else_branch) c->flags |= CF_VALUE_WANTED;
        }
        if (c->kind == expr_cmd) {
            OpNode *e = statement_expr(c);
            if (e && (e->op == OP_RETURN || is_do_block(e))) c->flags |= CF_VALUE_WANTED;
        }
        // The last statement supplies the block's value. The flag has to be set before
        // optimize_condition, which rewrites less when it is present.
        if (!c->next) c->flags |= CF_VALUE_WANTED;
        // Commands that already have a fast kind, such as a foreach, are left alone.
        if (c->condition && fast_kind(c) == 0) optimize_condition(c, 1, c->kind == expr_cmd);
    }
    // Runs of three or more like tests on one variable become jump tables.
    Command *run = nullptr;
    int run_length = 0, run_sort = NOT_CANDIDATE;
    // Groups neighbouring tests of the same sort on the same symbol. A table is built once c has
    // moved beyond the run, so the inserted copy does not disturb the walk.
    for (Command *c = first; c; c = c->next) {
        int sort = switch_candidate(c);
        if (sort != NOT_CANDIDATE && run_length && sort == run_sort &&
            c->fast_symbol == run->fast_symbol) {
            run_length++;
            continue;
        }
        finish_run(run, run_length, run_sort);
        run = c;
        run_sort = sort;
        run_length = sort != NOT_CANDIDATE ? 1 : 0;
    }
    // A run that reaches the end of the list has no following Command to trigger it.
    finish_run(run, run_length, run_sort);
    return first;
}

// A next without an operand means the innermost loop. A labelled one matches only if its label is
// a literal equal to this loop's label; a computed label has to be resolved at run time.
static bool is_next_for(OpNode *e, const char *label) {
    if (!e || e->op != OP_NEXT) return false;
    if (e->count == 0) return true;
    if (!label || operand_kind(e->arg[1]) != A_LITERAL || !e->arg[1].p.str) return false;
    return strcmp(scalar_to_string(e->arg[1].p.str), label) == 0;
}

// Turns the body's own next statements into jumps and gives the open ends a target.
static Command *link_next_jumps(Command *list, const char *label, Command *target) {
    Command *last = nullptr;
    for (Command *c = list; c; c = c->next) {
        last = c;
        switch (c->kind) {
        case expr_cmd:
            if (is_next_for(c->body.simple.body_expr, label)) {
                free_expression(c->body.simple.body_expr);
                // The condition is kept, so next if $x becomes a conditional jump to target.
                c->kind = next_cmd;
                c->body.compound.true_branch = nullptr;
                c->body.compound.else_branch = target;
            } else if (!c->body.simple.body_expr && is_next_for(c->condition, label)) {
                // A plain `next;` carries its operation in the condition slot.
                release_condition(c);
                // Here the condition was the next operation itself, not a test. Both flags must go
                // with it, or the jump would depend on a condition that no longer exists.
                c->flags &= (u16)~(CF_TEST_CONDITION | CF_FAST_KIND);
                c->kind = next_cmd;
                c->body.compound.true_branch = nullptr;
                c->body.compound.else_branch = target;
            }
            break;
        case if_cmd:
            // A null else_branch marks a chain at the end of the block, where a failed test should
            // go on to target.
            if (!c->body.compound.else_branch) c->body.compound.else_branch = target;
            break;
        case char_switch_cmd:
        case number_switch_cmd:
            // Null slots appear when the run of tests was the last thing in the block. The bound
            // is inclusive because sw.max is the last index.
            for (int i = 0; i <= c->body.sw.max; i++)
                if (!c->body.sw.table[i]) c->body.sw.table[i] = target;
            break;
        default:
            break;
        }
    }
    return last;
}

// Closes the body into a ring: body, optional continue block, exit test, and back to the body. A
// loop without a body gets no exit test, and free_commands relies on that to know who owns the
// loop's parts.
Command *finish_loop(Command *loop) {
    if (!loop) return loop;
    if (loop->condition && fast_kind(loop) == 0)
        optimize_condition(loop, 1, loop->kind == expr_cmd);
    add_input_assignment(loop);
    Command *body = loop->body.compound.true_branch;
    if (!body) return loop;
    // Allocated before linking because the jumps need its address; its contents are filled in once
    // the loop's branches are settled.
    Command *exit_test = static_cast<Command *>(mem_alloc(sizeof(Command)));
    Command *continue_block = loop->body.compound.else_branch;
    // next in the body must still run the continue block if there is one; next inside the continue
    // block goes straight to the exit test.
    Command *last = link_next_jumps(body, loop->label,
                                    continue_block ? continue_block : exit_test);
    if (continue_block) {
        last->next = continue_block;
        last = link_next_jumps(continue_block, loop->label, exit_test);
    } else {
        loop->body.compound.else_branch = exit_test;
    }
    last->next = exit_test;
    // The exit test ends each pass: last, unless the loop condition holds.
    *exit_test = *loop;
    exit_test->kind = expr_cmd;
    // The copied condition says when to go on, so its sense is flipped to say when to run the
    // OP_LAST below.
    exit_test->flags ^= CF_INVERTED;
    // Closes the ring. Code that walks a loop body must stop on returning to its first Command, as
    // find_local_uses and free_commands do.
    exit_test->next = body;
    exit_test->head = body->head ? body->head : body;
    exit_test->body.simple.body_symbol = nullptr;
    // Replaces the body pointers copied from the loop, so the exit test owns an expression of its
    // own.
    exit_test->body.simple.body_expr = op_build(OP_LAST, 0);
    exit_test->ends_pass = 1;
    return loop;
}

// ---------------------------------------------------------------------------------------
// Debugger hooks

Command *add_debug_hook(Command *c) {
    if (!c) return c;
    Command *h = first_of(c);
    Command *cur = current_statement();
    Symbol *file = cur->file;
    if (!h->line || !file || !is_symbol(file) || !symbol_array(file)) return c;
    Scalar *line = array_fetch(symbol_array(file), h->line, false);
    if (line == &scalar_undef || line->number_valid) return c;
    // The valid number marks the line as taken, which the test above checks for the next statement
    // on the same line.
    line->value.number = h->line;
    line->number_valid = 1;
    scalar_attach_magic(line, file, 0, nullptr, 0);
    Command *d = static_cast<Command *>(mem_calloc(1, sizeof(Command)));
    d->kind = expr_cmd;
    d->condition = op_build(OP_SUBR, 2, op_item(A_WORD, symbol_lookup("DB'DB", SYMBOL_CREATE)));
    // Giving the hook a fast kind now keeps close_block from optimising its DB'DB call like an
    // ordinary condition.
    d->flags = CF_TEST_CONDITION | CF_DEBUG_HOOK | fast_no_breakpoint;
    d->line = h->line;
    // The label is copied because the hook and the statement each free their own.
    d->label = h->label ? copy_string(h->label) : nullptr;
    d->file = file;
    d->package = current_package;
    // Lets code that holds the source line find its hook; forget_debug_hook undoes this.
    if (line->magic) line->magic->value.pointer = d;
    return append_command(d, c);
}

// A freed hook must not stay reachable from its line's breakpoint magic.
static void forget_debug_hook(Command *d) {
    if (!d->file || !is_symbol(d->file) || !symbol_array(d->file)) return;
    Scalar *line = array_fetch(symbol_array(d->file), d->line, false);
    if (line != &scalar_undef && line->magic && line->magic->value.pointer == d)
        line->magic->value.pointer = nullptr;
}

// ---------------------------------------------------------------------------------------
// Subroutines and formats

static void push_saved(Scalar *s) {
    if (s && recursion_save_list) array_push(recursion_save_list, s);
}

static bool scan_expression(OpNode *node, bool will_save);

// Recognises an assignment to an array whose name starts with _GEN_, by following the assignment's
// target down to its symbol.
static bool is_generated_list_assignment(Command *c) {
    if (!c || c->kind != expr_cmd) return false;
    OpNode *e = statement_expr(c);
    if (!e || (e->op != OP_ASSIGN && e->op != OP_AASSIGN) || e->count < 1) return false;
    u16 k = operand_kind(e->arg[1]);
    if (k != A_EXPR && k != A_LEXPR) return false;
    OpNode *target = e->arg[1].p.node;
    if (!target || (target->op != OP_LARRAY && target->op != OP_ARRAY) || target->count < 1)
        return false;
    Symbol *sym = target->arg[1].p.sym;
    return sym && is_symbol(sym) && strncmp(symbol_name(sym), "_GEN_", 5) == 0;
}

// Walks statements in execution order, recording Scalars whose values a recursive call could
// overwrite. will_save says that a call has already been seen; the result passes that on,
// including calls found here.
bool find_local_uses(Command *list, bool will_save) {
    bool answer = will_save;
    Command *previous = nullptr;
    for (Command *c = list; c; previous = c, c = c->next) {
        answer = scan_expression(c->condition, answer);
        switch (c->kind) {
        case while_cmd: {
            bool body = find_local_uses(c->body.compound.true_branch, answer);
            // A call in the body could re-enter this same foreach, so its position must be saved,
            // and the generated list it steps through is made local.
            if (body && fast_kind(c) == fast_foreach) {
                if (is_generated_list_assignment(previous)) op_mark_local(statement_expr(previous));
                push_saved(c->fast_string);
            }
            answer = body;
            break;
        }
        case if_cmd: case else_cmd: case block_cmd:
            // else_branch is not followed: for an if it points into the list that next already
            // walks.
            answer = find_local_uses(c->body.compound.true_branch, answer);
            break;
        case expr_cmd:
            answer = scan_expression(c->body.simple.body_expr, answer);
            break;
        default:
            break;
        }
        if (c->next == list) break;  // a loop ring closes here
    }
    return answer;
}

// Operands are visited from the last to the first: a later call can clobber the values
// earlier operands left in their targets.
static bool scan_expression(OpNode *node, bool will_save) {
    if (!node) return will_save;
    bool answer = will_save;
    for (int i = node->count; i >= 1; i--) {
        Operand &o = node->arg[i];
        switch (operand_kind(o)) {
        case A_EXPR: case A_LEXPR:
            answer = scan_expression(o.p.node, answer);
            break;
        case A_CMD:
            answer = find_local_uses(o.p.cmd, answer);
            break;
        case A_SPAT:
            if (o.p.pat) {
                answer = scan_expression(o.p.pat->runtime, answer);
                answer = scan_expression(o.p.pat->replacement, answer);
            }
            break;
        default:
            break;
        }
    }
    switch (node->op) {
    case OP_RETURN: return_seen = true; break;
    case OP_SUBR: case OP_DBSUBR: case OP_EVAL: case OP_TRY: case OP_EVALONCE:
        answer = true;
        break;
    default:
        break;
    }
    // Uses the state on entry, not answer. For f() + g(), g is scanned first and is not saved, but
    // its call makes will_save true for f, whose result has to survive the call to g.
    if (will_save) push_saved(node->target);
    return answer;
}

// A subroutine implemented by the program has no script body to free. The save list does not own
// its Scalars, so freeing it leaves them to their nodes.
void subroutine_free(Subroutine *sub) {
    if (!sub) return;
    if (!sub->user_function) free_commands(sub->body);
    array_free(sub->save_list);
    mem_free(sub);
}

// Steps shared by script and program subroutines: warn, release the old one, store a new.
static Subroutine *replace_subroutine(Symbol *sym, const char *name, Command *body) {
    if (Subroutine *old = symbol_subroutine(sym)) {
        if (warnings_enabled) {
            // Makes the warning name the new body's line instead of the line the parser has
            // reached; the old value is restored straight afterwards.
            Command *saved = current_command;
            if (body) current_command = body;
            warn_message("Subroutine %s redefined", name);
            current_command = saved;
        }
        subroutine_free(old);
        symbol_subroutine(sym) = nullptr;
    }
    Subroutine *sub = static_cast<Subroutine *>(mem_calloc(1, sizeof(Subroutine)));
    symbol_subroutine(sym) = sub;
    sub->file = current_statement()->file;
    return sub;
}

// Takes ownership of name and body. The body is scanned before any wrapper is added, and the list
// collected on the way becomes the subroutine's save list.
Subroutine *define_subroutine(char *name, Command *body) {
    Symbol *sym = symbol_lookup(name, SYMBOL_CREATE);
    Subroutine *sub = replace_subroutine(sym, name, body);
    return_seen = false;
    recursion_save_list = array_new(nullptr);
    // The Scalars pushed here belong to expression nodes and loops, so the array must not release
    // them.
    recursion_save_list->flags &= (u8)~ARRAY_OWNING;
    array_push(recursion_save_list, nullptr);  // entries start at index 1
    find_local_uses(body, false);
    sub->save_list = recursion_save_list;
    // Ends the collection; the list now belongs to sub.
    recursion_save_list = nullptr;
    if (return_seen) {
        // return leaves the body as a loop labelled _SUB_.
        Command *wrapper = compound(block_cmd, nullptr, body, nullptr);
        wrapper->label = copy_string(SUB_LABEL);
        wrapper->head = wrapper;
        wrapper->flags |= CF_VALUE_WANTED;
        body = wrapper;
        return_seen = false;
    }
    sub->body = body;
    if (debugger_enabled) {
        Command *cur = current_statement();
        char lines[64];
        snprintf(lines, sizeof lines, ":%ld-%ld", (long)subroutine_line, (long)cur->line);
        Scalar *text = scalar_new(0);
        scalar_set_string(text, file_name(cur->file));
        scalar_append_string(text, lines);
        Symbol *db_sub = symbol_add_hash(symbol_lookup("DB'sub", SYMBOL_CREATE));
        Scalar *key = scalar_new(0);
        symbol_full_name(key, sym);
        Scalar *slot = hash_fetch(symbol_hash(db_sub), key->text, key->length, true);
        scalar_copy(slot, text);
        scalar_free(key);
        scalar_free(text);
    }
    mem_free(name);
    return sub;
}

// Without create_all_symbols the name must already exist in the symbol table; otherwise nothing is
// defined and null is returned. Unlike define_subroutine, it does not take ownership of name.
Subroutine *define_program_subroutine(const char *name, int index,
                                      decltype(Subroutine::user_function) function,
                                      const char *file) {
    Symbol *sym = symbol_lookup(name, create_all_symbols ? SYMBOL_CREATE : 0);
    if (!sym) return nullptr;
    Subroutine *sub = replace_subroutine(sym, name, nullptr);
    sub->file = symbol_for_file(file);
    sub->user_function = function;
    sub->user_index = (u16)index;
    return sub;
}

void format_free(FormatLine *lines) {
    while (lines) {
        FormatLine *next = lines->next;
        free_expression(lines->value_expr);
        scalar_free(lines->values_text);
        mem_free(lines->literal);
        mem_free(lines);
        lines = next;
    }
}

// Takes ownership of lines: they replace the symbol's previous format, which is freed, or are
// freed themselves when there is no symbol.
void define_format(Symbol *sym, FormatLine *lines) {
    if (!sym) {
        format_free(lines);
        return;
    }
    format_free(symbol_format(sym));
    symbol_format(sym) = lines;
}

// ---------------------------------------------------------------------------------------
// Syntax errors

// What the parser was looking at: the last two tokens, the last one, or the look-ahead.
static void error_context(Scalar *out) {
    const char *pos = scan_pos;
    const char *last = token_start;
    const char *before = prev_token_start;
    if (pos && before && pos > before && pos - before < 200 && before != last && last != pos) {
        const char *p = before;
        while (p < pos && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' ||
                           *p == '\v'))
            p++;
        char text[201];
        u32 n = 0;
        // Clearing the high bit keeps the quoted text within 7-bit codes; the buffer has one byte
        // spare for the terminator.
        for (; p < pos && n < 200; p++) text[n++] = (char)(*p & 0x7f);
        text[n] = '\0';
        scalar_set_string(out, "next 2 tokens \"");
        scalar_append_text(out, text, n);
        scalar_append_string(out, "\"");
        return;
    }
    if (pos && last && pos > last && pos - last < 200) {
        scalar_set_string(out, "next token \"");
        scalar_append_text(out, last, (u32)(pos - last));
        scalar_append_string(out, "\"");
        return;
    }
    char text[32];
    int t = lookahead_token;
    // Codes above 256 are grammar tokens with no character to show. Control characters are printed
    // with a caret: 9 plus 64 is 'I', giving ^I.
    if (t > 256) snprintf(text, sizeof text, "next token ???");
    else if (t == 0 || t == 127) snprintf(text, sizeof text, "at EOF");
    else if (t < 32) snprintf(text, sizeof text, "next char ^%c", t + 64);
    else snprintf(text, sizeof text, "next char %c", t);
    scalar_set_string(out, text);
}

// Builds one message from msg, the place and the context, and delivers it according to whether an
// eval is running. The result is 0 whenever it returns.
int report_syntax_error(const char *msg) {
    Command *cur = current_statement();
    const char *file = file_name(cur->file);
    Scalar *context = scalar_new(0);
    error_context(context);
    Scalar *text = scalar_new(0);
    char line[32];
    snprintf(line, sizeof line, "%d", (int)cur->line);
    scalar_set_string(text, msg);
    scalar_append_string(text, " in file ");
    scalar_append_string(text, file);
    scalar_append_string(text, " at line ");
    scalar_append_string(text, line);
    scalar_append_string(text, ", ");
    scalar_append_text(text, scalar_to_string(context), context->length);
    scalar_append_string(text, "\n");
    // If the error is on the line where a multi-line string ended, a forgotten closing delimiter
    // further up is a likely cause, so the starting line is named too.
    if (cur->line == string_end_line && string_start_line < string_end_line) {
        char hint[96];
        snprintf(hint, sizeof hint,
                 "  (Might be a runaway multi-line %c%c string starting on line %d)\n",
                 string_open_char, string_close_char, (int)string_start_line);
        scalar_append_string(text, hint);
    }
    if (eval_depth > 0) {
        Symbol *at = at_symbol ? at_symbol : symbol_lookup("@", SYMBOL_CREATE);
        // Appended rather than assigned, so several errors in one eval accumulate in $@.
        scalar_append_text(symbol_value(at), text->text, text->length);
    } else {
        // Ordinary output goes out first, so the message appears after what was printed before it.
        stream_flush(host_stdout);
        stream_write(text->text, text->length, host_stderr);
        stream_flush(host_stderr);
    }
    scalar_free(text);
    scalar_free(context);
    // The tenth error ends the run.
    if (++syntax_error_count >= 10) fatal_error("%s has too many errors.\n", file);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Freeing statement trees

void free_commands(Command *list) {
    if (!list) return;
    if (list->head && list->head != list) warn_message("Malformed cmd links\n");
    Command *start = list;
    for (Command *c = list; c;) {
        Command *next = c->next;
        // A loop with a body shares its parts with its exit test, which releases them.
        bool shares = c->kind == while_cmd && c->body.compound.true_branch;
        if (!shares) {
            mem_free(c->label);
            // Worked out before the condition is freed, since it reads the condition's flags. With
            // flip-flop copies, fast_string is also held by a copy stored in the node, so it is
            // not released here.
            bool flip_owned = (c->flags & CF_FLIP_FLOP) && c->condition &&
                              (c->condition->flags & FLAG_FLIP_COPIES);
            if (!flip_owned) scalar_free(c->fast_string);
            free_expression(c->condition);
        }
        if (c->flags & CF_DEBUG_HOOK) forget_debug_hook(c);
        switch (c->kind) {
        case while_cmd:
            free_commands(c->body.compound.true_branch);
            // With a body, the continue block is part of the ring that was just freed, and freeing
            // it again would release it twice.
            if (!shares) free_commands(c->body.compound.else_branch);
            break;
        case block_cmd:
            free_commands(c->body.compound.true_branch);
            free_commands(c->body.compound.else_branch);  // its continue block
            break;
        case else_cmd:
        case if_cmd:
            // else_branch is left alone, because it points to a Command that is reached through
            // next or belongs to an enclosing ring.
            free_commands(c->body.compound.true_branch);
            break;
        case elsif_cmd:
            // An elsif never joined into its if's chain (after a bare block or a loop)
            // still owns its body and the rest of its tail.
            free_commands(c->body.compound.true_branch);
            free_commands(c->body.compound.else_branch);
            break;
        case expr_cmd:
            free_expression(c->body.simple.body_expr);
            break;
        case char_switch_cmd:
        case number_switch_cmd:
            // The table's entries point at Commands in this same list, so just the array is
            // released.
            mem_free(c->body.sw.table);
            break;
        default:
            break;
        }
        mem_free(c);
        c = next;
        // In a ring, next leads back to the first Command, which is already freed; only its
        // address is compared.
        if (c == start) break;
    }
}
