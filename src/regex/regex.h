// Regular expressions: the compiled Regex record (a header of search hints followed by a
// byte program) and the executor's results (group positions into the subject).
// Program layout: the check byte 156, then nodes. A node is its code (1 byte), its next
// displacement (16-bit signed, low byte first, 0 = none) and its arguments. Every node's
// code byte lies at an odd offset from the program start (a filler byte 127 goes before a
// node that would start at an even one), so the node a plain node governs (its operand)
// always starts 4 bytes after it, and 4 bytes after the arguments of a node that has some.
#pragma once

#include "values/values.h"

struct Regex {
    char **group_starts;  // group count + 1 positions; index 0 is the whole match
    char **group_ends;    // a null end means the group did not take part
    Scalar *start_string; // literal every match begins with, or null
    char *start_class;    // a node of the program the first character must satisfy, or null
    // Longest literal every match contains, or null. Its value.count is the usefulness
    // counter (starts at 100); SCALAR_TAIL says the literal must end the match.
    Scalar *must_string;
    i16 must_offset;      // characters from the match start to the must string; -1: varies
    i16 minimum_length;   // fewest characters a match consumes (0 with several alternatives)
    u16 pattern_length;
    char *pattern_text;   // the Regex's own zero-terminated copy of the pattern
    char *subject_copy;   // copy of the last matched subject owned by the Regex, or null
    char *subject_begin;  // the subject the group positions refer to
    char *subject_end;
    u8 anchoring;         // REGEX_ANCHORED | REGEX_SKIP_RUNS | REGEX_IMPLICIT
    u8 fold;              // 1 for a case-insensitive pattern (the program holds lower case)
    u8 last_group;        // highest group closed by the last match (unsigned)
    u8 group_count;       // capture groups, 0 to 255 (unsigned)
    char *program;        // program_size bytes plus one zero byte, right after the record
    u32 program_size;
    u32 subject_copy_size;  // bytes allocated at subject_copy (reused by later copies)
    // 1 + where the next global search resumes, counted from the subject's start (the
    // end of the last match, one further after an empty one); 0: from the start.
    u32 resume_position;
    // A substitution is still reading this Regex while its replacement runs (bit 0); a
    // recompilation meanwhile leaves the freeing to that substitution (bit 1).
    u8 busy;
};

// Anchoring bits.
enum : u8 {
    REGEX_ANCHORED = 0x01,   // the pattern starts with ^ (or with .*)
    REGEX_SKIP_RUNS = 0x02,  // a leading x+ need only be tried at the first of a run of x
    REGEX_IMPLICIT = 0x04,   // anchored only because of a leading .*
};

constexpr u8 REGEX_CHECK_BYTE = 156;  // the program's first byte
constexpr u8 REGEX_FILLER = 127;      // keeps node codes at odd offsets
constexpr u16 REGEX_NO_LIMIT = 32767; // a repeat maximum meaning "no limit"
constexpr u32 REGEX_MAX_PROGRAM = 32767;  // a program must stay below this many bytes
constexpr int REGEX_MAX_GROUPS = 255;     // group numbers are kept in 8 bits

// Node kinds: SIMPLE nodes match exactly one character (and can be counted by a tight
// loop under STAR, PLUS and REPEAT); VARIES nodes make the match width unpredictable.
enum : u8 { RX_KIND_OTHER, RX_KIND_SIMPLE, RX_KIND_VARIES };

// The node table, in code order: REGEX_NODE(name, argument bytes, kind). Operands after
// the displacement: LITERAL has a length byte (1..127), the characters and a zero byte;
// CLASS a 32-byte bitmap where a set bit c (byte c / 8, bit c % 8) means c is NOT in the
// class; REPEAT a minimum and a maximum (16-bit unsigned, low byte first, maximum 32767 =
// no limit); GROUPREF, OPEN and CLOSE a 16-bit group number. STAR, PLUS and REPEAT govern
// the single simple node that follows them (their operand); ALT's operand starts its
// alternative and its next leads to the next alternative; BACK's next points backwards.
#define REGEX_NODE_TABLE(X)                                    \
    X(END, 0, RX_KIND_OTHER)         /* success */              \
    X(LINE_START, 0, RX_KIND_OTHER)  /* ^ */                    \
    X(LINE_END, 0, RX_KIND_OTHER)    /* $ */                    \
    X(ANY, 0, RX_KIND_SIMPLE)        /* . : all but newline */  \
    X(CLASS, 0, RX_KIND_SIMPLE)      /* [...] */                \
    X(REPEAT, 4, RX_KIND_VARIES)     /* {n,m} on a simple node */ \
    X(ALT, 0, RX_KIND_VARIES)        /* one alternative */      \
    X(BACK, 0, RX_KIND_VARIES)       /* empty, loops back */    \
    X(LITERAL, 0, RX_KIND_OTHER)     /* a run of characters */  \
    X(EMPTY, 0, RX_KIND_OTHER)       /* matches empty */        \
    X(STAR, 0, RX_KIND_VARIES)       /* * on a simple node */   \
    X(PLUS, 0, RX_KIND_VARIES)       /* + on a simple node */   \
    X(WORD, 0, RX_KIND_SIMPLE)       /* \w */                   \
    X(NONWORD, 0, RX_KIND_SIMPLE)    /* \W */                   \
    X(BOUNDARY, 0, RX_KIND_OTHER)    /* \b */                   \
    X(NONBOUNDARY, 0, RX_KIND_OTHER) /* \B */                   \
    X(SPACE, 0, RX_KIND_SIMPLE)      /* \s */                   \
    X(NONSPACE, 0, RX_KIND_SIMPLE)   /* \S */                   \
    X(DIGIT, 0, RX_KIND_SIMPLE)      /* \d */                   \
    X(NONDIGIT, 0, RX_KIND_SIMPLE)   /* \D */                   \
    X(GROUPREF, 2, RX_KIND_VARIES)   /* \1 ... */               \
    X(OPEN, 2, RX_KIND_OTHER)        /* start of group n */     \
    X(CLOSE, 2, RX_KIND_OTHER)       /* end of group n */

