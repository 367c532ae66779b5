// The larger operations of the evaluator's dispatch: string functions, element and slice
// access, ranges and repetition, loop jumps and messages, select and print.
// Stack slots are borrowed pointers and may be empty (null); a list result always starts
// at marks[0] + 1; values handed out of an aggregate are made temporary.
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "exec/operations.h"
#include "platform/platform.h"

// ---------------------------------------------------------------------------------------
// Numbers

u32 modulo_of(double a, double b) {
    u32 m = (u32)number_to_int32(b);
    // This test must come before both remainders, since a modulus of zero would divide by zero.
    if (m == 0) fatal_error("Illegal modulus zero");
    if (a >= 0) return (u32)number_to_int32(a) % m;
    u32 negated = 0u - (u32)number_to_int32(a);
    // A negative left operand gives a result from 0 to m - 1, as a positive one does. For -7 % 3,
    // negated is 7, so 3 - (6 % 3) - 1 is 2; for -6 % 3 it is 3 - (5 % 3) - 1, which is 0.
    return m - ((negated - 1) % m) - 1;
}

// The classic 15-bit linear congruential generator; a 16-bit seed.
static u32 random_state = 1;

// The state wraps modulo 2 to the 32nd by unsigned arithmetic, and bits 16 to 30 become the
// result, from 0 to 32767. The same seed therefore always repeats the same sequence.
int random_next() {
    random_state = random_state * 1103515245u + 12345u;
    return (int)((random_state >> 16) & 0x7fff);
}

void random_seed(u16 seed) { random_state = seed; }

// ---------------------------------------------------------------------------------------
// Strings

void repeat_string(Scalar *subject, Scalar *l, Scalar *r) {
    // The repetition is built in place in the subject, so a separate left operand is copied in
    // first.
    if (l != subject) scalar_copy(subject, l);
    // Only a count that holds text not looking like a number is not numeric. A null count or one
    // without flags passes as numeric and draws no warning.
    bool numeric = !(r && r->flags && r->text && !looks_like_number(r));
    i32 n = number_to_int16(scalar_to_number(r));
    if (n >= 1) {
        u32 len;
        scalar_text(subject, &len);
        // The product is taken wide: a result above 65535 bytes stops the program with
        // the allocation message instead of overrunning the buffer.
        u64 total = (u64)len * (u32)n;
        // The original piece is kept apart because scalar_grow may move the subject's buffer and
        // the repeated text is written over it.
        char *copy = copy_string_n(subject->text ? subject->text : "", len);
        if (total + 1 > TEXT_SIZE_LIMIT) allocation_too_large((unsigned long)(total + 1));
        scalar_grow(subject, (u32)total + 1);
        copy_repeated(subject->text, copy, len, (u32)n);
        mem_free(copy);
        subject->length = (u16)total;
        subject->text[total] = '\0';
        subject->number_valid = 0;
        subject->flags = SCALAR_TEXT_VALID;
    } else {
        // A count below 1 lands here whether or not it was numeric; the subject becomes the shared
        // false value's copy, and the warning is given only for non-numeric text.
        if (warnings_enabled && !numeric) warn_message("Right operand of x is not numeric");
        scalar_copy(subject, &scalar_no);
    }
    scalar_set_magic(subject);
}

Scalar *substring(OpNode *node, Scalar *subject, Scalar *s, Scalar *offset, Scalar *length) {
    // Taken wide: $[ may be any 32-bit value.
    i64 wide = (i64)number_to_int16(scalar_to_number(offset)) - array_base;
    u32 slen;
    const char *t = scalar_text(s, &slen);
    bool lvalue = s == subject;
    // In lvalue mode the subject is the string being cut, so the piece must go to the node's own
    // target; writing it to the subject would destroy the source.
    if (lvalue) subject = node->target;
    // A negative offset counts from the end, and adding array_base cancels its subtraction above.
    // With $[ at 1, length 5 and offset -3, wide is -4, then -4 + 5 + 1 = 2, the third byte from
    // the end.
    if (wide < 0) wide += (i64)slen + array_base;
    // An offset equal to the length is still valid and gives an empty piece. Beyond either end the
    // result is empty too, but it returns before the lvalue binding, so a later store does not
    // reach s.
    if (wide < 0 || wide > (i64)slen) {
        scalar_set_text(subject, "", 0);
        return subject;
    }
    i32 off = (i32)wide;
    i32 len = (i32)slen - off;
    if (length) {
        // A negative length counts as zero, and one that reaches past the end is cut to what
        // remains after the offset.
        i32 want = number_to_int16(scalar_to_number(length));
        if (want < 0) want = 0;
        if (want < len) len = want;
    }
    // The piece is copied before the binding below: s's text may live in the subject.
    scalar_set_text(subject, t + off, (u32)len);
    if (lvalue) {
        // The target remembers the source string and the byte range it stands for, which is what a
        // store through it needs to replace that piece.
        subject->magic = s;
        s->magic_kind = 's';
        lvalue_offset(subject) = (u16)off;
        lvalue_length(subject) = (u16)len;
    }
    return subject;
}

