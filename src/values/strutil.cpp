// Byte-string utilities: the case-fold and frequency tables, substring searches (plain,
// skip-table on a compiled search string, and over a studied subject), copying, number
// scanning, and the number test of a value's text.
// A compiled search string keeps its 256-byte skip table right after the text's NUL; its
// magic_kind holds its rarest byte and its state byte that byte's position (below 256).
#include <unistd.h>

#include <cstdio>

#include "values/values.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Other-case letter for A-Z and a-z, the byte itself for everything else.
const u8 fold_table[256] = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,
     16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
     32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,
     48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
     64,  97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,  91,  92,  93,  94,  95,
     96,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
     80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90, 123, 124, 125, 126, 127,
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
    144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159,
    160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191,
    192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,
    208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,
    224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239,
    240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};

// How common each byte is in English and program text, higher is more common. It only
// steers which byte of a search string is probed first, so a rough ranking is enough.
// Fixed at the top: space and e (255), t i r s, newline, n a o (254 down to 247); at the
// bottom NUL (1) and byte 1 (2). The rest, from 246 down, follow the order
//   l c d h u p m f ; $ ( ) , . = g y b w v " ' _ - { } / TAB k x 0 1 2 # : [ ] \ * + < >
//   T E S A R I N O L C D P H M F U 3 4 5 8 9 6 7 ! & | ? @ % ^ ~ ` B G W V Y K X j q z
//   J Q Z CR FF, then the bytes 128..255, then the remaining control bytes and DEL.
// Every value 1..255 is used once, except 255, used twice.
const u8 frequency_table[256] = {
      1,   2,  29,  28,  27,  26,  25,  24,  23, 219, 250,  22, 158, 159,  21,  20,  // 00
     19,  18,  17,  16,  15,  14,  13,  12,  11,  10,   9,   8,   7,   6,   5,   4,  // 10
    255, 181, 226, 213, 237, 176, 180, 225, 236, 235, 208, 207, 234, 223, 233, 220,  // 20
    216, 215, 214, 188, 187, 186, 183, 182, 185, 184, 212, 238, 206, 232, 205, 178,  // 30
    177, 201, 172, 195, 194, 203, 190, 171, 192, 199, 162, 167, 196, 191, 198, 197,  // 40
    193, 161, 200, 202, 204, 189, 169, 170, 166, 168, 160, 211, 209, 210, 175, 224,  // 50
    173, 248, 229, 245, 244, 255, 239, 231, 243, 253, 165, 218, 246, 240, 249, 247,  // 60
    241, 164, 252, 251, 254, 242, 227, 228, 217, 230, 163, 222, 179, 221, 174,   3,  // 70
    157, 156, 155, 154, 153, 152, 151, 150, 149, 148, 147, 146, 145, 144, 143, 142,  // 80
    141, 140, 139, 138, 137, 136, 135, 134, 133, 132, 131, 130, 129, 128, 127, 126,  // 90
    125, 124, 123, 122, 121, 120, 119, 118, 117, 116, 115, 114, 113, 112, 111, 110,  // a0
    109, 108, 107, 106, 105, 104, 103, 102, 101, 100,  99,  98,  97,  96,  95,  94,  // b0
     93,  92,  91,  90,  89,  88,  87,  86,  85,  84,  83,  82,  81,  80,  79,  78,  // c0
     77,  76,  75,  74,  73,  72,  71,  70,  69,  68,  67,  66,  65,  64,  63,  62,  // d0
     61,  60,  59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  48,  47,  46,  // e0
     45,  44,  43,  42,  41,  40,  39,  38,  37,  36,  35,  34,  33,  32,  31,  30,  // f0
};

// The x at the end lets "0x" scan as two zero digits.
const char hex_digits[] = "0123456789abcdef0123456789ABCDEFx";

Scalar *studied_scalar;
i32 *study_first;
i32 *study_next;

// ---------------------------------------------------------------------------------------
// Searching

