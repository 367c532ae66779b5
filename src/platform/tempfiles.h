// Files the interpreter makes for its own use (the -e script, an in-place edit's new
// text) are registered here while they exist, so that a signal the script does not catch
// removes them before it ends the process, as a normal exit would.
#pragma once

#include "wick.h"

void host_temp_register(const char *path);
void host_temp_forget(const char *path);
// Removes every registered file (safe inside a signal handler).
void host_temp_remove_all();
// Removes the files, then lets the signal end the process as it would have (also the
// handler of the ending signals whose action is the default one).
[[noreturn]] void host_temp_remove_and_end(int sig);
