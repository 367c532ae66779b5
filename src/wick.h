// Shared ground of every subsystem: fixed-width integer names, forward declarations of
// the records that cross subsystem lines, and the one allocation wrapper.
// Every heap allocation of the interpreter goes through mem_*, so running out of memory
// always ends in a message and a non-zero exit, never in a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

typedef int8_t i8;
typedef uint8_t u8;
typedef int16_t i16;
typedef uint16_t u16;
typedef int32_t i32;
typedef uint32_t u32;
typedef int64_t i64;
typedef uint64_t u64;

struct Scalar;
typedef Scalar Symbol;  // a Symbol is a Scalar whose text is a SymbolBody
struct SymbolBody;
struct Array;
struct Hash;
typedef Hash SymbolTable;  // a package table is a Hash of Symbols (coefficient count 0)
struct HashEntry;
struct FileHandle;
struct HostStream;
struct Command;
struct OpNode;
struct SearchPattern;
struct Regex;
struct Subroutine;
struct FormatLine;
struct DbmFile;
struct DirHandle;

// Internal consistency checks (stack depths at statement boundaries, the free list, the
// save stack's balance): on in builds configured with WICK_CHECKS (the sanitizer build),
// compiled out otherwise. A failed check is a "panic: " fatal error.
#ifdef WICK_CHECKS
constexpr bool internal_checks = true;
#else
constexpr bool internal_checks = false;
#endif

// Allocation wrapper. mem_alloc zeroes nothing; mem_calloc does. A failed request prints
// "Out of memory!" and exits with status 1. mem_alloc_or_null returns null instead (used
// where the caller has a fallback, such as a hash table that stops growing).
void *mem_alloc(size_t n);
void *mem_calloc(size_t count, size_t size);
void *mem_realloc(void *p, size_t n);
void *mem_realloc_or_null(void *p, size_t n);
void mem_free(void *p);
// A NUL-terminated copy on the heap of s (or of its first n bytes), for mem_free to release.
char *copy_string(const char *s);
char *copy_string_n(const char *s, u32 n);

// Test builds can make the Nth allocation from now on fail (0 switches this off).
void mem_fail_after(long n);
