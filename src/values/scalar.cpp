// The Scalar record: allocation and the free list, the temporaries list, text and number
// conversions, assignment, appending, the string increment and the line reader.
// Invariants: a non-zero flags byte means the text is valid and NUL-terminated; state 1
// (front cut, never on a fast-search string) means the block starts value.count bytes
// before text; state 255 marks a record on the free list; scalar_undef is never changed.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "front/free.h"
#include "platform/platform.h"
#include "values/values.h"

static char yes_text[2] = "1";
static char no_text[1] = "";
static char empty_text[1] = "";

Scalar scalar_undef;
Scalar scalar_yes = {yes_text, sizeof yes_text, {}, 1, nullptr, SCALAR_TEXT_VALID, 0, 0, 0};
Scalar scalar_no = {no_text, sizeof no_text, {}, 0, nullptr, SCALAR_TEXT_VALID, 0, 0, 0};

Scalar **temps;
i32 temps_top = -1;
i32 temps_base = -1;
static i32 temps_capacity;

static char newline_separator[] = "\n";
InputSeparator record_separator = {newline_separator, 1, '\n', false};

static Scalar *free_list;

// Buffers below this size stay with a freed record for its next use.
constexpr u16 KEPT_BUFFER_SIZE = 128;
// Room for any number printed with "%.20g".
constexpr u32 NUMBER_TEXT_SIZE = 30;
// The line reader hands its input over in chunks of at most this many bytes.
constexpr u32 READ_CHUNK = 8189;

static bool is_shared(const Scalar *s) {
    return s == &scalar_undef || s == &scalar_yes || s == &scalar_no;
}

static bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The state byte of a fast-search string holds its rarest position, not a cut.
static bool has_cut(const Scalar *s) {
    return s->state == STATE_CUT && !(s->flags & SCALAR_FAST_SEARCH);
}

// Called before the flags byte is replaced: the rarest position kept in the state byte of
// a fast-search string would otherwise read as a front cut.
static void drop_search_state(Scalar *s) {
    if (s->flags & SCALAR_FAST_SEARCH) s->state = STATE_NORMAL;
}

// A text that now stands on its own: no number, no search data, not temporary.
static void mark_new_text(Scalar *s) {
    drop_search_state(s);
    s->number_valid = 0;
    s->flags = SCALAR_TEXT_VALID;
}

void scalar_undo_cut(Scalar *s) {
    if (!has_cut(s)) return;
    u32 cut = (u32)s->value.count;
    char *block = s->text - cut;
    memmove(block, s->text, (size_t)s->length + 1);
    s->text = block;
    s->size = (u16)(s->size + cut);
    s->value.count = 0;
    s->state = STATE_NORMAL;
}

// Where p lies inside s's text block, as an offset from the text, or -1: a source inside
// the block must be found again after the block moves.
static i64 offset_in_block(const Scalar *s, const char *p) {
    if (!p || !s->text || p < s->text || p >= s->text + s->size) return -1;
    return p - s->text;
}

// Sizes are summed wide, so that a total above 65535 reaches the size check instead of
// wrapping around.
static char *grow_to(Scalar *s, u64 m) {
    if (m > TEXT_SIZE_LIMIT) allocation_too_large((unsigned long)m);
    return scalar_grow(s, (u32)m);
}

Scalar *scalar_new(u32 n) {
    Scalar *s = free_list;
    if (s) {
        if (internal_checks && s->state != STATE_FREE) {
            free_list = s->magic;  // off the list first: the message needs Scalars too
            fatal_error("panic: the free list holds a Scalar in use");
        }
        free_list = s->magic;
        s->magic = nullptr;
        s->state = STATE_NORMAL;
        s->value.count = 0;
        s->magic_kind = 0;
    } else {
        s = (Scalar *)mem_calloc(1, sizeof(Scalar));
    }
    if (n > 0 && s->size < (u64)n + 1) grow_to(s, (u64)n + 1);  // a recycled buffer may do
    return s;
}

