// The expression evaluator: a node's operands are evaluated onto the shared evaluation
// stack by their kinds, then the node's operation is performed by one dispatch on its code.
// Invariants: the stack vector is re-read after anything that may evaluate or grow it; a
// single result is stored at base + 1; only the first seven operands are marked; a node
// taken by a direct path gives exactly what the operand loop and the dispatch give.
#include <array>
#include <cmath>
#include <sys/stat.h>

#include "builtins/caller.h"
#include "builtins/format.h"
#include "builtins/hashiter.h"
#include "builtins/lists.h"
#include "builtins/match.h"
#include "builtins/pack.h"
#include "builtins/sprintf.h"
#include "builtins/subst.h"
#include "builtins/timefields.h"
#include "builtins/vec.h"
#include "dbm/dbm.h"
#include "driver/load.h"
#include "exec/operations.h"
#include "host/fileops.h"
#include "host/hostops.h"
#include "host/print.h"
#include "host/read.h"
#include "platform/platform.h"

Scalar *last_result;
i32 last_result_base;
i32 last_result_count;

// ---------------------------------------------------------------------------------------
// The evaluation stack and truth

Scalar **stack_grow(i32 top, i32 n) {
    if (!value_stack) value_stack = array_new(nullptr);
    value_stack->flags &= (u8)~ARRAY_OWNING;  // borrowed pointers: never released here
    i64 need = (i64)top + (n > 0 ? n : 0);
    if (need > value_stack->max) {
        // Room beyond the request, so that pushing one value at a time rarely reallocates.
        i64 key = need + VALUE_STACK_STEP;
        if (key >= INT32_MAX) allocation_too_large((unsigned long)need + 1);
        array_store(value_stack, (i32)key, nullptr);
    }
    return value_stack->elements;
}

// The evaluator's own growth test: the stack nearly always has the room already, and only
// a real growth (or the first use) goes out of line.
static inline Scalar **room(i32 top, i32 n) {
    Array *st = value_stack;
    if (st && (i64)top + n <= st->max) return st->elements;
    return stack_grow(top, n);
}

i32 stack_push(i32 top, Scalar *s) {
    room(top, 1)[top + 1] = s;
    return top + 1;
}

// stack_push for this file, inline.
static inline i32 push(i32 top, Scalar *s) {
    room(top, 1)[top + 1] = s;
    return top + 1;
}


// ---------------------------------------------------------------------------------------
// Per-call state

// What one evaluation of one node carries from its operands to its operation.
struct Frame {
    OpNode *node;
    int context;
    i32 base;
    i32 marks[MARK_COUNT];
    Scalar *subject;
    bool assigning;
    bool finished;  // a list-context read delivered the node's whole value, or a jump left
    bool passing;   // a jump inside the operands leaves by returning (see evaluate)
};

static void crement(Scalar *s, u16 flags) {
    // A plain number steps in place, as the increment and decrement would step it.
    if (s->number_valid && !s->flags && s->state == STATE_NORMAL && s != &scalar_undef) {
        s->value.number += (flags & FLAG_INCREMENT) ? 1.0 : -1.0;
        return;
    }
    if (flags & FLAG_INCREMENT)
        scalar_increment(s);
    else
        scalar_decrement(s);
}

// After an lvalue operand: the assigning flag, then the prefix or postfix step. The
// operand's value is either pushed or, when it already stands at top, replaced.
static i32 lvalue_step(Frame &f, u16 flags, i32 top, bool on_stack) {
    f.assigning = true;
    Scalar *s = f.subject;
    Scalar *value = s;
    if (flags & FLAG_PREFIX) {
        crement(s, flags);
        scalar_set_magic(s);
        f.subject = f.node->target;
    } else if (flags & FLAG_POSTFIX) {
        // The old value is the pushed value. A scalar ITEM copies it into its target and
        // nothing else reads it, so the target holds it at once instead of a temporary.
        if (f.node->op == OP_ITEM && f.context == CONTEXT_SCALAR && f.node->count == 1 &&
            f.node->target && f.node->target != s) {
            value = f.node->target;
            scalar_copy(value, s);
        } else {
            value = scalar_temp_copy(s);
        }
        crement(s, flags);
        scalar_set_magic(s);
        f.subject = f.node->target;
    }
    if (on_stack) {
        slot(top) = value;
        return top;
    }
    return push(top, value);
}

// ---------------------------------------------------------------------------------------
// The operand loop

static i32 eval_operand(Frame &f, int i, Operand &op, u16 kind, u16 flags, i32 top) {
    switch (kind) {
    case A_EXPR:
        if (f.passing) {
            top = evaluate(op.p.node, (flags & FLAG_LIST) ? CONTEXT_LIST : CONTEXT_SCALAR, top,
                           true);
            if (jump_pending()) f.finished = true;  // leave at once: the walk takes it
            return top;
        }
        return evaluate(op.p.node, (flags & FLAG_LIST) ? CONTEXT_LIST : CONTEXT_SCALAR, top);
    case A_CMD:
        if (f.passing) {
            top = cmd_exec_passing(op.p.cmd, f.context, top);
            if (jump_pending()) f.finished = true;  // leave at once: the walk takes it
            return top;
        }
        return cmd_exec(op.p.cmd, f.context, top);
    case A_LEXPR:
        // An element repeated in place (x=) is a scalar target although the repetition's
        // left side carries the list flag.
        if ((flags & FLAG_LIST) && !(f.node->op == OP_REPEAT && f.context == CONTEXT_SCALAR))
            return evaluate(op.p.node, CONTEXT_LIST, top);
        top = evaluate(op.p.node, CONTEXT_SCALAR, top);
        f.subject = slot(top);
        return lvalue_step(f, flags, top, true);
    case A_STAB:
        return push(top, symbol_scalar(op.p.sym));
    case A_LVAL: {
        Scalar *v = symbol_scalar(op.p.sym);
        if (!v) fatal_error("panic: A_LVAL");
        f.subject = v;
        return lvalue_step(f, flags, top, false);
    }
    case A_LITERAL:
        return push(top, op.p.str);
    case A_DOUBLEQUOTE:
        interp_run(f.subject, op.p.str, top);
        return push(top, f.subject);
    case A_BACKTICK:
        return io_command_output(f.subject, op.p.str, f.context, top);
    case A_READ:
    case A_INDREAD:
    case A_GLOB:
        if (i > 1) f.context = CONTEXT_SCALAR;  // a read after the first operand gives one record
        return io_read(op.p.sym, kind, flags, f.context, f.subject, f.node->op == OP_RCAT,
                       &f.finished, top);
    case A_ARYSTAB:
    case A_LARYSTAB: {
        Array *a = symbol_array_of(op.p.sym);
        // defined() looks at an element without ever creating it.
        bool create = kind == A_LARYSTAB && f.node->op != OP_DEFINED;
        Scalar *e = array_element(a, op.length, create);
        if (kind == A_ARYSTAB) return push(top, e);
        f.subject = e;
        return lvalue_step(f, flags, top, false);
    }
    case A_ARYLEN: {
        Array *a = symbol_array_of(op.p.sym);
        scalar_set_number(a->length_scalar, (double)a->fill + array_base);
        return push(top, a->length_scalar);
    }
    case A_LARYLEN: {
        Array *a = symbol_array_of(op.p.sym);
        if (!a->length_scalar) fatal_error("panic: A_LEXPR");
        // A plain assignment is about to overwrite it.
        if (f.node->op != OP_SASSIGN || (flags & (FLAG_PREFIX | FLAG_POSTFIX)))
            scalar_set_number(a->length_scalar, (double)a->fill + array_base);
        f.subject = a->length_scalar;
        return lvalue_step(f, flags, top, false);
    }
    case A_STAR: {
        Symbol *sym = op.p.sym;
        symbol_add_array(sym);
        symbol_add_hash(sym);
        if (!symbol_file_handle(sym)) symbol_file_handle(sym) = filehandle_new();
        // A copy naming the Symbol: its text is the name, never the body's addresses.
        return push(top, scalar_temp_copy(sym));
    }
    case A_LSTAR:
        f.subject = op.p.sym;
        return push(top, op.p.sym);
    case A_WANTARRAY:
        return push(top, current_frame && current_frame->wants_list ? &scalar_yes : &scalar_no);
    case A_LENSTAB: {
        Symbol *sym = op.p.sym;
        Scalar *v = symbol_value(sym);
        double n;
        if (v && v->magic && (symbol_body(sym)->symbol_flags & SYMBOL_VALUE_MAGIC))
            n = magic_length(v->magic);
        else
            n = scalar_length(v);
        scalar_set_number(f.subject, n);
        return push(top, f.subject);
    }
    default:  // held operands, A_NULL, A_SPAT, A_WORD: the operation reads them itself
        return push(top, &scalar_undef);
    }
}

// Evaluates operand k alone, as the only operand of the node (AND, OR, COND_EXPR and the
// flip-flop choose one this way); the stack restarts at `top`.
// An operand evaluated inside an operation that goes on afterwards: a jump inside it
// unwinds, whatever the node passes.
static i32 eval_operand_within(Frame &f, int i, Operand &op, u16 kind, u16 flags, i32 top) {
    bool passing = f.passing;
    f.passing = false;
    top = eval_operand(f, i, op, kind, flags, top);
    f.passing = passing;
    return top;
}

static i32 eval_chosen(Frame &f, int k, int as_index, i32 top) {
    Operand &op = f.node->arg[k];
    u16 flags = op.flags;
    if (f.context == CONTEXT_LIST) flags |= FLAG_LIST;
    return eval_operand(f, as_index, op, op.kind & A_MASK, flags, top);
}

// ---------------------------------------------------------------------------------------
// The dispatch

#define ST(k) (value_stack->elements[f.base + (k)])

static Scalar *set_number(Frame &f, double v) {
    scalar_set_number(f.subject, v);
    scalar_set_magic(f.subject);
    return f.subject;
}

static Scalar *set_truth(Frame &f, bool v) { return set_number(f, v ? 1.0 : 0.0); }

// A 32-bit result read back as an unsigned number.
static Scalar *set_unsigned(Frame &f, u32 v) { return set_number(f, (double)v); }

