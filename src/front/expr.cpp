// Expression construction: OpNodes built by the grammar and the lexer, with simple
// operands inlined into their parent, the operand policy applied, constants folded,
// assignment targets turned into their lvalue forms, and whole trees freed.
// Invariants: a node owns its target, its literal and string Scalars, its child nodes and
// statement lists, its SearchPatterns and translation tables, never its Symbols; folding
// only ever produces what the operation itself would produce when run.
#include <cmath>
#include <cstdio>

#include "front/construct.h"
#include "front/lexer.h"
#include "regex/regex.h"

// One policy word per opcode, filled by expanding opcodes.def with OPCODE reduced to its second
// field. apply_policy reads it two bits per operand, so the entries must stay in the same order as
// the opcode numbers that index the table.
u16 operand_policy[OP_COUNT] = {
#define OPCODE(name, policy) policy,
#include "tree/opcodes.def"
#undef OPCODE
};

// Changes the policy only for nodes built afterwards, because apply_policy copies the bits into a
// node's operands while op_build runs. An op outside the table is ignored.
void op_set_policy(u16 op, u16 word) {
    if (op < OP_COUNT) operand_policy[op] = word;
}

// ---------------------------------------------------------------------------------------
// Small helpers

// A constant operand. The held bit is ignored: AND, OR and ?: hold the operands they
// choose between, and those still fold when they are constants.
static bool is_literal(const Operand &o) { return (o.kind & ~A_HELD) == A_LITERAL; }

// These kinds may stand directly in any operand position. A few more are accepted by set_argument,
// but only for operand 1 or operand 2 of particular nodes.
static bool is_inlinable(u16 kind) {
    switch (kind) {
    case A_CMD: case A_STAB: case A_LITERAL: case A_ARYLEN: case A_ARYSTAB: case A_WORD:
    case A_STAR: case A_LSTAR: case A_WANTARRAY:
        return true;
    default:
        return false;
    }
}

// A Scalar already holding a number passes at once; otherwise its text is examined. Used only to
// decide on warnings, so it does not affect what is folded.
static bool looks_numeric(Scalar *s) { return s->number_valid || looks_like_number(s); }

// Looked up once per main package: the executor and evaluator ask for it constantly.

SearchPattern *pattern_new() {
    // The new pattern is zeroed and pushed at the head of the current package's list, or main's
    // when no package is current. free_pattern has to take it out of that list again. With neither
    // table present the pattern stays on no list.
    SearchPattern *p = static_cast<SearchPattern *>(mem_calloc(1, sizeof(SearchPattern)));
    SymbolTable *table = current_package ? current_package : main_package;
    if (table) {
        p->next = table->patterns;
        table->patterns = p;
    }
    return p;
}

