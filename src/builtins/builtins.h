// Built-in operations: the SearchPattern record of matches, substitutions and split, and
// the pattern state the match variables read.
#pragma once

#include "values/values.h"

struct SearchPattern {
    SearchPattern *next;  // next pattern of the same package
    Regex *regex;
    OpNode *replacement;
    OpNode *runtime;
    Scalar *check;
    u16 flags;
    u8 check_length;
};

extern SearchPattern *current_pattern;      // source of $&, $1, $`, $' ...
extern SearchPattern *last_used_pattern;    // what an empty pattern repeats
extern bool match_variables_used;           // $&, $` or $' appears in the script

// The store action of a vec lvalue: target_record is the string the bit field lies in (the
// magic record of the stored Scalar), stored the value assigned.
void vec_store(Scalar *target_record, Scalar *stored);
