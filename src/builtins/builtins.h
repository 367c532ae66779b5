// Built-in operations: the SearchPattern record of matches, substitutions and split, and
// the pattern state the match variables read.
#pragma once

#include "values/values.h"

struct SearchPattern {
    SearchPattern *next;  // next pattern of the same package
    Regex *regex;
    OpNode *replacement;
    OpNode *runtime;
    Scalar *check;
    u16 flags;
    u8 check_length;
};

extern SearchPattern *current_pattern;      // source of $&, $1, $`, $' ...
extern SearchPattern *last_used_pattern;    // what an empty pattern repeats
extern bool match_variables_used;           // $&, $` or $' appears in the script
// The text write prints before a new page: $^L's scalar (set at start-up, driver/run.cpp).
extern Scalar *form_feed;

// The store action of a vec lvalue: target_record is the string the bit field lies in (the
// magic record of the stored Scalar), stored the value assigned.
void vec_store(Scalar *target_record, Scalar *stored);

// SearchPattern flags.
enum : u16 {
    PAT_SPENT = 0x0001,                 // a ?...? pattern matched since the last reset
    PAT_ONCE_ONLY = 0x0002,
    PAT_FLOATING_CONSTANT = 0x0004,     // search the check string anywhere first
    PAT_CONSTANT_IS_ALL = 0x0008,       // finding the check string is the match
    PAT_SKIP_SPACE = 0x0010,            // split on white space
    PAT_IGNORE_CASE = 0x0020,
    PAT_CONSTANT_REPLACEMENT = 0x0040,
    PAT_COMPILE_ONCE = 0x0080,
    PAT_GLOBAL = 0x0100,
    PAT_SPLIT_HINTS = 0x0200,           // split has given its Regex back its own hints
};

// One piece of a format: literal text followed by at most one field.
struct FormatLine {
    FormatLine *next;
    OpNode *value_expr;   // the field's value, once the values line is compiled
    Scalar *values_text;  // first field piece of a line, until compiled
    u16 line;
    char *literal;
    u16 literal_length;
    u16 width;
    u16 decimals;
    u8 kind;   // 0 none, 1 left, 2 right, 3 centred, 4 multi-line, 5 numeric
    u8 flags;  // FORM_*
};

enum : u8 { FORM_CHOP = 1, FORM_SUPPRESS_BLANK = 2, FORM_ELLIPSIS = 4, FORM_REPEAT = 8,
            FORM_DECIMAL_POINT = 16 };

// Hash iteration for keys, values, each and a hash in list context (code OP_KEYS,
// OP_VALUES or OP_HASH); results go above m0 on the evaluation stack, the new top returns.
i32 hash_keys_values(Scalar *subject, Hash *h, int code, int context, i32 m0);
i32 hash_each(Scalar *subject, Hash *h, int context, i32 m0);

// The match operators (MATCH, and NMATCH in scalar context): the subject string is the
// value above marks[0]; list context gives the group texts, scalar context leaves "1" or
// "" in target (set-magic run) as the single result. Returns the new top.
i32 do_match(Scalar *target, OpNode *node, int context, i32 *marks);
// A statement's fast test found pat's constant at [at, at + n) in text: pat becomes the
// source of the match variables as if it had matched there.
void pattern_found_constant(SearchPattern *pat, const char *text, u32 length, const char *at,
                            u32 n);
// split of the value above marks[0] by pattern with a 16-bit limit (0: no limit); the
// fields in list context, their count in target in scalar context. Returns the new top.
i32 do_split(Scalar *target, SearchPattern *pattern, i16 limit, int context, i32 *marks);
// s///: replaces the matches of operand 2's pattern in subject; the node's target holds
// the count and is stored at base + 1, whose index is returned.
i32 do_subst(Scalar *subject, OpNode *node, i32 base);
// tr///: transliterates subject through operand 2's table; the count of bytes found in
// the search list.
u16 do_trans(Scalar *subject, OpNode *node);