// Copies v into the subject (unless it is the subject) and runs the set-magic.
static Scalar *set_copy(Frame &f, Scalar *v) {
    if (v != f.subject) scalar_copy(f.subject, v);
    scalar_set_magic(f.subject);
    return f.subject;
}

// The single operand of a numeric or string function, or $_ when it has none.
static Scalar *operand_or_underscore(Frame &f) {
    OpNode *node = f.node;
    if (!has_first_operand(node))
        return symbol_value(underscore_symbol());
    return ST(1);
}

// Whether == compares the value as a number without surprise: it has a number, or its
// text reads as one. Asked before the comparison makes its number current.
static bool number_like(Scalar *s) { return !s || s->number_valid || looks_like_number(s); }

static u32 shift_count(Scalar *s) { return (u32)(u16)number_to_int16(scalar_to_number(s)) & 0xff; }

static bool vec_bit_strings(Scalar *l, Scalar *r) {
    return vec_used && !(l && l->number_valid) && !(r && r->number_valid);
}

static u32 long_of(Scalar *s) { return (u32)number_to_int32(scalar_to_number(s)); }

// The array, hash or handle Symbol named by operand 1.
static Symbol *operand_symbol(Frame &f) { return f.node->arg[1].p.sym; }

// The label of next, last, redo and goto, or null without one. The operand is held, so
// it is evaluated here (a bare label is a literal).
static const char *label_text(Frame &f) {
    OpNode *node = f.node;
    if (!has_first_operand(node)) return nullptr;
    Operand &op = node->arg[1];
    if (op.kind & A_HELD) eval_operand_within(f, 1, op, op.kind & A_MASK, op.flags, f.base);
    return scalar_to_string(ST(1));
}

// The element of sym's array at a subscript, created for a store; fatal when it cannot be.
static Scalar *array_for_store(Symbol *sym, double subscript) {
    Scalar *e = array_element(symbol_array_of(sym), subscript, true);
    if (!e || e == &scalar_undef)
        fatal_error("Assignment to non-creatable value, subscript %d",
                    (int)((i64)number_to_int32(subscript) - array_base));
    return e;
}

// The number and string operations of two values, shared by the dispatch and the direct
// path below: the result goes into subject (the node's target, or the variable of an
// assigning form such as +=), whose set-magic runs, and subject is returned.
static Scalar *binary_operation(u16 code, Scalar *subject, Scalar *l, Scalar *r) {
    double v;
    switch (code) {
    case OP_SASSIGN:
        if (r != subject) scalar_copy(subject, r);
        scalar_set_magic(subject);
        return subject;
    case OP_CONCAT:
        if (l != subject) scalar_copy(subject, l);
        scalar_append_scalar(subject, r);
        scalar_set_magic(subject);
        return subject;
    case OP_POW: v = std::pow(scalar_to_number(l), scalar_to_number(r)); break;
    case OP_MULTIPLY: v = scalar_to_number(l) * scalar_to_number(r); break;
    case OP_DIVIDE: {
        double a = scalar_to_number(l), b = scalar_to_number(r);
        if (b == 0.0) fatal_error("Illegal division by zero");
        v = a / b;
        break;
    }
    case OP_MODULO: {
        double a = scalar_to_number(l);
        v = (double)modulo_of(a, scalar_to_number(r));
        break;
    }
    case OP_ADD: v = scalar_to_number(l) + scalar_to_number(r); break;
    case OP_SUBTRACT: v = scalar_to_number(l) - scalar_to_number(r); break;
    case OP_EQ:
    case OP_LT:
    case OP_GT:
    case OP_LE:
    case OP_GE:
    case OP_NE:
    case OP_NCMP: {
        if (code == OP_EQ && warnings_enabled && (!number_like(l) || !number_like(r)))
            warn_message("Possible use of == on string value");
        double a = scalar_to_number(l), b = scalar_to_number(r);
        switch (code) {
        case OP_LT: v = a < b; break;
        case OP_GT: v = a > b; break;
        case OP_LE: v = a <= b; break;
        case OP_GE: v = a >= b; break;
        case OP_EQ: v = a == b; break;
        case OP_NE: v = a != b; break;
        default: v = a < b ? -1.0 : a > b ? 1.0 : 0.0; break;
        }
        break;
    }
    case OP_SLT: v = scalar_compare(l, r) < 0; break;
    case OP_SGT: v = scalar_compare(l, r) > 0; break;
    case OP_SLE: v = scalar_compare(l, r) <= 0; break;
    case OP_SGE: v = scalar_compare(l, r) >= 0; break;
    case OP_SEQ: v = scalar_equal(l, r) != 0; break;
    case OP_SNE: v = !scalar_equal(l, r); break;
    case OP_SCMP: v = scalar_compare(l, r); break;
    default: fatal_error("panic: %s is no binary operation", op_name(code));
    }
    scalar_set_number(subject, v);
    scalar_set_magic(subject);
    return subject;
}

// An ASSIGN whose left side is a scalar becomes SASSIGN. Every way of running it copies
// the right side's value into the left as soon as that value is made: a call there may
// hand over a value that the next call of the same subroutine changes.
static void mark_scalar_assignment(OpNode *node) {
    node->op = OP_SASSIGN;
    const Operand &right = node->arg[2];
    if (node->count >= 2 && operand_kind(right) == A_EXPR && right.p.node &&
        right.p.node->op == OP_SUBR)
        right.p.node->flags |= FLAG_ASSIGNED_AT_ONCE;
}

