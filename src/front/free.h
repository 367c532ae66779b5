// The call-back the value layer uses to release compiled trees: the tree of a compiled
// interpolated string, and the subroutine of a Symbol. The other releasing routines of
// whole trees stand in front/construct.h.
#pragma once

struct OpNode;
struct Subroutine;

// Releases an expression tree with everything it owns.
void free_expression(OpNode *node);
// Releases a Subroutine record with its body and saved-names list (a program-supplied
// one has neither).
void subroutine_free(Subroutine *sub);
