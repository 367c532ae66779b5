// Token kinds the lexer returns and the parser reads. The numbers are fixed: the grammar
// declares its terminals with the same codes. Single characters come back as themselves;
// 0 is end of input and 1 a failed quote scan.
#pragma once

enum TokenKind : int {
    T_NAME = 258, T_LABEL = 259,
    T_OPEN = 261, T_SELECT, T_LOOPCTL, T_RANGE, T_USING, T_FORMAT, T_DO, T_SHIFT, T_PUSH,
    T_POP, T_MODIFY_OP, T_WHILE, T_UNTIL, T_IF, T_UNLESS, T_ELSE, T_ELSIF, T_CONTINUE,
    T_SPLIT, T_SPRINTF, T_FOR, T_IO_H, T_IO_HL, T_IO_HVL, T_IO_HVVL, T_IO_HH, T_IO_HHVVL,
    T_OP_NOARGS, T_OP_OPTARG, T_OP_VL, T_OP_VV, T_OP_VVL, T_OP_VVVL, T_OP_VVVVL, T_OP_HASH,
    T_OP_HASH_VL, T_OP_V_LIST, T_SUB, T_FILE_TEST_OP, T_LOCAL, T_DELETE, T_COMPARE,
    T_EQUALITY, T_MULTIPLY, T_ADDITIVE, T_PACKAGE, T_AMPERSAND, T_FORMLINES, T_SCALARVAR,
    T_LAST_INDEX, T_ARRAYVAR, T_HASHVAR, T_GLOBVAR, T_SUBSTITUTION, T_MATCHPAT, T_TERM,
    T_TRANSLITERATION, T_LIST_OPERATOR, T_LOGICAL_OR, T_LOGICAL_AND, T_NAMED_UNARY,
    T_LSHIFT, T_RSHIFT, T_BIND, T_NBIND, T_UNARY_PREC, T_POWER, T_INCR, T_DECR,
};
static_assert(T_FOR == 281 && T_SUB == 298 && T_TERM == 316 && T_DECR == 329,
              "token codes are fixed");

// Expectation states of the lexer.
enum : int { EXPECT_OPERATOR = 0, EXPECT_TERM = 1, EXPECT_STATEMENT = 2 };

struct Command;
struct OpNode;
struct FormatLine;
struct SearchPattern;
typedef struct Scalar Symbol;

// A statement list with its alternative (an if chain's branches, a loop's body and
// continue block).
struct CommandPair {
    Command *main;
    Command *alt;
};

// The semantic value of a token and of every grammar symbol.
union TokenValue {
    Command *cmd;        // a statement list, by its last Command
    CommandPair pair;
    OpNode *node;
    int number;          // operation code, line number, save-stack depth, flag
    char *text;          // a saved bare word or label, owned until an action frees it
    Symbol *sym;
    FormatLine *form;
    SearchPattern *pat;
};

extern TokenValue token_value;  // the value of the token lex_token last returned
