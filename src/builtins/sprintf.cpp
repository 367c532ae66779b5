// sprintf and printf: a format is copied to the target piece by piece, each conversion
// formatted from the next value with the 16-bit host's widths (%d an int, %ld a long).
// Invariants: only a specification rebuilt here from parsed flags, width and precision, in
// a form the C library defines for the argument passed, ever reaches snprintf; %s and %c
// are formatted here (so NUL bytes pass); a result is never cut, and one that would pass
// the 65535-byte string limit stops with the allocation message.
#include "builtins/sprintf.h"

#include <cstdio>
#include <type_traits>

#include "exec/operations.h"

namespace {

// One parsed conversion specification.
struct Spec {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    bool is_long = false;
    i32 width = 0;
    i32 precision = -1;  // -1: none
    char letter = 0;
};

// The values after the format, taken one per conversion.
struct Arguments {
    Scalar **v;
    i32 next, count;
    Scalar *take() {
        Scalar *s = next < count ? v[next] : nullptr;
        next++;
        return s ? s : &scalar_no;
    }
};

}  // namespace

// Room for n more bytes after the target's text; the length is the caller's to raise.
// Grows by doubling, so a long result is not reallocated piece by piece.
static char *extend(Scalar *t, u64 n) {
    u64 need = (u64)t->length + n + 1;
    if (need > t->size) {
        if (need > 65535) allocation_too_large((unsigned long)need);
        u64 want = (u64)t->size * 2;
        if (want < need) want = need;
        if (want < 64) want = 64;
        if (want > 65535) want = 65535;
        scalar_grow(t, (u32)want);
    }
    return t->text + t->length;
}

static void put(Scalar *t, const char *p, u32 n) {
    if (!n) return;
    memcpy(extend(t, n), p, n);
    t->length = (u16)(t->length + n);
}

static void put_repeated(Scalar *t, char c, u32 n) {
    if (!n) return;
    memset(extend(t, n), c, n);
    t->length = (u16)(t->length + n);
}

// Text and length of a value.
static const char *text_of(Scalar *s, u32 *len) {
    const char *t = scalar_to_string(s);
    *len = s->text ? s->length : 0;
    return t ? t : "";
}

// A field of n bytes padded with spaces to the width, on the side the '-' flag chooses.
static void put_field(Scalar *t, const Spec &spec, const char *p, u32 n) {
    u32 pad = spec.width > 0 && (u32)spec.width > n ? (u32)spec.width - n : 0;
    if (!spec.left) put_repeated(t, ' ', pad);
    put(t, p, n);
    if (spec.left) put_repeated(t, ' ', pad);
}

// The C library's formatting of one number by a specification rebuilt from spec, with
// only the flags the C library defines for the letter; the text is appended to t.
template <typename T>
static void put_formatted(Scalar *t, const Spec &spec, const char *flags_allowed, T value) {
    char format[32];
    u32 k = 0;
    format[k++] = '%';
    if (spec.left && strchr(flags_allowed, '-')) format[k++] = '-';
    if (spec.plus && strchr(flags_allowed, '+')) format[k++] = '+';
    if (spec.space && strchr(flags_allowed, ' ')) format[k++] = ' ';
    if (spec.alternate && strchr(flags_allowed, '#')) format[k++] = '#';
    if (spec.zero && strchr(flags_allowed, '0')) format[k++] = '0';
    if (spec.width > 0) k += (u32)snprintf(format + k, 8, "%d", (int)spec.width);
    if (spec.precision >= 0) k += (u32)snprintf(format + k, 9, ".%d", (int)spec.precision);
    if constexpr (std::is_integral_v<T>) format[k++] = 'l';
    format[k++] = spec.letter;
    format[k] = 0;
    char small[256];
    int n = snprintf(small, sizeof small, format, value);
    if (n <= 0) return;
    if ((size_t)n < sizeof small) {
        put(t, small, (u32)n);
        return;
    }
    char *d = extend(t, (u64)n);
    snprintf(d, (size_t)n + 1, format, value);
    t->length = (u16)(t->length + n);
}

// A decimal number of a format: saturated, since anything that large passes the string
// limit anyway.
static void add_digit(i32 &n, char c) {
    if (n < 100000) n = n * 10 + (c - '0');
}