char *scalar_extend_slow(Scalar *t, u64 n) {
    u64 need = (u64)t->length + n + 1;
    if (need > t->size) {
        if (need > TEXT_SIZE_LIMIT) allocation_too_large((unsigned long)need);
        u64 want = (u64)t->size * 2;
        if (want < need) want = need;
        if (want < 64) want = 64;
        if (want > TEXT_SIZE_LIMIT) want = TEXT_SIZE_LIMIT;
        scalar_grow(t, (u32)want);
    }
    return t->text + t->length;
}

Scalar *scalar_make(const char *text, u32 length) {
    if (!text) text = "";
    if (length == 0) length = (u32)strlen(text);
    Scalar *s = scalar_new(length);
    scalar_set_text(s, text, length);
    return s;
}

Scalar *scalar_make_number(double x) {
    Scalar *s = scalar_new(0);
    scalar_set_number(s, x);
    return s;
}

char *scalar_grow(Scalar *s, u32 m) {
    if (m > TEXT_SIZE_LIMIT) allocation_too_large(m);
    if (has_cut(s)) {
        scalar_undo_cut(s);
        // A text eaten from the front and appended at the end would otherwise be copied
        // back on every append: leave room for ten times the missing amount again.
        if (m > s->size) {
            i64 generous = 11 * (i64)m - 10 * (i64)s->length;
            if (generous > TEXT_SIZE_LIMIT) generous = TEXT_SIZE_LIMIT;
            if (generous > m) m = (u32)generous;
        }
    }
    if (s->size >= m) return s->text;
    s->text = (char *)mem_realloc(s->text, m);
    s->size = (u16)m;
    return s->text;
}

// Whole numbers below 2^53 are what scripts print most (counters, sums, subscripts):
// "%.20g" writes them as their plain digits, which are made here without the host's
// formatting. Negative zero, which prints as -0, goes to the host.
static int format_whole(char *buf, size_t size, double x) {
    if (!(x > -9007199254740992.0 && x < 9007199254740992.0) || x != (double)(i64)x ||
        (x == 0 && std::signbit(x)))
        return -1;
    i64 v = (i64)x;
    u64 m = v < 0 ? (u64)-v : (u64)v;
    char digits[20];
    int n = 0;
    do {
        digits[n++] = (char)('0' + m % 10);
        m /= 10;
    } while (m);
    size_t need = (size_t)n + (v < 0) + 1;
    if (need > size) return -1;
    char *p = buf;
    if (v < 0) *p++ = '-';
    while (n) *p++ = digits[--n];
    *p = '\0';
    return (int)(p - buf);
}

int scalar_format_number(char *buf, size_t size, double x) {
    int whole = format_whole(buf, size, x);
    if (whole >= 0) return whole;
    int saved = errno;
    int n = snprintf(buf, size, "%.20g", x);
    errno = saved;
    if (n < 0) n = 0;
    if (size > 0 && (size_t)n >= size) n = (int)(size - 1);
    return n;
}

static void warn_uninitialized() {
    if (warnings_enabled) warn_message("Use of uninitialized variable");
}

char *scalar_to_string_slow(Scalar *s) {
    if (!s) return empty_text;
    if (s->flags && s->text) return s->text;
    if (s->number_valid) {
        scalar_grow(s, NUMBER_TEXT_SIZE);
        s->length = (u16)scalar_format_number(s->text, s->size, s->value.number);
    } else {
        if (s == &scalar_undef) return scalar_no.text;
        warn_uninitialized();
        scalar_grow(s, NUMBER_TEXT_SIZE);
        s->length = 0;
    }
    s->text[s->length] = '\0';
    drop_search_state(s);
    s->flags = SCALAR_TEXT_VALID;
    return s->text;
}

// Length of the longest prefix of t that reads as a decimal number: white space, sign,
// digits with an optional point, an exponent with at least one digit. 0 if there is none.
static size_t number_prefix(const char *t, size_t n) {
    size_t i = 0;
    while (i < n && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) i++;
    if (i < n && (t[i] == '+' || t[i] == '-')) i++;
    size_t digits = 0;
    while (i < n && is_digit(t[i])) i++, digits++;
    if (i < n && t[i] == '.') {
        i++;
        while (i < n && is_digit(t[i])) i++, digits++;
    }
    if (digits == 0) return 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (t[j] == '+' || t[j] == '-')) j++;
        if (j < n && is_digit(t[j])) {
            while (j < n && is_digit(t[j])) j++;
            i = j;
        }
    }
    return i;
}

