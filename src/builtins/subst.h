// Substitution and transliteration (subst.cpp): s/// and tr/// on a subject.
#pragma once

#include "wick.h"

// s///: replaces the matches of operand 2's pattern in subject; the node's target holds
// the count and is stored at base + 1, whose index is returned.
i32 do_subst(Scalar *subject, OpNode *node, i32 base);
// tr///: transliterates subject through operand 2's table; the count of bytes found in
// the search list.
u16 do_trans(Scalar *subject, OpNode *node);
