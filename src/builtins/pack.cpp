// pack and unpack: each template letter with its count (digits, or '*') adds bytes to the
// packed string or takes values out of the data, little-endian with 16-bit ints and 32-bit
// longs; unpack's '%' adds up the next letter's values into a checksum instead.
// Invariants: unpack never reads outside the data (every count is lowered to what is left);
// a packed string never passes the 65535-byte limit (the allocation message stops it);
// 'p' never turns data into an address: it packs a null address and unpacks empty strings.
#include "builtins/pack.h"

#include <bit>
#include <cmath>

#include "exec/exec.h"

static_assert(std::endian::native == std::endian::little, "packed numbers are little-endian");

// ---------------------------------------------------------------------------------------
// Shared steps

static void append(Scalar *t, const void *p, u32 n) {
    if (!n) return;
    memcpy(scalar_extend(t, n), p, n);
    t->length = (u16)(t->length + n);
}

static void append_zeros(Scalar *t, u32 n) {
    if (!n) return;
    memset(scalar_extend(t, n), 0, n);
    t->length = (u16)(t->length + n);
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A template count: decimal digits, taken as a 16-bit count.
static u32 read_count(const char *&p, const char *end) {
    u32 n = 0;
    while (p < end && is_digit(*p)) n = (n * 10 + (u32)(*p++ - '0')) & 0xffff;
    return n;
}

// ---------------------------------------------------------------------------------------
// pack

namespace {
// The values still to be packed; past the last one an item is the empty string.
struct Items {
    Scalar **st;
    i32 next, last;
    u32 left() const { return next <= last ? (u32)(last - next + 1) : 0; }
    Scalar *take() {
        Scalar *s = next <= last ? st[next] : nullptr;
        next++;
        return s ? s : &scalar_no;
    }
};
}  // namespace

static u32 item_bits(Items &items) { return (u32)number_to_int32(scalar_to_number(items.take())); }

// b and B: the lowest bit of each character, count bits in (count + 7) / 8 bytes.
static void pack_bits(Scalar *t, const char *s, u32 len, u32 count, bool descending) {
    u32 bytes = (count + 7) / 8;
    char *out = scalar_extend(t, bytes);
    memset(out, 0, bytes);
    u32 n = count < len ? count : len;
    for (u32 i = 0; i < n; i++)
        if (s[i] & 1) out[i / 8] |= (char)(descending ? 0x80 >> (i % 8) : 1 << (i % 8));
    t->length = (u16)(t->length + bytes);
}

// h and H: a hexadecimal digit from each character, count nibbles in (count + 1) / 2 bytes.
static void pack_nibbles(Scalar *t, const char *s, u32 len, u32 count, bool high_first) {
    u32 bytes = (count + 1) / 2;
    char *out = scalar_extend(t, bytes);
    memset(out, 0, bytes);
    u32 n = count < len ? count : len;
    for (u32 i = 0; i < n; i++) {
        u8 c = (u8)s[i];
        bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        u8 nibble = (u8)(((c & 15) + (letter ? 9 : 0)) & 15);
        bool high = (i % 2 == 0) == high_first;
        out[i / 2] |= (char)(high ? nibble << 4 : nibble);
    }
    t->length = (u16)(t->length + bytes);
}

// One uuencoded line of n bytes (1 .. 63): the length byte, four characters per three
// bytes (missing bytes count as 0) and a newline. A 0 would encode as a space, which
// becomes a backquote, so that the line carries no blank.
static void uuencode_line(Scalar *t, const u8 *s, u32 n) {
    u32 groups = (n + 2) / 3;
    char *out = scalar_extend(t, 2 + 4 * (u64)groups);
    char *o = out;
    *o++ = (char)(n + 32);
    for (u32 g = 0; g < groups; g++) {
        u32 i = g * 3;
        u8 a = s[i], b = i + 1 < n ? s[i + 1] : 0, c = i + 2 < n ? s[i + 2] : 0;
        u8 q[4] = {(u8)((a >> 2) & 0x3F), (u8)(((a << 4) & 0x30) | ((b >> 4) & 0x0F)),
                   (u8)(((b << 2) & 0x3C) | ((c >> 6) & 0x03)), (u8)(c & 0x3F)};
        for (u8 v : q) *o++ = v ? (char)(v + 32) : '`';
    }
    *o++ = '\n';
    t->length = (u16)(t->length + (o - out));
}

static void pack_uuencoded(Scalar *t, const char *s, u32 len, u32 count) {
    // The line length: 45 bytes by default, otherwise a multiple of 3 up to the 63 bytes a
    // line's length character can state.
    u32 line = count <= 2 ? 45 : count / 3 * 3;
    if (line > 63) line = 63;
    scalar_extend(t, (u64)len * 4 / 3 + (len + line - 1) / line * 2);  // the whole text grown at once
    for (u32 at = 0; at < len; at += line)
        uuencode_line(t, (const u8 *)s + at, len - at < line ? len - at : line);
}

static void pack_integers(Scalar *t, Items &items, u32 count, u32 size, bool big_endian) {
    char *out = scalar_extend(t, (u64)count * size);
    for (u32 k = 0; k < count; k++) {
        u32 v = item_bits(items);
        for (u32 b = 0; b < size; b++) {
            u32 shift = big_endian ? 8 * (size - 1 - b) : 8 * b;
            out[k * size + b] = (char)(v >> shift);
        }
    }
    t->length = (u16)(t->length + count * size);
}

// A number as a 4-byte float: out of the float range it is an infinity.
static float to_float(double x) {
    if (x > 3.4028234663852886e38) return INFINITY;
    if (x < -3.4028234663852886e38) return -INFINITY;
    return (float)x;
}

void pack_values(Scalar *target, i32 *marks) {
    Scalar **st = stack_vector();
    i32 m1 = marks[1], m2 = marks[2];
    // The target is rebuilt from the start: a value that is the target is read from a copy.
    for (i32 k = m1; k <= m2; k++)
        if (st[k] == target) st[k] = scalar_temp_copy(target);
    Scalar *pattern = st[m1] ? st[m1] : &scalar_no;
    u32 plen;
    const char *p = scalar_text(pattern, &plen);
    const char *end = p + plen;
    Items items{st, m1 + 1, m2};
    scalar_set_text(target, "", 0);
    while (p < end) {
        char letter = *p++;
        u32 count = 1;
        bool star = false;
        if (p < end && *p == '*') {
            p++;
            star = true;
            count = strchr("@Xxu", letter) ? 0 : items.left();
        } else if (p < end && is_digit(*p)) {
            count = read_count(p, end);
        }
        switch (letter) {
        case 'a':
        case 'A': {
            u32 len;
            const char *s = scalar_text(items.take(), &len);
            if (star) count = len;
            if (count <= len) {
                append(target, s, count);
            } else {
                append(target, s, len);
                u32 pad = count - len;
                memset(scalar_extend(target, pad), letter == 'A' ? ' ' : 0, pad);
                target->length = (u16)(target->length + pad);
            }
            break;
        }
        case 'b':
        case 'B': {
            u32 len;
            const char *s = scalar_text(items.take(), &len);
            pack_bits(target, s, len, star ? len : count, letter == 'B');
            break;
        }
        case 'h':
        case 'H': {
            u32 len;
            const char *s = scalar_text(items.take(), &len);
            pack_nibbles(target, s, len, star ? len : count, letter == 'H');
            break;
        }
        case 'c':
        case 'C':
            pack_integers(target, items, count, 1, false);
            break;
        case 's': case 'S': case 'i': case 'I': case 'v':
            pack_integers(target, items, count, 2, false);
            break;
        case 'n':
            pack_integers(target, items, count, 2, true);
            break;
        case 'l': case 'L': case 'V':
            pack_integers(target, items, count, 4, false);
            break;
        case 'N':
            pack_integers(target, items, count, 4, true);
            break;
        case 'f':
        case 'F':
            for (u32 k = 0; k < count; k++) {
                float v = to_float(scalar_to_number(items.take()));
                append(target, &v, 4);
            }
            break;
        case 'd':
        case 'D':
            for (u32 k = 0; k < count; k++) {
                double v = scalar_to_number(items.take());
                append(target, &v, 8);
            }
            break;
        case 'p':
            // No address of this host fits in 4 bytes: each item packs the null address.
            for (u32 k = 0; k < count; k++) items.take();
            append_zeros(target, 4 * count);
            break;
        case 'u': {
            u32 len;
            const char *s = scalar_text(items.take(), &len);
            pack_uuencoded(target, s, len, count);
            break;
        }
        case 'x':
            append_zeros(target, count);
            break;
        case 'X':
            if (count > target->length) fatal_error("X outside of string");
            target->length = (u16)(target->length - count);
            target->text[target->length] = '\0';
            break;
        case '@':
            if (count > target->length) {
                append_zeros(target, count - target->length);
            } else {
                target->length = (u16)count;
                target->text[count] = '\0';
            }
            break;
        case '%':
            fatal_error("%% may only be used in unpack");
        default:  // letters without a meaning are skipped
            break;
        }
    }
    target->text[target->length] = '\0';
    scalar_set_magic(target);
}

// ---------------------------------------------------------------------------------------
// unpack

namespace {
// The data being read and the values pushed so far.
struct Reader {
    const u8 *begin, *s, *end;
    i32 top;
    u32 left() const { return (u32)(end - s); }
    void push(Scalar *v) { top = stack_push(top, scalar_mark_temp(v)); }
    void push_number(double x) { push(scalar_make_number(x)); }
    void push_text(const void *t, u32 n) {
        Scalar *v = scalar_new(n + 1);
        scalar_set_text(v, (const char *)t, n);
        push(v);
    }
};

// The running checksum of one '%' item.
struct Checksum {
    u32 width = 0;   // 0: none
    u32 sum = 0;     // byte, 16-bit and narrow integer letters
    double wide = 0; // floating letters, and integer letters when the width is above 32
    bool use_wide = false;
};
}  // namespace

static u16 read16(const u8 *p, bool big_endian) {
    return big_endian ? (u16)(p[0] << 8 | p[1]) : (u16)(p[0] | p[1] << 8);
}

static u32 read32(const u8 *p, bool big_endian) {
    return big_endian ? (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]
                      : (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// The checksum's value: the 32-bit sum reduced to the width, or the floating sum modulo
// 2 to the power of the width.
static double checksum_value(const Checksum &c) {
    if (!c.use_wide) return (double)(c.width < 32 ? c.sum & ((1u << c.width) - 1) : c.sum);
    double m = 1.0;
    u32 bits = c.width;
    for (; bits >= 16; bits -= 16) m *= 65536.0;
    for (; bits >= 4; bits -= 4) m *= 16.0;
    for (; bits > 0; bits--) m *= 2.0;
    double sum = c.wide;
    if (!std::isfinite(m)) return sum;
    // A negative sum is brought up by multiples of the modulus (computed at once, so that
    // a sum far below zero takes no time).
    if (sum < 0) {
        sum = std::fmod(sum, m);
        if (sum < 0) sum += m;
    }
    double whole;
    double v = std::modf(sum / m, &whole) * m;
    return v == 0 ? 0.0 : v;  // a sum that is a multiple of the modulus gives 0, never -0
}

// Integer letters: count values of size bytes each, pushed or added to the checksum.
static void unpack_integers(Reader &r, Checksum *check, char letter, u32 count) {
    u32 size = strchr("cC", letter) ? 1 : strchr("sSnviI", letter) ? 2 : 4;
    if (count > r.left() / size) count = r.left() / size;
    bool big = letter == 'n' || letter == 'N';
    bool is_signed = strchr("csil", letter) != nullptr;
    bool wide = check && check->width > 32 && strchr("iIlLNV", letter);
    if (wide) check->use_wide = true;
    for (u32 k = 0; k < count; k++, r.s += size) {
        double v;
        if (size == 1)
            v = is_signed ? (double)(i8)r.s[0] : (double)r.s[0];
        else if (size == 2)
            v = is_signed ? (double)(i16)read16(r.s, big) : (double)read16(r.s, big);
        else
            v = is_signed ? (double)(i32)read32(r.s, big) : (double)read32(r.s, big);
        if (!check)
            r.push_number(v);
        else if (wide)
            check->wide += v;
        else
            check->sum += (u32)(i64)v;
    }
}

static void unpack_floats(Reader &r, Checksum *check, u32 count, u32 size) {
    if (count > r.left() / size) count = r.left() / size;
    if (check) check->use_wide = true;
    for (u32 k = 0; k < count; k++, r.s += size) {
        double v;
        if (size == 4) {
            float f;
            memcpy(&f, r.s, 4);
            v = f;
        } else {
            memcpy(&v, r.s, 8);
        }
        if (check)
            check->wide += v;
        else
            r.push_number(v);
    }
}

static void unpack_bits(Reader &r, u32 count, bool star, bool descending) {
    u32 most = r.left() > 0x1fffffff ? 0xffffffff : r.left() * 8;
    if (star || count > most) count = most;
    Scalar *v = scalar_new(count + 1);
    scalar_set_text(v, nullptr, count);
    for (u32 i = 0; i < count; i++) {
        u8 byte = r.s[i / 8];
        int bit = descending ? byte >> (7 - i % 8) & 1 : byte >> (i % 8) & 1;
        v->text[i] = (char)('0' + bit);
    }
    r.s += (count + 7) / 8;
    r.push(v);
}

static void unpack_nibbles(Reader &r, u32 count, bool star, bool high_first) {
    u32 most = r.left() * 2;
    if (star || count > most) count = most;
    Scalar *v = scalar_new(count + 1);
    scalar_set_text(v, nullptr, count);
    for (u32 i = 0; i < count; i++) {
        u8 byte = r.s[i / 2];
        bool high = (i % 2 == 0) == high_first;
        v->text[i] = hex_digits[high ? byte >> 4 : byte & 15];
    }
    r.s += (count + 1) / 2;
    r.push(v);
}

// Uuencoded lines, each a length character, groups of four characters and a newline.
static void unpack_uuencoded(Reader &r) {
    Scalar *v = scalar_new(r.left() * 3 / 4 + 1);
    scalar_set_text(v, "", 0);
    // One six-bit value; a byte past the data or below a space counts as 0 and stays.
    auto next = [&r]() -> u8 {
        if (r.s < r.end && *r.s >= ' ') return (u8)((*r.s++ - ' ') & 0x3F);
        return 0;
    };
    while (r.s < r.end && *r.s > ' ' && *r.s < 'a') {
        i32 n = (*r.s++ - ' ') & 0x3F;
        while (n > 0) {
            u8 a = next(), b = next(), c = next(), d = next();
            u8 hunk[3] = {(u8)(a << 2 | b >> 4), (u8)(b << 4 | c >> 2), (u8)(c << 6 | d)};
            append(v, hunk, n > 3 ? 3 : (u32)n);
            n -= 3;
        }
        if (r.s < r.end && *r.s == '\n')
            r.s++;
        else if (r.s + 1 < r.end && r.s[1] == '\n')
            r.s += 2;
    }
    v->text[v->length] = '\0';
    r.push(v);
}

// Scalar context: the template ends after its first letter other than x (with that
// letter's count for a string letter, or for a checksum template).
static const char *first_item_end(const char *p, const char *end) {
    const char *q = p;
    while (q < end && !(((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')) && *q != 'x')) q++;
    if (q == end) return end;
    bool with_count = strchr("aAbBhH", *q) || *p == '%';
    q++;
    if (with_count) {
        if (q < end && *q == '*')
            q++;
        else
            while (q < end && is_digit(*q)) q++;
    }
    return q;
}

static bool is_space(u8 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

i32 unpack_string(Scalar *target, int context, i32 *marks) {
    (void)target;
    i32 m0 = marks[0];
    Scalar **st = stack_vector();
    Scalar *pattern = st[m0 + 1] ? st[m0 + 1] : &scalar_no;
    Scalar *data = st[m0 + 2] ? st[m0 + 2] : &scalar_no;
    u32 plen, dlen;
    const char *p = scalar_text(pattern, &plen);
    const u8 *d = (const u8 *)scalar_text(data, &dlen);
    const char *end = p + plen;
    if (context == CONTEXT_SCALAR) end = first_item_end(p, end);
    Reader r{d, d, d + dlen, m0};
    Checksum check;
    while (p < end) {
        char letter = *p++;
        u32 count = letter == '@' ? 0 : 1;
        bool star = false, given = false;
        if (p < end && *p == '*') {
            p++;
            star = true;
            count = dlen;
        } else if (p < end && is_digit(*p)) {
            count = read_count(p, end);
            given = true;
        }
        // While a checksum is started, this letter's values are added up instead.
        Checksum *sum = check.width && letter != '%' ? &check : nullptr;
        switch (letter) {
        case 'a':
        case 'A': {
            if (count > r.left()) count = r.left();
            if (sum) {
                for (u32 k = 0; k < count; k++) sum->sum += r.s[k];
            } else {
                u32 n = count;
                if (letter == 'A')
                    while (n > 0 && (r.s[n - 1] == 0 || is_space(r.s[n - 1]))) n--;
                r.push_text(r.s, n);
            }
            r.s += count;
            break;
        }
        case 'b':
        case 'B':
            unpack_bits(r, count, star, letter == 'B');
            break;
        case 'h':
        case 'H':
            unpack_nibbles(r, count, star, letter == 'H');
            break;
        case 'c': case 'C': case 's': case 'S': case 'n': case 'v':
        case 'i': case 'I': case 'l': case 'L': case 'N': case 'V':
            unpack_integers(r, sum, letter, count);
            break;
        case 'f':
        case 'F':
            unpack_floats(r, sum, count, 4);
            break;
        case 'd':
        case 'D':
            unpack_floats(r, sum, count, 8);
            break;
        case 'p':
            // Four bytes would be an address: text is never read at one, so each gives the
            // empty string, as a null address does.
            if (count > r.left() / 4) count = r.left() / 4;
            for (u32 k = 0; k < count; k++, r.s += 4) r.push_text("", 0);
            break;
        case 'u':
            unpack_uuencoded(r);
            break;
        case 'x':
            if (count > r.left()) fatal_error("x outside of string");
            r.s += count;
            break;
        case 'X':
            if (count > (u32)(r.s - r.begin)) fatal_error("X outside of string");
            r.s -= count;
            break;
        case '@':
            if (count > dlen) fatal_error("@ outside of string");
            r.s = r.begin + count;
            break;
        case '%':
            check = Checksum{};
            check.width = count == 1 && !given ? 16 : count;
            break;
        default:  // letters without a meaning are skipped
            break;
        }
        if (sum) {
            r.push_number(checksum_value(check));
            check = Checksum{};
        }
    }
    if (context == CONTEXT_SCALAR && r.top == m0) r.push(&scalar_undef);
    return r.top;
}
