// The call-back from the value layer into the statements: what messages and name lookup
// read of the statement being run or compiled, and the debugger's breakpoint switch, for
// code that knows no Command.
#pragma once

#include "wick.h"

// The line of the statement being run, else of the compile position (new Symbols record it).
u16 position_line();
// The package of the statement being run, or null when none is running or it has none.
SymbolTable *position_package();
// The line messages name (0: none) and, in *file, the file Symbol of the statement being run.
u16 position_for_message(Symbol **file);
// Switches the breakpoint of a debugger line hook (the Command a line's magic records).
void statement_set_breakpoint(Command *hook, bool on);