// Scans the specification after the '%' at p (flags, width and precision from the text or,
// for '*', from the next argument, the long flag) up to its conversion letter. Returns the
// position of the letter, or end when the format ends inside the specification.
static const char *scan_spec(const char *p, const char *end, Spec &spec, Arguments &args) {
    bool in_precision = false, width_digits = false;
    for (p++; p < end; p++) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            if (in_precision) {
                add_digit(spec.precision, c);
            } else if (c == '0' && !width_digits) {
                spec.zero = true;
            } else {
                width_digits = true;
                add_digit(spec.width, c);
            }
            continue;
        }
        switch (c) {
        case '-': spec.left = true; continue;
        case '+': spec.plus = true; continue;
        case ' ': spec.space = true; continue;
        case '#': spec.alternate = true; continue;
        case 'l': spec.is_long = true; continue;
        case '.':
            in_precision = true;
            spec.precision = 0;
            continue;
        case '*': {
            // The width or precision from the next argument, as a 16-bit int; a negative
            // width is a left-justified field, a negative precision none at all.
            i32 v = number_to_int16(scalar_to_number(args.take()));
            if (in_precision) {
                spec.precision = v < 0 ? -1 : v;
            } else {
                if (v < 0) {
                    spec.left = true;
                    v = -v;
                }
                spec.width = v;
                width_digits = true;
            }
            continue;
        }
        default:
            spec.letter = c;
            return p;
        }
    }
    return end;
}

// %s: the value's text (a glob value as *package'name), cut to the precision and padded
// to the width.
static void put_string(Scalar *t, const Spec &spec, Scalar *v) {
    u32 n;
    const char *s = text_of(v, &n);
    if (is_symbol_body(s, n)) {
        static Scalar *name;  // the token buffer, kept from call to call
        if (!name) name = scalar_new(0);
        Scalar *full = scalar_temp_copy(&scalar_no);
        symbol_effective_full_name(full, v);
        scalar_set_text(name, "*", 1);
        scalar_append_scalar(name, full);
        s = name->text;
        n = name->length;
    }
    if (spec.precision >= 0 && (u32)spec.precision < n) n = (u32)spec.precision;
    put_field(t, spec, s, n);
}

// One conversion with its value (taken here when the letter uses one).
static void convert(Scalar *t, Spec &spec, Arguments &args) {
    char letter = spec.letter;
    switch (letter) {
    case 'D': case 'U': case 'O':
        // The host's long forms: %D is %ld, %U %lu, %O %lo.
        spec.is_long = true;
        spec.letter = letter == 'D' ? 'd' : letter == 'U' ? 'u' : 'o';
        convert(t, spec, args);
        return;
    case 'X':
        spec.is_long = true;
        [[fallthrough]];
    case 'o': case 'u': case 'x': {
        double x = scalar_to_number(args.take());
        unsigned long v = spec.is_long ? (unsigned long)(u32)number_to_int32(x)
                                       : (unsigned long)(u16)number_to_int16(x);
        put_formatted(t, spec, "-#0", v);
        return;
    }
    case 'd': case 'i': {
        double x = scalar_to_number(args.take());
        long v = spec.is_long ? (long)number_to_int32(x) : (long)number_to_int16(x);
        spec.letter = 'd';
        put_formatted(t, spec, "-+ 0", v);
        return;
    }
    case 'e': case 'E': case 'f': case 'g': case 'G':
        put_formatted(t, spec, "-+ #0", scalar_to_number(args.take()));
        return;
    case 'c': {
        // The low byte of the number as an int; a NUL byte passes like any other.
        char c = (char)(u8)number_to_int16(scalar_to_number(args.take()));
        put_field(t, spec, &c, 1);
        return;
    }
    case 's':
        put_string(t, spec, args.take());
        return;
    default:
        // Any other letter (a second '%' among them) stands for itself and takes no value.
        put(t, &letter, 1);
        return;
    }
}

void format_string(Scalar *target, i32 n, Scalar **values) {
    // The target's text is rebuilt from the start: a value that is the target is read
    // from a copy.
    for (i32 i = 0; i < n; i++)
        if (values[i] == target) values[i] = scalar_temp_copy(target);
    Scalar *format = n > 0 && values[0] ? values[0] : &scalar_no;
    u32 flen;
    const char *f = text_of(format, &flen);
    const char *end = f + flen;
    Arguments args{values, 1, n};
    scalar_set_text(target, "", 0);
    const char *t = f;  // start of the format text not yet copied
    for (;;) {
        const char *pc = (const char *)memchr(t, '%', (size_t)(end - t));
        if (!pc) break;
        Spec spec;
        const char *letter = scan_spec(pc, end, spec, args);
        if (letter == end) break;  // unfinished: the text stays as it is
        put(target, t, (u32)(pc - t));
        convert(target, spec, args);
        t = letter + 1;
    }
    put(target, t, (u32)(end - t));
    target->text[target->length] = '\0';
    scalar_set_magic(target);
}