double index_of(Scalar *big, Scalar *little, Scalar *start) {
    u32 blen;
    const char *b = scalar_text(big, &blen);
    i32 from = 0;
    if (start) {
        i64 wide = (i64)number_to_int16(scalar_to_number(start)) - array_base;
        // A start before the string searches from its beginning, and one past the end searches an
        // empty stretch, so the pointer handed to fast_search stays inside the text.
        from = wide < 0 ? 0 : wide > (i64)blen ? (i32)blen : (i32)wide;
    }
    scalar_to_string(little);
    const char *p = fast_search(b + from, b + blen, little);
    return p ? (double)(p - b) + array_base : (double)array_base - 1;
}

double rindex_of(Scalar *big, Scalar *little, Scalar *end) {
    u32 blen, llen;
    const char *b = scalar_text(big, &blen);
    const char *l = scalar_text(little, &llen);
    i32 to = (i32)blen;
    if (end) {
        // The end operand is the last position where a match may start, so the little string's
        // length is added to get the end of the searched stretch. For "abcabc", "bc" and 3 with $[
        // at 0, it is 3 + 2 = 5: only "abcab" is searched, and the answer is 1.
        i64 wide = (i64)number_to_int16(scalar_to_number(end)) - array_base + (i64)llen;
        to = wide < 0 ? 0 : wide > (i64)blen ? (i32)blen : (i32)wide;
    }
    const char *p = find_last_substring_n(b, b + to, l, l + llen);
    return p ? (double)(p - b) + array_base : (double)array_base - 1;
}

static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

u32 octal_value(const char *text) {
    while (*text && (is_space((u8)*text) || *text == '0')) text++;
    int count;
    // The loop above has already eaten the leading zeros, so "0x1f" arrives here as "x1f" and "1f"
    // is read as hexadecimal, while "0755" is read as octal from "755".
    if (*text == 'x') return read_hex(text + 1, 99, &count);
    return read_octal(text, 99, &count);
}

// The separator stands at marks[1] and the values follow it up to marks[2]. An empty slot adds no
// text but still gets its separator, so the number of separators is always one less than the
// number of slots.
void join_list(Scalar *subject, i32 *marks) {
    i32 m1 = marks[1], m2 = marks[2];
    i32 n = m2 - m1;
    Scalar *separator = slot(m1);
    u32 slen;
    const char *sep = scalar_text(separator, &slen);
    if (n <= 0) {
        scalar_set_text(subject, "", 0);
        scalar_set_magic(subject);
        return;
    }
    // Sized once from the exact total, when it fits at all.
    u64 total = (u64)slen * (u64)(n - 1);
    // For "a", "bc" and "d" joined by ", " the total is 2 * 2 + 4 = 8, and the room asked for is 9
    // with the closing null byte.
    for (i32 k = m1 + 1; k <= m2; k++)
        if (slot(k)) total += scalar_length(slot(k));
    // A total past the limit still takes the full buffer at once: the appends then run
    // up to the limit without reallocating piece by piece, and the one that crosses it
    // stops the program with the size it asked for.
    u32 room = total < TEXT_SIZE_LIMIT ? (u32)total + 1 : TEXT_SIZE_LIMIT;
    if (subject->size < room) scalar_grow(subject, room);
    Scalar *first = slot(m1 + 1);
    if (first)
        scalar_copy(subject, first);
    else
        scalar_set_text(subject, "", 0);
    for (i32 k = m1 + 2; k <= m2; k++) {
        if (slen) scalar_append_text(subject, sep, slen);
        if (slot(k)) scalar_append_scalar(subject, slot(k));
    }
    scalar_set_magic(subject);
}

