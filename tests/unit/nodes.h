// Expression builders for the construction tests: the nodes the parser's actions make for
// variables, constants and constant patterns, built through the construction operations.
// (trees.h builds evaluator inputs directly instead; a test uses one or the other.)
#pragma once

#include "builtins/hashiter.h"
#include "builtins/match.h"
#include "builtins/subst.h"
#include "front/construct.h"
#include "values/values.h"
#include "fixture.h"

inline OpNode *var(const char *name) { return op_item(A_STAB, sym(name)); }
inline OpNode *num(double x) { return op_item(A_LITERAL, scalar_make_number(x)); }
inline OpNode *str(const char *text) { return op_literal(copy_string(text)); }

// A constant pattern as the lexer leaves it: its check string (none for null) with the
// starting usefulness count.
inline SearchPattern *pattern(const char *check, u16 flags) {
    SearchPattern *p = pattern_new();
    p->flags = flags;
    if (check) {
        p->check = scalar_make(check, 0);
        p->check->value.count = 100;
    }
    return p;
}
// A match of that pattern on $_.
inline OpNode *match(const char *check, u16 flags) {
    return op_build_match(OP_MATCH, var("_"), pattern(check, flags));
}
