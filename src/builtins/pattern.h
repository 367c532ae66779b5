// The steps that matching (match.cpp) and substitution (subst.cpp) share: evaluating and
// compiling run-time patterns, the check-string pre-test, and making a match the source of
// the match variables. Private to the builtins.
#pragma once

#include "tree/tree.h"

// Evaluates the pattern's run-time expression above top with "|)" as the no-interpolation
// set (its value lands at top + 1) and returns its text and length.
const char *pattern_runtime_text(SearchPattern *pat, i32 top, u32 *length);
// Compiles the text as the pattern's Regex, keeping a Regex compiled from the same text;
// true when a new Regex was compiled (the old one, if any, is then freed).
bool pattern_compile_runtime(SearchPattern *pat, const char *text, u32 length);
// A compile-once pattern after its first compilation: its check string is chosen, the
// run-time expression dropped, and the statement node decides is given a fast path again.
void pattern_compiled_once(SearchPattern *pat, OpNode *node);
// The check-string pre-test from s (t: the earliest start allowed): null when no match can
// exist; otherwise where the search should start, or, with *whole set, where the check
// string that is the whole pattern was found.
const char *pattern_check(SearchPattern *pat, Regex *rx, Scalar *subject, const char *s,
                          const char *t, const char *end, bool *whole);
// The match rx just found in the subject [truebase, end) becomes the source of $&, $1, ...:
// its text (the whole subject when the script uses $`, $& or $') is copied into the Regex.
void pattern_make_current(SearchPattern *pat, Regex *rx, char *truebase, char *end);
