// Tree construction: the operations the grammar actions and the lexer call to build
// statements (Commands, command.cpp) and expressions (OpNodes, expr.cpp), the fast paths
// chosen for conditions, and the freeing of whole trees.
// Statement lists are built by their last Command (append_command returns it); every
// Command's head points at the first of its list; close_block returns the first.
#pragma once

#include "front/free.h"
#include "tree/tree.h"

// ---------------------------------------------------------------------------------------
// Releasing whole trees, each with everything it owns (command.cpp, expr.cpp; expressions
// and subroutines in front/free.h)

void free_commands(Command *list);
void free_pattern(SearchPattern *p);
// Releases a Symbol's format chain: every FormatLine's expression, values text, literal.
void format_free(FormatLine *lines);

// ---------------------------------------------------------------------------------------
// Construction state (command.cpp)

// The line on which the current statement began, NO_LINE when none: the lexer lowers it to
// the current line for the tokens that start or belong to a statement, the grammar resets
// it, and make_*_command takes it for the new Command's line (then resets it). Defined in
// command.cpp.
extern u16 statement_line;
constexpr u16 NO_LINE = 65535;  // statement_line before the first token of a statement
// subroutine_line (lexer.h) is where the subroutine being compiled began; define_subroutine
// reads it for the debugger.
// Set while a subroutine body is scanned when it contains a return.
extern bool return_seen;
// The Scalars a subroutine must preserve on a recursive entry, being collected for the
// subroutine whose definition is being finished (entries start at index 1).
extern Array *recursion_save_list;
// Syntax errors reported since start-up (report_syntax_error counts them).
extern int syntax_error_count;
// The parser stores its look-ahead token here before it calls report_syntax_error (0 end
// of input, a character, or a token code), for the message's "next char" context.
extern int lookahead_token;

// ---------------------------------------------------------------------------------------
// Statement construction (command.cpp)

Command *make_simple_command(int kind, Symbol *sym, OpNode *condition, OpNode *expr);
Command *make_compound_command(int kind, int debuggable, OpNode *condition,
                               Command *true_branch, Command *else_branch);
// alt: an elsif_cmd Command (whose else_branch continues the chain), an else block, or
// none. Returns the last Command of the resulting chain.
Command *make_if_command(int kind, OpNode *condition, Command *true_branch, Command *alt);
Command *append_command(Command *a, Command *b);
Command *close_block(Command *last);
Command *set_label(char *text, Command *c);  // the text becomes the Command's
Command *add_condition(Command *c, OpNode *expr);
Command *add_loop(Command *c, OpNode *expr);
Command *invert_command(Command *c);
Command *finish_loop(Command *loop);
Command *make_foreach(Symbol *sym, Command *loop);
// name: owned text, freed here. body: the block's first Command (close_block's result).
Subroutine *define_subroutine(char *name, Command *body);
// A subroutine supplied by the program (the palmtop bindings); none when the name does
// not exist and create_all_symbols is off.
Subroutine *define_program_subroutine(const char *name, int index,
                                      decltype(Subroutine::user_function) function,
                                      const char *file);
void define_format(Symbol *sym, FormatLine *lines);
// Reports a syntax error with the file, line and next-token context; returns 0. The
// tenth error is fatal ("%s has too many errors.\n"). Inside eval the text goes to $@.
int report_syntax_error(const char *msg);

// The steps close_block, add_loop and finish_loop use, open for the unit tests.
void optimize_condition(Command *c, int flipflop_index, bool simple);
void add_input_assignment(Command *c);
Command *add_debug_hook(Command *c);
void make_char_switch(Command *first, int count);
bool make_number_switch(Command *first, int count);
bool find_local_uses(Command *list, bool will_save);

// ---------------------------------------------------------------------------------------
// Expression construction (expr.cpp)

// The operand policy words op_build applies (two bits per operand: low bit evaluated
// before the operation, high bit list context). A copy of op_policy that the grammar may
// change for the file tests (the handle form holds its operand, the name form does not).
extern u16 operand_policy[OP_COUNT];
void op_set_policy(u16 op, u16 word);

OpNode *op_alloc(int n);
// The fourth and fifth argument are read only when n > 3 and n > 4.
OpNode *op_build(u16 op, int n, OpNode *a1 = nullptr, OpNode *a2 = nullptr,
                 OpNode *a3 = nullptr, OpNode *a4 = nullptr, OpNode *a5 = nullptr);
OpNode *op_fold(OpNode *node);
OpNode *op_lvalue(OpNode *node);
OpNode *op_item(u16 kind, void *pointer);
OpNode *op_literal(char *text);  // the text is freed
OpNode *op_command(Command *cmd);
OpNode *op_build_match(u16 op, OpNode *target, SearchPattern *pattern);
OpNode *op_bind(u16 op, OpNode *target, OpNode *right);
OpNode *op_split(Symbol *array_sym, OpNode *pattern, OpNode *limit);
OpNode *op_defined_operand(u16 op, OpNode *node);
void op_wrap_operand(OpNode *node, int i);
OpNode *op_set_operand_flags(int i, u16 bits, OpNode *node);
OpNode *op_wrap_aggregate(OpNode *node);
OpNode *op_join_subscript(OpNode *node);
OpNode *op_listify(OpNode *node);
OpNode *op_wrap_list_valued(OpNode *node);
OpNode *op_list_operand(u16 op, OpNode *node);
OpNode *op_mark_local(OpNode *node);
OpNode *op_prefer_rcat(OpNode *node);
// 1 when b uses no variable that a uses, else 0.
int op_common_symbols(OpNode *a, OpNode *b);
void op_free_item(OpNode *node);  // the node and its target, not its operands
// Node flag of a flip-flop whose operands 3 and 4 (beyond its operand count) hold the two
// Command copies of its statement's fast-path settings; the copies own their constants,
// and free_expression releases them.
constexpr u16 FLAG_FLIP_COPIES = 0x100;
void op_note_flip_copies(OpNode *node);

// Integer arithmetic on two numbers exactly as the run-time operations do it (folding
// must give what running gives): MODULO (b must not convert to 0),
// LEFT_SHIFT, RIGHT_SHIFT, BIT_AND, XOR, BIT_OR, and COMPLEMENT (of a; b unused). The
// 32-bit result is read as unsigned.
double op_integer_arith(u16 op, double a, double b);

// A new zeroed SearchPattern linked at the head of the current package's pattern list.
SearchPattern *pattern_new();
