// Front end: the Command record (one statement) and the compile position the lexer keeps
// up to date. The lexer, parser and tree construction are declared here as they are built.
#pragma once

#include "values/values.h"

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

// The Command whose file and line name the text being compiled.
extern Command compile_position;

// Incremented by the lexer for each `study` it reads; the regex compiler then prepares
// even one-character search strings for the studied search.
extern i32 study_count;

// Releases an expression tree with everything it owns (also the tree of a compiled
// interpolated string, freed with its Scalar).
void op_free(OpNode *op);