const char *find_substring(const char *text, const char *pattern) {
    if (!pattern || !*pattern) return text;
    for (const char *t = text; (t = strchr(t, pattern[0])) != nullptr; t++) {
        const char *a = t + 1;
        const char *b = pattern + 1;
        while (*b && *a == *b) {
            a++;
            b++;
        }
        if (!*b) return t;
        if (!*a) return nullptr;  // the text ended inside a partial match: no room left
    }
    return nullptr;
}

const char *find_substring_n(const char *s, const char *end, const char *p, const char *pend) {
    size_t plen = pend - p;
    if (plen == 0) return s;
    if (s >= end || plen > size_t(end - s)) return nullptr;
    const char *last = end - plen;  // the last start that leaves room for the pattern
    for (const char *t = s; t <= last; t++) {
        t = static_cast<const char *>(memchr(t, p[0], last - t + 1));
        if (!t) return nullptr;
        if (memcmp(t + 1, p + 1, plen - 1) == 0) return t;
    }
    return nullptr;
}

const char *find_last_substring_n(const char *s, const char *end, const char *p,
                                  const char *pend) {
    size_t plen = pend - p;
    if (s > end || plen > size_t(end - s)) return nullptr;
    for (const char *t = end - plen;; t--) {
        if (memcmp(t, p, plen) == 0) return t;
        if (t == s) return nullptr;
    }
}

// A text byte matches a pattern byte when equal or, folding, when its other case is.
static inline bool byte_matches(u8 text, u8 pat, bool fold) {
    return text == pat || (fold && fold_table[text] == pat);
}

// The counted search with optional case folding, for strings without a skip table.
static const char *plain_search(const char *start, const char *end, const char *pat, u32 len,
                                bool fold) {
    if (!fold) return find_substring_n(start, end, pat, pat + len);
    if (len == 0) return start;
    if (start >= end || len > size_t(end - start)) return nullptr;
    const u8 *t = reinterpret_cast<const u8 *>(start);
    const u8 *p = reinterpret_cast<const u8 *>(pat);
    size_t last = size_t(end - start) - len;
    for (size_t i = 0; i <= last; i++) {
        u32 j = 0;
        while (j < len && byte_matches(t[i + j], p[j], true)) j++;
        if (j == len) return start + i;
    }
    return nullptr;
}

void fast_search_compile(Scalar *s, bool fold) {
    u32 len = s->length;
    // The table needs len + 257 bytes; a string too long for that stays uncompiled and is
    // searched by the plain counted search.
    if (len + 258 > TEXT_SIZE_LIMIT) return;
    scalar_grow(s, len + 258);
    const u8 *text = reinterpret_cast<const u8 *>(s->text);
    u8 *table = reinterpret_cast<u8 *>(s->text) + len + 1;

    // Distance from the end of the rightmost occurrence of each byte; -1 for absent bytes.
    i32 distance[256];
    for (i32 &d : distance) d = -1;
    for (u32 d = 0; d < len; d++) {
        u8 c = text[len - 1 - d];
        if (distance[c] < 0) {
            distance[c] = d;
            if (fold) distance[fold_table[c]] = d;
        }
    }
    // A skip that falls short of the true distance only costs an extra probe, so distances
    // of long strings are capped at 255 without losing any occurrence; 0 stays reserved
    // for the last character itself.
    for (int c = 0; c < 256; c++) {
        u32 d = distance[c] < 0 ? len : u32(distance[c]);
        table[c] = u8(d > 255 ? 255 : d);
    }

    s->flags = u8((s->flags & ~SCALAR_FOLD) | SCALAR_FAST_SEARCH | (fold ? SCALAR_FOLD : 0));

    // The rarest byte is looked up first by the studied search. Its position must fit the
    // state byte, so only the first 256 positions compete (any byte of the string serves).
    u32 limit = len < 256 ? len : 256;
    int best = 256;
    u32 where = 0;
    for (u32 i = 0; i < limit; i++) {
        int rank = frequency_table[text[i]];
        if (!fold) {
            if (rank < best) {
                best = rank;
                where = i;
            }
            continue;
        }
        int other = frequency_table[fold_table[text[i]]];
        if (rank < best && other < best) {
            best = rank > other ? rank : other;
            where = i;
        }
    }
    s->magic_kind = len ? text[where] : 0;
    s->state = u8(where);
}

