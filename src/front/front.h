// Front end: the Command record (one statement) and the compile position the lexer keeps
// up to date. The lexer, parser and tree construction are declared here as they are built.
#pragma once

#include "exec/ops.h"
#include "values/values.h"

// One operand of an OpNode: what it points to depends on its kind (an OpNode for A_EXPR
// and A_LEXPR, a Command for A_CMD, a Symbol for the symbol kinds, a Scalar for literals
// and interpolated strings, a SearchPattern for A_SPAT, a translation table for the
// plain operand of TRANS).
struct Operand {
    union {
        void *any;
        OpNode *node;
        Command *cmd;
        Symbol *sym;
        Scalar *str;
        SearchPattern *pat;
        u16 *table;
    } p;
    u16 length;  // for a folded A_ARYSTAB: the constant subscript
    u16 kind;    // low 5 bits the operand kind; A_HELD
    u16 flags;   // FLAG_LIST, FLAG_POSTFIX, FLAG_PREFIX, FLAG_INCREMENT
};

// Operand flags.
enum : u16 { FLAG_LIST = 0x01, FLAG_POSTFIX = 0x02, FLAG_PREFIX = 0x04, FLAG_INCREMENT = 0x08 };
// Node flags.
enum : u16 {
    FLAG_COMMON = 0x10,      // list assignment whose sides share a variable
    FLAG_DO_CALL = 0x20,     // a subroutine call written with do
    FLAG_LISTVALUED = 0x40,  // a LIST node made by op_listify
    FLAG_LOCAL = 0x80,       // marked by op_mark_local
};

// An expression node: a header and operands 1..count (arg[0] is never used, so operand
// numbers read as they are written).
struct OpNode {
    Scalar *target;  // owned result Scalar; none for LIST nodes made by op_listify
    u16 count;
    u16 op;
    u16 flags;
    Operand arg[];   // count + 1 entries
};

struct Command {
    Command *next;
    OpNode *condition;
    Command *head;
    Scalar *fast_string;
    Symbol *fast_symbol;
    SearchPattern *fast_pattern;
    char *label;
    union {
        struct {
            Symbol *body_symbol;
            OpNode *body_expr;
        } simple;
        struct {
            Command *true_branch;
            Command *else_branch;
        } compound;
        struct {
            Command **table;
            i16 offset;
            i16 max;
        } sw;
    } body;
    u16 fast_length;
    u16 flags;
    SymbolTable *package;
    Symbol *file;
    u16 line;
    u8 kind;
};

// Command kinds.
enum : u8 {
    null_cmd, if_cmd, else_cmd, while_cmd, block_cmd, expr_cmd, next_cmd, elsif_cmd,
    char_switch_cmd, number_switch_cmd,
};

// Command flags: the fast-path kind in the low six bits, then the flag bits.
enum : u16 {
    CF_FAST_KIND = 0x003f,
    CF_TEST_NEGATED = 0x0040,
    CF_SURE_ON_MISMATCH = 0x0080,
    CF_SURE_ON_MATCH = 0x0100,
    CF_TEST_CONDITION = 0x0200,
    CF_MODIFIER_LOOP = 0x0400,
    CF_INVERTED = 0x0800,
    CF_LABEL_PUSHED = 0x1000,
    CF_FLIP_FLOP = 0x2000,
    CF_VALUE_WANTED = 0x4000,
    CF_DEBUG_HOOK = 0x8000,
};

// Fast-path kinds.
enum : u16 {
    fast_false, fast_true, fast_variable, fast_anchored_match, fast_string_compare,
    fast_scan_match, fast_read_line, fast_evaluate, fast_unflip, fast_chop, fast_foreach,
    fast_indirect_read, fast_numeric_compare, fast_char_class, fast_no_breakpoint,
    fast_breakpoint,
};

// The Command whose file and line name the text being compiled.
extern Command compile_position;

// Incremented by the lexer for each `study` it reads; the regex compiler then prepares
// even one-character search strings for the studied search.
extern i32 study_count;

// Releases an expression tree with everything it owns (also the tree of a compiled
// interpolated string, freed with its Scalar).
void op_free(OpNode *op);