// Works on 32-bit patterns and returns the result as an unsigned value, so the complement of 0 is
// 4294967295 and not -1. The complement uses only a.
double op_integer_arith(u16 op, double a, double b) {
    i32 la = number_to_int32(a);
    switch (op) {
    case OP_MODULO: {
        u32 m = (u32)number_to_int32(b);
        // op_fold reports a zero divisor before it gets here; this test keeps any other caller
        // from dividing by zero.
        if (m == 0) return 0;
        // The divisor is taken as unsigned too, so -3 acts as 4294967293.
        if (a >= 0) return (double)((u32)la % m);
        // A negative left operand gives a result from 0 to m - 1. For -7 and 3, t is 6, t % 3 is 0
        // and the result is 3 - 0 - 1 = 2. The 64-bit negation keeps the most negative 32-bit
        // value from overflowing.
        u32 t = (u32)(-(i64)la - 1);
        return (double)(u32)(m - t % m - 1);
    }
    case OP_LEFT_SHIFT: {
        // Only the low eight bits of the count are used, so -1 becomes 255. Counts of 32 and more
        // give 0 explicitly, because C++ leaves shifting a 32-bit value that far undefined.
        int n = number_to_int16(b) & 0xff;
        return n >= 32 ? 0.0 : (double)(u32)((u32)la << n);
    }
    case OP_RIGHT_SHIFT: {
        // Zeros enter from the left, as at run time.
        int n = number_to_int16(b) & 0xff;
        // The cast to unsigned is what brings the zeros in: -8 shifted right by 1 gives
        // 2147483644, not -4.
        return n >= 32 ? 0.0 : (double)((u32)la >> n);
    }
    case OP_BIT_AND: return (double)(u32)(la & number_to_int32(b));
    case OP_XOR: return (double)(u32)(la ^ number_to_int32(b));
    case OP_BIT_OR: return (double)(u32)(la | number_to_int32(b));
    case OP_COMPLEMENT: return (double)(u32)~la;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Allocation and the simple nodes

OpNode *op_alloc(int n) {
    // Operands are numbered from 1 to count, hence n + 1 slots. The zeroed memory leaves each
    // operand empty, and the node starts with a target Scalar of its own, which list nodes later
    // give up.
    if (n < 0) n = 0;
    OpNode *node = static_cast<OpNode *>(
        mem_calloc(1, sizeof(OpNode) + (size_t)(n + 1) * sizeof(Operand)));
    node->target = scalar_new(0);
    node->count = (u16)n;
    return node;
}

// Frees the shell only: the target and the node, not the operands. Callers must first have moved
// the operands elsewhere or released them; a whole tree goes through free_expression.
void op_free_item(OpNode *node) {
    if (!node) return;
    scalar_free(node->target);
    mem_free(node);
}

// Grows a node to n operands (the new ones empty); the node may move.
static OpNode *grow_node(OpNode *node, int n) {
    // Nodes are not shrunk here, and count is left alone when there is room already.
    if (n <= node->count) return node;
    node = static_cast<OpNode *>(
        mem_realloc(node, sizeof(OpNode) + (size_t)(n + 1) * sizeof(Operand)));
    // realloc leaves the added memory undefined, so the slots past the old count are cleared. This
    // has to happen before count is changed, since the old count says where they begin.
    memset(&node->arg[node->count + 1], 0, (size_t)(n - node->count) * sizeof(Operand));
    node->count = (u16)n;
    return node;
}

// Wraps one operand without applying policy or folding. The pointer is stored as it is, and kind
// later decides whether freeing the node also frees what it points to: a literal's Scalar goes, a
// Symbol stays.
OpNode *op_item(u16 kind, void *pointer) {
    OpNode *node = op_alloc(1);
    node->op = OP_ITEM;
    node->arg[1].kind = kind;
    node->arg[1].p.any = pointer;
    return node;
}

// Takes over text and frees it once the Scalar is made, so the caller must pass heap memory and
// not use it again. The length comes from strlen, so a NUL byte ends the literal. A null text
// gives a length of 0.
OpNode *op_literal(char *text) {
    OpNode *node = op_item(A_LITERAL, scalar_make(text, text ? (u32)strlen(text) : 0));
    mem_free(text);
    return node;
}

// The node then owns the Command: free_expression passes an A_CMD operand to free_commands.
OpNode *op_command(Command *cmd) { return op_item(A_CMD, cmd); }

// ---------------------------------------------------------------------------------------
// op_build

// Stores argument i of a new node: an ITEM whose operand may stand inline is dissolved
// into the parent, anything else becomes a child expression.
static void set_argument(OpNode *node, int i, OpNode *arg) {
    // A missing argument leaves the operand empty, which later code reads as absent, as
    // list_lvalue does with the limit of a split.
    Operand &o = node->arg[i];
    if (!arg) return;
    bool take = false;
    if (arg->op == OP_ITEM && arg->count >= 1) {
        const Operand &inner = arg->arg[1];
        u16 k = operand_kind(inner);
        if (is_inlinable(k)) {
            take = true;
        } else if (i == 1) {
            // Only operand 1 may take over an lvalue, or a list, array or hash already marked as
            // an lvalue expression. This lets op_lvalue and the operand of defined see the
            // aggregate itself and not an ITEM around it.
            take = k == A_LVAL ||
                   (k == A_LEXPR && inner.p.node &&
                    (inner.p.node->op == OP_LIST || inner.p.node->op == OP_ARRAY ||
                     inner.p.node->op == OP_HASH));
        } else if (i == 2) {
            // $x = <FH> reads straight into the variable.
            take = node->op == OP_ASSIGN && !(node->arg[1].kind & A_HELD) &&
                   (inner.kind == A_READ || inner.kind == A_INDREAD || inner.kind == A_GLOB);
        }
    }
    // The operand's contents move up with their kind, so a held bit set earlier survives, and
    // flags are merged into the parent's. Only the emptied ITEM is freed; what it pointed to now
    // belongs to the parent.
    if (take) {
        o.kind = arg->arg[1].kind;
        o.p = arg->arg[1].p;
        o.length = arg->arg[1].length;
        o.flags |= arg->arg[1].flags;
        op_free_item(arg);
    } else {
        o.kind = A_EXPR;
        o.p.node = arg;
    }
}

static void apply_policy(OpNode *node) {
    // Each operand has two bits, operand 1 in the lowest pair. A clear low bit holds the operand
    // back, and a set high bit asks for a list. With word 0x000D, operand 1 has pair 01 and is
    // plain, operand 2 has 11 and gets FLAG_LIST, and operand 3 has 00 and is held. The word has
    // room for eight operands; later ones are held.
    u16 word = node->op < OP_COUNT ? operand_policy[node->op] : 0;
    for (int i = 1; i <= node->count; i++) {
        u16 bits = i <= 8 ? (u16)((word >> (2 * (i - 1))) & 3) : 0;
        if (!(bits & 1)) node->arg[i].kind |= A_HELD;
        if (bits & 2) node->arg[i].flags |= FLAG_LIST;
    }
}

// Arguments are consumed: each is dissolved into the node or becomes its child. Operands are
// placed first, then the policy is applied, then folding runs, because op_fold looks at the
// finished operand kinds. Callers must go on with the returned node, which may have turned into an
// ITEM.
OpNode *op_build(u16 op, int n, OpNode *a1, OpNode *a2, OpNode *a3, OpNode *a4,
                 OpNode *a5) {
    OpNode *node = op_alloc(n);
    node->op = op;
    // a4 and a5 are looked at only when n covers them. An n above 5 gives extra empty operands for
    // the caller to fill.
    OpNode *args[5] = {a1, a2, a3, n > 3 ? a4 : nullptr, n > 4 ? a5 : nullptr};
    for (int i = 1; i <= n && i <= 5; i++) set_argument(node, i, args[i - 1]);
    apply_policy(node);
    return op_fold(node);
}

// ---------------------------------------------------------------------------------------
// Constant folding

// Turns node into an ITEM holding value; the constant operands are released.
static OpNode *become_literal(OpNode *node, Scalar *value) {
    // Literals still in the operands are freed here, so value must be a separate Scalar; passing
    // an operand's own Scalar would leave the node pointing at freed memory. Rewriting the node in
    // place keeps its address and target, while the held bit and flags of the old operands
    // disappear.
    for (int i = 1; i <= node->count; i++) {
        if (is_literal(node->arg[i])) scalar_free(node->arg[i].p.str);
        node->arg[i] = Operand{};
    }
    node->op = OP_ITEM;
    node->count = 1;
    node->arg[1].kind = A_LITERAL;
    node->arg[1].p.str = value;
    return node;
}

static OpNode *become_number(OpNode *node, double v) {
    return become_literal(node, scalar_make_number(v));
}

// Folds whose result is one of the operands need this copy, because become_literal frees the
// operands.
static Scalar *copy_of(Scalar *s) {
    Scalar *v = scalar_new(0);
    scalar_copy(v, s);
    return v;
}

static OpNode *fold_repeat(OpNode *node, Scalar *l, Scalar *r) {
    // The warning needs only a constant count, so it is given even when the left side is a
    // variable and nothing can be folded.
    if (r && warnings_enabled && !looks_numeric(r))
        warn_message("Right operand of x is not numeric");
    if (!l || !r) return node;
    // A count of zero or less gives the empty string. Otherwise the left side is turned into text
    // first, so that its length is known: "ab" repeated 3 times needs 6 bytes.
    int count = number_to_int16(scalar_to_number(r));
    scalar_to_string(l);
    if (count <= 0) return become_literal(node, scalar_make("", 0));
    // A result longer than a string can hold is left to the run-time operation.
    if ((u64)l->length * (u64)count > TEXT_SIZE_LIMIT) return node;
    Scalar *v = scalar_new((u32)l->length * (u32)count);
    for (int i = 0; i < count; i++) scalar_append_text(v, l->text, l->length);
    scalar_to_string(v);
    return become_literal(node, v);
}

// The default case stands for OP_NE, so op_fold must pass only the six numeric comparisons. A NaN
// operand makes each of them false except OP_NE.
static bool numeric_compare(u16 op, double a, double b) {
    switch (op) {
    case OP_LT: return a < b;
    case OP_GT: return a > b;
    case OP_LE: return a <= b;
    case OP_GE: return a >= b;
    case OP_EQ: return a == b;
    default: return a != b;
    }
}

// As with the numbers, the default case is the "not equal" operator, OP_SNE.
static bool string_compare(u16 op, Scalar *l, Scalar *r) {
    switch (op) {
    case OP_SLT: return scalar_compare(l, r) < 0;
    case OP_SGT: return scalar_compare(l, r) > 0;
    case OP_SLE: return scalar_compare(l, r) <= 0;
    case OP_SGE: return scalar_compare(l, r) >= 0;
    case OP_SEQ: return scalar_equal(l, r) != 0;
    default: return scalar_equal(l, r) == 0;
    }
}

// The left operand must be a literal, which op_fold checks first. A case that cannot be folded
// returns the node unchanged, with its operands still in place for run time.
static OpNode *fold_function(OpNode *node, Scalar *l, Scalar *r) {
    double a = scalar_to_number(l);
    switch (node->op) {
    case OP_ATAN2: return r ? become_number(node, std::atan2(a, scalar_to_number(r))) : node;
    case OP_SIN: return become_number(node, std::sin(a));
    case OP_COS: return become_number(node, std::cos(a));
    case OP_EXP: return become_number(node, std::exp(a));
    // Outside their domain the run-time operations stop with their own messages.
    case OP_LOG: return a > 0 ? become_number(node, std::log(a)) : node;
    case OP_SQRT: return a >= 0 ? become_number(node, std::sqrt(a)) : node;
    case OP_INT: return become_number(node, std::trunc(a));  // int(-0.5) is -0, as at run time
    // The cast keeps bytes above 127 positive where char is signed: byte 0xE9 gives 233.
    case OP_ORD: return become_number(node, (u8)scalar_to_string(l)[0]);
    default: return node;
    }
}

// Rewrites the node in place when its operands are constant enough, and returns it untouched
// otherwise. Children were folded when they were built and set_argument inlined the results, so 2
// + 3 + 4 shrinks step by step: the inner sum becomes the literal 5, then the outer one 9.
OpNode *op_fold(OpNode *node) {
    if (!node || node->count == 0) return node;
    Operand *arg = node->arg;
    // l and r are null unless the operand is a literal, so each case below can test for constants
    // with a null check. The second operand is looked at only when the node has one.
    Scalar *l = is_literal(arg[1]) ? arg[1].p.str : nullptr;
    Scalar *r = node->count >= 2 && is_literal(arg[2]) ? arg[2].p.str : nullptr;
    bool both = l && r;
    switch (node->op) {
    case OP_CONCAT:
        if (!both) return node;
        {
            // Both sides need their text made before the lengths are read; a literal that holds a
            // number may not have any yet.
            scalar_to_string(l);
            scalar_to_string(r);
            // Too long for a string: left to the operation, which stops the run.
            if ((u32)l->length + r->length > TEXT_SIZE_LIMIT) return node;
            Scalar *v = scalar_new((u32)l->length + r->length);
            scalar_set_text(v, l->text, l->length);
            scalar_append_text(v, r->text, r->length);
            return become_literal(node, v);
        }
    case OP_REPEAT:
        return fold_repeat(node, l, r);
    case OP_POW:
        return both ? become_number(node, std::pow(scalar_to_number(l), scalar_to_number(r)))
                    : node;
    case OP_MULTIPLY:
        return both ? become_number(node, scalar_to_number(l) * scalar_to_number(r)) : node;
    case OP_ADD:
        return both ? become_number(node, scalar_to_number(l) + scalar_to_number(r)) : node;
    case OP_SUBTRACT:
        return both ? become_number(node, scalar_to_number(l) - scalar_to_number(r)) : node;
    case OP_DIVIDE:
        if (!both) return node;
        // The error is reported and the node becomes an empty literal, so the parser still has a
        // valid tree to carry on with.
        if (scalar_to_number(r) == 0.0) {
            report_syntax_error("Illegal division by constant zero");
            return become_literal(node, scalar_new(0));
        }
        return become_number(node, scalar_to_number(l) / scalar_to_number(r));
    case OP_MODULO:
        if (!both) return node;
        // The test is made after conversion to 32 bits, because that is the value op_integer_arith
        // divides by. Unlike division, the node is kept as it was once the error is reported.
        if (number_to_int32(scalar_to_number(r)) == 0) {
            report_syntax_error("Illegal modulus of constant zero");
            return node;
        }
        return become_number(node, op_integer_arith(node->op, scalar_to_number(l),
                                                    scalar_to_number(r)));
    case OP_LEFT_SHIFT:
    case OP_RIGHT_SHIFT:
        if (!both) return node;
        return become_number(node, op_integer_arith(node->op, scalar_to_number(l),
                                                    scalar_to_number(r)));
    case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_EQ: case OP_NE:
        if (!both) return node;
        if (node->op == OP_EQ && warnings_enabled && (!looks_numeric(l) || !looks_numeric(r)))
            warn_message("Possible use of == on string value");
        return become_number(node, numeric_compare(node->op, scalar_to_number(l),
                                                   scalar_to_number(r)) ? 1 : 0);
    case OP_NCMP:
        if (!both) return node;
        {
            // Equal infinities subtract to NaN, which fails both tests and so counts as equal,
            // giving 0.
            double d = scalar_to_number(l) - scalar_to_number(r);
            return become_number(node, d > 0 ? 1 : d < 0 ? -1 : 0);
        }
    case OP_BIT_AND: case OP_XOR: case OP_BIT_OR:
        // Two strings may be bit strings at run time (when the script uses vec).
        if (!both || (!l->number_valid && !r->number_valid)) return node;
        return become_number(node, op_integer_arith(node->op, scalar_to_number(l),
                                                    scalar_to_number(r)));
    case OP_AND:
        if (!both) return node;
        // The result is an operand's value, not 0 or 1: 5 && "x" folds to "x", and 0 && "x" folds
        // to 0.
        return become_literal(node, copy_of(scalar_truth(l) ? r : l));
    case OP_OR:
        if (!both) return node;
        return become_literal(node, copy_of(scalar_truth(l) ? l : r));
    case OP_COND_EXPR:
        if (node->count < 3 || !both || !is_literal(arg[3])) return node;
        {
            // The chosen value is copied before anything is released. The third literal is then
            // freed here, its slot emptied and the count lowered, so that become_literal deals
            // only with the first two and frees nothing twice.
            Scalar *v = copy_of(scalar_truth(l) ? r : arg[3].p.str);
            scalar_free(arg[3].p.str);
            arg[3] = Operand{};
            node->count = 2;
            return become_literal(node, v);
        }
    case OP_NEGATE:  // as at run time, a negated zero is -0
        return l ? become_number(node, -scalar_to_number(l)) : node;
    case OP_NOT:
        return l ? become_number(node, scalar_truth(l) ? 0 : 1) : node;
    case OP_COMPLEMENT:
        // A string is complemented byte by byte at run time when the script uses vec.
        if (!l || !l->number_valid) return node;
        // number_valid was just checked, so the stored number can be read directly without a
        // conversion.
        return become_number(node, op_integer_arith(OP_COMPLEMENT, l->value.number, 0));
    case OP_AELEM:
        // An element with a constant subscript, such as $a[3], becomes a single A_ARYSTAB operand
        // with the index 3 in its length field. A subscript that is not constant, or an array that
        // is not named directly, stays an AELEM.
        if (!r || operand_kind(arg[1]) != A_STAB) return node;
        {
            i32 i = number_to_int32(scalar_to_number(r));
            // The index must fit the operand's length field, so 32766 is the largest one folded.
            // Negative subscripts are left to the run-time operation.
            if (i < 0 || i >= 32767) return node;
            scalar_free(r);
            arg[2] = Operand{};
            node->op = OP_ITEM;
            node->count = 1;
            arg[1].kind = A_ARYSTAB;
            arg[1].length = (u16)i;
            return node;
        }
    case OP_LENGTH:
        // The length of a plain variable needs no operation of its own: the node becomes an ITEM
        // whose operand kind asks for the length. A literal's length is computed right here.
        if (operand_kind(arg[1]) == A_STAB) {
            node->op = OP_ITEM;
            arg[1].kind = A_LENSTAB;
            return node;
        }
        return l ? become_number(node, scalar_length(l)) : node;
    case OP_SLT: case OP_SGT: case OP_SLE: case OP_SGE: case OP_SEQ: case OP_SNE:
        return both ? become_number(node, string_compare(node->op, l, r) ? 1 : 0) : node;
    case OP_SCMP:
        return both ? become_number(node, scalar_compare(l, r)) : node;
    case OP_SORT:
        // Holding the block keeps it from being evaluated as an ordinary operand before the sort
        // starts; the sort gets the Command itself.
        if (operand_kind(arg[1]) == A_CMD) arg[1].kind |= A_HELD;
        return node;
    case OP_CRYPT:
        // Only two constant operands are reported during construction. Other uses keep their node.
        if (!both) return node;
        report_syntax_error("The crypt() function is unimplemented due to excessive paranoia.");
        return become_literal(node, scalar_new(0));
    case OP_ATAN2:
        return both ? fold_function(node, l, r) : node;
    case OP_SIN: case OP_COS: case OP_EXP: case OP_LOG: case OP_SQRT: case OP_INT:
    case OP_ORD:
        return l ? fold_function(node, l, nullptr) : node;
    case OP_EVAL:
        // An eval of a block becomes OP_TRY with the block held, and an eval of a constant string
        // becomes OP_EVALONCE. The kinds are compared whole, so an operand that is already held
        // changes nothing.
        if (arg[1].kind == A_CMD) {
            node->op = OP_TRY;
            arg[1].kind |= A_HELD;
        } else if (arg[1].kind == A_LITERAL) {
            node->op = OP_EVALONCE;
        }
        return node;
    default:
        return node;
    }
}

// ---------------------------------------------------------------------------------------
// Variables in common between the two sides of an assignment

static i16 common_generation;

// Visits the Symbols one node uses. Marking: each gets the generation; the result says
// the node may use any variable at all. Testing: the result says it uses a marked one
// (or any variable).
static bool common_symbol(Symbol *sym, bool marking) {
    // A marking visit returns false even for a Symbol it stamps, so that true keeps its one
    // meaning while marking: any variable may be involved.
    if (!sym || !is_symbol(sym)) return false;
    SymbolBody *body = symbol_body(sym);
    if (marking) {
        body->common_check_mark = common_generation;
        return false;
    }
    return body->common_check_mark == common_generation;
}

// The $names of a string that will be interpolated.
static bool common_string(Scalar *s, bool marking) {
    // Walks the text as interpolation would see it. In "a\$b $c" the backslash skips the escaped
    // dollar, so only c is looked up; a dollar as the last byte names nothing. The skip may step
    // past the end, which the loop's less-than test allows for.
    if (!s || !s->flags || !s->text) return false;
    const char *end = s->text + s->length;
    char name[TOKEN_TEXT_SIZE];
    for (const char *p = s->text; p < end;) {
        if (*p == '\\') {
            p += 2;
        } else if (*p == '$' && p + 1 < end) {
            // The buffer is emptied first so that a dollar followed by no name can be recognised
            // afterwards. The position moves on by at least one byte even then, or the loop would
            // not end.
            name[0] = '\0';
            const char *after = lex_ident(p, end, name);
            p = after > p ? after : p + 1;
            if (name[0] && common_symbol(symbol_lookup(name, SYMBOL_CREATE), marking))
                return true;
        } else {
            p++;
        }
    }
    return false;
}

static bool common_walk(OpNode *node, bool marking);

// One operand of a walk: what it reads, and whether it may read any variable at all.
static bool common_operand(const Operand &o, bool marking) {
    switch (operand_kind(o)) {
    case A_EXPR:
    case A_LEXPR:
        return common_walk(o.p.node, marking);
    case A_CMD:
        // A block can run arbitrary statements, so nothing can be ruled out about what it reads or
        // changes.
        return true;
    // The element and length kinds read the Symbol's array or scalar as well.
    case A_STAB: case A_LVAL: case A_ARYLEN: case A_LARYLEN: case A_STAR: case A_LSTAR:
    case A_ARYSTAB: case A_LARYSTAB: case A_LENSTAB: case A_INDREAD:
        return common_symbol(o.p.sym, marking);
    case A_DOUBLEQUOTE:
    case A_BACKTICK:
        return common_string(o.p.str, marking);
    case A_SPAT:
        // A pattern reads variables through its run-time text and its replacement expression, so
        // both trees are walked.
        return o.p.pat && (common_walk(o.p.pat->runtime, marking) ||
                           common_walk(o.p.pat->replacement, marking));
    default:
        return false;
    }
}

static bool common_walk(OpNode *node, bool marking) {
    // Recurses through common_operand and stops at the first true. An empty tree uses no
    // variables.
    if (!node) return false;
    for (int i = node->count; i >= 1; i--)
        if (common_operand(node->arg[i], marking)) return true;
    switch (node->op) {
    case OP_LARRAY: case OP_ARRAY:
        // Besides answering the question, the walk gives the named Symbol its array here, and its
        // hash in the case below. This happens both when marking and when testing.
        if (node->count >= 1 && operand_kind(node->arg[1]) == A_STAB && node->arg[1].p.sym)
            symbol_add_array(node->arg[1].p.sym);
        break;
    case OP_LHASH: case OP_HASH:
        if (node->count >= 1 && operand_kind(node->arg[1]) == A_STAB && node->arg[1].p.sym)
            symbol_add_hash(node->arg[1].p.sym);
        break;
    // Calls and evaluated code may touch any variable.
    case OP_SUBR: case OP_DBSUBR: case OP_EVAL: case OP_TRY: case OP_EVALONCE:
    case OP_DOFILE: case OP_REQUIRE:
        return true;
    default:
        break;
    }
    return false;
}

static void next_generation() {
    // Zero is skipped when the counter wraps, so a Symbol whose mark is zero cannot match the
    // current generation.
    common_generation = (i16)(common_generation + 1);
    if (common_generation == 0) common_generation = 1;
}

// Returns 1 when the sides are shown to share nothing, and 0 when they share a variable or it
// cannot be told. For ($a, $b) = ($b, $a) the left side marks a and b, the right side reads b, and
// the result is 0. With ($c, $d) on the right it is 1. $_ is marked as well, so a right side that
// reads it counts as sharing.
int op_common_symbols(OpNode *a, OpNode *b) {
    next_generation();
    if (common_walk(a, true)) return 0;
    common_symbol(underscore_symbol(), true);
    return common_walk(b, false) ? 0 : 1;
}

// Whether the string, limit or run-time pattern of a split reads sub's variable: the
// split cannot then store straight into sub's array, which it empties before it reads.
// (Its replacement slot, the default target array, is not read.)
static bool split_shares(OpNode *sub, OpNode *split) {
    // The sense is the reverse of op_common_symbols: true means shared or unknown. Marking sub
    // comes first, because the tests that follow compare against its generation.
    next_generation();
    if (common_walk(sub, true)) return true;
    for (int i = 1; i <= split->count; i++) {
        const Operand &o = split->arg[i];
        if (operand_kind(o) == A_SPAT) {
            if (o.p.pat && common_walk(o.p.pat->runtime, false)) return true;
        } else if (common_operand(o, false)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Lvalues

// "Illegal item (%s) as lvalue" and its kin, with the name filled in.
static void report_named(const char *format, const char *name) {
    // The format must contain one %s. Its two characters are counted although the name replaces
    // them, so the buffer is large enough with the final NUL included.
    size_t n = strlen(format) + strlen(name) + 1;
    char *text = static_cast<char *>(mem_alloc(n));
    snprintf(text, n, format, name);
    report_syntax_error(text);
    mem_free(text);
}

// A substr or vec target carries the offset and length of its piece after the record.
static void enlarge_target(OpNode *node) {
    // The target's address changes here, so no pointer to the old target may be kept across this
    // call.
    Scalar *old = node->target;
    LvalueTarget *t = static_cast<LvalueTarget *>(mem_calloc(1, sizeof(LvalueTarget)));
    if (old) {
        // The buffer and magic move to the new record; the old record goes back to the
        // heap rather than to the Scalar free list, which the new one joins in its place
        // when it is freed.
        t->scalar = *old;
        mem_free(old);
    }
    node->target = &t->scalar;
}

// Converts one element of a list of assignment targets; returns whether it is a whole
// array or hash.
static bool list_element_lvalue(Operand &o) {
    // The bits outside the kind are put back in each case, so a held element stays held.
    // Variables, elements and slices are accepted in their lvalue forms too, so one that passes
    // through twice comes out the same.
    u16 held = o.kind & ~A_MASK;
    switch (operand_kind(o)) {
    case A_EXPR:
    case A_LEXPR: {
        o.kind = (u16)(A_LEXPR | held);
        OpNode *e = o.p.node;
        switch (e->op) {
        case OP_ARRAY: case OP_LARRAY: e->op = OP_LARRAY; return true;
        case OP_HASH: case OP_LHASH: e->op = OP_LHASH; return true;
        case OP_AELEM: case OP_LAELEM: e->op = OP_LAELEM; return false;
        case OP_HELEM: case OP_LHELEM: e->op = OP_LHELEM; return false;
        case OP_ASLICE: case OP_LASLICE: e->op = OP_LASLICE; return false;
        case OP_HSLICE: case OP_LHSLICE: e->op = OP_LHSLICE; return false;
        case OP_SUBSTR:
        case OP_VEC:
            // The substr or vec node is itself the target, so its own first operand, the string
            // that will be written into, has to become an lvalue before the record is enlarged.
            op_lvalue(e);
            enlarge_target(e);
            return false;
        default:
            report_named("Illegal item (%s) as lvalue", operand_kind_names[A_LEXPR]);
            return false;
        }
    }
    case A_STAB: case A_LVAL: o.kind = (u16)(A_LVAL | held); return false;
    case A_ARYLEN: case A_LARYLEN: o.kind = (u16)(A_LARYLEN | held); return false;
    case A_ARYSTAB: case A_LARYSTAB: o.kind = (u16)(A_LARYSTAB | held); return false;
    case A_STAR: case A_LSTAR: o.kind = (u16)(A_LSTAR | held); return false;
    default:
        report_named("Illegal item (%s) as lvalue", operand_kind_names[operand_kind(o)]);
        return false;
    }
}

// (targets) = list
static void list_lvalue(OpNode *node, OpNode *sub) {
    if (node->count >= 2) {
        // Wrapping makes the right side an A_EXPR with a node behind it, which the sharing check
        // on the next line relies on.
        op_wrap_operand(node, 2);
        // op_lvalue has set FLAG_COMMON beforehand; it is removed only when the two sides are
        // shown to be separate.
        if (op_common_symbols(sub, node->arg[2].p.node) == 1) node->flags &= ~FLAG_COMMON;
        if (node->op == OP_ASSIGN) {
            // The local mark sits on the target list and is copied to the assignment, so that the
            // node itself says its targets are to be localised.
            node->flags |= sub->flags & FLAG_LOCAL;
            node->arg[1].flags |= FLAG_LIST;
            node->arg[2].flags |= FLAG_LIST;
        }
    } else if (node->op != OP_CHOP) {
        node->op = OP_ASSIGN;  // a one-operand ASSIGN runs as LOCAL
    }
    bool aggregate = false;
    // Every element has to be converted, so the loop goes on after it has met an array or hash.
    for (int j = sub->count; j >= 1; j--)
        if (list_element_lvalue(sub->arg[j])) aggregate = true;
    // ($a, $b) = split(...) needs no more fields than there are targets.
    if (node->count >= 2 && operand_kind(node->arg[2]) == A_EXPR && !aggregate) {
        OpNode *right = node->arg[2].p.node;
        if (right && right->op == OP_SPLIT && right->count >= 3 &&
            operand_kind(right->arg[3]) == A_NULL) {
            // For ($a, $b) = split(...) the limit becomes 3: the third field collects the unsplit
            // rest, which would otherwise end up in $b. A limit that was written out is kept, and
            // an array or hash among the targets prevents this because it can take any number of
            // fields.
            right->arg[3].kind = A_LITERAL;
            right->arg[3].p.str = scalar_make_number(sub->count + 1);
        }
    }
}

// @a = ... or %h = ...; may dissolve @a = split(...) into the split itself.
static OpNode *aggregate_lvalue(OpNode *node, OpNode *sub, bool is_array) {
    // Returns either node or, when the assignment dissolves, the split that replaces it. In the
    // second case node and sub have been freed, so the caller must not touch them.
    sub->op = is_array ? OP_LARRAY : OP_LHASH;
    if (node->count >= 2) {
        op_wrap_operand(node, 2);
        OpNode *right = node->arg[2].p.node;
        // The split can store straight into the array only if it has not been redirected already,
        // the target is a directly named array, and the split reads nothing that emptying the
        // array would destroy.
        if (is_array && right->op == OP_SPLIT && right->count >= 2 &&
            operand_kind(right->arg[2]) == A_SPAT && right->arg[2].p.pat &&
            !(right->arg[2].p.pat->flags & PAT_ONCE_ONLY) && sub->count >= 1 &&
            operand_kind(sub->arg[1]) == A_STAB && right->arg[2].p.pat->replacement &&
            !split_shares(sub, right)) {
            // The pattern's replacement slot, which op_split filled with the default array, is
            // pointed at the real target. The Symbol is read before sub is freed, and it outlives
            // sub because nodes do not own Symbols. node is freed as a bare shell since both its
            // operands are accounted for.
            SearchPattern *pat = right->arg[2].p.pat;
            pat->replacement->arg[1].p.sym = symbol_add_array(sub->arg[1].p.sym);
            pat->flags |= PAT_ONCE_ONLY;
            free_expression(sub);
            op_free_item(node);
            return right;
        }
        if (op_common_symbols(sub, right) == 1) node->flags &= ~FLAG_COMMON;
        if (node->op == OP_ASSIGN) {
            node->arg[1].flags |= FLAG_LIST;
            node->arg[2].flags |= FLAG_LIST;
        }
    } else if (node->op == OP_ASSIGN) {
        // An assignment with one operand is a local without a value, and its array or hash still
        // has to be taken as a list.
        node->arg[1].flags |= FLAG_LIST;
    }
    return node;
}

// defined($a[3]) must not create the element: the folded constant subscript goes back
// to an element fetch without creation.
static void unfold_element(OpNode *node) {
    // Reverses the AELEM fold in op_fold: for $a[3] the operand's length field holds 3, which
    // becomes a literal subscript again beneath a new AELEM node. The length is cleared
    // afterwards, since the operand now refers to an expression.
    Operand &o = node->arg[1];
    OpNode *elem = op_alloc(2);
    elem->op = OP_AELEM;
    elem->arg[1].kind = A_STAB | A_HELD;
    elem->arg[1].p.sym = o.p.sym;
    elem->arg[2].kind = A_LITERAL;
    elem->arg[2].p.str = scalar_make_number(o.length);
    o.kind = (u16)(A_LEXPR | (o.kind & A_HELD));
    o.p.node = elem;
    o.length = 0;
}

// Turns operand 1 of node into its lvalue form. Callers must use the returned node, because
// assigning a split to an array frees node and hands back the split.
OpNode *op_lvalue(OpNode *node) {
    if (!node || node->count < 1) return node;
    // Sharing is assumed until it is disproved: list_lvalue and aggregate_lvalue clear the flag
    // when op_common_symbols returns 1, and the other paths leave it set.
    node->flags |= FLAG_COMMON;
    Operand &o = node->arg[1];
    u16 held = o.kind & A_HELD;
    switch (operand_kind(o)) {
    case A_ARYLEN: case A_LARYLEN:
        o.kind = A_LARYLEN;
        return node;
    case A_ARYSTAB: case A_LARYSTAB:
        if (node->op == OP_DEFINED) {
            unfold_element(node);
            return node;
        }
        o.kind = A_LARYSTAB;
        return node;
    case A_STAB: case A_LVAL:
        o.kind = (u16)(A_LVAL | held);
        return node;
    case A_STAR: case A_LSTAR:
        o.kind = (u16)(A_LSTAR | held);
        return node;
    case A_EXPR:
    case A_LEXPR:
        break;
    default:
        report_named("Illegal item (%s) as lvalue", operand_kind_names[operand_kind(o)]);
        return node;
    }

    OpNode *sub = o.p.node;
    switch (sub->op) {
    case OP_LIST:
    case OP_ITEM:
        // An ITEM is treated as a list of one, so a parenthesised single target gets a list
        // assignment as well.
        list_lvalue(node, sub);
        break;
    case OP_AELEM: case OP_LAELEM:
        // defined only looks, so the element keeps its fetching form; the lvalue form would bring
        // the element into being.
        sub->op = node->op == OP_DEFINED ? OP_AELEM : OP_LAELEM;
        break;
    case OP_HELEM: case OP_LHELEM:
        sub->op = node->op == OP_DEFINED ? OP_HELEM : OP_LHELEM;
        break;
    case OP_ARRAY: case OP_LARRAY:
    case OP_HASH: case OP_LHASH: {
        bool is_array = sub->op == OP_ARRAY || sub->op == OP_LARRAY;
        OpNode *result = aggregate_lvalue(node, sub, is_array);
        // A different result means node has been freed, so this must return before the shared code
        // below uses it.
        if (result != node) return result;
        break;
    }
    case OP_ASLICE: case OP_LASLICE:
    case OP_HSLICE: case OP_LHSLICE:
        sub->op = (sub->op == OP_ASLICE || sub->op == OP_LASLICE) ? OP_LASLICE : OP_LHSLICE;
        // A slice takes several values, so both sides are put in list context. The right side is
        // wrapped first, and the flag is then set on the wrapper.
        if (node->op == OP_ASSIGN && node->count >= 2) {
            op_wrap_operand(node, 2);
            node->arg[1].flags |= FLAG_LIST;
            node->arg[2].flags |= FLAG_LIST;
        }
        break;
    case OP_SUBR: case OP_DBSUBR:
        if (node->op == OP_DEFINED || node->op == OP_UNDEF) {
            o.kind |= A_HELD;  // examined, not called
        } else {
            report_named("Illegal expression (%s) as lvalue", op_name(sub->op));
        }
        break;
    case OP_SUBSTR:
    case OP_VEC:
        op_lvalue(sub);
        enlarge_target(sub);
        break;
    case OP_ASSIGN:
        // The result of an assignment can itself be assigned to or modified, so its tree needs no
        // further conversion.
        break;
    default:
        report_named("Illegal expression (%s) as lvalue", op_name(sub->op));
        break;
    }
    // Shared by all expression targets. The held bit is kept because the subroutine case above may
    // just have set it.
    Operand &first = node->arg[1];
    first.kind = (u16)(A_LEXPR | (first.kind & A_HELD));
    // List context already noted on the target's own first operand, as op_listify does for list
    // elements, is passed up to both sides of this assignment.
    if (node->op == OP_ASSIGN && sub->count >= 1 && (sub->arg[1].flags & FLAG_LIST)) {
        first.flags |= FLAG_LIST;
        if (node->count >= 2) node->arg[2].flags |= FLAG_LIST;
    }
    return node;
}

// ---------------------------------------------------------------------------------------
// Patterns, split and binding

OpNode *op_build_match(u16 op, OpNode *target, SearchPattern *pattern) {
    // The node is built with an empty second operand and the pattern is put in afterwards, since
    // op_build accepts only OpNodes. It is marked held by hand because the policy has already been
    // applied.
    OpNode *node = op_build(op, 2, target);
    node->arg[2].kind = A_SPAT | A_HELD;
    node->arg[2].p.pat = pattern;
    if (op == OP_SUBST || op == OP_NSUBST) {
        // A substitution writes its result back, so its target must be a plain variable here.
        // op_bind handles other targets through op_lvalue.
        if (node->arg[1].kind != A_STAB)
            report_syntax_error("Illegal lvalue");
        else
            node->arg[1].kind = A_LVAL;
    }
    return node;
}

// The lexer builds matches, substitutions, transliterations and splits on $_.
static bool works_on_underscore(OpNode *right) {
    // Tells an operator still on its default target from one already bound to something else.
    // op_bind gives the first kind a new target and treats the second as an expression that yields
    // a pattern.
    if (right->count < 1) return false;
    u16 k = operand_kind(right->arg[1]);
    return (k == A_STAB || k == A_LVAL) && right->arg[1].p.sym == underscore_symbol();
}

OpNode *op_bind(u16 op, OpNode *target, OpNode *right) {
    if (!right) {  // the pattern's scan failed and was reported: the target goes too
        free_expression(target);
        return nullptr;
    }
    bool negated = op == OP_NMATCH;
    // Stays 0 for a right side that is not a pattern operator, which sends it to the run-time
    // pattern at the end. The negated form is chosen here too, except for split, which has none.
    u16 code = 0;
    switch (right->op) {
    case OP_MATCH: code = negated ? OP_NMATCH : OP_MATCH; break;
    case OP_SUBST: code = negated ? OP_NSUBST : OP_SUBST; break;
    case OP_TRANS: code = negated ? OP_NTRANS : OP_TRANS; break;
    case OP_SPLIT: code = OP_SPLIT; break;
    default: break;
    }
    if (code && works_on_underscore(right)) {
        // A new node is built around the target and takes over operands 2 and 3 from right with
        // their kinds and flags. Only right's shell is freed, and the $_ it worked on is a Symbol
        // it did not own.
        OpNode *node = op_build(code, right->count, target);
        for (int i = 2; i <= right->count && i <= 3; i++) node->arg[i] = right->arg[i];
        op_free_item(right);
        // Substitution and transliteration change their target, so it must be an lvalue; a match
        // or split only reads it. A constant cannot be the target of a substitution and is
        // reported.
        if (code == OP_SUBST || code == OP_NSUBST || code == OP_TRANS || code == OP_NTRANS) {
            if ((code == OP_SUBST || code == OP_NSUBST) && operand_kind(node->arg[1]) == A_LITERAL)
                report_syntax_error("Illegal lvalue");
            else
                op_lvalue(node);
        }
        return node;
    }
    // Any other right side, as in $x =~ $re, supplies the pattern's text at run time. The new
    // pattern owns that expression, and free_pattern frees it.
    SearchPattern *pat = pattern_new();
    pat->runtime = right;
    OpNode *node = op_build(op, 2, target);
    node->arg[2].kind = A_SPAT | A_HELD;
    node->arg[2].p.pat = pat;
    return node;
}

OpNode *op_split(Symbol *array_sym, OpNode *p, OpNode *limit) {
    // An expression that is not a match, or none at all, is made the run-time text of a new
    // pattern, so the rest can rely on having a match node on $_.
    if (!p || p->op != OP_MATCH) {
        SearchPattern *pat = pattern_new();
        pat->runtime = p;
        p = op_build_match(OP_MATCH, op_item(A_STAB, underscore_symbol()), pat);
    }
    // The node may move when it grows, so the reference to the limit operand is taken only after
    // this.
    p = grow_node(p, 3);
    p->op = OP_SPLIT;
    p->count = 3;
    Operand &lim = p->arg[3];
    lim = Operand{};
    // A simple limit moves into operand 3 and its ITEM is freed; a longer expression becomes a
    // child. Without a limit the operand stays empty, and list_lvalue looks for exactly that.
    if (limit && limit->op == OP_ITEM && limit->count >= 1) {
        lim = limit->arg[1];
        op_free_item(limit);
    } else if (limit) {
        lim.kind = A_EXPR;
        lim.p.node = limit;
    }
    SearchPattern *pat = operand_kind(p->arg[2]) == A_SPAT ? p->arg[2].p.pat : nullptr;
    if (pat) {
        // A split makes no replacement, so the slot holds the array that receives the fields.
        // aggregate_lvalue may redirect it later. An expression left there from before is freed
        // first.
        if (pat->replacement) free_expression(pat->replacement);
        pat->replacement = op_item(A_STAB, symbol_add_array(array_sym));
        // The check string is kept only when both flags are set. In other cases it is freed and
        // the pointer cleared, so that free_pattern does not free it again.
        u16 both = PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL;
        if ((pat->flags & both) != both && pat->check) {
            scalar_free(pat->check);
            pat->check = nullptr;
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// Small shapers

OpNode *op_defined_operand(u16 op, OpNode *node) {
    if (!node || (op != OP_DEFINED && op != OP_UNDEF)) return node;
    // A bare array or hash is wrapped in an ITEM first. Its operand is then marked as a held
    // lvalue expression, so defined and undef get the aggregate itself and not its value, and
    // set_argument can lift it into operand 1.
    if (node->op != OP_ITEM) node = op_wrap_aggregate(node);
    if (node->op == OP_ITEM && node->count >= 1) {
        u16 k = operand_kind(node->arg[1]);
        if (k == A_EXPR || k == A_LEXPR) node->arg[1].kind = A_LEXPR | A_HELD;
    }
    return node;
}

void op_wrap_operand(OpNode *node, int i) {
    if (!node || i < 1 || i > node->count) return;
    Operand &o = node->arg[i];
    // Only a plain A_EXPR counts as wrapped; a held expression gets an ITEM around it too. The old
    // kind and flags move inside, and the outer operand starts with clear flags, so callers set
    // FLAG_LIST after this call. The ITEM is made without op_build, so nothing is folded.
    if (o.kind == A_EXPR) return;
    OpNode *item = op_alloc(1);
    item->op = OP_ITEM;
    item->arg[1] = o;
    o = Operand{};
    o.kind = A_EXPR;
    o.p.node = item;
}

OpNode *op_set_operand_flags(int i, u16 bits, OpNode *node) {
    if (node && i >= 1 && i <= node->count) node->arg[i].flags |= bits;
    return node;
}

OpNode *op_wrap_aggregate(OpNode *node) {
    // Building through op_build applies the ITEM policy to the new operand, unlike the wrapping
    // done in op_wrap_operand.
    if (node && (node->op == OP_ARRAY || node->op == OP_HASH)) return op_build(OP_ITEM, 1, node);
    return node;
}

OpNode *op_join_subscript(OpNode *node) {
    // A subscript of several values, as in $h{1, 2}, becomes a join of the values with $; as the
    // separator. A single subscript is returned unchanged.
    if (!node || node->op != OP_COMMA) return node;
    return op_build(OP_JOIN, 2, op_item(A_STAB, symbol_lookup(";", SYMBOL_CREATE)),
                    op_listify(op_wrap_list_valued(node)));
}

OpNode *op_listify(OpNode *node) {
    if (!node) {
        // An empty list is a LIST with no operands. List nodes keep no target Scalar, so the one
        // op_alloc made is released here and below.
        OpNode *list = op_alloc(0);
        list->op = OP_LIST;
        scalar_free(list->target);
        list->target = nullptr;
        return list;
    }
    if (node->op != OP_COMMA) {
        // A single expression stays as it is and is only marked; op_wrap_list_valued puts the LIST
        // node around it when one is needed.
        node->flags |= FLAG_LISTVALUED;
        return node;
    }
    // Counts the elements: one, plus one for each COMMA down the left side. For a, b, c the tree
    // is COMMA(COMMA(a, b), c), which gives 3.
    int k = 1;
    for (OpNode *c = node; c->op == OP_COMMA; ) {
        k++;
        const Operand &left = c->arg[1];
        if (operand_kind(left) == A_EXPR && left.p.node && left.p.node->op == OP_COMMA)
            c = left.p.node;
        else
            break;
    }
    OpNode *list = op_alloc(k);
    list->op = OP_LIST;
    scalar_free(list->target);
    list->target = nullptr;
    // The chain is nested to the left: the outermost COMMA holds the last element.
    OpNode *c = node;
    // Fills the list from the end. With three elements, i = 3 takes c and steps inward, then i = 2
    // takes b and also a. The inner node is fetched before its parent is freed, and the operands
    // are moved, not copied, so only shells are released.
    for (int i = k; i >= 2; i--) {
        list->arg[i] = c->arg[2];
        OpNode *inner = (i > 2) ? c->arg[1].p.node : nullptr;
        if (i == 2) list->arg[1] = c->arg[1];
        op_free_item(c);
        c = inner;
    }
    for (int i = 1; i <= k; i++) list->arg[i].flags |= FLAG_LIST;
    return list;
}

OpNode *op_wrap_list_valued(OpNode *node) {
    // Acts on the mark left by op_listify; an unmarked node passes through.
    if (node && (node->flags & FLAG_LISTVALUED)) return op_build(OP_LIST, 1, node);
    return node;
}

OpNode *op_list_operand(u16 op, OpNode *node) {
    if (!node) return node;
    if (op == OP_RETURN) {
        if (node->op == OP_ITEM && node->count >= 1 && operand_kind(node->arg[1]) == A_EXPR) {
            OpNode *inner = node->arg[1].p.node;
            // A return of a parenthesised list or an array drops the ITEM around it, so the inner
            // expression is returned directly. The inner pointer is read before the ITEM is freed.
            if (inner && ((inner->flags & FLAG_LISTVALUED) || inner->op == OP_ARRAY)) {
                op_free_item(node);
                return op_wrap_list_valued(inner);
            }
        }
        return node;
    }
    // For printf, slices and ranges a node marked by op_listify gets its LIST wrapper here. The
    // operand comes back unchanged if it has no such mark.
    if (op == OP_PRINTF || node->op == OP_ASLICE || node->op == OP_HSLICE ||
        node->op == OP_FLIP_OR_RANGE)
        return op_wrap_list_valued(node);
    return node;
}

OpNode *op_mark_local(OpNode *node) {
    // list_lvalue later copies this flag from the target list to the assignment.
    if (node) node->flags |= FLAG_LOCAL;
    return node;
}

OpNode *op_prefer_rcat(OpNode *node) {
    // Recognises a concatenation whose right side is a read from a file handle, as in $x . <FH>,
    // and leaves the others alone.
    if (!node || node->op != OP_CONCAT || node->count < 2 || node->arg[2].kind != A_EXPR)
        return node;
    OpNode *item = node->arg[2].p.node;
    if (!item || item->op != OP_ITEM || item->count < 1 || operand_kind(item->arg[1]) != A_READ)
        return node;
    // The read operand replaces the child expression, so OP_RCAT finds the handle directly in
    // operand 2. Only the empty ITEM is freed.
    node->op = OP_RCAT;
    u16 held = node->arg[2].kind & A_HELD;
    node->arg[2] = item->arg[1];
    node->arg[2].kind |= held;
    op_free_item(item);
    return node;
}

// ---------------------------------------------------------------------------------------
// Freeing

static bool generated_name(Symbol *sym) {
    return sym && is_symbol(sym) && strncmp(symbol_name(sym), "_GEN_", 5) == 0;
}

// The hidden array a foreach over a list copies its list into dies with the loop.
static void delete_generated_array(OpNode *target_list) {
    if (!target_list || target_list->count < 1) return;
    // Only an array target whose Symbol bears a generated name qualifies; arrays named in the
    // script must outlive the tree.
    if (target_list->op != OP_LARRAY && target_list->op != OP_ARRAY) return;
    Operand &o = target_list->arg[1];
    if (operand_kind(o) != A_STAB || !generated_name(o.p.sym) || !main_package) return;
    Symbol *sym = o.p.sym;
    o.p.sym = nullptr;
    // The table releases the Symbol record itself; what its slots hold goes first.
    SymbolBody *body = symbol_body(sym);
    array_free(body->array);
    body->array = nullptr;
    // A hash slot with zero coefficients holds a package table, which is not this Symbol's to
    // free, so it is only unlinked.
    if (body->hash && body->hash->coefficients != 0) hash_free(body->hash, false);
    body->hash = nullptr;
    scalar_free(body->value);
    body->value = nullptr;
    // The name belongs to the Symbol that hash_delete is about to release, so the deletion works
    // from a copy. The length is read before the call starts.
    char *name = copy_string_n(symbol_name(sym), symbol_name_length(sym));
    hash_delete(main_package, name, symbol_name_length(sym));
    mem_free(name);
}

// Frees the node and what it owns, except a first operand that is an expression: that tree
// is returned for the caller to free.
static OpNode *free_node_keep_first(OpNode *node) {
    OpNode *first = nullptr;
    // Only assignments can have the hidden foreach array as their first operand, so other nodes
    // skip that check.
    bool assigns = node->op == OP_AASSIGN || node->op == OP_ASSIGN;
    for (int i = 1; i <= node->count; i++) {
        Operand &o = node->arg[i];
        switch (operand_kind(o)) {
        case A_NULL:
            // A translation table is stored in an operand whose kind is still A_NULL, so the
            // opcode is the only sign that there is something to free.
            if ((node->op == OP_TRANS || node->op == OP_NTRANS) && o.p.table)
                mem_free(o.p.table);
            break;
        case A_EXPR:
        case A_LEXPR:
            // A list target wraps the translation table into an item of its own.
            if ((node->op == OP_TRANS || node->op == OP_NTRANS) && i == 2 && o.p.node &&
                o.p.node->op == OP_ITEM && operand_kind(o.p.node->arg[1]) == A_NULL &&
                o.p.node->arg[1].p.table) {
                mem_free(o.p.node->arg[1].p.table);
                o.p.node->arg[1].p.table = nullptr;
            }
            // This must come before the target tree is freed, since the array's Symbol is found
            // through it.
            if (assigns && i == 1) delete_generated_array(o.p.node);
            if (i == 1) first = o.p.node;
            else free_expression(o.p.node);
            break;
        case A_CMD:
            free_commands(o.p.cmd);
            break;
        case A_LITERAL:
        case A_DOUBLEQUOTE:
        case A_BACKTICK:
            scalar_free(o.p.str);
            break;
        case A_SPAT:
            free_pattern(o.p.pat);
            break;
        // Symbol operands end up here and are left alone, because the symbol tables own them.
        default:
            break;
        }
    }
    // Operands 3 and 4 hold private copies of two Commands that may share one fast_string. The end
    // test's string is freed only if it differs, so a shared one is freed once. mem_free then
    // releases the two records without freeing anything else they point to.
    if (node->flags & FLAG_FLIP_COPIES) {
        Command *start_test = node->arg[3].p.cmd, *end_test = node->arg[4].p.cmd;
        if (start_test && end_test && end_test->fast_string != start_test->fast_string)
            scalar_free(end_test->fast_string);
        if (start_test) scalar_free(start_test->fast_string);
        mem_free(start_test);
        mem_free(end_test);
    }
    op_free_item(node);
    return first;
}

// A left-leaning chain ($a + $b + ... over many lines) is as deep as it is long: the first
// operand's tree is freed by the loop, not by recursion, so the machine stack stays flat.
void free_expression(OpNode *node) {
    while (node) node = free_node_keep_first(node);
}


static bool unlink_from(SymbolTable *table, SearchPattern *p) {
    if (!table) return false;
    // Walking the links and not the patterns lets the head of the list be removed in the same way
    // as a later entry.
    for (SearchPattern **link = &table->patterns; *link; link = &(*link)->next) {
        if (*link == p) {
            *link = p->next;
            return true;
        }
    }
    return false;
}

// The package tables hang in the hash slots of main's Symbols whose names start with _.
static void unlink_pattern(SearchPattern *p) {
    // The pattern is usually found in one of these two lists. If not, it may belong to another
    // package, and those tables can only be reached through main.
    if (unlink_from(main_package, p) || unlink_from(current_package, p) || !main_package ||
        !main_package->buckets)
        return;
    // max is the index of the last bucket, so the loop includes it.
    for (i32 b = 0; b <= main_package->max; b++) {
        for (HashEntry *e = main_package->buckets[b]; e; e = e->next) {
            if (e->key_length < 1 || e->key[0] != '_') continue;
            Symbol *sym = e->value;
            if (!sym || !is_symbol(sym)) continue;
            Hash *h = symbol_hash(sym);
            // Zero coefficients identify a package table; ordinary hashes are passed over. The
            // search stops at the first hit, as pattern_new puts a pattern on one list only.
            if (h && h->coefficients == 0 && unlink_from(h, p)) return;
        }
    }
}

void free_pattern(SearchPattern *p) {
    if (!p) return;
    // The trees, check string and compiled regex belong to the pattern and go with it.
    free_expression(p->runtime);
    free_expression(p->replacement);
    scalar_free(p->check);
    regex_free(p->regex);
    // Must come before the record is freed, or the package's list would run through freed memory.
    // The two global pointers below are cleared for the same reason.
    unlink_pattern(p);
    if (current_pattern == p) current_pattern = nullptr;
    if (last_used_pattern == p) last_used_pattern = nullptr;
    mem_free(p);
}

void op_note_flip_copies(OpNode *node) {
    // Tells free_node_keep_first that operands 3 and 4 hold Commands the node owns. Set it only on
    // a node that has both slots, because freeing reads them without checking the count.
    if (node) node->flags |= FLAG_FLIP_COPIES;
}