static i32 perform(Frame &f, i32 top) {
    OpNode *node = f.node;
    u16 code = node->op;
    for (;;) {
        Scalar *result = f.subject;
        switch (code) {
        default:  // NULL and codes beyond the table: the target is the result
            if (is_host_operation(code)) return host_operation(node, f.subject, f.context, f.marks);
            result = node->target;
            break;

        // --- Structure and context
        case OP_RCAT:  // the read operand appended a line to the subject
            scalar_set_magic(f.subject);
            break;
        case OP_ITEM:  // the operand's values, or one of them
            if (f.context == CONTEXT_LIST) return top;
            result = set_copy(f, ST(1));
            break;
        case OP_SCALAR:
            result = set_copy(f, ST(1));
            break;
        case OP_ITEM2:  // the operand AND, OR or COND_EXPR chose
        case OP_ITEM3:
            if (f.context == CONTEXT_LIST) return top;
            result = set_copy(f, top > f.base ? slot(top) : &scalar_undef);
            break;
        case OP_COMMA:
            if (f.context == CONTEXT_LIST) return top;
            result = f.marks[2] > f.marks[1] ? slot(f.marks[1] + 1) : &scalar_undef;
            break;
        case OP_LIST:
            if (f.context == CONTEXT_LIST) return top;
            result = top > f.base ? slot(top) : &scalar_undef;
            break;
        case OP_AND:  // the right side only when the left is true
        case OP_OR:
            if (scalar_truth(ST(1)) == (code == OP_AND)) {
                top = eval_chosen(f, 2, 1, f.base);
                if (f.finished) return top;
                f.marks[1] = top;
                code = OP_ITEM2;
                continue;
            }
            result = f.assigning ? set_copy(f, ST(1)) : ST(1);
            break;
        case OP_COND_EXPR: {
            int k = scalar_truth(ST(1)) ? 2 : 3;
            top = eval_chosen(f, k, 1, f.base);
            if (f.finished) return top;
            f.marks[1] = top;
            code = k == 2 ? OP_ITEM2 : OP_ITEM3;
            continue;
        }
        case OP_ASSIGN:  // decided once, by the shape of the left side
            if (node->arg[1].flags & FLAG_LIST)
                node->op = node->count == 1 ? OP_LOCAL : OP_AASSIGN;
            else
                mark_scalar_assignment(node);
            code = node->op;
            continue;
        case OP_LOCAL:  // local(list): a list assignment from nothing
            f.marks[2] = f.marks[1];
            return do_assign(node, f.context, f.marks);
        case OP_AASSIGN:
            return do_assign(node, f.context, f.marks);
        case OP_SASSIGN:
            result = binary_operation(code, f.subject, ST(1), ST(2));
            break;
        case OP_LARRAY:  // a whole array as an assignment target, for do_assign
        case OP_LHASH:
            f.subject->flags = 0;
            f.subject->number_valid = 0;
            f.subject->value.pointer = operand_symbol(f);
            f.subject->state = code == OP_LARRAY ? STATE_ARRAY_LVALUE : STATE_HASH_LVALUE;
            break;

        // --- Numbers
        case OP_POW:
        case OP_MULTIPLY:
        case OP_DIVIDE:
        case OP_MODULO:
        case OP_ADD:
        case OP_SUBTRACT:
            result = binary_operation(code, f.subject, ST(1), ST(2));
            break;
        case OP_LEFT_SHIFT: {  // counts of 32 and more shift every bit out
            u32 a = long_of(ST(1)), n = shift_count(ST(2));
            result = set_unsigned(f, n < 32 ? a << n : 0);
            break;
        }
        case OP_RIGHT_SHIFT: {  // zeros enter from the left
            u32 a = long_of(ST(1)), n = shift_count(ST(2));
            result = set_unsigned(f, n < 32 ? a >> n : 0);
            break;
        }
        case OP_EQ:
        case OP_LT:
        case OP_GT:
        case OP_LE:
        case OP_GE:
        case OP_NE:
        case OP_NCMP:
            result = binary_operation(code, f.subject, ST(1), ST(2));
            break;
        case OP_BIT_AND:
        case OP_XOR:
        case OP_BIT_OR: {
            Scalar *l = ST(1), *r = ST(2);
            if (vec_bit_strings(l, r)) {
                string_bit_op(code, f.subject, l, r);
                break;
            }
            u32 a = long_of(l), b = long_of(r);
            result = set_unsigned(f, code == OP_BIT_AND ? a & b : code == OP_XOR ? a ^ b : a | b);
            break;
        }
        case OP_NEGATE:  // a negated zero is -0, which prints as -0
            result = set_number(f, -scalar_to_number(ST(1)));
            break;
        case OP_NOT:
            result = set_truth(f, !scalar_truth(ST(1)));
            break;
        case OP_COMPLEMENT: {
            Scalar *s = ST(1);
            if (!vec_used || (s && s->number_valid)) {
                result = set_unsigned(f, ~long_of(s));
                break;
            }
            if (s != f.subject) scalar_copy(f.subject, s);
            scalar_to_string(f.subject);
            for (u32 i = 0; i < f.subject->length; i++) f.subject->text[i] = (char)~f.subject->text[i];
            f.subject->number_valid = 0;
            f.subject->flags = SCALAR_TEXT_VALID;
            scalar_set_magic(f.subject);
            break;
        }
        case OP_ATAN2:
            result = set_number(f, std::atan2(scalar_to_number(ST(1)), scalar_to_number(ST(2))));
            break;
        case OP_SIN:
            result = set_number(f, std::sin(scalar_to_number(operand_or_underscore(f))));
            break;
        case OP_COS:
            result = set_number(f, std::cos(scalar_to_number(operand_or_underscore(f))));
            break;
        case OP_EXP:
            result = set_number(f, std::exp(scalar_to_number(operand_or_underscore(f))));
            break;
        case OP_LOG: {
            double x = scalar_to_number(operand_or_underscore(f));
            if (x <= 0) fatal_error("Can't take log of %g\n", x);
            result = set_number(f, std::log(x));
            break;
        }
        case OP_SQRT: {
            double x = scalar_to_number(operand_or_underscore(f));
            if (x < 0) fatal_error("Can't take sqrt of %g\n", x);
            result = set_number(f, std::sqrt(x));
            break;
        }
        case OP_INT:  // truncation toward zero; int(-0.5) is -0
            result = set_number(f, std::trunc(scalar_to_number(operand_or_underscore(f))));
            break;
        case OP_RAND: {
            double x = !has_first_operand(node)
                           ? 1.0
                           : scalar_to_number(ST(1));
            if (x == 0.0) x = 1.0;
            result = set_number(f, random_next() * x / 32768.0);
            break;
        }
        case OP_SRAND:
            if (!has_first_operand(node))
                random_seed((u16)host_time());
            else
                random_seed((u16)number_to_int16(scalar_to_number(ST(1))));
            result = &scalar_yes;
            break;
        case OP_TIME:
            result = set_number(f, (double)host_time());
            break;

        // --- Strings
        case OP_CONCAT:
            result = binary_operation(code, f.subject, ST(1), ST(2));
            break;
        case OP_REPEAT:
            if (f.context == CONTEXT_LIST && (node->arg[1].flags & FLAG_LIST))
                return repeat_list(f.marks);
            repeat_string(f.subject, ST(1), ST(2));
            break;
        case OP_LENGTH:
            result = set_number(f, scalar_length(operand_or_underscore(f)));
            break;
        case OP_SUBSTR:
            result = substring(node, f.subject, ST(1), ST(2), node->count >= 3 ? ST(3) : nullptr);
            break;
        case OP_INDEX:
            result = set_number(f, index_of(ST(1), ST(2), node->count >= 3 ? ST(3) : nullptr));
            break;
        case OP_RINDEX:
            result = set_number(f, rindex_of(ST(1), ST(2), node->count >= 3 ? ST(3) : nullptr));
            break;
        case OP_ORD: {
            Scalar *s = operand_or_underscore(f);
            const char *t = scalar_to_string(s);
            result = set_number(f, scalar_length(s) ? (u8)t[0] : 0);
            break;
        }
        case OP_HEX: {
            int count;
            result = set_unsigned(f, read_hex(scalar_to_string(operand_or_underscore(f)), 99, &count));
            break;
        }
        case OP_OCT:
            result = set_unsigned(f, octal_value(scalar_to_string(operand_or_underscore(f))));
            break;
        case OP_SLT:
        case OP_SGT:
        case OP_SLE:
        case OP_SGE:
        case OP_SEQ:
        case OP_SNE:
        case OP_SCMP:
            result = binary_operation(code, f.subject, ST(1), ST(2));
            break;
        case OP_CHOP:  // every value of the list; the target keeps the last character cut
            for (i32 k = f.base + 1; k <= f.marks[1]; k++) chop_value(node->target, slot(k));
            result = node->target;
            break;
        case OP_JOIN:
            join_list(f.subject, f.marks);
            break;
        case OP_SPRINTF:  // the format and its values are operand 1's list
            sprintf_format(f.subject, f.marks[1] - f.base, &slot(f.base + 1));
            break;
        case OP_PACK:  // the template and the values into a binary string
            pack_values(f.subject, f.marks);
            break;
        case OP_UNPACK:  // the values a binary string holds
            return unpack_string(f.subject, f.context, f.marks);

        // --- Arrays, hashes and lists
        case OP_ARRAY: {
            Array *a = symbol_array_of(operand_symbol(f));
            i32 n = a->fill + 1;
            if (f.context == CONTEXT_SCALAR) {
                result = set_number(f, n);
                break;
            }
            Scalar **st = stack_grow(f.base, n);
            if (n > 0) memcpy(st + f.base + 1, a->elements, (size_t)n * sizeof(Scalar *));
            return f.base + n;
        }
        case OP_AELEM:
            result = array_element(symbol_array_of(operand_symbol(f)), scalar_to_number(ST(2)), false);
            break;
        case OP_LAELEM:
            result = array_for_store(operand_symbol(f), scalar_to_number(ST(2)));
            break;
        case OP_HASH: {
            Hash *h = symbol_hash_of(operand_symbol(f));
            if (f.context == CONTEXT_LIST)
                return keys_values_operation(f.subject, h, OP_HASH, f.context, f.base);
            result = hash_fill_text(f.subject, h);
            break;
        }
        // eval { ... }: the block runs protected; a fatal error inside gives undef and $@
        case OP_TRY:
            return run_protected(f.node->arg[1].p.cmd, f.context, f.base);
        // dbmopen(%h, NAME, MODE): binds the hash to NAME.dir and NAME.pag; an undefined
        // mode never creates them
        case OP_DBMOPEN: {
            Scalar *m = ST(3);
            int mode = m && (m->number_valid || m->flags) ? number_to_int16(scalar_to_number(m)) : -1;
            bool bound = dbm_open_hash(symbol_hash_of(operand_symbol(f)), scalar_to_string(ST(2)), mode);
            result = set_truth(f, bound);
            break;
        }
        case OP_DBMCLOSE:  // dbmclose(%h): the binding stays; an unbound hash warns
            dbm_close_hash(symbol_hash_of(operand_symbol(f)));
            result = &scalar_yes;
            break;
        // keys, values, each: walks of the hash's iterator
        case OP_KEYS: case OP_VALUES:
            return keys_values_operation(f.subject, symbol_hash_of(operand_symbol(f)), code,
                                         f.context, f.base);
        case OP_EACH:
            return each_operation(f.subject, symbol_hash_of(operand_symbol(f)), f.context, f.base);
        case OP_HELEM: {
            Scalar *key = ST(2);
            const char *k = scalar_to_string(key);
            result = symbol_read_as_value(
                hash_fetch(symbol_hash_of(operand_symbol(f)), k, scalar_length(key), false));
            break;
        }
        case OP_LHELEM:
            result = hash_element_for_store(operand_symbol(f), ST(2));
            break;
        case OP_DELETE:
            result = hash_delete_key(operand_symbol(f), ST(2));
            break;
        case OP_LSLICE:
        case OP_ASLICE:
        case OP_HSLICE:
        case OP_LASLICE:
        case OP_LHSLICE: {
            int kind = code == OP_LSLICE ? 2 : (code == OP_ASLICE || code == OP_LASLICE) ? 1 : 0;
            bool lvalue = code == OP_LASLICE || code == OP_LHSLICE;
            return take_slice(kind == 2 ? nullptr : operand_symbol(f), f.subject, kind, lvalue,
                              f.context, f.marks);
        }
        case OP_PUSH: {
            Array *a = symbol_array_of(operand_symbol(f));
            if (f.marks[2] - f.marks[1] == 1) {
                result = scalar_new(0);
                scalar_copy(result, slot(f.marks[2]));
                array_push(a, result);
            } else {
                result = push_values(a, f.marks);
            }
            break;
        }
        case OP_POP:
        case OP_SHIFT: {
            Array *a = symbol_array_of(operand_symbol(f));
            result = code == OP_POP ? array_pop(a) : array_shift(a);
            if (!result) result = &scalar_undef;
            else if (a->flags & ARRAY_OWNING) scalar_mark_temp(result);
            break;
        }
        case OP_UNSHIFT: {
            Array *a = symbol_array_of(operand_symbol(f));
            if (f.marks[2] - f.marks[1] == 1) {
                Scalar *s = scalar_new(0);
                scalar_copy(s, slot(f.marks[2]));
                array_unshift(a, 1);
                array_store(a, 0, s);
            } else {
                unshift_values(a, f.marks);
            }
            result = set_number(f, (double)a->fill + 1);
            break;
        }
        case OP_SPLICE:
            return splice_array(symbol_array_of(operand_symbol(f)), f.context, f.marks);
        case OP_SORT:
            return sort_list(f.subject, node, f.context, f.marks);
        case OP_REVERSE:  // the list backwards, or in scalar context its last value's text
            if (f.context == CONTEXT_LIST) return reverse_list(f.marks);
            return reverse_string(f.subject, f.marks);
        case OP_GREP:
            return grep_list(node, f.subject, f.context, f.marks);
        case OP_RANGE:
            return do_range(f.context, f.marks);
        case OP_FLIP_OR_RANGE:
            if (f.context == CONTEXT_LIST) {
                if (operand_kind(node->arg[1]) == A_LITERAL &&
                    operand_kind(node->arg[2]) == A_LITERAL)
                    return range_into_array(node, f.marks);
                // From now on a run-time range: the end is evaluated with the start.
                node->op = OP_RANGE;
                node->count = 2;
                node->arg[2].flags &= (u16)~FLAG_LIST;
                node->arg[2].kind &= A_MASK;
                top = eval_operand_within(f, 2, node->arg[2], node->arg[2].kind,
                                          node->arg[2].flags, f.base + 1);
                f.marks[2] = top;
                code = OP_RANGE;
                continue;
            }
            node->op = OP_FLIP;
            code = OP_FLIP;
            continue;
        case OP_FLIP:  // off: switches on when the start test holds
            if (!flip_test(node->arg[1], ST(1))) {
                scalar_set_text(f.subject, "", 0);
                break;
            }
            node->arg[2].kind &= (u16)~A_HELD;
            node->arg[1].kind |= A_HELD;
            node->op = OP_FLOP;
            if (!(node->flags & FLAG_COMMON)) {
                result = set_number(f, 1.0);
                break;
            }
            // The end test is tried on the same value at once.
            scalar_set_number(f.subject, 0.0);
            top = eval_operand_within(f, 2, node->arg[2], node->arg[2].kind,
                                      node->arg[2].flags, f.base + 1);
            f.marks[2] = top;
            code = OP_FLOP;
            continue;
        case OP_FLOP:  // on: counts up, and switches off when the end test holds
            scalar_increment(f.subject);
            if (flip_test(node->arg[2], ST(2))) {
                node->op = OP_FLIP;
                node->arg[1].kind &= (u16)~A_HELD;
                node->arg[2].kind |= A_HELD;
                scalar_append_text(f.subject, "E0", 2);
            }
            break;
        case OP_DEFINED:
            if (node->arg[1].kind & A_HELD) return defined_test(node->target, node, f.context, f.marks);
            result = scalar_defined(f.subject) ? &scalar_yes : &scalar_no;
            break;
        case OP_UNDEF:
            if (node->arg[1].kind & A_HELD) return undefine(node->target, node, f.context, f.marks);
            undefine_value(f.subject);
            result = &scalar_undef;
            break;
        case OP_STUDY:
            return do_study(f.subject, node, f.context, f.marks);

        // --- Subroutines, control and messages
        case OP_SUBR:
        case OP_DBSUBR:
            return call_subroutine(node, f.context, f.marks);
        case OP_RETURN:
            record_return(f.marks);
            if (f.passing && loop_jump_passing(OP_LAST, SUB_LABEL)) {
                f.finished = true;
                return top;
            }
            loop_jump(OP_LAST, SUB_LABEL);
        case OP_REDO:
        case OP_NEXT:
        case OP_LAST:
            if (f.passing && loop_jump_passing(code, label_text(f))) {
                f.finished = true;
                return top;
            }
            loop_jump(code, label_text(f));
        case OP_GOTO: {
            const char *label = label_text(f);
            mem_free(goto_target);
            goto_target = label && *label ? copy_string(label) : nullptr;
            unwind_to(UNWIND_TOP_LEVEL, JUMP_EVAL);
        }
        case OP_DUMP:
            undump_requested = true;
            host_abort();
        case OP_WARN:
            warn_message("%s", message_text(f.subject, f.marks, "Warning: something's wrong"));
            result = &scalar_yes;
            break;
        case OP_DIE: {
            const char *text = message_text(f.subject, f.marks, "Died");
            if (f.passing && die_leave_pending(text)) {
                f.finished = true;
                return top;
            }
            fatal_error("%s", text);
        }
        case OP_EXIT:
            host_exit(has_first_operand(node)
                          ? number_to_int16(scalar_to_number(ST(1)))
                          : 0);
        case OP_RESET:
            reset_variables(has_first_operand(node)
                                ? scalar_to_string(ST(1))
                                : "",
                            current_command ? current_command->package : main_package);
            result = set_number(f, 1.0);
            break;

        // --- Printing to the standard handles
        case OP_SELECT:
            result = select_output(f.subject, node->count >= 1 &&
                                                  operand_kind(node->arg[1]) != A_NULL
                                              ? handle_symbol(node, ST(1))
                                              : nullptr);
            break;
        case OP_WRITE:  // the handle's format filled and printed, a new page when needed
            result = format_write_handle(handle_symbol(node, ST(1)), top) ? &scalar_yes : &scalar_no;
            break;
        case OP_PRINT:
        case OP_PRINTF:
            result = set_number(f, print_operation(node, f.marks));
            break;

        // --- Matching, substitution, transliteration and split
        case OP_MATCH:
            return do_match(f.subject, node, f.context, f.marks);
        case OP_NMATCH:
            top = do_match(f.subject, node, CONTEXT_SCALAR, f.marks);
            scalar_copy(f.subject, scalar_truth(f.subject) ? &scalar_no : &scalar_yes);
            scalar_set_magic(f.subject);
            slot(top) = f.subject;
            return top;
        case OP_SUBST:
            return do_subst(f.subject, node, f.base);
        case OP_NSUBST:
            top = do_subst(f.subject, node, f.base);
            if (scalar_truth(node->target))
                scalar_set_text(node->target, "", 0);
            else
                scalar_set_text(node->target, "1", 1);
            return top;
        case OP_TRANS:
            result = node->target;
            scalar_set_number(result, (double)do_trans(f.subject, node));
            break;
        case OP_NTRANS:
            result = node->target;
            if (do_trans(f.subject, node) == 0)
                scalar_set_text(result, "1", 1);
            else
                scalar_set_text(result, "", 0);
            break;
        case OP_SPLIT:
            return do_split(f.subject, node->arg[2].p.pat,
                            number_to_int16(scalar_to_number(ST(3))), f.context, f.marks);

        // --- File handle operations
        case OP_OPEN: case OP_CLOSE: case OP_EOF: case OP_GETC: case OP_TELL: case OP_RECV:
        case OP_READ: case OP_SYSREAD: case OP_SYSWRITE: case OP_SEND: case OP_SEEK:
        case OP_FCNTL: case OP_SYSIOCTL: case OP_FILENO: case OP_BINMODE:
            return file_operation(node, f.subject, f.context, f.marks);

        // --- Loading: eval of a string, do FILE, require
        case OP_REQUIRE: case OP_DOFILE: case OP_EVAL: case OP_EVALONCE:
            return load_operation(node, f.context, f.marks);

        // --- Bit fields, call frames and broken-down times
        case OP_VEC:  // vec(s, offset, width); bound to s for a store in lvalue mode
            result = vec_get(node, f.subject, ST(1), ST(2), ST(3));
            break;
        case OP_CALLER:
            return caller_info(node, f.context, f.marks);
        case OP_LOCALTIME:  // the nine fields of a time, the current one without operand
        case OP_GMTIME: {
            bool given = has_first_operand(node);
            i32 t = given ? number_to_int32(scalar_to_number(ST(1))) : host_time();
            HostTime tm;
            bool ok = code == OP_LOCALTIME ? host_local_time(t, &tm) : host_universal_time(t, &tm);
            return time_fields(f.subject, ok ? &tm : nullptr, f.context, f.base);
        }
        }
        slot(f.base + 1) = result;
        return f.base + 1;
    }
}

