// The tables expanded from the operation list: names and operand policy words.
#include "tree/opcodes.h"

const char *const op_names[OP_COUNT + 1] = {
#define OPCODE(name, policy) #name,
#include "tree/opcodes.def"
#undef OPCODE
    "269",
};

const u16 op_policy[OP_COUNT] = {
#define OPCODE(name, policy) policy,
#include "tree/opcodes.def"
#undef OPCODE
};

const char *const operand_kind_names[A_KIND_COUNT + 1] = {
    "A_NULL", "EXPR", "CMD", "STAB", "LVAL", "LITERAL", "DOUBLEQUOTE", "BACKTICK", "READ",
    "SPAT", "LEXPR", "ARYLEN", "ARYSTAB", "LARYLEN", "GLOB", "WORD", "INDREAD", "LARYSTAB",
    "STAR", "LSTAR", "WANTARRAY", "LENSTAB", "22",
};
