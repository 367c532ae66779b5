// The closing of a pipe (process.cpp): the call-back from the lexer, which closes the -P
// preprocessor pipe it read the script from. The pipes are opened through host/host.h.
#pragma once

#include "wick.h"

// Closes a pipe of pipe_open or pipe_open_program, waiting for its command: 0 on success,
// -1 on failure.
int pipe_close(HostStream *stream);