// ---------------------------------------------------------------------------------------
// The direct path
//
// Loops spend most of their time in a few shapes of node: a number or string operation on
// two plain operands (a variable, a constant, a constant-subscript element or a scalar
// sub-expression; for the assigning forms =, +=, .= a variable or an element first), ++ or
// -- of a variable as a statement, a list of simple values, and a call with such
// arguments. Those skip the operand loop with its frame and marks: their operands are
// evaluated in the same order onto the same stack positions, and the operation is the one
// the dispatch performs (binary_operation, call_subroutine).

// Which direct form, if any, a code may take; the node's operands decide the rest.
enum : u8 { DIRECT_NONE, DIRECT_BINARY, DIRECT_STEP, DIRECT_LIST, DIRECT_CALL, DIRECT_ELEMENT,
            DIRECT_MATCH, DIRECT_SPLIT_FILL };
static constexpr std::array<u8, OP_COUNT> direct_codes = [] {
    std::array<u8, OP_COUNT> t{};
    for (u16 code : {OP_SASSIGN, OP_CONCAT, OP_POW, OP_MULTIPLY, OP_DIVIDE, OP_MODULO, OP_ADD,
                     OP_SUBTRACT, OP_LT, OP_GT, OP_LE, OP_GE, OP_EQ, OP_NE, OP_NCMP, OP_SLT,
                     OP_SGT, OP_SLE, OP_SGE, OP_SEQ, OP_SNE, OP_SCMP})
        t[code] = DIRECT_BINARY;
    t[OP_ITEM] = DIRECT_STEP;
    t[OP_LIST] = DIRECT_LIST;
    t[OP_SUBR] = DIRECT_CALL;
    for (u16 code : {OP_AELEM, OP_LAELEM, OP_HELEM, OP_LHELEM}) t[code] = DIRECT_ELEMENT;
    t[OP_MATCH] = DIRECT_MATCH;
    t[OP_AASSIGN] = DIRECT_SPLIT_FILL;
    return t;
}();

// Operands whose single value is found without evaluating anything.
static inline bool simple_operand(const Operand &o) {
    return o.kind == A_STAB || o.kind == A_LITERAL || o.kind == A_ARYSTAB;
}

// The value of a simple operand, as the operand loop pushes it.
static inline Scalar *simple_value(const Operand &o) {
    switch (o.kind) {
    case A_LITERAL:
        return o.p.str;
    case A_STAB:
        return symbol_scalar(o.p.sym);
    default: {  // A_ARYSTAB: never created
        // An index within the array needs none of array_element's conversions.
        Array *a = symbol_array(o.p.sym);
        i64 index = (i64)o.length - array_base;
        if (a && index >= 0 && index <= a->fill) {
            Scalar *e = a->elements[index];
            return e ? e : &scalar_undef;
        }
        return array_element(symbol_array_of(o.p.sym), o.length, false);
    }
    }
}

// The operand kinds of a direct binary node, as bit sets: a plain operand is a simple one
// or a scalar sub-expression; the first may also be an assignment target. Operands with
// the list, prefix or postfix flags take the general path.
constexpr u64 kind_bit(u16 kind) { return (u64)1 << kind; }
constexpr u64 SIMPLE_KINDS = kind_bit(A_STAB) | kind_bit(A_LITERAL) | kind_bit(A_ARYSTAB);
constexpr u64 PLAIN_KINDS = SIMPLE_KINDS | kind_bit(A_EXPR);
constexpr u64 FIRST_KINDS = PLAIN_KINDS | kind_bit(A_LVAL) | kind_bit(A_LEXPR);

static inline bool direct_node(const OpNode *node) {
    if (node->count != 2) return false;
    const Operand &o1 = node->arg[1], &o2 = node->arg[2];
    return o1.kind < 64 && (FIRST_KINDS >> o1.kind & 1) &&
           !(o1.flags & (FLAG_LIST | FLAG_PREFIX | FLAG_POSTFIX)) && o2.kind < 64 &&
           (PLAIN_KINDS >> o2.kind & 1) && !(o2.flags & FLAG_LIST);
}