// The host conversion is applied to a private copy of the numeric prefix only: it would
// otherwise also read hexadecimal and "inf"/"nan" spellings that are not numbers here.
static double text_to_number(const char *t, size_t n) {
    size_t len = number_prefix(t, n);
    if (len == 0) return 0;
    // A whole number of up to 15 digits, the common case of fields and counters, is exact
    // in a double: its digits give the same value the host conversion would.
    size_t i = 0;
    while (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r')) i++;
    bool negative = t[i] == '-';
    if (t[i] == '+' || t[i] == '-') i++;
    size_t first = i;
    u64 whole = 0;
    while (i < len && is_digit(t[i])) whole = whole * 10 + u64(t[i++] - '0');
    if (i == len && len - first <= 15) return negative ? -double(whole) : double(whole);
    char small[64];
    char *copy = len < sizeof small ? small : (char *)mem_alloc(len + 1);
    memcpy(copy, t, len);
    copy[len] = '\0';
    int saved = errno;
    double x = strtod(copy, nullptr);
    errno = saved;
    if (copy != small) mem_free(copy);
    return x;
}

double scalar_to_number_slow(Scalar *s) {
    if (!s) return 0;
    if (s->number_valid) return s->value.number;
    scalar_undo_cut(s);
    double x = 0;
    if (s->text && s->flags) {
        x = text_to_number(s->text, s->length);
    } else {
        if (s == &scalar_undef) return 0;
        warn_uninitialized();
    }
    s->value.number = x;
    s->number_valid = 1;
    return x;
}

u32 scalar_length(Scalar *s) {
    if (!s) return 0;
    scalar_to_string(s);
    return s->text ? s->length : 0;
}

void scalar_set_text(Scalar *s, const char *t, u32 n) {
    if (s == &scalar_undef) return;
    i64 inside = offset_in_block(s, t);
    grow_to(s, (u64)n + 1);
    if (t && n) memmove(s->text, inside >= 0 ? s->text + inside : t, n);
    s->length = (u16)n;
    s->text[n] = '\0';
    mark_new_text(s);
}

void scalar_set_string(Scalar *s, const char *t) { scalar_set_text(s, t, t ? (u32)strlen(t) : 0); }

void scalar_set_number_slow(Scalar *s, double x) {
    if (s == &scalar_undef) return;
    scalar_undo_cut(s);
    drop_search_state(s);
    s->flags = 0;
    s->value.number = x;
    s->state = STATE_NORMAL;
    s->number_valid = 1;
}

// The 'X' record of a *name copy: what makes it one (its bytes never do).
static bool has_glob_mark(const Scalar *s) { return s->magic && s->magic->magic_kind == 'X'; }

static void drop_glob_mark(Scalar *s) {
    if (!has_glob_mark(s)) return;
    scalar_free(s->magic);
    s->magic = nullptr;
}

// d = a *name value (sym, or a copy of it). A Symbol becomes an alias: it takes sym's body,
// whose slots then have two users (both bodies are marked shared), and the store action that
// follows finds the body noted. Any other value takes the text "*package'name" and, unless
// it has magic of its own, an 'X' record naming sym and holding that text: the value stays
// a *name value while its text is that one.
static void copy_glob_value(Scalar *d, Symbol *sym) {
    if (is_symbol_scalar(d)) {
        if (d != sym) {
            symbol_body(sym)->symbol_flags |= SYMBOL_SHARED;
            scalar_undo_cut(d);
            scalar_set_text(d, sym->text, SYMBOL_BODY_SIZE);
            d->value = sym->value;
            symbol_body(d)->symbol_flags |= SYMBOL_SHARED;
        }
        symbol_note_placed_body(d);
        return;
    }
    scalar_undo_cut(d);
    symbol_glob_text(d, sym);
    drop_glob_mark(d);
    if (!d->magic) scalar_attach_magic(d, sym, 'X', d->text, d->length);
}

void scalar_copy_slow(Scalar *d, Scalar *s) {
    if (d == s || d == &scalar_undef) return;
    if (Symbol *sym = glob_value_symbol(s)) {
        copy_glob_value(d, sym);
        return;
    }
    drop_glob_mark(d);  // any other value is plain, whatever it was before
    if (!s) {
        drop_search_state(d);
        d->flags = 0;
        d->number_valid = 0;
        return;
    }
    if (s->flags) {
        if (s->flags & SCALAR_TEMP) {
            // The temporary dies at the end of the statement: take its buffer instead of
            // copying it, and leave it the old one, which it keeps for its next use as a
            // freed record would.
            scalar_undo_cut(d);
            char *old = d->text;
            u16 old_size = d->size;
            d->text = s->text;
            d->size = s->size;
            d->length = s->length;
            d->state = s->state;
            d->flags = (u8)(s->flags & ~SCALAR_TEMP);
            if (old) old[0] = '\0';
            s->text = old;
            s->size = old_size;
            s->length = 0;
            s->flags = 0;
            s->state = STATE_NORMAL;
        } else {
            scalar_undo_cut(d);
            scalar_set_text(d, s->text, s->length);
        }
        d->number_valid = s->number_valid;
        d->value = s->value;
    } else if (s->number_valid) {
        scalar_set_number(d, s->value.number);
    } else {
        scalar_undo_cut(d);
        drop_search_state(d);
        d->value = s->value;
        d->flags = 0;
        d->number_valid = 0;
    }
}

void scalar_set_truth(Scalar *d, bool v) {
    // A plain record with room for "1" is written in place: what the copy would do.
    if (d->state != STATE_NORMAL || (d->flags & SCALAR_FAST_SEARCH) || d->size < 2 ||
        d == &scalar_undef) {
        scalar_copy_slow(d, v ? &scalar_yes : &scalar_no);
        return;
    }
    d->text[0] = v ? '1' : '\0';
    d->text[1] = '\0';
    d->length = v ? 1 : 0;
    d->flags = SCALAR_TEXT_VALID;
    d->number_valid = 0;
    d->value = scalar_yes.value;
}

void scalar_take(Scalar *d, Scalar *s) {
    if (!s || d == s) return;
    if (is_shared(s)) {  // never released: hand over a copy instead
        scalar_copy(d, s);
        return;
    }
    if (d == &scalar_undef) {
        scalar_free(s);
        return;
    }
    scalar_undo_cut(d);
    scalar_undo_cut(s);
    drop_search_state(d);
    char *old = d->text;
    u16 old_size = d->size;
    d->text = s->text;
    d->size = s->size;
    d->length = s->length;
    d->flags = s->flags;
    d->number_valid = s->number_valid;
    d->value = s->value;
    if (s->flags & SCALAR_FAST_SEARCH) d->state = s->state;
    // A *name copy's mark goes with its text; a value that was one is plain text now.
    drop_glob_mark(d);
    if (has_glob_mark(s) && !d->magic) {
        d->magic = s->magic;
        s->magic = nullptr;
    }
    // The record goes back to the free list with d's old buffer, as a freed one would (a
    // restored local or a finished substitution would otherwise cost two allocations).
    s->text = old;
    s->size = old_size;
    s->length = 0;
    s->flags = 0;
    s->number_valid = 0;
    s->state = STATE_NORMAL;
    scalar_free(s);
}

void scalar_cut_front(Scalar *s, char *p) {
    if (!p || !s->flags || s == &scalar_undef) return;
    u32 d = (u32)(p - s->text);
    bool cut = has_cut(s);
    drop_search_state(s);
    s->size = (u16)(s->size - d);
    s->length = (u16)(s->length - d);
    s->text = p;
    if (cut) {
        s->value.count += d;
    } else {
        s->value.count = d;
        s->state = STATE_CUT;
    }
    s->number_valid = 0;
    s->flags = SCALAR_TEXT_VALID;
}

void scalar_append_text(Scalar *s, const char *t, u32 n) {
    if (!t || s == &scalar_undef) return;
    scalar_to_string(s);
    i64 inside = offset_in_block(s, t);
    grow_to(s, (u64)s->length + n + 1);
    if (n) memmove(s->text + s->length, inside >= 0 ? s->text + inside : t, n);
    s->length = (u16)(s->length + n);
    s->text[s->length] = '\0';
    mark_new_text(s);
}

void scalar_append_string(Scalar *s, const char *t) {
    if (t) scalar_append_text(s, t, (u32)strlen(t));
}

void scalar_append_scalar(Scalar *d, Scalar *s) {
    if (!s) return;
    const char *t = scalar_to_string(s);
    scalar_append_text(d, t, s->text ? s->length : 0);
}

const char *scalar_append_until(Scalar *s, const char *from, const char *end, int delim,
                                const char *keep) {
    u32 base = s->flags ? s->length : 0;
    grow_to(s, (u64)base + (u64)(end - from) + 1);
    mark_new_text(s);
    char *to = s->text + base;
    const char *p = from;
    for (; p < end; p++) {
        if (*p == '\\' && p + 1 < end && (u8)delim != '\\') {
            char next = p[1];
            bool keep_backslash = keep ? next != '\0' && strchr(keep, next) != nullptr
                                       : (u8)next != (u8)delim && next != '\\';
            if (keep_backslash) *to++ = '\\';
            *to++ = next;
            p++;
            continue;
        }
        if ((u8)*p == (u8)delim) break;
        *to++ = *p;
    }
    *to = '\0';
    s->length = (u16)(to - s->text);
    return p;
}

static void copy_bytes(char *to, const char *from, u32 n) {
    if (n) memcpy(to, from, n);
}

void str_insert(Scalar *s, u32 offset, u32 len, const char *t, u32 tlen) {
    if (s == &scalar_undef) return;
    scalar_to_string(s);
    if ((u64)offset + len > s->length) fatal_error("panic: str_insert");
    // A replacement taken from the text itself would be overwritten by the moves below.
    char *own = nullptr;
    if (offset_in_block(s, t) >= 0) {
        own = (char *)mem_alloc(tlen);
        memcpy(own, t, tlen);
        t = own;
    }
    mark_new_text(s);
    i64 i = (i64)tlen - len;
    if (i > 0) {
        grow_to(s, (u64)(s->length + i + 1));
        char *at = s->text + offset;
        memmove(at + tlen, at + len, s->length - offset - len + 1);
        copy_bytes(at, t, tlen);
        s->length = (u16)(s->length + i);
    } else if (i == 0) {
        copy_bytes(s->text + offset, t, tlen);
    } else {
        u32 shrink = (u32)-i;
        u32 after = s->length - offset - len;
        if (offset > after) {
            copy_bytes(s->text + offset, t, tlen);
            memmove(s->text + offset + tlen, s->text + offset + len, after + 1);
            s->length = (u16)(s->length - shrink);
        } else {
            // Fewer bytes in front: move those up and cut the front, leaving the tail.
            memmove(s->text + shrink, s->text, offset);
            copy_bytes(s->text + shrink + offset, t, tlen);
            scalar_cut_front(s, s->text + shrink);
        }
    }
    if (own) mem_free(own);
    if (s->magic) magic_set(s->magic, s);
}

void scalar_attach_magic(Scalar *s, Symbol *sym, int kind, const char *key, u32 n) {
    if (s->magic || s == &scalar_undef) return;
    Scalar *m = scalar_new(n);
    if (key) scalar_set_text(m, key, n);
    m->value.pointer = sym;
    m->magic_kind = (u8)kind;
    s->magic = m;
}

void scalar_free(Scalar *s) {
    if (!s || is_shared(s) || s->state == STATE_FREE) return;
    if (has_cut(s)) scalar_undo_cut(s);
    // Marked first, so that freeing the magic record or the tree cannot free s again.
    s->state = STATE_FREE;
    if (s->magic) {
        scalar_free(s->magic);
        s->magic = nullptr;
    }
    if ((s->flags & SCALAR_INTERP) && !s->number_valid && s->value.pointer)
        free_expression((OpNode *)s->value.pointer);
    if (s->size < KEPT_BUFFER_SIZE) {
        if (s->text) s->text[0] = '\0';
    } else {
        mem_free(s->text);
        s->text = nullptr;
        s->size = 0;
    }
    s->length = 0;
    s->number_valid = 0;
    s->flags = 0;
    s->value.count = 0;
    s->magic = free_list;
    free_list = s;
}

Scalar *scalar_duplicate(Scalar *s) {
    if (!s) return nullptr;
    if (s->state == STATE_FREE) {
        warn_message("semi-panic: attempt to dup freed string");
        return nullptr;
    }
    scalar_undo_cut(s);
    Scalar *d = scalar_new(0);
    char *buffer = d->text;
    u16 buffer_size = d->size;
    *d = *s;
    if (s->size > 0) {
        if (buffer_size < s->size) {
            mem_free(buffer);
            buffer = (char *)mem_alloc(s->size);
        }
        memcpy(buffer, s->text, s->size);
        d->text = buffer;
    } else {
        mem_free(buffer);
        d->text = nullptr;
    }
    // One owner each: the magic record and a compiled tree stay with the original.
    d->magic = nullptr;
    d->flags &= (u8)~(SCALAR_TEMP | SCALAR_INTERP);
    return d;
}

void scalar_increment(Scalar *s) {
    if (!s || s == &scalar_undef) return;
    if (s->number_valid) {
        scalar_set_number(s, s->value.number + 1);
        return;
    }
    if (!s->flags || s->length == 0) {
        scalar_set_number(s, 1);
        return;
    }
    const char *t = s->text, *end = t + s->length, *p = t;
    while (p < end && is_letter((u8)*p)) p++;
    while (p < end && is_digit((u8)*p)) p++;
    if (p < end) {
        scalar_set_number(s, scalar_to_number(s) + 1);
        return;
    }
    // Letters then digits: count up as a string, carrying leftwards.
    char *text = s->text;
    i32 i = s->length - 1;
    for (; i >= 0; i--) {
        char c = text[i];
        if (is_digit((u8)c)) {
            if (c < '9') {
                text[i] = (char)(c + 1);
                break;
            }
            text[i] = '0';
        } else {
            text[i] = (char)(c + 1);
            if (is_letter((u8)text[i])) break;
            text[i] = (char)(c - 25);  // z to a, Z to A
        }
    }
    if (i < 0) {
        // The carry ran off the front: 99 becomes 100, zz becomes aaa, Zz becomes AAa.
        char first = is_digit((u8)text[0]) ? '1' : text[0];
        scalar_grow(s, (u32)s->length + 2);
        memmove(s->text + 1, s->text, (size_t)s->length + 1);
        s->text[0] = first;
        s->length++;
    }
    mark_new_text(s);
}

void scalar_decrement(Scalar *s) {
    if (!s || s == &scalar_undef) return;
    if (s->number_valid) scalar_set_number(s, s->value.number - 1);
    else if (!s->flags) scalar_set_number(s, -1);
    else scalar_set_number(s, scalar_to_number(s) - 1);
}

static bool is_undefined_operand(const Scalar *s) { return !s || s == &scalar_undef; }

int scalar_equal(Scalar *a, Scalar *b) {
    if (is_undefined_operand(a)) return is_undefined_operand(b) || scalar_length(b) == 0;
    if (is_undefined_operand(b)) return scalar_length(a) == 0;
    scalar_to_string(a);
    scalar_to_string(b);
    return a->length == b->length && memcmp(a->text, b->text, a->length) == 0;
}

int scalar_compare(Scalar *a, Scalar *b) {
    if (is_undefined_operand(a)) return is_undefined_operand(b) || scalar_length(b) == 0 ? 0 : -1;
    if (is_undefined_operand(b)) return scalar_length(a) == 0 ? 0 : 1;
    scalar_to_string(a);
    scalar_to_string(b);
    u32 common = a->length < b->length ? a->length : b->length;
    int c = memcmp(a->text, b->text, common);  // memcmp compares unsigned bytes
    if (c != 0) return c < 0 ? -1 : 1;
    if (a->length == b->length) return 0;
    return a->length < b->length ? -1 : 1;
}

void text_upper_case(char *from, char *to) {
    for (char *p = from; p < to; p++)
        if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
}

void text_lower_case(char *from, char *to) {
    for (char *p = from; p < to; p++)
        if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
}

// ---------------------------------------------------------------------------------------
// Line reader

static void skip_newlines(HostStream *stream) {
    int c;
    while ((c = stream_getc(stream)) == '\n') {
    }
    if (c >= 0) stream_ungetc(c, stream);
}

struct Chunk {
    const char *bytes;
    u32 length;
    bool at_end;  // end of input was reached while reading it
};

// Reads one chunk: up to and including the next byte equal to sepchar, at most READ_CHUNK
// bytes, or up to the end of input. A chunk that lies whole in the stream's buffer is
// handed out in place; otherwise it is gathered in a work buffer.
static Chunk read_chunk(HostStream *stream, int sepchar) {
    static char work[8192];
    u32 n = 0;
    for (;;) {
        if (stream->writing || stream->position >= stream->count) {
            int c = stream_getc(stream);
            if (c < 0) return {work, n, true};
            work[n++] = (char)c;
            if (c == sepchar || n == READ_CHUNK) return {work, n, false};
            continue;
        }
        const char *p = stream->buffer + stream->position;
        u32 limit = stream->count - stream->position;
        if (limit > READ_CHUNK - n) limit = READ_CHUNK - n;
        const char *hit = sepchar <= 255 ? (const char *)memchr(p, sepchar, limit) : nullptr;
        u32 take = hit ? (u32)(hit - p) + 1 : limit;
        stream->position += take;
        bool done = hit || n + take == READ_CHUNK;
        if (n == 0 && done) return {p, take, false};
        memcpy(work + n, p, take);
        n += take;
        if (done) return {work, n, false};
    }
}

static bool ends_with_separator(const Scalar *s) {
    const InputSeparator &sep = record_separator;
    return s->length >= sep.length &&
           memcmp(s->text + s->length - sep.length, sep.text, sep.length) == 0;
}

char *scalar_read_line(Scalar *s, HostStream *stream, int append_offset) {
    if (s == &scalar_undef) return nullptr;
    const InputSeparator &sep = record_separator;
    if (sep.paragraph) skip_newlines(stream);
    int offset = append_offset;
    for (;;) {
        Chunk chunk = read_chunk(stream, sep.character);
        if (offset) scalar_append_text(s, chunk.bytes, chunk.length);
        else scalar_set_text(s, chunk.bytes, chunk.length);
        if (chunk.at_end) break;
        if ((u8)s->text[s->length - 1] == sep.character &&
            (sep.length < 2 || ends_with_separator(s)))
            break;
        // Later chunks append; a record of several chunks always counts as read.
        offset = -1;
    }
    if (sep.paragraph) skip_newlines(stream);
    return (int)s->length != offset ? s->text : nullptr;
}

// ---------------------------------------------------------------------------------------
// Temporaries

static void push_temp(Scalar *s) {
    i32 top = temps_top + 1;
    if (top >= temps_capacity) {
        temps_capacity += TEMPS_STEP;
        temps = (Scalar **)mem_realloc(temps, (size_t)temps_capacity * sizeof(Scalar *));
    }
    temps[top] = s;
    temps_top = top;
}

Scalar *scalar_temp_copy(Scalar *s) {
    Scalar *t = scalar_new(0);
    scalar_copy(t, s);
    push_temp(t);
    if (t->flags) t->flags |= SCALAR_TEMP;
    return t;
}

Scalar *scalar_mark_temp(Scalar *s) {
    if (!s || s == &scalar_undef) return s;
    push_temp(s);
    if (s->flags) s->flags |= SCALAR_TEMP;
    return s;
}

void temps_free_to(i32 depth) {
    while (temps_top > depth) scalar_free(temps[temps_top--]);
}
