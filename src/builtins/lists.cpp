// sort, reverse, splice and grep on the evaluation stack and on arrays' elements.
// Invariants: sort and grep hand back the list's own Scalars (no copies); while a sort's
// comparison runs, the evaluation stack is a sort stack of that nesting depth, so nothing
// the comparison evaluates can move or overwrite the pointers being sorted; every path out
// of a sort or grep (a return, next, last or die in the comparison included) puts back the
// stacks, $a, $b, $_ and the temporaries base through a destructor or the save stack.
#include "builtins/lists.h"

#include "exec/exec.h"
#include "front/construct.h"

// ---------------------------------------------------------------------------------------
// The merge sort
//
// Stable, in O(n log n) comparisons whatever the comparison answers (a routine may be
// inconsistent without sending the sort outside the vector), with one buffer per sort and
// binary insertion for short runs, which saves comparisons when each runs script code.

namespace {

template <typename T, typename Compare>
void insertion_sort(T *v, i32 n, Compare &compare) {
    for (i32 i = 1; i < n; i++) {
        T x = v[i];
        i32 lo = 0, hi = i;
        while (lo < hi) {
            i32 mid = lo + (hi - lo) / 2;
            if (compare(x, v[mid]) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        for (i32 j = i; j > lo; j--) v[j] = v[j - 1];
        v[lo] = x;
    }
}

template <typename T, typename Compare>
void merge_runs(const T *a, i32 na, const T *b, i32 nb, T *out, Compare &compare) {
    i32 i = 0, j = 0, k = 0;
    while (i < na && j < nb) out[k++] = compare(b[j], a[i]) < 0 ? b[j++] : a[i++];
    while (i < na) out[k++] = a[i++];
    while (j < nb) out[k++] = b[j++];
}

// Sorts v[0 .. n - 1] using buffer (n entries) as the other half of each merge pass.
template <typename T, typename Compare>
void merge_sort(T *v, T *buffer, i32 n, Compare &compare) {
    constexpr i32 RUN = 12;
    for (i32 lo = 0; lo < n; lo += RUN) insertion_sort(v + lo, n - lo < RUN ? n - lo : RUN, compare);
    T *from = v, *to = buffer;
    for (i64 width = RUN; width < n; width *= 2) {
        for (i64 lo = 0; lo < n; lo += 2 * width) {
            i32 mid = (i32)(lo + width < n ? lo + width : n);
            i32 hi = (i32)(lo + 2 * width < n ? lo + 2 * width : n);
            if (mid < hi && compare(from[mid], from[mid - 1]) < 0)
                merge_runs(from + lo, mid - (i32)lo, from + mid, hi - mid, to + lo, compare);
            else  // already in order
                memcpy(to + lo, from + lo, (size_t)(hi - lo) * sizeof(T));
        }
        T *t = from;
        from = to;
        to = t;
    }
    if (from != v) memcpy(v, from, (size_t)n * sizeof(T));
}

// A buffer for one sort, released however the sort ends.
template <typename T>
struct SortBuffer {
    T *p;
    explicit SortBuffer(i32 n) : p((T *)mem_alloc((size_t)(n > 0 ? n : 1) * sizeof(T))) {}
    ~SortBuffer() { mem_free(p); }
    SortBuffer(const SortBuffer &) = delete;
    SortBuffer &operator=(const SortBuffer &) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// sort

static int byte_compare(Scalar *x, Scalar *y) {
    u32 lx = x->text ? x->length : 0, ly = y->text ? y->length : 0;
    u32 n = lx < ly ? lx : ly;
    if (n) {
        int c = (u8)x->text[0] - (u8)y->text[0];
        if (c) return c;
        c = memcmp(x->text, y->text, n);
        if (c) return c;
    }
    return lx < ly ? -1 : lx > ly ? 1 : 0;
}

// The sort stacks, one per nesting depth of sorts whose comparisons are running: made when
// first needed and kept for the rest of the run. They never own the Scalars they hold.
static Array **sort_stacks;
static i32 sort_stack_count;
static i32 sort_depth;

static Array *sort_stack_for(i32 depth) {
    if (depth >= sort_stack_count) {
        i32 n = sort_stack_count + 8;
        sort_stacks = (Array **)mem_realloc(sort_stacks, (size_t)n * sizeof(Array *));
        for (i32 i = sort_stack_count; i < n; i++) sort_stacks[i] = nullptr;
        sort_stack_count = n;
    }
    Array *&st = sort_stacks[depth];
    if (!st) {
        st = array_new(nullptr);
        array_store(st, 0, nullptr);
        array_clear(st);
        st->flags &= (u8)~ARRAY_OWNING;
    }
    return st;
}

// The package whose $a and $b were looked up last, and those two Symbols.
static SymbolTable *sort_package;
static Symbol *sort_a, *sort_b;

// $a and $b of the comparison's package: the variables its code reads.
static void find_sort_symbols(SymbolTable *package) {
    if (package == sort_package && sort_a) return;
    Scalar *name = scalar_temp_copy(&scalar_no);
    const char *p = package && package->package_name ? package->package_name : "main";
    scalar_set_string(name, p);
    scalar_append_text(name, "'a", 2);
    sort_a = symbol_lookup(name->text, SYMBOL_CREATE);
    name->text[name->length - 1] = 'b';
    sort_b = symbol_lookup(name->text, SYMBOL_CREATE);
    sort_package = package;
}

namespace {
// Everything a comparison routine changes, put back when the sort ends by any path.
struct ComparisonScope {
    Array *saved_stack = value_stack;
    i32 saved_temps_base = temps_base;
    Command *saved_command = current_command;
    u16 saved_wants_list = current_frame ? current_frame->wants_list : 0;
    Symbol *a, *b;
    Scalar *saved_a, *saved_b;
    ComparisonScope(Symbol *sa, Symbol *sb)
        : a(sa), b(sb), saved_a(symbol_value(sa)), saved_b(symbol_value(sb)) {
        value_stack = sort_stack_for(sort_depth++);
        temps_base = temps_top;
        // A comparison is asked for one value: return gives a scalar.
        if (current_frame) current_frame->wants_list = 0;
    }
    ~ComparisonScope() {
        symbol_value(a) = saved_a;
        symbol_value(b) = saved_b;
        sort_depth--;
        value_stack = saved_stack;
        temps_base = saved_temps_base;
        current_command = saved_command;
        if (current_frame) current_frame->wants_list = saved_wants_list;
    }
    ComparisonScope(const ComparisonScope &) = delete;
    ComparisonScope &operator=(const ComparisonScope &) = delete;
};

// One comparison by a statement list: $a and $b become aliases of the two values, and
// the 16-bit int of the list's value orders them.
struct RoutineCompare {
    Command *body;
    Symbol *a, *b;
    int operator()(Scalar *x, Scalar *y) {
        symbol_value(a) = x;
        symbol_value(b) = y;
        i32 top = cmd_exec(body, CONTEXT_SCALAR, -1);
        Scalar *v = top >= 0 ? value_stack->elements[top] : &scalar_undef;
        return number_to_int16(scalar_to_number(v));
    }
};

// A value with its first eight bytes read as one big-endian number (zeros past the end):
// two values whose numbers differ are ordered by them exactly as the byte comparison
// orders them, so most comparisons of a large sort never read the texts themselves,
// which lie scattered in memory.
struct Prefixed {
    u64 prefix;
    Scalar *s;
};
struct PrefixCompare {
    bool reversed;
    int operator()(const Prefixed &x, const Prefixed &y) const {
        const Prefixed &l = reversed ? y : x, &r = reversed ? x : y;
        if (l.prefix != r.prefix) return l.prefix < r.prefix ? -1 : 1;
        return byte_compare(l.s, r.s);
    }
};

// A value with its number, for the numeric comparison.
struct Keyed {
    double key;
    Scalar *s;
};
struct NumberCompare {
    bool reversed;
    int operator()(const Keyed &x, const Keyed &y) const {
        double a = reversed ? y.key : x.key, b = reversed ? x.key : y.key;
        return a < b ? -1 : a > b ? 1 : 0;
    }
};

enum SimpleComparison { NOT_SIMPLE, NUMBERS, NUMBERS_REVERSED, TEXTS, TEXTS_REVERSED };
}  // namespace

// A comparison that is one statement `$a <=> $b`, `$b <=> $a`, `$a cmp $b` or `$b cmp $a`
// gives what the byte comparison or a comparison of the values' numbers gives, without
// running the statement for every pair.
static SimpleComparison simple_comparison(Command *c, Symbol *a, Symbol *b) {
    if (!c || c->next || c->kind != expr_cmd || c->body.simple.body_expr || c->label)
        return NOT_SIMPLE;
    u16 f = c->flags;
    if (!(f & CF_TEST_CONDITION) || (f & CF_FAST_KIND) != fast_evaluate ||
        (f & (CF_INVERTED | CF_MODIFIER_LOOP | CF_FLIP_FLOP | CF_DEBUG_HOOK)))
        return NOT_SIMPLE;
    OpNode *e = c->condition;
    if (!e || (e->op != OP_NCMP && e->op != OP_SCMP) || e->count != 2) return NOT_SIMPLE;
    const Operand &l = e->arg[1], &r = e->arg[2];
    if (l.kind != A_STAB || r.kind != A_STAB || l.flags || r.flags) return NOT_SIMPLE;
    if ((symbol_body(a)->symbol_flags | symbol_body(b)->symbol_flags) & SYMBOL_VALUE_MAGIC)
        return NOT_SIMPLE;
    bool forward = l.p.sym == a && r.p.sym == b;
    bool backward = l.p.sym == b && r.p.sym == a;
    if (!forward && !backward) return NOT_SIMPLE;
    if (e->op == OP_NCMP) return forward ? NUMBERS : NUMBERS_REVERSED;
    return forward ? TEXTS : TEXTS_REVERSED;
}

// Whether a statement list or expression holds a return (outside nested subroutine
// definitions, which are not part of the tree).
static bool has_return(OpNode *node);
static bool list_has_return(Command *list) {
    for (Command *c = list; c; c = c->next) {
        if (has_return(c->condition)) return true;
        switch (c->kind) {
        case while_cmd: case block_cmd: case if_cmd: case else_cmd: case elsif_cmd:
            if (list_has_return(c->body.compound.true_branch)) return true;
            if (c->kind == block_cmd && list_has_return(c->body.compound.else_branch)) return true;
            break;
        case expr_cmd:
            if (has_return(c->body.simple.body_expr)) return true;
            break;
        default:
            break;
        }
        if (c->next == list) break;  // a loop ring closes here
    }
    return false;
}

static bool has_return(OpNode *node) {
    if (!node) return false;
    if (node->op == OP_RETURN) return true;
    for (int i = 1; i <= node->count; i++) {
        const Operand &o = node->arg[i];
        switch (operand_kind(o)) {
        case A_EXPR: case A_LEXPR:
            if (has_return(o.p.node)) return true;
            break;
        case A_CMD:
            if (list_has_return(o.p.cmd)) return true;
            break;
        case A_SPAT:
            if (o.p.pat && (has_return(o.p.pat->runtime) || has_return(o.p.pat->replacement)))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

static bool is_sub_block(const Command *c) {
    return c && c->kind == block_cmd && c->label && strcmp(c->label, "_SUB_") == 0;
}

// A sort block with a return gets the wrapper a subroutine body with a return has: a
// block labelled _SUB_, which ends one comparison with the returned value (the executor
// takes the jump on its own path, without unwinding). The operand keeps this form.
static Command *block_comparison(Operand &op) {
    Command *block = op.p.cmd;
    if (!block || is_sub_block(block) || !list_has_return(block)) return block;
    Command *wrapper = static_cast<Command *>(mem_calloc(1, sizeof(Command)));
    wrapper->kind = block_cmd;
    wrapper->label = copy_string("_SUB_");
    wrapper->head = wrapper;
    wrapper->flags = CF_VALUE_WANTED;
    wrapper->body.compound.true_branch = block;
    wrapper->package = block->package;
    wrapper->file = block->file;
    wrapper->line = block->line;
    op.p.cmd = wrapper;
    return wrapper;
}

static u64 text_prefix(const Scalar *x) {
    u32 n = x->text ? x->length : 0;
    if (n > 8) n = 8;
    u64 p = 0;
    for (u32 i = 0; i < n; i++) p |= (u64)(u8)x->text[i] << (56 - 8 * i);
    return p;
}

// Sorts n values at v by their bytes (reversed: from the largest), stable.
static void sort_texts(Scalar **v, i32 n, bool reversed) {
    SortBuffer<Prefixed> keyed(n), buffer(n);
    for (i32 i = 0; i < n; i++) keyed.p[i] = Prefixed{text_prefix(v[i]), v[i]};
    PrefixCompare compare{reversed};
    merge_sort(keyed.p, buffer.p, n, compare);
    for (i32 i = 0; i < n; i++) v[i] = keyed.p[i].s;
}

// Sorts n values at v by the comparison body in package's $a and $b.
static void sort_by_routine(Scalar **v, i32 n, Command *body, SymbolTable *package) {
    find_sort_symbols(package);
    Symbol *a = sort_a, *b = sort_b;
    SimpleComparison simple = simple_comparison(body, a, b);
    if (simple == TEXTS || simple == TEXTS_REVERSED) {
        sort_texts(v, n, simple == TEXTS_REVERSED);
        return;
    }
    if (simple != NOT_SIMPLE) {
        // Each value's number, made once as the comparison would make it.
        SortBuffer<Keyed> keyed(n), buffer(n);
        Command *saved = current_command;
        current_command = body;
        for (i32 i = 0; i < n; i++) keyed.p[i] = Keyed{scalar_to_number(v[i]), v[i]};
        current_command = saved;
        NumberCompare compare{simple == NUMBERS_REVERSED};
        merge_sort(keyed.p, buffer.p, n, compare);
        for (i32 i = 0; i < n; i++) v[i] = keyed.p[i].s;
        return;
    }
    SortBuffer<Scalar *> buffer(n);
    ComparisonScope scope(a, b);
    RoutineCompare compare{body, a, b};
    merge_sort(v, buffer.p, n, compare);
}

// The Symbol a $name operand names: a *name value stands for its Symbol (a Symbol itself
// for the one it stands for), any other value for the Symbol of that name.
static Symbol *routine_named_by(Scalar *value) {
    if (Symbol *sym = glob_value_symbol(value)) {
        if (sym != value) return sym;
        return symbol_body(sym)->effective ? symbol_body(sym)->effective : sym;
    }
    return symbol_lookup(scalar_to_string(value), SYMBOL_CREATE);
}

i32 sort_list(Scalar *subject, OpNode *node, int context, i32 *marks) {
    i32 m0 = marks[0], m1 = marks[1], m2 = marks[2];
    Scalar **st = stack_vector();
    if (context == CONTEXT_SCALAR) {
        scalar_copy(subject, &scalar_undef);
        scalar_set_magic(subject);
        st[m1] = subject;
        return m1;
    }
    Scalar *named = st[m1];  // the value of a $name operand
    // The values close up over the placeholder; never-assigned slots drop out, and every
    // text is made valid for the byte comparison.
    i32 n = 0;
    for (i32 k = m1 + 1; k <= m2; k++) {
        Scalar *v = st[k];
        if (!v) continue;
        if (!v->flags)
            scalar_to_string(v);
        else
            v->flags &= (u8)~SCALAR_TEMP;  // the same Scalar is handed back
        st[m1 + n++] = v;
    }
    if (n <= 1) return m0 + n;

    Operand &op = node->arg[1];
    u16 kind = op.kind & A_MASK;
    Command *body = nullptr;
    SymbolTable *package = nullptr;
    if (kind == A_CMD && (op.kind & A_HELD)) {
        body = block_comparison(op);
        package = current_command ? current_command->package : main_package;
    } else {
        Symbol *sym = kind == A_WORD ? op.p.sym : routine_named_by(named ? named : &scalar_no);
        if (sym) {
            Symbol *effective = symbol_body(sym)->effective ? symbol_body(sym)->effective : sym;
            Subroutine *sub = symbol_subroutine(sym);
            if (!sub || !sub->body)
                fatal_error("Undefined subroutine \"%s\" in sort", symbol_name(effective));
            body = sub->body;
            package = symbol_body(effective)->package;
        }
    }
    if (!body && kind != A_CMD) {
        sort_texts(st + m1, n, false);
    } else {
        sort_by_routine(st + m1, n, body, package);
    }
    return m0 + n;
}

// ---------------------------------------------------------------------------------------
// reverse

i32 reverse_list(i32 *marks) {
    i32 m1 = marks[1], m2 = marks[2];
    Scalar **st = stack_vector();
    for (i32 lo = m1 + 1, hi = m2; lo < hi; lo++, hi--) {
        Scalar *t = st[lo];
        st[lo] = st[hi];
        st[hi] = t;
    }
    // Moved down over the placeholder, so that the list starts at marks[0] + 1.
    if (m2 > m1) memmove(st + m1, st + m1 + 1, (size_t)(m2 - m1) * sizeof(Scalar *));
    return m2 - 1;
}

i32 reverse_string(Scalar *subject, i32 *marks) {
    Scalar **st = stack_vector();
    Scalar *last = st[marks[2]];
    if (last != subject) scalar_copy(subject, last ? last : &scalar_undef);
    scalar_to_string(subject);
    if (!subject->flags) scalar_set_text(subject, "", 0);
    if (subject->length > 1) {
        // A number's text is made and reversed like any other.
        scalar_set_text(subject, subject->text, subject->length);
        for (char *lo = subject->text, *hi = lo + subject->length - 1; lo < hi; lo++, hi--) {
            char t = *lo;
            *lo = *hi;
            *hi = t;
        }
    }
    scalar_set_magic(subject);
    st[marks[0] + 1] = subject;
    return marks[0] + 1;
}

// ---------------------------------------------------------------------------------------
// splice

i32 splice_array(Array *a, int context, i32 *marks) {
    i32 m0 = marks[0], m1 = marks[1], m2 = marks[2];
    Scalar **st = stack_vector();
    bool owning = (a->flags & ARRAY_OWNING) != 0;
    i64 fill = a->fill;
    // Offset and length, counted as script positions (32-bit, $[ for a position from
    // the start); without either, everything goes.
    i64 off = 0, len = (i64)a->max + 1;
    if (m2 >= m1 + 1) {
        off = number_to_int32(scalar_to_number(st[m1 + 1] ? st[m1 + 1] : &scalar_undef));
        off = off < 0 ? off + fill + 1 : off - array_base;
        if (m2 >= m1 + 2) {
            len = number_to_int32(scalar_to_number(st[m1 + 2] ? st[m1 + 2] : &scalar_undef));
            if (len < 0) len = 0;
        }
    }
    i32 first_new = m1 + 3;
    i64 r = m2 >= first_new ? m2 - first_new + 1 : 0;
    if (off < 0) {
        len += off;
        off = 0;
        if (len < 0) len = 0;
    }
    if (off > fill + 1) off = fill + 1;
    i64 after = fill + 1 - (off + len);
    if (after < 0) {
        len += after;
        after = 0;
    }
    // The replacements become copies first: they may be elements being removed.
    for (i64 i = 0; i < r; i++) {
        Scalar *v = st[first_new + i];
        Scalar *copy = scalar_new(0);
        scalar_copy(copy, v ? v : &scalar_undef);
        st[first_new + i] = copy;
    }
    Scalar *small[16];
    Scalar **removed = len <= 16 ? small : (Scalar **)mem_alloc((size_t)len * sizeof(Scalar *));
    if (len > 0) memcpy(removed, a->elements + off, (size_t)len * sizeof(Scalar *));

    // The gap is closed or opened from the side with fewer elements to move, using the
    // spare room before the first element when that side is the front.
    i64 diff = r - len;
    if (diff < 0) {
        i64 k = -diff;
        Scalar **el = a->elements;
        if (off < after) {
            memmove(el + k, el, (size_t)off * sizeof(Scalar *));
            memset(el, 0, (size_t)k * sizeof(Scalar *));
            a->elements += k;
            a->max = (i32)(a->max - k);
        } else {
            memmove(el + off + r, el + off + len, (size_t)after * sizeof(Scalar *));
            memset(el + fill + 1 - k, 0, (size_t)k * sizeof(Scalar *));
        }
        a->fill = (i32)(fill - k);
    } else if (diff > 0) {
        i64 front_room = a->elements - a->base;
        if (off >= after || front_room < diff) {
            i64 new_fill = fill + diff;
            if (new_fill > a->max) {
                array_store(a, (i32)new_fill, nullptr);
            } else if (owning) {
                // Slots past the fill may still hold Scalars a shortening left there.
                for (i64 i = fill + 1; i <= new_fill; i++) {
                    scalar_free(a->elements[i]);
                    a->elements[i] = nullptr;
                }
            }
            a->fill = (i32)new_fill;
            Scalar **el = a->elements;
            memmove(el + off + r, el + off + len, (size_t)after * sizeof(Scalar *));
        } else {
            Scalar **el = a->elements;
            memmove(el - diff, el, (size_t)off * sizeof(Scalar *));
            a->elements -= diff;
            a->max = (i32)(a->max + diff);
            a->fill = (i32)(fill + diff);
        }
    }
    st = stack_vector();
    for (i64 i = 0; i < r; i++) a->elements[off + i] = st[first_new + i];

    i32 top;
    if (context == CONTEXT_LIST) {
        st = stack_grow(m0, (i32)(len > 0 ? len : 1));
        for (i64 i = 0; i < len; i++) {
            Scalar *s = removed[i];
            st[m0 + 1 + i] = owning && s ? scalar_mark_temp(s) : s;
        }
        top = (i32)(m0 + len);
    } else {
        Scalar *last = len > 0 ? removed[len - 1] : nullptr;
        if (owning) {
            for (i64 i = 0; i + 1 < len; i++) scalar_free(removed[i]);
            if (last) scalar_mark_temp(last);
        }
        st[m0 + 1] = last ? last : &scalar_undef;
        top = m0 + 1;
    }
    if (removed != small) mem_free(removed);
    return top;
}

// ---------------------------------------------------------------------------------------
// grep

i32 grep_list(OpNode *node, Scalar *subject, int context, i32 *marks) {
    i32 m0 = marks[0], m1 = marks[1], m2 = marks[2];
    i32 old_save = save_stack->fill;
    SearchPattern *old_pattern = current_pattern;
    i32 old_temps_base = temps_base;
    Symbol *underscore = underscore_symbol();
    save_scalar_slot(&symbol_value(underscore));
    // Temporaries made before (the list's values among them) outlive the expression's
    // statements.
    temps_base = temps_top;
    Operand &op = node->arg[1];
    if (operand_kind(op) != A_EXPR) {
        op.kind &= A_MASK;
        op_wrap_operand(node, 1);
        op.kind |= A_HELD;
    }
    OpNode *expr = op.p.node;
    i32 dst = m1;
    for (i32 src = m1 + 1; src <= m2; src++) {
        Scalar *v = stack_vector()[src];
        if (v) {
            v->flags &= (u8)~SCALAR_TEMP;  // $_ is the value itself
            symbol_value(underscore) = v;
        } else {
            symbol_value(underscore) = scalar_temp_copy(&scalar_undef);
        }
        i32 top = evaluate(expr, CONTEXT_SCALAR, m2);
        Scalar **st = stack_vector();
        if (top > m2 && scalar_truth(st[m2 + 1])) st[dst++] = st[src];
        current_pattern = old_pattern;
    }
    unwind_save_stack(old_save);
    temps_base = old_temps_base;
    if (context == CONTEXT_LIST) return m0 + (dst - m1);
    scalar_set_number(subject, (double)(dst - m1));
    scalar_set_magic(subject);
    stack_vector()[m0 + 1] = subject;
    return m0 + 1;
}
