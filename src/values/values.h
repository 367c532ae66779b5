// The value layer's interface in one include: scalars, arrays, hashes, symbols and magic,
// the save stack and the loop stack, messages, string utilities and the run's settings.
// Each header below declares what its own source file defines; this one declares nothing.
#pragma once

#include "values/array.h"
#include "values/hash.h"
#include "values/message.h"
#include "values/save_stack.h"
#include "values/scalar.h"
#include "values/settings.h"
#include "values/strutil.h"
#include "values/symbol.h"
#include "values/unwind.h"
