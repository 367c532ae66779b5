// sprintf and printf: a format is copied to the target piece by piece, each conversion
// formatted from the next value with the 16-bit host's widths (%d an int, %ld a long).
// Invariants: only a conversion rebuilt here from parsed flags, width and precision, in a
// form the C library defines for the argument passed, ever reaches snprintf; %s and %c
// are formatted here (so NUL bytes pass), and so are %d and %f where the result is certain
// to be the C library's; a result is never cut, and one that would pass the 65535-byte
// string limit stops with the allocation message.
#include "builtins/sprintf.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

#include "exec/operations.h"

namespace {

// One parsed conversion: its flags, width, precision and letter.
struct Conversion {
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

static void put(Scalar *t, const char *p, u32 n) {
    if (!n) return;
    memcpy(scalar_extend(t, n), p, n);
    t->length = (u16)(t->length + n);
}

static void put_repeated(Scalar *t, char c, u32 n) {
    if (!n) return;
    memset(scalar_extend(t, n), c, n);
    t->length = (u16)(t->length + n);
}

// Text and length of a value.
// A field of n bytes padded with spaces to the width, on the side the '-' flag chooses.
static void put_field(Scalar *t, const Conversion &conv, const char *p, u32 n) {
    u32 pad = conv.width > 0 && (u32)conv.width > n ? (u32)conv.width - n : 0;
    scalar_extend(t, (u64)pad + n);  // the whole field at once
    if (!conv.left) put_repeated(t, ' ', pad);
    put(t, p, n);
    if (conv.left) put_repeated(t, ' ', pad);
}

// The C library's formatting of one number by a conversion rebuilt from conv, with
// only the flags the C library defines for the letter; the text is appended to t.
template <typename T>
static void put_formatted(Scalar *t, const Conversion &conv, const char *flags_allowed, T value) {
    char format[32];
    u32 k = 0;
    format[k++] = '%';
    if (conv.left && strchr(flags_allowed, '-')) format[k++] = '-';
    if (conv.plus && strchr(flags_allowed, '+')) format[k++] = '+';
    if (conv.space && strchr(flags_allowed, ' ')) format[k++] = ' ';
    if (conv.alternate && strchr(flags_allowed, '#')) format[k++] = '#';
    if (conv.zero && strchr(flags_allowed, '0')) format[k++] = '0';
    if (conv.width > 0) k += (u32)snprintf(format + k, 8, "%d", (int)conv.width);
    if (conv.precision >= 0) k += (u32)snprintf(format + k, 9, ".%d", (int)conv.precision);
    if constexpr (std::is_integral_v<T>) format[k++] = 'l';
    format[k++] = conv.letter;
    format[k] = 0;
    char small[256];
    int n = snprintf(small, sizeof small, format, value);
    if (n <= 0) return;
    if ((size_t)n < sizeof small) {
        put(t, small, (u32)n);
        return;
    }
    char *d = scalar_extend(t, (u64)n);
    snprintf(d, (size_t)n + 1, format, value);
    t->length = (u16)(t->length + n);
}

// A decimal number laid out as the C library lays out %d and %f: the sign ('-', or '+' or a
// space by the flags), zeros after it for the '0' flag (unless '-' is given), and spaces
// before or after up to the width.
static void put_decimal(Scalar *t, const Conversion &conv, bool negative, const char *digits, u32 n) {
    char sign = negative ? '-' : conv.plus ? '+' : conv.space ? ' ' : 0;
    u32 len = n + (sign ? 1 : 0);
    u32 pad = conv.width > 0 && (u32)conv.width > len ? (u32)conv.width - len : 0;
    bool zeros = conv.zero && !conv.left;
    scalar_extend(t, (u64)pad + len);  // the whole field at once
    if (!conv.left && !zeros) put_repeated(t, ' ', pad);
    if (sign) put(t, &sign, 1);
    if (zeros) put_repeated(t, '0', pad);
    put(t, digits, n);
    if (conv.left) put_repeated(t, ' ', pad);
}

// The digits of v, written backwards from end; returns where they start.
static char *write_digits(char *end, u64 v) {
    do {
        *--end = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    return end;
}

// %d without a precision, formatted here: the commonest conversion needs no C library.
static void put_integer(Scalar *t, const Conversion &conv, long v) {
    if (conv.precision >= 0) {
        put_formatted(t, conv, "-+ 0", v);
        return;
    }
    char buf[24];
    u64 magnitude = v < 0 ? 0 - (u64)v : (u64)v;
    char *p = write_digits(buf + sizeof buf, magnitude);
    put_decimal(t, conv, v < 0, p, (u32)(buf + sizeof buf - p));
}

// %f with up to 9 decimals, formatted here when the rounding is certain: the number scaled
// by 10^precision is rounded to the nearest whole number, which is what the C library's
// exact decimal expansion rounds to unless the scaled number lies within its rounding
// error of a half; those, large numbers, infinities and NaNs go to the C library.
static void put_fixed(Scalar *t, const Conversion &conv, double x) {
    static const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    i32 p = conv.precision < 0 ? 6 : conv.precision;
    double y = std::fabs(x) * (p <= 9 ? powers[p] : 0);
    if (conv.alternate || p > 9 || !(y < 4503599627370496.0)) {
        put_formatted(t, conv, "-+ #0", x);
        return;
    }
    double whole = std::floor(y);
    double fraction = y - whole;
    double error = y * 0x1p-52 + 0x1p-1074;
    if (std::fabs(fraction - 0.5) <= 2 * error) {
        put_formatted(t, conv, "-+ #0", x);
        return;
    }
    u64 n = (u64)whole + (fraction > 0.5 ? 1 : 0);
    u64 scale = (u64)powers[p];
    char buf[48];
    char *end = buf + sizeof buf;
    char *q = end;
    if (p > 0) {
        u64 decimals = n % scale;
        for (i32 i = 0; i < p; i++) {
            *--q = (char)('0' + decimals % 10);
            decimals /= 10;
        }
        *--q = '.';
    }
    q = write_digits(q, n / scale);
    put_decimal(t, conv, std::signbit(x), q, (u32)(end - q));
}

// A decimal number of a format: saturated, since anything that large passes the string
// limit anyway.
static void add_digit(i32 &n, char c) {
    if (n < 100000) n = n * 10 + (c - '0');
}

// Scans the conversion after the '%' at p (flags, width and precision from the text or,
// for '*', from the next argument, the long flag) up to its conversion letter. Returns the
// position of the letter, or end when the format ends inside the conversion.
static const char *scan_conversion(const char *p, const char *end, Conversion &conv, Arguments &args) {
    bool in_precision = false, width_digits = false;
    for (p++; p < end; p++) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            if (in_precision) {
                add_digit(conv.precision, c);
            } else if (c == '0' && !width_digits) {
                conv.zero = true;
            } else {
                width_digits = true;
                add_digit(conv.width, c);
            }
            continue;
        }
        switch (c) {
        case '-': conv.left = true; continue;
        case '+': conv.plus = true; continue;
        case ' ': conv.space = true; continue;
        case '#': conv.alternate = true; continue;
        case 'l': conv.is_long = true; continue;
        case '.':
            in_precision = true;
            conv.precision = 0;
            continue;
        case '*': {
            // The width or precision from the next argument, as a 16-bit int; a negative
            // width is a left-justified field, a negative precision none at all.
            i32 v = number_to_int16(scalar_to_number(args.take()));
            if (in_precision) {
                conv.precision = v < 0 ? -1 : v;
            } else {
                if (v < 0) {
                    conv.left = true;
                    v = -v;
                }
                conv.width = v;
                width_digits = true;
            }
            continue;
        }
        default:
            conv.letter = c;
            return p;
        }
    }
    return end;
}

// %s: the value's text (a glob value as *package'name), cut to the precision and padded
// to the width.
static void put_string(Scalar *t, const Conversion &conv, Scalar *v) {
    u32 n;
    const char *s = scalar_text(v, &n);
    if (Symbol *sym = glob_value_symbol(v)) {
        static Scalar *name;  // the token buffer, kept from call to call
        if (!name) name = scalar_new(0);
        symbol_glob_text(name, sym);
        s = name->text;
        n = name->length;
    }
    if (conv.precision >= 0 && (u32)conv.precision < n) n = (u32)conv.precision;
    put_field(t, conv, s, n);
}

// One conversion with its value (taken here when the letter uses one).
static void convert(Scalar *t, Conversion &conv, Arguments &args) {
    char letter = conv.letter;
    switch (letter) {
    case 'D': case 'U': case 'O':
        // The host's long forms: %D is %ld, %U %lu, %O %lo.
        conv.is_long = true;
        conv.letter = letter == 'D' ? 'd' : letter == 'U' ? 'u' : 'o';
        convert(t, conv, args);
        return;
    case 'X':
        conv.is_long = true;
        [[fallthrough]];
    case 'o': case 'u': case 'x': {
        double x = scalar_to_number(args.take());
        unsigned long v = conv.is_long ? (unsigned long)(u32)number_to_int32(x)
                                       : (unsigned long)(u16)number_to_int16(x);
        put_formatted(t, conv, "-#0", v);
        return;
    }
    case 'd': case 'i': {
        double x = scalar_to_number(args.take());
        long v = conv.is_long ? (long)number_to_int32(x) : (long)number_to_int16(x);
        conv.letter = 'd';
        put_integer(t, conv, v);
        return;
    }
    case 'f':
        put_fixed(t, conv, scalar_to_number(args.take()));
        return;
    case 'e': case 'E': case 'g': case 'G':
        put_formatted(t, conv, "-+ #0", scalar_to_number(args.take()));
        return;
    case 'c': {
        // The low byte of the number as an int; a NUL byte passes like any other.
        char c = (char)(u8)number_to_int16(scalar_to_number(args.take()));
        put_field(t, conv, &c, 1);
        return;
    }
    case 's':
        put_string(t, conv, args.take());
        return;
    default:
        // Any other letter (a second '%' among them) stands for itself and takes no value.
        put(t, &letter, 1);
        return;
    }
}

void sprintf_format(Scalar *target, i32 n, Scalar **values) {
    // The target's text is rebuilt from the start: a value that is the target is read
    // from a copy.
    for (i32 i = 0; i < n; i++)
        if (values[i] == target) values[i] = scalar_temp_copy(target);
    Scalar *format = n > 0 && values[0] ? values[0] : &scalar_no;
    u32 flen;
    const char *f = scalar_text(format, &flen);
    const char *end = f + flen;
    Arguments args{values, 1, n};
    scalar_set_text(target, "", 0);
    const char *t = f;  // start of the format text not yet copied
    for (;;) {
        const char *pc = (const char *)memchr(t, '%', (size_t)(end - t));
        if (!pc) break;
        Conversion conv;
        const char *letter = scan_conversion(pc, end, conv, args);
        if (letter == end) break;  // unfinished: the text stays as it is
        put(target, t, (u32)(pc - t));
        convert(target, conv, args);
        t = letter + 1;
    }
    put(target, t, (u32)(end - t));
    target->text[target->length] = '\0';
    scalar_set_magic(target);
}