// The operations that, on two values that hold numbers, are exactly binary_operation's
// arithmetic on those numbers (== has no warning to give for them).
static inline bool number_operation(u16 code, double a, double b, double &v) {
    switch (code) {
    case OP_ADD: v = a + b; return true;
    case OP_SUBTRACT: v = a - b; return true;
    case OP_MULTIPLY: v = a * b; return true;
    case OP_LT: v = a < b; return true;
    case OP_GT: v = a > b; return true;
    case OP_LE: v = a <= b; return true;
    case OP_GE: v = a >= b; return true;
    case OP_EQ: v = a == b; return true;
    case OP_NE: v = a != b; return true;
    case OP_DIVIDE:
        if (b == 0.0) return false;  // the general path stops with the message
        v = a / b;
        return true;
    case OP_MODULO:
        // Both whole-number parts in 1 .. 2^31 - 1 (a from 0): modulo_of's arithmetic is
        // the plain unsigned remainder of the truncated numbers.
        if (a >= 0 && a < 2147483648.0 && b >= 1 && b < 2147483648.0)
            v = (double)((u32)(i64)a % (u32)(i64)b);
        else
            v = (double)modulo_of(a, b);
        return true;
    default: return false;
    }
}

// Number trees: a number operation whose operands are constants, plain variables or
// smaller number trees is computed straight from the numbers they hold, without
// evaluating its nodes one by one. Only reads happen until the whole value is known, so
// any operand that is not a plain valid number (no number yet, magic, a null value, list
// or step flags) gives up and the general path runs from the start, with nothing changed.
// The inner nodes' targets are not set: only their parent reads them, and it reads the
// number alone.
static bool number_tree(const OpNode *n, double &v, int depth);
static bool frameless_number(const OpNode *call, double &v);

// A constant or a plain variable without flags, holding a valid number: its number.
static inline bool number_leaf(const Operand &o, double &x) {
    if (o.flags) return false;
    const Scalar *s;
    if (o.kind == A_STAB) {
        s = symbol_value(o.p.sym);
        if (!s || s->magic) return false;
    } else if (o.kind == A_LITERAL) {
        s = o.p.str;
    } else {
        return false;
    }
    if (!s->number_valid) return false;
    x = s->value.number;
    return true;
}

// A leaf, or a node below depth levels of nodes: its number. A node of two leaves is
// computed here; deeper ones go to number_tree.
static inline bool number_operand(const Operand &o, double &x, int depth) {
    if (o.kind != A_EXPR) return number_leaf(o, x);
    const OpNode *n = o.p.node;
    if (o.flags || !n || n->count != 2) return false;
    if (n->arg[1].kind == A_EXPR || n->arg[2].kind == A_EXPR)
        return depth > 0 && number_tree(n, x, depth - 1);
    double a, b;
    return number_leaf(n->arg[1], a) && number_leaf(n->arg[2], b) &&
           number_operation(n->op, a, b, x);
}

[[gnu::noinline]] static bool number_tree(const OpNode *n, double &v, int depth) {
    if (n->op == OP_SUBR) return frameless_number(n, v);
    double a, b;
    return number_operand(n->arg[1], a, depth) && number_operand(n->arg[2], b, depth) &&
           number_operation(n->op, a, b, v);
}

// A direct binary node with a sub-expression operand ($s = $s + $i, $n += $i * 2,
// $x = $a < $b): its value as a number tree, stored where the general path stores it
// (the assigned variable, or the node's target). False, with nothing done, when the
// general path must run.
static inline bool evaluate_number_tree(OpNode *node, i32 base) {
    const Operand &o1 = node->arg[1], &o2 = node->arg[2];
    constexpr int depth = 4;
    double v, b;
    Scalar *subject;
    if (o1.kind == A_LVAL) {
        subject = symbol_value(o1.p.sym);
        if ((o1.flags & (FLAG_LIST | FLAG_PREFIX | FLAG_POSTFIX)) || !subject ||
            subject->magic || subject == &scalar_undef || !number_operand(o2, b, depth))
            return false;
        if (node->op == OP_SASSIGN) {
            v = b;
        } else if (!subject->number_valid ||
                   !number_operation(node->op, subject->value.number, b, v)) {
            return false;
        }
    } else {
        subject = node->target;
        double a;
        if (node->op == OP_SASSIGN || !subject || subject->magic ||
            !number_operand(o1, a, depth) || !number_operand(o2, b, depth) ||
            !number_operation(node->op, a, b, v))
            return false;
    }
    scalar_set_number(subject, v);
    room(base, 1)[base + 1] = subject;
    return true;
}

static i32 evaluate_operands(OpNode *node, int context, i32 top, bool passing = false);
[[gnu::noinline]] static i32 evaluate_direct(OpNode *node, i32 top, bool passing);
static inline bool direct_node(const OpNode *node);

static i32 evaluate_unshaped(OpNode *node, int context, i32 top, bool passing);

// A number operation with a number operation below it: a number tree when the values
// allow, otherwise the path it would take without a shape.
[[gnu::noinline]] static i32 evaluate_binary_tree(OpNode *node, int context, i32 top,
                                                  bool passing) {
    if (evaluate_number_tree(node, top)) return top + 1;
    return evaluate_unshaped(node, context, top, passing);
}

[[gnu::noinline]] static i32 evaluate_direct(OpNode *node, i32 top, bool passing) {
    const i32 base = top;
    const Operand &o1 = node->arg[1], &o2 = node->arg[2];
    Scalar *subject = node->target;
    Scalar **st = room(base, 2);
    switch (o1.kind) {
    case A_LITERAL:
    case A_STAB:
    case A_ARYSTAB:
        st[++top] = simple_value(o1);
        break;
    case A_LVAL:
        subject = symbol_scalar(o1.p.sym);
        if (!subject) fatal_error("panic: A_LVAL");
        st[++top] = subject;
        break;
    case A_LEXPR:
        top = evaluate(o1.p.node, CONTEXT_SCALAR, top);
        subject = value_stack->elements[top];
        if (top != base + 1) room(top, 1);
        break;
    default:  // A_EXPR
        top = evaluate(o1.p.node, CONTEXT_SCALAR, top, passing);
        if (jump_pending()) return top;  // a jump left: the walk takes it
        if (top != base + 1) room(top, 1);
        break;
    }
    switch (o2.kind) {
    case A_LITERAL:
    case A_STAB:
    case A_ARYSTAB: {
        Scalar *v = simple_value(o2);
        value_stack->elements[++top] = v;
        break;
    }
    default:  // A_EXPR
        evaluate(o2.p.node, CONTEXT_SCALAR, top, passing);
        if (jump_pending()) return top;
        break;
    }
    st = value_stack->elements;
    Scalar *l = st[base + 1], *r = st[base + 2];
    double v;
    if (l && r && l->number_valid && r->number_valid &&
        number_operation(node->op, l->value.number, r->value.number, v)) {
        scalar_set_number(subject, v);
        scalar_set_magic(subject);
        st[base + 1] = subject;
    } else {
        st[base + 1] = binary_operation(node->op, subject, l, r);
    }
    return base + 1;
}

// ++ or -- of a variable as a scalar-context ITEM (the statement $i++): the variable steps
// and the node's target receives the value the ITEM yields, as in the general path.
[[gnu::noinline]] static i32 evaluate_step(OpNode *node, i32 top) {
    const Operand &o = node->arg[1];
    Scalar *v = symbol_scalar(o.p.sym);
    Scalar *target = node->target;
    if (!v || !target || v == target) return evaluate_operands(node, CONTEXT_SCALAR, top);
    Scalar **st = room(top, 1);
    if (v->number_valid && !v->flags && !v->magic && v->state == STATE_NORMAL &&
        v != &scalar_undef && !target->magic) {
        // A plain number without magic: the copy and the step below, on the number alone.
        double old = v->value.number;
        double now = old + ((o.flags & FLAG_INCREMENT) ? 1.0 : -1.0);
        v->value.number = now;
        scalar_set_number(target, (o.flags & FLAG_POSTFIX) ? old : now);
        st[top + 1] = target;
        return top + 1;
    }
    if (o.flags & FLAG_POSTFIX) {
        scalar_copy(target, v);
        crement(v, o.flags);
        scalar_set_magic(v);
    } else {
        crement(v, o.flags);
        scalar_set_magic(v);
        scalar_copy(target, v);
    }
    scalar_set_magic(target);
    st[top + 1] = target;
    return top + 1;
}

// A list-context LIST of simple operands (the arguments of a call, most often) leaves
// their values in order, which is all the general path does for it.
static inline bool simple_list(const OpNode *node, int context) {
    if (context != CONTEXT_LIST) return false;
    for (int i = 1; i <= node->count; i++)
        if (!simple_operand(node->arg[i])) return false;
    return true;
}

[[gnu::noinline]] static i32 evaluate_simple_list(OpNode *node, i32 top) {
    int n = node->count;
    room(top, n > 0 ? n : 1);
    for (int i = 1; i <= n; i++) {
        Scalar *v = simple_value(node->arg[i]);
        value_stack->elements[++top] = v;
    }
    return top;
}

// &name(...) and &name: the placeholder of the name and the argument values are what
// the operand loop would push, with the same marks, and the call is the dispatch's.
static inline bool direct_call(const OpNode *node) {
    if (node->count != 2 || operand_kind(node->arg[1]) != A_WORD) return false;
    u16 args = node->arg[2].kind;
    return args == A_EXPR || args == A_NULL || (args < 64 && (SIMPLE_KINDS >> args & 1));
}

// The argument values of a frameless call: the simple operands of its list, read where
// they stand, or the values evaluated onto the stack.
struct CallArguments {
    const Operand *operands;  // operands[1 .. count], or null
    Scalar **values;          // values[0 .. count - 1] when operands is null
    i32 count;
    bool given;               // the call has an argument list: @_ would be these values
};

// What $_[index] would read in the body, @_ being the argument values: a subscript below
// $[ counts from the end, one beyond them reads undefined, as array_element has it. The
// value loses its temporary mark as array_alias takes it away: read through @_, it is
// read again, and a copy must not take its text.
static inline Scalar *call_argument(const CallArguments &a, i64 index) {
    if (index < 0) index += a.count;
    if (index < 0 || index >= a.count) return &scalar_undef;
    Scalar *v = a.operands ? simple_value(a.operands[index + 1]) : a.values[index];
    if (!v) return &scalar_undef;
    v->flags &= (u8)~SCALAR_TEMP;
    return v;
}