// The array and hash lvalue markers of LARRAY and LHASH (their flags are all clear, so a
// fast-search string's position byte never reads as one).
static bool is_marker(Scalar *s, u8 state) {
    return !s->flags && !s->number_valid && s->state == state;
}

void chop_value(Scalar *target, Scalar *s) {
    if (!s) return;
    if (is_marker(s, STATE_ARRAY_LVALUE)) {
        Array *a = symbol_array_of(static_cast<Symbol *>(s->value.pointer));
        // Each element overwrites the target in turn, so after an array or hash it holds the
        // character removed from the element visited last. Null elements return at once and leave
        // it alone.
        for (i32 i = 0; i <= a->fill; i++) chop_value(target, a->elements[i]);
        return;
    }
    if (is_marker(s, STATE_HASH_LVALUE)) {
        Hash *h = symbol_hash_of(static_cast<Symbol *>(s->value.pointer));
        hash_iter_init(h);
        while (HashEntry *e = hash_iter_next(h)) chop_value(target, hash_iter_value(h, e));
        return;
    }
    scalar_to_string(s);
    if (!s->text || s->length == 0) {
        scalar_set_text(target, "", 0);
        return;
    }
    // The last character must reach the target before the text is shortened, because the next
    // steps overwrite it with the null byte.
    scalar_set_text(target, s->text + s->length - 1, 1);
    // The undefined value is one Scalar shared by the whole program and must not be modified.
    if (s == &scalar_undef) return;
    // The state byte of a fast-search string holds a position. Once the flags below drop the
    // fast-search mark, that byte would be read as an ordinary state, so it is reset first.
    if (s->flags & SCALAR_FAST_SEARCH) s->state = STATE_NORMAL;
    s->text[--s->length] = '\0';
    s->flags = SCALAR_TEXT_VALID;
    s->number_valid = 0;
    scalar_set_magic(s);
}

void string_bit_op(int code, Scalar *subject, Scalar *l, Scalar *r) {
    u32 llen, rlen;
    const char *lt = scalar_text(l, &llen);
    const char *rt = scalar_text(r, &rlen);
    // The common length bounds the bytewise loop. AND ends there; OR and XOR then append the rest
    // of the longer operand unchanged, as if the shorter one were padded with zero bytes. "AB" | "
    // " gives "aB".
    u32 n = llen < rlen ? llen : rlen;
    // Both operands may be the subject itself: work on copies.
    char *a = copy_string_n(lt, llen), *b = copy_string_n(rt, rlen);
    scalar_grow(subject, n + 1);
    for (u32 i = 0; i < n; i++) {
        u8 x = (u8)a[i], y = (u8)b[i];
        subject->text[i] = (char)(code == OP_BIT_AND ? x & y : code == OP_XOR ? x ^ y : x | y);
    }
    subject->length = (u16)n;
    subject->text[n] = '\0';
    if (subject->flags & SCALAR_FAST_SEARCH) subject->state = STATE_NORMAL;
    subject->flags = SCALAR_TEXT_VALID;
    subject->number_valid = 0;
    if (code != OP_BIT_AND) {
        // At most one of these two appends runs, since n equals the shorter length.
        if (llen > n) scalar_append_text(subject, a + n, llen - n);
        if (rlen > n) scalar_append_text(subject, b + n, rlen - n);
    }
    mem_free(a);
    mem_free(b);
    scalar_set_magic(subject);
}

// ---------------------------------------------------------------------------------------
// Arrays, hashes and lists