const char *fast_search(const char *start, const char *end, Scalar *s) {
    bool compiled = s->flags & SCALAR_FAST_SEARCH;
    if (!compiled && !s->text) return start;
    const char *pat = s->text;
    u32 len = s->length;
    bool fold = compiled && (s->flags & SCALAR_FOLD);
    size_t n = end > start ? size_t(end - start) : 0;

    // A tail-anchored string may only end the text, or stand just before a final newline.
    if ((s->flags & SCALAR_TAIL) && !multiline_matching) {
        if (len > n) return nullptr;
        const char *at = end - len;
        bool before_newline = n > 0 && end[-1] == '\n' && (len == 0 || pat[len - 1] != '\n');
        if (fold) {
            if (before_newline && at > start) at--;
            start = at;
            n = size_t(end - start);
        } else {
            if (memcmp(at, pat, len) == 0) return at;
            if (before_newline && at > start && memcmp(at - 1, pat, len) == 0) return at - 1;
            return nullptr;
        }
    }
    if (!compiled) return plain_search(start, end, pat, len, false);
    if (len == 0) return start;
    // Without case folding, candidates are the places where both the first and the last
    // byte of the pattern stand, found 16 at a time; the same first occurrence as the
    // skip table, found faster.
    if (!fold && len > 1) {
        if (len > n) return nullptr;
        const u8 *t0 = reinterpret_cast<const u8 *>(start);
        size_t last = n - len;  // the last possible start
        size_t i = 0;
#ifdef __SSE2__
        __m128i first = _mm_set1_epi8((char)pat[0]);
        __m128i final = _mm_set1_epi8((char)pat[len - 1]);
        for (; i + 16 <= last + 1; i += 16) {
            __m128i a = _mm_loadu_si128((const __m128i *)(t0 + i));
            __m128i b = _mm_loadu_si128((const __m128i *)(t0 + i + len - 1));
            unsigned mask = (unsigned)_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final)));
            while (mask) {
                unsigned bit = (unsigned)__builtin_ctz(mask);
                if (memcmp(t0 + i + bit + 1, pat + 1, len - 2) == 0) return start + i + bit;
                mask &= mask - 1;
            }
        }
        if (i <= last && last + 1 >= 16) {
            // The rest in one block that ends at the last start and overlaps the positions
            // already seen, which are masked out.
            size_t j = last + 1 - 16;
            __m128i a = _mm_loadu_si128((const __m128i *)(t0 + j));
            __m128i b = _mm_loadu_si128((const __m128i *)(t0 + j + len - 1));
            unsigned mask = (unsigned)_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final)));
            mask &= ~0u << (i - j);
            while (mask) {
                unsigned bit = (unsigned)__builtin_ctz(mask);
                if (memcmp(t0 + j + bit + 1, pat + 1, len - 2) == 0) return start + j + bit;
                mask &= mask - 1;
            }
            return nullptr;
        }
#endif
        for (; i <= last; i++)
            if (t0[i] == (u8)pat[0] && t0[i + len - 1] == (u8)pat[len - 1] &&
                memcmp(t0 + i + 1, pat + 1, len - 2) == 0)
                return start + i;
        return nullptr;
    }

    // Skip-table search: probe the byte under the pattern's last character; a non-zero
    // skip moves the pattern right, a zero means that byte is the last character.
    const u8 *t = reinterpret_cast<const u8 *>(start);
    const u8 *p = reinterpret_cast<const u8 *>(pat);
    const u8 *table = p + len + 1;
    size_t m = len - 1;
    if (m >= n) return nullptr;
    size_t i = m;
    while (i < n) {
        u8 k = table[t[i]];
        if (k) {
            i += k;
            continue;
        }
        size_t base = i - m;
        size_t j = m;
        while (j > 0 && byte_matches(t[base + j - 1], p[j - 1], fold)) j--;
        if (j == 0) return start + base;
        i++;
    }
    return nullptr;
}