// An operand of a frameless body: an element of @_ (any array sharing @_'s body at this
// moment, so a glob alias of _ counts) is an argument value; anything else reads as it
// would inside the call, which changes nothing else.
static inline Scalar *body_operand(const Operand &o, const CallArguments &a, SymbolBody *args) {
    if (o.kind == A_ARYSTAB && a.given && symbol_body(o.p.sym) == args)
        return call_argument(a, (i64)o.length - array_base);
    return simple_value(o);
}

// The call of a body of one operation that can neither die nor run other code (the
// frameless ones of subroutine.cpp): no frame, @_ Array or recursion bookkeeping is
// needed, since nothing could observe them. What can be seen is kept: the arguments are
// evaluated first, a warning names the body's line, the value is copied unless the
// caller copies it at once, and the last-result record is what the body's walk leaves.
[[gnu::noinline]] static i32 evaluate_frameless_call(OpNode *node, Subroutine *sub, int context,
                                                     i32 top) {
    const i32 sp = top + 1;  // the slot of the call's value
    room(top, 2)[sp] = &scalar_undef;
    const Operand &args = node->arg[2];
    CallArguments a;
    a.operands = nullptr;
    a.values = nullptr;
    a.count = 0;
    a.given = args.kind != A_NULL;
    if (args.kind == A_EXPR) {
        OpNode *list = args.p.node;
        if (list && list->op == OP_LIST && (args.flags & FLAG_LIST) &&
            simple_list(list, CONTEXT_LIST)) {
            a.operands = list->arg;
            a.count = list->count;
        } else {
            i32 end = evaluate(list, (args.flags & FLAG_LIST) ? CONTEXT_LIST : CONTEXT_SCALAR, sp);
            // The arguments may have redefined or undefined the subroutine: the call is
            // of the one there now, which may need its frame.
            sub = symbol_subroutine(node->arg[1].p.sym);
            if (!sub || !sub->frameless || goto_target) {
                i32 marks[MARK_COUNT];
                marks[0] = top;
                marks[1] = sp;
                marks[2] = end;
                return call_subroutine(node, context, marks);
            }
            a.values = value_stack->elements + sp + 1;
            a.count = end - sp;
        }
    } else if (a.given) {
        a.operands = node->arg + 1;  // the single argument, as operands[1]
        a.count = 1;
    }
    OpNode *e = sub->single_expression;
    SymbolBody *underscore = a.given ? symbol_body(underscore_symbol()) : nullptr;
    Command *caller = current_command;
    current_command = sub->single_statement;
    Scalar *l = body_operand(e->arg[1], a, underscore);
    Scalar *r = body_operand(e->arg[2], a, underscore);
    Scalar *subject = e->target;
    double x;
    if (l && r && l->number_valid && r->number_valid &&
        number_operation(e->op, l->value.number, r->value.number, x)) {
        scalar_set_number(subject, x);
        scalar_set_magic(subject);
    } else {
        subject = binary_operation(e->op, subject, l, r);
    }
    current_command = caller;
    Scalar *v = (node->flags & FLAG_ASSIGNED_AT_ONCE) ? subject : scalar_temp_copy(subject);
    value_stack->elements[sp] = v;
    if (!sub->single_returns) {
        last_result = context == CONTEXT_LIST ? nullptr : &scalar_undef;
        last_result_base = top;
        last_result_count = 0;
    } else if (context == CONTEXT_LIST) {
        last_result = nullptr;
        last_result_base = top;
        last_result_count = 1;
    } else {
        last_result = v;
    }
    return sp;
}

// A frameless call inside a number tree ($s = &add($s, $i)): when the arguments are
// simple operands and every value the body reads is a plain number (an argument read as
// $_[k] is then a constant or a variable among them), the operation's number is the
// call's value. Nothing else could be seen: numbers give no warnings, and
// the body's target and the last-result record are left as the call leaves them. False,
// with nothing changed, when the call must run (a short @_ or a subscript below $[
// among those cases).
static inline bool argument_number(const Operand &o, double &x) {
    const Scalar *s;
    if (o.kind == A_STAB) {
        s = symbol_value(o.p.sym);
        if (!s || s->magic) return false;
    } else if (o.kind == A_LITERAL) {
        s = o.p.str;
    } else {
        return false;
    }
    if (!s->number_valid) return false;
    x = s->value.number;
    return true;
}

static inline bool frameless_operand(const Operand &o, const Operand *args, i32 count,
                                     double &x) {
    if (o.kind != A_ARYSTAB) return number_leaf(o, x);
    if (!args || symbol_body(o.p.sym) != symbol_body(underscore_symbol())) return false;
    i64 index = (i64)o.length - array_base;
    return index >= 0 && index < count && argument_number(args[index + 1], x);
}

// The value of a call of sub, which is frameless.
[[gnu::always_inline]] static inline bool frameless_value(const OpNode *call, Subroutine *sub,
                                                     double &v) {
    if (sub->frameless != 2 || goto_target) return false;  // a string result, perhaps
    OpNode *e = sub->single_expression;
    const Operand &list = call->arg[2];
    const Operand *args;  // args[1 .. count]
    i32 count;
    if (list.kind == A_EXPR) {
        const OpNode *l = list.p.node;
        // Only simple operands: each is one value, and reading none of them does anything.
        if (!l || l->op != OP_LIST || !(list.flags & FLAG_LIST)) return false;
        args = l->arg;
        count = l->count;
        for (i32 i = 1; i <= count; i++)
            if (args[i].kind >= 64 || !(SIMPLE_KINDS >> args[i].kind & 1)) return false;
    } else if (list.kind < 64 && (SIMPLE_KINDS >> list.kind & 1)) {
        args = call->arg + 1;
        count = 1;
    } else if (list.kind == A_NULL) {
        args = nullptr;  // no list: @_ stays the caller's
        count = 0;
    } else {
        return false;
    }
    double a, b;
    if (!frameless_operand(e->arg[1], args, count, a) ||
        !frameless_operand(e->arg[2], args, count, b) || !number_operation(e->op, a, b, v))
        return false;
    scalar_set_number(e->target, v);
    last_result_count = 0;
    last_result = sub->single_returns ? e->target : &scalar_undef;
    return true;
}

[[gnu::noinline]] static bool frameless_number(const OpNode *call, double &v) {
    if (operand_kind(call->arg[1]) != A_WORD) return false;
    Subroutine *sub = symbol_subroutine(call->arg[1].p.sym);
    return sub && sub->frameless && frameless_value(call, sub, v);
}

// $v = &name(...) of a frameless body, as an assignment shape: a number goes straight
// into the variable; any other value is the call's, copied into the variable as the
// assignment's direct path copies it. Anything else runs as any other assignment does.
static i32 evaluate_unshaped(OpNode *node, int context, i32 top, bool passing);

static inline bool assigned_call(const Operand &o) {
    return o.kind == A_EXPR && !o.flags && o.p.node && o.p.node->op == OP_SUBR &&
           direct_call(o.p.node);
}

[[gnu::noinline]] static i32 assign_frameless_call(OpNode *node, Scalar *var, OpNode *call,
                                                   Subroutine *sub, i32 top) {
    double v;
    if (frameless_value(call, sub, v)) {
        scalar_set_number(var, v);
        room(top, 1)[top + 1] = var;
        return top + 1;
    }
    room(top, 2)[top + 1] = var;
    evaluate_frameless_call(call, sub, CONTEXT_SCALAR, top + 1);
    Scalar **st = value_stack->elements;
    if (st[top + 2] != var) scalar_copy(var, st[top + 2]);
    st[top + 1] = var;
    return top + 1;
}

// The tests alone, so that an assignment of any other call pays little for them.
[[gnu::noinline]] static i32 evaluate_assign_call(OpNode *node, int context, i32 top,
                                                  bool passing) {
    OpNode *call = node->arg[2].p.node;
    Subroutine *sub = symbol_subroutine(call->arg[1].p.sym);
    if (sub && sub->frameless && !goto_target) {
        Scalar *var = symbol_value(node->arg[1].p.sym);
        if (var && !var->magic && var != &scalar_undef)
            return assign_frameless_call(node, var, call, sub, top);
    }
    return evaluate_unshaped(node, context, top, passing);
}

// The general call, after the operand loop's placeholder and arguments.
// call_subroutine reads the first three marks only.
[[gnu::noinline]] static i32 evaluate_framed_call(OpNode *node, int context, i32 top) {
    i32 marks[MARK_COUNT];
    marks[0] = top;
    room(top, 2)[top + 1] = &scalar_undef;
    marks[1] = ++top;
    const Operand &args = node->arg[2];
    if (args.kind == A_EXPR) {
        OpNode *list = args.p.node;
        if (list && list->op == OP_LIST && (args.flags & FLAG_LIST) &&
            simple_list(list, CONTEXT_LIST)) {
            // What evaluate would do for the list, here.
            int n = list->count;
            room(top, n);
            for (int i = 1; i <= n; i++) {
                Scalar *v = simple_value(list->arg[i]);
                value_stack->elements[++top] = v;
            }
        } else {
            top = evaluate(list, (args.flags & FLAG_LIST) ? CONTEXT_LIST : CONTEXT_SCALAR, top);
        }
    } else {
        // A single argument, or the placeholder of a call without an argument list.
        Scalar *v = args.kind == A_NULL ? &scalar_undef : simple_value(args);
        value_stack->elements[++top] = v;
    }
    marks[2] = top;
    return call_subroutine(node, context, marks);
}

[[gnu::noinline]] static i32 evaluate_call(OpNode *node, int context, i32 top) {
    Subroutine *sub = symbol_subroutine(node->arg[1].p.sym);
    if (sub && sub->frameless && !goto_target) return evaluate_frameless_call(node, sub, context, top);
    return evaluate_framed_call(node, context, top);
}

// $a[...] and $h{...}, read or as a target: the held array or hash name leaves its
// placeholder, the subscript is a plain operand, and the element is the dispatch's.
static inline bool direct_element(const OpNode *node) {
    if (node->count != 2 || node->arg[1].kind != (A_STAB | A_HELD)) return false;
    const Operand &o2 = node->arg[2];
    return o2.kind < 64 && (PLAIN_KINDS >> o2.kind & 1) && !(o2.flags & FLAG_LIST);
}

