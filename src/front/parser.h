// The parser (grammar.y): one call of parse compiles the text the lexer is pointed at into
// a statement list, calling lex_token for tokens and the construction operations in its
// actions. It may be called again once a call has returned, never from inside one.
#pragma once

#include "tree/tree.h"

// Result of parse.
enum : int { PARSE_ACCEPTED = 0, PARSE_FAILED = 1, PARSE_STACK_OVERFLOW = 2 };

// Compiles until end of input: 0 when the text was accepted (syntax_error_count may still
// be non-zero: recovered errors and the scanners' reports count there), 1 when a syntax
// error left no state to resume from, 2 when the parser stack overflowed (reported as
// "parser stack overflow"). The caller treats a non-zero result or a non-zero error count
// as a failed compilation.
int parse();

// The statement list of the main script, by its first Command (stored when the parse of
// the main script completes, that is while eval_depth is 0).
extern Command *main_program;
// The statement list of the text compiled while eval_depth is non-zero (eval strings,
// required and done files, interpolated lists), by its first Command. The caller empties
// it before it compiles and takes it over afterwards.
extern Command *eval_tree;
