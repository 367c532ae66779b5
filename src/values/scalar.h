// The Scalar, the one value record: its conversions, copies, appends and comparisons, the
// shared constants undef/yes/no, the temporaries list and the input record separator.
// Text lengths are 16-bit (65535 bytes at most); the shared constants are never modified.
#pragma once

#include <cmath>

#include "wick.h"

// The largest text buffer a Scalar may have (sizes and lengths are 16-bit): a larger
// request stops the program with "Allocation too large".
constexpr u32 TEXT_SIZE_LIMIT = 65535;

// Scalar flag bits.
enum : u8 {
    SCALAR_TEXT_VALID = 0x01,   // any non-zero flags byte counts as valid text
    SCALAR_FAST_SEARCH = 0x02,  // compiled for fast search: skip table after the text
    SCALAR_STUDIED = 0x04,
    SCALAR_FOLD = 0x08,         // fast search folds case
    SCALAR_INTERP = 0x10,       // compiled interpolated string: value.tree holds the tree
    SCALAR_TAIL = 0x20,         // fast search string must end the text
    SCALAR_MULTI = 0x40,        // on a Symbol: its name was used more than once
    SCALAR_TEMP = 0x80,         // temporary: a copy may take over its buffer
};

// Scalar state byte values.
enum : u8 {
    STATE_NORMAL = 0,
    STATE_CUT = 1,        // text advanced past a cut-off front; value.count = bytes cut
    STATE_HASH_LVALUE = 253,
    STATE_ARRAY_LVALUE = 254,
    STATE_FREE = 255,
};

union ScalarValue {
    double number;
    i64 count;       // front-cut count, iteration index, saved integers
    void *pointer;   // saved pointers, Symbol of a magic record, compiled trees
};

struct Scalar {
    char *text;       // buffer; NUL follows a valid text; null when nothing allocated
    u16 size;         // bytes allocated at text
    ScalarValue value;
    u16 length;       // text length (texts may hold NUL bytes)
    Scalar *magic;    // magic record, or next free Scalar while on the free list
    u8 flags;
    u8 number_valid;
    u8 magic_kind;    // magic kind; on a fast-search string its rarest character
    u8 state;         // see STATE_*; save-stack entry kinds 2..10; rarest position
};

extern Scalar scalar_undef;  // the undefined value: never modified, never freed
extern Scalar scalar_yes;    // "1"
extern Scalar scalar_no;     // ""

inline bool scalar_text_valid(const Scalar *s) { return s->flags != 0; }
inline bool scalar_defined(const Scalar *s) { return s->flags != 0 || s->number_valid; }
// Truth of a value: a valid text is true unless it is empty or "0"; otherwise a valid
// number is true unless it is 0.0; otherwise (also for none) false.
inline bool scalar_truth(const Scalar *s) {
    if (!s) return false;
    if (s->flags) return s->length > 1 || (s->length == 1 && s->text[0] != '0');
    return s->number_valid && s->value.number != 0.0;
}