i32 take_slice(Symbol *sym, Scalar *subject, int kind, bool lvalue, int context, i32 *marks) {
    i32 m1 = marks[1], m2 = marks[2], m3 = marks[3];
    Array *a = kind == 1 ? symbol_array_of(sym) : nullptr;
    Hash *h = kind == 0 ? symbol_hash_of(sym) : nullptr;
    int magic = h && lvalue ? hash_element_magic(sym, h) : 0;
    // One subscript value to its element. A list slice indexes the list values that
    // follow the subscripts on the stack, without counting from the end.
    auto fetch = [&](Scalar *v) -> Scalar * {
        if (!v) return &scalar_undef;
        if (kind == 2) {
            // Subscripts lie from m1 + 1 to m2 and the list values from m2 + 1 to m3, so subscript
            // $[ maps to m2 + 1. The sum is kept in 64 bits so that an extreme subscript cannot
            // wrap into the valid span.
            i64 index = (i64)number_to_int32(scalar_to_number(v)) - array_base + m2 + 1;
            if (index <= m2 || index > m3 || !slot((i32)index)) return &scalar_undef;
            return slot((i32)index);
        }
        if (kind == 1) return array_element(a, scalar_to_number(v), lvalue);
        u32 len;
        const char *k = scalar_text(v, &len);
        Scalar *e = hash_fetch(h, k, len, lvalue);
        // The shared undefined value must not get magic, or every user of it would carry this
        // hash's element magic.
        if (magic && e && e != &scalar_undef) scalar_attach_magic(e, sym, magic, k, len);
        if (!lvalue) e = symbol_read_as_value(e);
        return e ? e : &scalar_undef;
    };
    (void)subject;
    if (context == CONTEXT_LIST) {
        // Results move down one slot, over the operand at m1. Each write goes to a slot whose
        // subscript was already read, and none reaches the list values above m2. With m1 = 1 and
        // m2 = 3 the results fill slots 1 and 2, and 2 is returned as the new top.
        for (i32 k = m1 + 1; k <= m2; k++) slot(k - 1) = fetch(slot(k));
        return m2 - 1;
    }
    // In scalar context only the last subscript is looked up; the earlier ones create or fetch
    // nothing.
    slot(m1) = m1 == m2 ? &scalar_undef : fetch(slot(m2));
    return m1;
}

// The array gets new Scalars of its own, never the ones on the stack, so later changes to a pushed
// variable do not show in it. An empty slot still adds an element.
Scalar *push_values(Array *a, i32 *marks) {
    Scalar *last = &scalar_undef;
    for (i32 k = marks[1] + 1; k <= marks[2]; k++) {
        Scalar *s = scalar_new(0);
        if (slot(k)) scalar_copy(s, slot(k));
        array_push(a, s);
        last = s;
    }
    return last;
}

void unshift_values(Array *a, i32 *marks) {
    i32 n = marks[2] - marks[1];
    // The room is opened once for all n values, and the loop then fills indexes 0 to n - 1, which
    // keeps the values in their order.
    array_unshift(a, n);
    for (i32 i = 0; i < n; i++) {
        Scalar *s = scalar_new(0);
        if (slot(marks[1] + 1 + i)) scalar_copy(s, slot(marks[1] + 1 + i));
        array_store(a, i, s);
    }
}

i32 repeat_list(i32 *marks) {
    i32 m0 = marks[0], m1 = marks[1];
    i32 items = m1 - m0;
    // The count is read before any copying, since the repeated items are written over the slots
    // above marks[1], where it stands.
    i32 count = number_to_int16(scalar_to_number(slot(marks[2])));
    if (count <= 0 || items <= 0) return m0;
    // Counted wide: a product beyond the stack's reach stops with the allocation message.
    i64 total = (i64)items * count;
    if (total >= INT32_MAX - 256) allocation_too_large((unsigned long)total);
    Scalar **st = stack_grow(m0, (i32)total);
    if (count > 1) {
        // Pointers are repeated, not Scalars: 2 items times 3 fill 6 slots with only 2 distinct
        // Scalars. None of them may pass for a temporary that belongs to a single slot.
        for (i32 k = m0 + 1; k <= m1; k++)
            if (st[k]) st[k]->flags &= (u8)~SCALAR_TEMP;  // the same Scalar stands again
        for (i32 c = 1; c < count; c++)
            memcpy(st + m0 + 1 + (i64)c * items, st + m0 + 1, (size_t)items * sizeof(Scalar *));
    }
    return m0 + (i32)total;
}