enum RegexNode : u8 {
#define REGEX_NODE_ENUM(name, args, kind) RX_##name,
    REGEX_NODE_TABLE(REGEX_NODE_ENUM)
#undef REGEX_NODE_ENUM
    RX_NODE_COUNT
};

extern const char *const regex_node_names[RX_NODE_COUNT];  // "END", "LINE_START", ...

inline constexpr u8 regex_node_args[RX_NODE_COUNT] = {
#define REGEX_NODE_ARGS(name, args, kind) args,
    REGEX_NODE_TABLE(REGEX_NODE_ARGS)
#undef REGEX_NODE_ARGS
};

inline constexpr u8 regex_node_kind[RX_NODE_COUNT] = {
#define REGEX_NODE_KIND(name, args, kind) kind,
    REGEX_NODE_TABLE(REGEX_NODE_KIND)
#undef REGEX_NODE_KIND
};

// Reading nodes. Codes above RX_NODE_COUNT - 1 only occur in a corrupted program.
inline int regex_op(const char *node) { return (u8)node[0]; }
inline i16 regex_displacement(const char *node) {
    return (i16)(u16)((u8)node[1] | (u8)node[2] << 8);
}
// The i-th 16-bit argument (0 or 1).
inline u16 regex_arg(const char *node, int i) {
    return (u16)((u8)node[3 + 2 * i] | (u8)node[4 + 2 * i] << 8);
}
// The node governed by this one: 4 bytes on, past the arguments and the filler.
inline char *regex_operand(char *node) {
    int op = regex_op(node);
    return node + 4 + (op < RX_NODE_COUNT ? regex_node_args[op] : 0);
}
inline int regex_literal_length(const char *node) { return (u8)node[3]; }
inline char *regex_literal_text(char *node) { return node + 4; }
inline const u8 *regex_class_bits(const char *node) { return (const u8 *)node + 3; }
inline bool regex_class_has(const char *node, u8 c) {
    return !(regex_class_bits(node)[c >> 3] & (1 << (c & 7)));
}

// Compiles the counted pattern text [text, text_end) (it may hold zero bytes). The text
// must be writable: counts on groups are rewritten in place while compiling and the
// caller's text may hold rewritten counts afterwards; the Regex keeps the original.
// Syntax errors are fatal errors ("/PATTERN/: message").
Regex *regex_compile(char *text, char *text_end, int fold);
// Releases the Regex and everything it owns (vectors, strings, subject copy).
void regex_free(Regex *r);
// Finds the leftmost match in [start, end) and records it in the Regex (group positions,
// last group, subject begin and end); 1 for a match, 0 otherwise. subject_begin is where
// the whole subject starts (start may lie after it: the character before start counts for
// ^ and \b). A match must end at least least_length bytes after start. studied is the
// subject when it is the last studied Scalar, else null. keep_in_place 0 copies the
// subject into the Regex so the positions outlive the caller's string; 1 lets them point
// into it (a folding Regex always points them at the subject as given, never lower-cased).
int regex_exec(Regex *r, char *start, char *end, char *subject_begin, int least_length,
               Scalar *studied, int keep_in_place);
// Copies n bytes at from into the Regex's own subject buffer (subject_copy, grown when
// too small and otherwise reused) and returns the copy; from may lie inside the old copy.
char *regex_keep_subject(Regex *r, const char *from, u32 n);
// Backtracking entries one match may keep before it stops with "regexp too complex"
// (a memory bound for pathological patterns; tests lower it).
extern u32 regex_backtrack_limit;
// The node that follows in sequence (node + displacement), or null for a displacement 0.
char *regex_next(char *node);
// Appends a readable listing of the header and the program to out (tests, debugging).
void regex_dump(Regex *r, Scalar *out);