// A match of a plain subject ($_ =~ /.../ above all, the -n filter's test): the operand
// loop would push the subject and the pattern's placeholder, with these marks.
static inline bool direct_match(const OpNode *node) {
    return node->count == 2 && simple_operand(node->arg[1]) &&
           operand_kind(node->arg[2]) == A_SPAT;
}

[[gnu::noinline]] static i32 evaluate_match(OpNode *node, int context, i32 top) {
    i32 marks[MARK_COUNT];
    for (int i = 0; i < MARK_COUNT; i++) marks[i] = top;
    Scalar **st = room(top, 2);
    st[top + 1] = simple_value(node->arg[1]);
    st[top + 2] = &scalar_undef;
    marks[1] = top + 1;
    marks[2] = top + 2;
    return do_match(node->target, node, context, marks);
}

[[gnu::noinline]] static i32 evaluate_element(OpNode *node, i32 top) {
    const i32 base = top;
    Symbol *sym = node->arg[1].p.sym;
    const Operand &o2 = node->arg[2];
    room(base, 2)[base + 1] = &scalar_undef;
    if (o2.kind == A_EXPR) {
        evaluate(o2.p.node, CONTEXT_SCALAR, base + 1);
    } else {
        Scalar *v = simple_value(o2);
        value_stack->elements[base + 2] = v;
    }
    Scalar *subscript = value_stack->elements[base + 2];
    Scalar *result;
    switch (node->op) {
    case OP_AELEM:
        result = array_element(symbol_array_of(sym), scalar_to_number(subscript), false);
        break;
    case OP_LAELEM:
        result = array_for_store(sym, scalar_to_number(subscript));
        break;
    case OP_HELEM: {
        const char *k = scalar_to_string(subscript);
        Scalar *e = hash_fetch(symbol_hash_of(sym), k, scalar_length(subscript), false);
        result = symbol_read_as_value(e);
        break;
    }
    default:  // OP_LHELEM
        result = hash_element_for_store(sym, subscript);
        break;
    }
    value_stack->elements[base + 1] = result;
    return base + 1;
}

// The statement a foreach over a split puts before its loop, @hidden = (split ...), with
// a constant pattern and plain operands: the split fills the hidden array itself.
static inline bool split_fill_node(const OpNode *node) {
    if (node->count != 2 || (node->flags & FLAG_LOCAL)) return false;
    const Operand &l = node->arg[1], &r = node->arg[2];
    if ((l.kind != A_EXPR && l.kind != A_LEXPR) || r.kind != A_EXPR || !(r.flags & FLAG_LIST))
        return false;
    const OpNode *left = l.p.node, *list = r.p.node;
    if (!left || left->op != OP_LARRAY || left->count != 1 ||
        operand_kind(left->arg[1]) != A_STAB)
        return false;
    Array *a = symbol_array(left->arg[1].p.sym);
    if (!a || !(a->flags & ARRAY_HIDDEN)) return false;
    if (!list || list->op != OP_LIST || list->count != 1 || list->arg[1].kind != A_EXPR ||
        !(list->arg[1].flags & FLAG_LIST))
        return false;
    const OpNode *split = list->arg[1].p.node;
    if (!split || split->op != OP_SPLIT || split->count != 3 || !simple_operand(split->arg[1]))
        return false;
    const SearchPattern *pat = split->arg[2].p.pat;
    if (operand_kind(split->arg[2]) != A_SPAT || !pat || pat->runtime ||
        (pat->flags & PAT_ONCE_ONLY))
        return false;
    return split->arg[3].kind == A_NULL || simple_operand(split->arg[3]);
}

// The list assignment would copy each field into a new Scalar of the emptied array; as no
// name reaches the hidden array's elements, the split writes the fields into them instead.
// The result is the assignment's: the elements in list context, their count otherwise.
[[gnu::noinline]] static i32 evaluate_split_fill(OpNode *node, int context, i32 top) {
    Array *a = symbol_array(node->arg[1].p.node->arg[1].p.sym);
    OpNode *split = node->arg[2].p.node->arg[1].p.node;
    Scalar **st = room(top, 3);
    st[top + 1] = simple_value(split->arg[1]);
    st[top + 2] = &scalar_undef;
    st[top + 3] = split->arg[3].kind == A_NULL ? &scalar_undef : simple_value(split->arg[3]);
    i32 marks[MARK_COUNT];
    for (int i = 0; i < MARK_COUNT; i++) marks[i] = top + (i < 3 ? i : 3);
    i16 limit = number_to_int16(scalar_to_number(st[top + 3]));
    // Outside list context the fields need not be pushed: their count is the array's.
    if (context == CONTEXT_LIST)
        return do_split(split->target, split->arg[2].p.pat, limit, CONTEXT_LIST, marks, a);
    do_split(split->target, split->arg[2].p.pat, limit, CONTEXT_SCALAR, marks, a);
    scalar_set_number(node->target, (double)(a->fill + 1));
    slot(top + 1) = node->target;
    return top + 1;
}

static inline bool step_node(const OpNode *node, int context) {
    return node->count == 1 && context == CONTEXT_SCALAR &&
           node->arg[1].kind == A_LVAL && (node->arg[1].flags & (FLAG_PREFIX | FLAG_POSTFIX));
}

// ++ or -- of an element as a scalar-context ITEM (the statement $count{$w}++).
static inline bool element_step_node(const OpNode *node, int context) {
    // The operand's kind and flags first: they rule out nearly every other ITEM at once.
    if (node->count != 1) return false;
    const Operand &o = node->arg[1];
    if (o.kind != A_LEXPR || !(o.flags & (FLAG_PREFIX | FLAG_POSTFIX)) || (o.flags & FLAG_LIST))
        return false;
    return context == CONTEXT_SCALAR && node->target && o.p.node && direct_element(o.p.node);
}

// What the operand loop, lvalue_step and the ITEM dispatch do for it, in the same order:
// the element is found, the target receives the value the ITEM yields (the old one
// before a postfix step), and the element steps.
[[gnu::noinline]] static i32 evaluate_element_step(OpNode *node, i32 top) {
    u16 flags = node->arg[1].flags;
    const OpNode *element = node->arg[1].p.node;
    Scalar *s;
    if (element->op == OP_LHELEM && element->arg[2].kind == A_STAB) {
        // $h{$var}++, the word count's statement: the element as evaluate_element finds
        // it, straight from the variable.
        Scalar *subscript = symbol_scalar(element->arg[2].p.sym);
        s = hash_element_for_store(element->arg[1].p.sym, subscript);
        room(top, 1)[top + 1] = s;
        top++;
    } else {
        top = evaluate_element(node->arg[1].p.node, top);
        s = slot(top);
    }
    Scalar *target = node->target;
    // A plain number stepped after its value is taken, neither of them with magic: what
    // scalar_copy, crement and the magic calls below come to.
    if (!(flags & FLAG_PREFIX) && target != s && s->number_valid && !s->flags &&
        s->state == STATE_NORMAL && s != &scalar_undef && !s->magic && !target->magic) {
        double old = s->value.number;
        scalar_set_number(target, old);
        s->value.number = old + ((flags & FLAG_INCREMENT) ? 1.0 : -1.0);
        slot(top) = target;
        return top;
    }
    if (flags & FLAG_PREFIX) {
        crement(s, flags);
        scalar_set_magic(s);
        if (s != target) scalar_copy(target, s);
    } else if (target != s) {
        scalar_copy(target, s);
        crement(s, flags);
        scalar_set_magic(s);
    } else {
        Scalar *old = scalar_temp_copy(s);
        crement(s, flags);
        scalar_set_magic(s);
        scalar_copy(target, old);
    }
    scalar_set_magic(target);
    slot(top) = target;
    return top;
}

// ---------------------------------------------------------------------------------------
// Shapes found once
//
// The statements of loops are mostly a few shapes ($s = $s + $i, $n += 1, $i++, $i < $n).
// The first run of a node records its shape, so that later runs test only the values,
// not the structure again. A value that is not a plain valid number without magic sends
// the node down the path it would take without a shape, before anything is written.

enum : u8 {
    SHAPE_UNKNOWN,
    SHAPE_OTHER,        // the dispatch below decides, each time
    SHAPE_ASSIGN_NODE,  // $v = a OP b, $v OP= a OP b: a and b constants or plain variables
    SHAPE_ASSIGN_LEAF,  // $v = a, $v OP= a
    SHAPE_LEAVES,       // a OP b into the node's target
    SHAPE_STEP,         // $v++ and the like, as a scalar ITEM
    SHAPE_ASSIGN_CALL,  // $v = &name(...): see evaluate_assign_call
    SHAPE_TREE,         // a number operation with number operations among its operands
};

// A constant or a variable operand without flags.
static inline bool leaf_operand(const Operand &o) {
    return (o.kind == A_STAB || o.kind == A_LITERAL) && !o.flags;
}

// The operations number_operation computes (SASSIGN aside).
static inline bool number_code(u16 code) {
    double v;
    return number_operation(code, 1.0, 1.0, v);
}

// A sub-expression operand that is a number operation.
static inline bool number_node_operand(const Operand &o) {
    return o.kind == A_EXPR && !o.flags && o.p.node && o.p.node->count == 2 &&
           number_code(o.p.node->op);
}

static u8 node_shape(const OpNode *node) {
    u16 code = node->op;
    if (code == OP_ITEM) {
        const Operand &o = node->arg[1];
        return node->count == 1 && o.kind == A_LVAL && (o.flags & (FLAG_PREFIX | FLAG_POSTFIX)) &&
                       !(o.flags & FLAG_LIST)
                   ? SHAPE_STEP
                   : SHAPE_OTHER;
    }
    if (node->count != 2 || (code != OP_SASSIGN && !number_code(code))) return SHAPE_OTHER;
    const Operand &o1 = node->arg[1], &o2 = node->arg[2];
    if (o1.kind == A_LVAL && !o1.flags) {
        if (leaf_operand(o2)) return SHAPE_ASSIGN_LEAF;
        if (code == OP_SASSIGN && assigned_call(o2)) return SHAPE_ASSIGN_CALL;
        if (!number_node_operand(o2)) return SHAPE_OTHER;
        const OpNode *n = o2.p.node;
        if (n->count == 2 && leaf_operand(n->arg[1]) && leaf_operand(n->arg[2]))
            return SHAPE_ASSIGN_NODE;
        return SHAPE_TREE;
    }
    if (code == OP_SASSIGN) return SHAPE_OTHER;
    if (leaf_operand(o1) && leaf_operand(o2)) return SHAPE_LEAVES;
    if ((leaf_operand(o1) || number_node_operand(o1)) &&
        (leaf_operand(o2) || number_node_operand(o2)))
        return SHAPE_TREE;
    return SHAPE_OTHER;
}

