// Substitution (s///) and transliteration (tr///).
#include "builtins/builtins.h"
#include "front/front.h"

i32 do_subst(Scalar *, OpNode *, i32) { fatal_error("panic: s/// is not built yet"); }
u16 do_trans(Scalar *, OpNode *) { fatal_error("panic: tr/// is not built yet"); }
