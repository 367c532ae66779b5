// The call-back from the value layer into the file handles: clearing a Symbol's slots
// closes the handle it held and its directory stream (host/fileio.cpp defines io_close).
#pragma once

#include "wick.h"

// Closes the handle's streams (null: ARGV); explicit resets $. (an implicit close by open
// or the <> walk keeps it counting). 1 on success, 0 on failure.
int io_close(Symbol *sym, bool explicit_close);
// Releases a directory stream (null: nothing); host/dirs.cpp defines it.
void dir_close(DirHandle *d);
