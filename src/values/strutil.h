// Byte-string utilities: substring search (plain, fast-search tables, studied), copies,
// octal and hexadecimal reading, the number test, and the case and frequency tables.
#pragma once

#include "values/scalar.h"

extern const u8 fold_table[256];       // other-case letter for ASCII letters
extern const u8 frequency_table[256];  // rank of how common a byte is in text
extern const char hex_digits[];        // "0123456789abcdef0123456789ABCDEFx"

const char *find_substring(const char *text, const char *pattern);
const char *find_substring_n(const char *s, const char *end, const char *p, const char *pend);
const char *find_last_substring_n(const char *s, const char *end, const char *p,
                                  const char *pend);
void fast_search_compile(Scalar *s, bool fold);
const char *fast_search(const char *start, const char *end, Scalar *s);
const char *studied_search(Scalar *big, Scalar *little);
const char *copy_until(char *to, const char *from, const char *end, int delim, u32 *out_len);
void copy_repeated(char *to, const char *from, u32 len, u32 count);
u32 read_octal(const char *text, int max, int *count);
u32 read_hex(const char *text, int max, int *count);

// Study tables of the last studied Scalar (filled by study, read by studied_search).
extern Scalar *studied_scalar;
extern i32 *study_first;  // 256 entries: first position of each byte, -1 when absent
extern i32 *study_next;   // per position: distance to the next occurrence, 0 for none

// Whether the value's text reads as a number (a value without current text does).
int looks_like_number(Scalar *s);