i32 do_range(int context, i32 *marks) {
    if (context != CONTEXT_LIST) fatal_error("panic: do_range");
    i32 m0 = marks[0];
    Scalar *lo = slot(m0 + 1), *hi = slot(m0 + 2);
    i32 top = m0;
    bool numeric = !lo || lo->number_valid || !lo->flags ||
                   (looks_like_number(lo) && !(lo->length && lo->text[0] == '0'));
    // A lower bound such as "01" looks like a number but begins with a zero, so it takes the
    // string branch, where "01" .. "03" keeps its leading zeros. A bound that already has a valid
    // number is always numeric.
    if (numeric) {
        i32 i = number_to_int16(scalar_to_number(lo));
        i32 end = number_to_int16(scalar_to_number(hi));
        if (end >= i) stack_grow(m0, end - i + 1);
        for (i32 v = i; v <= end; v++) {
            // Every value needs a Scalar of its own, as a caller may keep or change each one
            // separately.
            Scalar *t = scalar_temp_copy(&scalar_no);
            scalar_set_number(t, v);
            slot(++top) = t;
        }
        return top;
    }
    Scalar *limit = scalar_temp_copy(hi);
    const char *t = scalar_to_string(limit);
    Scalar *v = scalar_temp_copy(lo);
    scalar_to_string(v);
    // The walk also stops when the text grows longer than the limit, or when the increment turns
    // it into a number, so an end that is never met cannot run on forever. "b" .. "a" yields "b"
    // to "z" and stops at "aa".
    while (!v->number_valid && v->length <= limit->length && strcmp(v->text, t) != 0) {
        top = stack_push(top, v);
        v = scalar_mark_temp(scalar_duplicate(v));
        scalar_increment(v);
    }
    // The loop leaves before pushing a value equal to the limit, so the end of the range is added
    // here.
    if (v->flags && v->text && strcmp(v->text, t) == 0) top = stack_push(top, v);
    return top;
}

i32 range_into_array(OpNode *node, i32 *marks) {
    i32 m0 = marks[0];
    stack_grow(m0, 2);
    slot(m0 + 1) = node->arg[1].p.str;
    slot(m0 + 2) = node->arg[2].p.str;
    i32 top = do_range(CONTEXT_LIST, marks);
    // The constants can go now because do_range leaves only copies of them on the stack.
    scalar_free(node->arg[1].p.str);
    scalar_free(node->arg[2].p.str);
    node->arg[2].p.any = nullptr;
    node->arg[2].kind = A_NULL;
    Symbol *sym = symbol_generate();
    Array *a = symbol_array_of(sym);
    // The array needs lasting duplicates: the values on the stack are temporaries. This first run
    // still returns those stack values, and later runs read the array through the rewritten node.
    for (i32 i = 0; i < top - m0; i++) array_store(a, i, scalar_duplicate(slot(m0 + 1 + i)));
    node->op = OP_ARRAY;
    node->count = 1;
    node->arg[1].p.sym = sym;
    node->arg[1].kind = A_STAB | A_HELD;
    return top;
}

bool flip_test(Operand &op, Scalar *value) {
    if (operand_kind(op) != A_LITERAL) return scalar_truth(value);
    FileHandle *fh = last_read_handle ? symbol_file_handle(last_read_handle) : nullptr;
    return fh && number_to_int32(scalar_to_number(value)) == fh->line_number;
}

void undefine_value(Scalar *s) {
    // The shared constants, and the value of the underscore Symbol below, are left as they are.
    if (s == &scalar_undef || s == &scalar_yes || s == &scalar_no) return;
    if (s == symbol_value(underscore_symbol())) return;
    if (s->text) {
        scalar_undo_cut(s);
        mem_free(s->text);
        s->text = nullptr;
        s->size = 0;
    }
    s->length = 0;
    s->state = STATE_NORMAL;
    s->flags = 0;
    s->number_valid = 0;
    scalar_set_magic(s);
}

// ---------------------------------------------------------------------------------------
// Loop jumps and messages

void record_return(i32 *marks) {
    // A null last_result tells readers of the record that the value is a list, found at
    // last_result_base with last_result_count entries. Otherwise the single value is in
    // last_result, and for a plain return it is undefined.
    if (current_frame && current_frame->wants_list) {
        last_result = nullptr;
        last_result_base = marks[1];
        last_result_count = marks[2] > marks[1] ? marks[2] - marks[1] : 0;
        return;
    }
    i32 last = marks[2] > marks[1] ? marks[2] : marks[0];
    last_result = scalar_temp_copy(last > marks[0] ? slot(last) : &scalar_undef);
    last_result_count = 0;
}

static i32 jump_target(int code, const char *label) {
    i32 target = loop_find_target(label);
    if (code == OP_LAST && !last_result) {
        // A list value is moved down to where the loop's values begin.
        i32 depth = loop_stack[target].value_depth;
        // The copies are made before any unwinding restores locals, which could change the Scalars
        // the list names. The stack vector is taken from stack_grow because growing may move it.
        if (last_result_count > 0) {
            Scalar **st = stack_grow(depth, last_result_count);
            for (i32 j = 1; j <= last_result_count; j++)
                st[depth + j] = scalar_temp_copy(st[last_result_base + j]);
        }
        last_result_base = depth;
    }
    return target;
}

