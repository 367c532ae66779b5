// The tree records the compiler builds and the executor runs: the expression node (OpNode
// with its Operands), the statement (Command), the compiled pattern (SearchPattern), the
// format piece (FormatLine) and the Subroutine, with their flag and kind codes.
// Every record here has exactly one owner; front/free.h releases whole trees.
#pragma once

#include "tree/opcodes.h"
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
    // A call whose value a scalar assignment copies as soon as the call returns
    // ($s = &f(...)), marked when the assignment first runs.
    FLAG_ASSIGNED_AT_ONCE = 0x200,
};

// An expression node: a header and operands 1..count (arg[0] is never used, so operand
// numbers read as they are written).
struct OpNode {
    Scalar *target;  // owned result Scalar; none for LIST nodes made by op_listify
    u16 count;
    u16 op;
    u16 flags;
    // The evaluator's record of the node's shape, found when it first runs (0 until
    // then). Only nodes that nothing rewrites at run time get a shape of their own
    // (number operations, scalar assignments and steps of plain variables, whose
    // operation and operands stay as compiled); every other node is marked for the
    // dispatch by its code, which looks at it afresh each time.
    u8 shape;
    Operand arg[];   // count + 1 entries
};
static_assert(sizeof(OpNode) == 16, "the shape byte lives in the header's padding");

// The kind of an operand (its low 5 bits), and whether a node has a first operand at all
// (one that is not A_NULL): optional operands of named operations test this.
inline u16 operand_kind(const Operand &o) { return o.kind & A_MASK; }
inline bool has_first_operand(const OpNode *node) {
    return node->count >= 1 && operand_kind(node->arg[1]) != A_NULL;
}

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
    // Set on the exit test that closes a loop body's ring: reaching it ends a pass.
    u8 ends_pass;
    // The executor's record of the statement's shape, and the flags it was found for
    // (complemented); zero in a new Command.
    u8 walk;
    u16 walk_key;
};

// fast_length of the fast_chop Command that -l adds to the reading loop: it removes a
// line's terminator only, so a last line without one keeps all of its text.
constexpr u16 CHOP_LINE_END = 1;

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

// ---------------------------------------------------------------------------------------
// Compiled patterns

struct SearchPattern {
    SearchPattern *next;  // next pattern of the same package
    Regex *regex;
    OpNode *replacement;
    OpNode *runtime;
    Scalar *check;
    u16 flags;
    u8 check_length;
};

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

extern SearchPattern *current_pattern;      // source of $&, $1, $`, $' ...
extern SearchPattern *last_used_pattern;    // what an empty pattern repeats

// ---------------------------------------------------------------------------------------
// Formats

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

// ---------------------------------------------------------------------------------------
// Subroutines

// A subroutine: a script body, or a function supplied by the program itself.
struct Subroutine {
    Command *body;  // a body containing return is wrapped in a block labelled "_SUB_"
    // Program-supplied, or null: called with the user index, the stack index of the slot
    // holding the result Scalar (the arguments follow it) and the argument count; returns
    // the new top.
    int (*user_function)(int index, i32 top, i32 count);
    u16 user_index;
    Symbol *file;   // the _<file Symbol of the defining source
    i32 depth;      // active calls
    Array *save_list;  // Scalars preserved on a recursive entry
    // A body that is one statement computing an operation on two simple values (see
    // cmd_single_expression): found on the first call (shape 1: has one, 2: has none,
    // 3: has none and is the wrapper of a body that returns, see cmd_return_wrapper).
    u8 shape;
    u8 single_returns;         // the statement is a return
    u8 frameless;              // its operation may run without a call frame (subroutine.cpp)
    Command *single_statement;
    OpNode *single_expression;
};

// ---------------------------------------------------------------------------------------
// The statement being compiled or run (tree.cpp)

extern Command *current_command;  // the statement being compiled or run
// The Command whose file and line name the text being compiled.
extern Command compile_position;
