// Matching and split (match.cpp): the match operators, split, and making a statement's fast
// test the source of the match variables. Stack conventions are the evaluator's.
#pragma once

#include "wick.h"

// The match operators (MATCH, and NMATCH in scalar context): the subject string is the
// value above marks[0]; list context gives the group texts, scalar context leaves "1" or
// "" in target (set-magic run) as the single result. Returns the new top.
i32 do_match(Scalar *target, OpNode *node, int context, i32 *marks);
// A statement's fast test found pat's constant at [at, at + n) in text: pat becomes the
// source of the match variables as if it had matched there.
void pattern_found_constant(SearchPattern *pat, const char *text, u32 length, const char *at,
                            u32 n);
// split of the value above marks[0] by pattern with a 16-bit limit (0: no limit); the
// fields in list context, their count in target in scalar context. Returns the new top.
// With into, the fields go straight into that Array (as into a pattern's own array), its
// Scalars reused in place.
i32 do_split(Scalar *target, SearchPattern *pattern, i16 limit, int context, i32 *marks,
             Array *into = nullptr);