void loop_jump(int code, const char *label) { unwind_to(jump_target(code, label), code); }

bool loop_jump_passing(int code, const char *label) {
    i32 target = jump_target(code, label);
    // When the jump cannot be left pending, the call below unwinds and does not come back, so
    // callers see only true.
    if (jump_leave_pending(target, code)) return true;
    unwind_to(target, code);
}

const char *message_text(Scalar *subject, i32 *marks, const char *default_text) {
    const char *text;
    // A single value is used directly and the subject stays untouched. Any other count goes
    // through join_list, which gives an empty text for no values and so leads to the default. The
    // returned text belongs to the Scalar it came from and lasts only as long as that text does.
    if (marks[2] - marks[1] == 1) {
        text = scalar_to_string(slot(marks[2]));
    } else {
        join_list(subject, marks);
        text = scalar_to_string(subject);
    }
    return text && *text ? text : default_text;
}

// ---------------------------------------------------------------------------------------
// Printing

Symbol *handle_symbol(OpNode *node, Scalar *value) {
    Operand &op = node->arg[1];
    if (node->count < 1 || operand_kind(op) == A_NULL) return nullptr;  // the default
    if (operand_kind(op) == A_WORD) return op.p.sym;
    // The glob test must precede the lookup by name, which would otherwise treat the value's text
    // as the name of a handle and create a Symbol for it.
    if (Symbol *sym = glob_value_symbol(value)) return sym;  // a *name value: its Symbol
    return symbol_lookup(scalar_to_string(value), SYMBOL_CREATE);
}

Scalar *select_output(Scalar *subject, Symbol *handle) {
    // The old handle's name is taken before the switch below, so a caller can restore it by
    // selecting that name again.
    if (default_output_symbol)
        symbol_full_name(subject, default_output_symbol);
    else
        scalar_set_text(subject, "", 0);
    if (handle) {
        // The reference makes a new FileHandle land in the Symbol itself, not just in a local
        // variable.
        FileHandle *&fh = symbol_file_handle(handle);
        if (!fh) fh = filehandle_new();
        default_output_symbol = handle;
        current_output_symbol = handle;
        current_output = fh;
    }
    scalar_set_magic(subject);
    return subject;
}

// ---------------------------------------------------------------------------------------
// reset

// Empties the scalar, array and hash of every Symbol of the table whose name starts with
// the byte c.
static void reset_names_starting(SymbolTable *table, int c) {
    if (!table->buckets) return;
    // Only one chain is walked, which relies on symbol tables choosing the bucket from the first
    // byte of the name. Different bytes can share a chain: with max at 63, 'a' (97) and '!' (33)
    // both give 33, hence the comparison of the first byte below.
    for (HashEntry *e = table->buckets[c & table->max]; e; e = e->next) {
        Symbol *sym = e->value;
        if (!is_symbol(sym) || e->key_length == 0 || u8(e->key[0]) != c) continue;
        if (Scalar *v = symbol_value(sym)) {
            v->length = 0;
            v->number_valid = 0;
            if (v->text) v->text[0] = '\0';
        }
        array_clear(symbol_array(sym));
        Hash *h = symbol_hash(sym);
        // Package tables stay: emptying one would free Symbols that compiled code uses.
        if (h && h->coefficients != 0) {
            hash_clear(h, false);
            // The process environment is a separate store, so it is emptied along with the hash
            // that mirrors it.
            if (env_symbol && h == symbol_hash(env_symbol)) environment_clear();
        }
    }
}

void reset_variables(const char *list, SymbolTable *table) {
    if (!table) return;
    if (!list || !*list) {
        for (SearchPattern *p = table->patterns; p; p = p->next) p->flags &= ~PAT_SPENT;
        return;
    }
    const u8 *s = reinterpret_cast<const u8 *>(list);
    while (*s) {
        int lo = *s, hi = *s;
        // A dash counts as a range only with a byte after it: "a-cx" covers a, b, c and x, while
        // "a-" names a and the dash itself. A reversed range such as "c-a" resets nothing.
        if (s[1] == '-' && s[2]) {
            hi = s[2];
            s += 3;
        } else {
            s++;
        }
        for (int c = lo; c <= hi; c++) reset_names_starting(table, c);
    }
}
