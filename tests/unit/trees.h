// Building expression nodes by hand for unit tests: each operand is given with its kind,
// pointer and flags exactly as compilation would leave them, so a test can reach an
// operation or an operand kind without the lexer and grammar.
#pragma once

#include <cstring>
#include <initializer_list>

#include "tree/tree.h"
#include "values/values.h"
#include "fixture.h"

namespace tree {

struct Arg {
    u16 kind;
    void *p;
    u16 flags = 0;
    u16 length = 0;
};

inline Arg lit(const char *t) { return {A_LITERAL, scalar_make(t, (u32)strlen(t))}; }
inline Arg num(double x) { return {A_LITERAL, scalar_make_number(x)}; }
inline Arg var(const char *name, u16 flags = 0) { return {A_STAB, sym(name), flags}; }
inline Arg lval(const char *name, u16 flags = 0) { return {A_LVAL, sym(name), flags}; }
inline Arg expr(OpNode *n, u16 flags = 0) { return {A_EXPR, n, flags}; }
inline Arg word(Symbol *s) { return {A_WORD | A_HELD, s}; }
inline Arg block(Command *c) { return {A_CMD, c}; }
inline Arg held(Arg a) {
    a.kind |= A_HELD;
    return a;
}
inline Arg none() { return {A_NULL, nullptr}; }

// A node with the given operands; the target has room for the piece a substr or vec
// target stands for.
inline OpNode *build(u16 op, std::initializer_list<Arg> args) {
    size_t n = args.size();
    OpNode *x = (OpNode *)mem_calloc(1, sizeof(OpNode) + (n + 1) * sizeof(Operand));
    x->target = (Scalar *)mem_calloc(1, sizeof(LvalueTarget));
    x->count = (u16)n;
    x->op = op;
    int i = 1;
    for (const Arg &a : args) {
        x->arg[i].kind = a.kind;
        x->arg[i].p.any = a.p;
        x->arg[i].flags = a.flags;
        x->arg[i].length = a.length;
        i++;
    }
    return x;
}

}  // namespace tree
