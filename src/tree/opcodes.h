// Operation codes and operand kinds. The codes, their names and their operand policy
// words come from one list (opcodes.def); the numbering is fixed because code rewrites
// itself at run time and tests codes by number.
#pragma once

#include "wick.h"

enum OpCode : u16 {
#define OPCODE(name, policy) OP_##name,
#include "tree/opcodes.def"
#undef OPCODE
    OP_COUNT  // 269
};

// Names of the operations for messages, indexed by code; entry OP_COUNT is "269".
extern const char *const op_names[OP_COUNT + 1];
// Two bits per operand (operand 1 lowest): low bit evaluated first, high bit list context.
extern const u16 op_policy[OP_COUNT];

// Operand kinds (the low 5 bits of an operand's kind field).
enum OperandKind : u16 {
    A_NULL, A_EXPR, A_CMD, A_STAB, A_LVAL, A_LITERAL, A_DOUBLEQUOTE, A_BACKTICK, A_READ,
    A_SPAT, A_LEXPR, A_ARYLEN, A_ARYSTAB, A_LARYLEN, A_GLOB, A_WORD, A_INDREAD,
    A_LARYSTAB, A_STAR, A_LSTAR, A_WANTARRAY, A_LENSTAB,
    A_KIND_COUNT  // 22
};
constexpr u16 A_HELD = 0x20;
constexpr u16 A_MASK = 0x1f;

// Names of the operand kinds for messages; entry A_KIND_COUNT is "22".
extern const char *const operand_kind_names[A_KIND_COUNT + 1];

inline const char *op_name(unsigned code) {
    return code <= OP_COUNT ? op_names[code] : op_names[OP_COUNT];
}
