// The palmtop bindings: the pal'... built-in subroutines, heapfree and stkfree, and the
// read-only $pal'... constants, all registered at start-up over the palmtop library.
#pragma once

#include "wick.h"

// Registers the constants and subroutines and clears the dialog state. Names the script
// never mentions are made only when create_all is set (the script may name them at run
// time).
void pal_startup(bool create_all);