// The number of a leaf operand, when it is a plain valid number without magic.
static inline bool leaf_number(const Operand &o, double &x) {
    const Scalar *s;
    if (o.kind == A_STAB) {
        s = symbol_value(o.p.sym);
        if (!s || s->magic) return false;
    } else {
        s = o.p.str;
    }
    if (!s->number_valid) return false;
    x = s->value.number;
    return true;
}

// The assigned variable of an assignment shape: its own Scalar, when it has no magic.
static inline Scalar *plain_target(const Operand &o) {
    Scalar *v = symbol_value(o.p.sym);
    return v && !v->magic && v != &scalar_undef ? v : nullptr;
}

static i32 evaluate_unshaped(OpNode *node, int context, i32 top, bool passing);

[[gnu::noinline]] static i32 evaluate_assign_node(OpNode *node, int context, i32 top,
                                                  bool passing) {
    Scalar *var = plain_target(node->arg[1]);
    const OpNode *n = node->arg[2].p.node;
    double a, b, v;
    if (var && leaf_number(n->arg[1], a) && leaf_number(n->arg[2], b) &&
        number_operation(n->op, a, b, v) &&
        (node->op == OP_SASSIGN ||
         (var->number_valid && number_operation(node->op, var->value.number, v, v)))) {
        scalar_set_number(var, v);
        room(top, 1)[top + 1] = var;
        return top + 1;
    }
    return evaluate_unshaped(node, context, top, passing);
}

[[gnu::noinline]] static i32 evaluate_assign_leaf(OpNode *node, int context, i32 top,
                                                  bool passing) {
    Scalar *var = plain_target(node->arg[1]);
    const Operand &o2 = node->arg[2];
    double b, v;
    if (var && leaf_number(o2, b)) {
        bool done;
        if (node->op == OP_SASSIGN) {
            // A copy is a number store only when the value has no text; a variable copied
            // into itself stays as it is.
            const Scalar *from = o2.kind == A_LITERAL ? o2.p.str : symbol_value(o2.p.sym);
            if (from == var) {
                room(top, 1)[top + 1] = var;
                return top + 1;
            }
            v = b;
            done = !from->flags;
        } else {
            done = var->number_valid && number_operation(node->op, var->value.number, b, v);
        }
        if (done) {
            scalar_set_number(var, v);
            room(top, 1)[top + 1] = var;
            return top + 1;
        }
    }
    return evaluate_unshaped(node, context, top, passing);
}

// $v++, ++$v, $v--, --$v as a scalar ITEM, on a plain number: the copy into the target
// and the step that evaluate_step makes, on the number alone.
[[gnu::noinline]] static i32 evaluate_variable_step(OpNode *node, i32 top) {
    const Operand &o = node->arg[1];
    Scalar *v = symbol_value(o.p.sym);
    Scalar *target = node->target;
    if (v && target && v != target && !v->magic && !target->magic && v->number_valid &&
        !v->flags && v->state == STATE_NORMAL && v != &scalar_undef) {
        double old = v->value.number;
        double now = old + ((o.flags & FLAG_INCREMENT) ? 1.0 : -1.0);
        v->value.number = now;
        scalar_set_number(target, (o.flags & FLAG_POSTFIX) ? old : now);
        room(top, 1)[top + 1] = target;
        return top + 1;
    }
    return evaluate_step(node, top);
}

[[gnu::noinline]] static i32 evaluate_leaves(OpNode *node, int context, i32 top, bool passing) {
    Scalar *target = node->target;
    double a, b, v;
    if (target && !target->magic && leaf_number(node->arg[1], a) &&
        leaf_number(node->arg[2], b) && number_operation(node->op, a, b, v)) {
        scalar_set_number(target, v);
        room(top, 1)[top + 1] = target;
        return top + 1;
    }
    return evaluate_unshaped(node, context, top, passing);
}

[[gnu::always_inline]] static inline i32 dispatch_by_code(OpNode *node, int context, i32 top,
                                                          bool passing);

i32 evaluate(OpNode *node, int context, i32 top, bool passing) {
    // Only tests and tail calls here, so that no path pays for another's registers. The
    // shapes are told apart by a chain of tests, most nodes having none: each test is a
    // branch of its own, which a processor predicts far better than one jump through a
    // table shared by every node.
    if (!node) return evaluate_operands(node, context, top, passing);
    u8 shape = node->shape;
    if (shape != SHAPE_OTHER) {
        if (shape == SHAPE_ASSIGN_NODE) return evaluate_assign_node(node, context, top, passing);
        if (shape == SHAPE_STEP) {
            if (context == CONTEXT_SCALAR) return evaluate_variable_step(node, top);
        } else if (shape == SHAPE_ASSIGN_LEAF) {
            return evaluate_assign_leaf(node, context, top, passing);
        } else if (shape == SHAPE_LEAVES) {
            return evaluate_leaves(node, context, top, passing);
        } else if (shape == SHAPE_TREE) {
            return evaluate_binary_tree(node, context, top, passing);
        } else if (shape == SHAPE_ASSIGN_CALL) {
            return evaluate_assign_call(node, context, top, passing);
        } else if (node->op != OP_ASSIGN) {
            // Unknown yet. An ASSIGN is looked at again once it knows what assignment
            // it is.
            node->shape = node_shape(node);
        }
    }
    return dispatch_by_code(node, context, top, passing);
}

// The dispatch by operation code, out of line, for a shape's values that must take the
// path without the shape.
[[gnu::noinline]] static i32 evaluate_unshaped(OpNode *node, int context, i32 top,
                                               bool passing) {
    return dispatch_by_code(node, context, top, passing);
}

// The dispatch by operation code, for every node without a shape of its own.
[[gnu::always_inline]] static inline i32 dispatch_by_code(OpNode *node, int context, i32 top,
                                                          bool passing) {
    // A very long operator chain nests one evaluation per operator: it must end with a
    // message, not overflow the machine stack. (A shape's own path nests nothing.)
    if ((char *)__builtin_frame_address(0) < machine_stack_floor) [[unlikely]]
        machine_stack_exhausted();
    if (node && node->op < OP_COUNT) {
        u8 direct = direct_codes[node->op];
        if (direct == DIRECT_BINARY) {
            if (direct_node(node)) return evaluate_direct(node, top, passing);
        } else if (direct == DIRECT_STEP) {
            if (step_node(node, context)) return evaluate_step(node, top);
            if (element_step_node(node, context)) return evaluate_element_step(node, top);
        } else if (direct == DIRECT_LIST) {
            if (simple_list(node, context)) return evaluate_simple_list(node, top);
        } else if (direct == DIRECT_CALL) {
            if (direct_call(node)) return evaluate_call(node, context, top);
        } else if (direct == DIRECT_ELEMENT) {
            if (direct_element(node)) return evaluate_element(node, top);
        } else if (direct == DIRECT_MATCH) {
            if (direct_match(node)) return evaluate_match(node, context, top);
        } else if (direct == DIRECT_SPLIT_FILL) {
            if (split_fill_node(node)) return evaluate_split_fill(node, context, top);
        }
    }
    return evaluate_operands(node, context, top, passing);
}

// The general path: the operand loop, then the dispatch.
[[gnu::noinline]] static i32 evaluate_operands(OpNode *node, int context, i32 top,
                                                bool passing) {
    if (!node) return push(top, &scalar_undef);
    Frame f;
    f.node = node;
    f.context = context;
    f.base = top;
    f.subject = node->target;
    f.assigning = false;
    f.finished = false;
    f.passing = passing;
    for (int i = 0; i < MARK_COUNT; i++) f.marks[i] = top;
    int n = node->count;
    room(top, n > 0 ? n : 1);  // the result goes at least one slot above the base
    // A comma list asked for a list gives every value of both sides: a bare `1, 2, 3` is
    // a chain nested to the left, its inner commas the first operand of the outer one.
    const u16 list_flag = context == CONTEXT_LIST && node->op == OP_COMMA ? FLAG_LIST : 0;
    // At each operand the stack has room for it and for every later one: the kinds that
    // push exactly one value store it directly, the others make room again afterwards.
    for (int i = 1; i <= n; i++) {
        Operand &op = node->arg[i];
        switch (op.kind) {
        case A_LITERAL:
            value_stack->elements[++top] = op.p.str;
            break;
        case A_STAB: {
            Symbol *sym = op.p.sym;
            Scalar *v = symbol_value(sym);
            if (v && v->magic && (symbol_body(sym)->symbol_flags & SYMBOL_VALUE_MAGIC))
                v = symbol_scalar(sym);
            value_stack->elements[++top] = v;
            break;
        }
        case A_EXPR:
            top = evaluate(op.p.node,
                           ((op.flags | list_flag) & FLAG_LIST) ? CONTEXT_LIST : CONTEXT_SCALAR,
                           top, passing);
            if (jump_pending()) return top;  // a jump left: the walk takes it
            room(top, n - i);
            break;
        case A_LVAL:
            if (!(op.flags & (FLAG_PREFIX | FLAG_POSTFIX))) {  // a plain assignment target
                Scalar *v = symbol_scalar(op.p.sym);
                if (!v) fatal_error("panic: A_LVAL");
                f.subject = v;
                f.assigning = true;
                value_stack->elements[++top] = v;
                break;
            }
            top = eval_operand(f, i, op, op.kind, op.flags, top);
            room(top, n - i);
            break;
        default:
            top = eval_operand(f, i, op, op.kind, op.flags | list_flag, top);
            if (f.finished) return top;
            room(top, n - i);
            break;
        }
        if (i < MARK_COUNT) f.marks[i] = top;
    }
    return perform(f, top);
}