Scalar *scalar_new(u32 n);
Scalar *scalar_make(const char *text, u32 length);  // length 0: up to the NUL
Scalar *scalar_make_number(double x);
Scalar *scalar_duplicate(Scalar *s);
void scalar_free(Scalar *s);
char *scalar_grow(Scalar *s, u32 m);
// Room for n more bytes after the text (the caller writes them and raises the length),
// grown by doubling so that a long result is not reallocated piece by piece; past the
// size limit the program stops with "Allocation too large".
char *scalar_extend_slow(Scalar *t, u64 n);
inline char *scalar_extend(Scalar *t, u64 n) {
    if ((u64)t->length + n + 1 <= t->size) return t->text + t->length;
    return scalar_extend_slow(t, n);
}
// The conversions and the number store are called for nearly every operand: their
// common cases (text or number already valid, a plain record) are answered inline and the
// rest goes to the out-of-line routines.
char *scalar_to_string_slow(Scalar *s);
double scalar_to_number_slow(Scalar *s);
void scalar_set_number_slow(Scalar *s, double x);
inline char *scalar_to_string(Scalar *s) {
    if (s && s->flags && s->text) return s->text;
    return scalar_to_string_slow(s);
}
inline double scalar_to_number(Scalar *s) {
    if (s && s->number_valid) return s->value.number;
    return scalar_to_number_slow(s);
}
u32 scalar_length(Scalar *s);
// The text of a value with its length (0 when it has no buffer); "" for none.
inline const char *scalar_text(Scalar *s, u32 *len) {
    const char *t = scalar_to_string(s);
    *len = s && s->text ? s->length : 0;
    return t ? t : "";
}
void scalar_set_text(Scalar *s, const char *t, u32 n);
void scalar_set_string(Scalar *s, const char *t);
// A record in state 0 that is no fast-search string needs no undoing of a cut or of
// search data before it takes a number.
inline void scalar_set_number(Scalar *s, double x) {
    if (s->state != STATE_NORMAL || (s->flags & SCALAR_FAST_SEARCH) || s == &scalar_undef) {
        scalar_set_number_slow(s, x);
        return;
    }
    s->flags = 0;
    s->value.number = x;
    s->number_valid = 1;
}
void scalar_copy_slow(Scalar *d, Scalar *s);
// d becomes a copy of scalar_yes (v) or scalar_no: the result of every test.
void scalar_set_truth(Scalar *d, bool v);
// A source holding only a number is copied inline.
inline void scalar_copy(Scalar *d, Scalar *s) {
    if (s && !s->flags && s->number_valid && d != s && d != &scalar_undef) {
        scalar_set_number(d, s->value.number);
        return;
    }
    scalar_copy_slow(d, s);
}
void scalar_take(Scalar *d, Scalar *s);
void scalar_cut_front(Scalar *s, char *p);
void scalar_undo_cut(Scalar *s);
void scalar_append_text(Scalar *s, const char *t, u32 n);
void scalar_append_string(Scalar *s, const char *t);
void scalar_append_scalar(Scalar *d, Scalar *s);
const char *scalar_append_until(Scalar *s, const char *from, const char *end, int delim,
                                const char *keep);
void str_insert(Scalar *s, u32 offset, u32 len, const char *t, u32 tlen);
void scalar_attach_magic(Scalar *s, Symbol *sym, int kind, const char *key, u32 n);
void scalar_increment(Scalar *s);
void scalar_decrement(Scalar *s);
int scalar_equal(Scalar *a, Scalar *b);
int scalar_compare(Scalar *a, Scalar *b);
char *scalar_read_line(Scalar *s, HostStream *stream, int append_offset);
void text_upper_case(char *from, char *to);
void text_lower_case(char *from, char *to);
Scalar *scalar_temp_copy(Scalar *s);
Scalar *scalar_mark_temp(Scalar *s);
// Format a number the way the interpreter prints numbers ("%.20g"); returns the length.
int scalar_format_number(char *buf, size_t size, double x);

// Temporaries list: Scalars made during one statement, freed back to a saved depth.
extern Scalar **temps;
extern i32 temps_top;   // -1 when empty
extern i32 temps_base;  // entries at or below this index belong to callers
constexpr i32 TEMPS_STEP = 128;  // entries a growth of the list adds
void temps_free_to(i32 depth);

// Run-time input separator used by scalar_read_line (set by $/ and -0).
struct InputSeparator {
    char *text;
    u32 length;
    int character;   // last byte of the separator, or 511 when nothing matches
    bool paragraph;
};
extern InputSeparator record_separator;

// Conversions of script numbers to 16- and 32-bit integers: truncation toward zero,
// wrapping to the low bits (two's complement) when out of range.
inline i32 number_to_int32(double x) {
    if (!std::isfinite(x)) return 0;
    if (x > -4503599627370496.0 && x < 4503599627370496.0) return (i32)(u32)(i64)x;
    double m = std::fmod(x, 4294967296.0);  // whole already: only the low bits remain
    if (m < 0) m += 4294967296.0;
    return (i32)(u32)m;
}
inline i16 number_to_int16(double x) { return (i16)(u16)(u32)number_to_int32(x); }
