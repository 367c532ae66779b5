// Pattern matching and split. For now it holds the pattern state the match variables
// read: the current pattern (source of $&, $1, ...) and the last successful one.
#include "builtins/builtins.h"

SearchPattern *current_pattern;
SearchPattern *last_used_pattern;
bool match_variables_used;

i32 do_match(Scalar *, OpNode *, int, i32 *) { fatal_error("panic: m// is not built yet"); }
i32 do_split(Scalar *, SearchPattern *, i16, int, i32 *) {
    fatal_error("panic: split is not built yet");
}