const char *studied_search(Scalar *big, Scalar *little) {
    const char *text = big->text;
    u32 blen = big->length;
    u32 llen = little->length;
    bool fold = (little->flags & SCALAR_FAST_SEARCH) && (little->flags & SCALAR_FOLD);
    if (!little->text || llen == 0) return text;
    // The tables describe the last studied Scalar only; anything else is searched plainly.
    if (big != studied_scalar || !study_first || !study_next || !text)
        return text ? plain_search(text, text + blen, little->text, llen, fold) : nullptr;

    const u8 *b = reinterpret_cast<const u8 *>(text);
    const u8 *l = reinterpret_cast<const u8 *>(little->text);
    u8 rare = l[0];
    i32 r = 0;
    if (little->flags & SCALAR_FAST_SEARCH) {
        rare = little->magic_kind;
        r = little->state;
    }
    i32 q = study_first[rare];
    if (q < 0) return nullptr;
    // The chain of next-occurrence distances ends at an entry that is not positive.
    while (q < r) {
        i32 d = study_next[q];
        if (d <= 0) return nullptr;
        q += d;
    }
    for (;;) {
        u32 at = u32(q - r);
        if (at + llen > blen) return nullptr;  // later candidates lie further right
        if (byte_matches(b[at], l[0], fold)) {
            u32 j = 1;
            while (j < llen && byte_matches(b[at + j], l[j], fold)) j++;
            if (j == llen) return text + at;
        }
        i32 d = study_next[q];
        if (d <= 0) return nullptr;
        q += d;
    }
}

// ---------------------------------------------------------------------------------------
// Copying

const char *copy_until(char *to, const char *from, const char *end, int delim, u32 *out_len) {
    char *d = to;
    const char stop = char(delim);  // compared as bytes, whichever sign the caller used
    while (from < end) {
        char c = *from;
        if (c == '\\' && from + 1 < end && from[1] == stop) {
            *d++ = stop;  // an escaped delimiter stands for itself
            from += 2;
            continue;
        }
        if (c == '\\' && from + 1 < end && from[1] == '\\') {
            *d++ = '\\';  // keep both, so the second cannot escape a delimiter
            *d++ = '\\';
            from += 2;
            continue;
        }
        if (c == stop) break;
        *d++ = c;
        from++;
    }
    *d = '\0';
    *out_len = u32(d - to);
    return from;
}

void copy_repeated(char *to, const char *from, u32 len, u32 count) {
    if (len == 1) {
        memset(to, *from, count);
        return;
    }
    for (; count > 0; count--, to += len) memmove(to, from, len);
}

// ---------------------------------------------------------------------------------------
// Number scanning

u32 read_octal(const char *text, int max, int *count) {
    u32 value = 0;
    int n = 0;
    while (n < max && text[n] >= '0' && text[n] <= '7') {
        value = value * 8 + u32(text[n] - '0');
        n++;
    }
    *count = n;
    return value;
}

u32 read_hex(const char *text, int max, int *count) {
    u32 value = 0;
    int n = 0;
    const size_t digits = sizeof hex_digits - 1;  // the terminating NUL is no digit
    while (n < max) {
        const void *at = memchr(hex_digits, text[n], digits);
        if (!at || text[n] == '\0') break;
        value = value * 16 + u32((static_cast<const char *>(at) - hex_digits) & 15);
        n++;
    }
    *count = n;
    return value;
}


// ---------------------------------------------------------------------------------------
// The number test

static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int looks_like_number(Scalar *s) {
    if (!s || !s->flags || !s->text) return 1;
    const char *p = s->text, *end = p + s->length;
    auto digit = [&](const char *q) { return q < end && *q >= '0' && *q <= '9'; };
    while (p < end && is_space((u8)*p)) p++;
    if (p >= end) return 0;
    if (*p == '+' || *p == '-') p++;
    while (digit(p)) p++;
    if (p == end) return 1;
    if (*p == '.')
        p++;
    else if (p == s->text)
        return 0;
    while (digit(p)) p++;
    if (p == end) return 1;
    if (p < end && (*p == 'e' || *p == 'E')) {
        p++;
        if (p < end && (*p == '+' || *p == '-')) p++;
        while (digit(p)) p++;
    }
    while (p < end && is_space((u8)*p)) p++;
    return p >= end;
}
