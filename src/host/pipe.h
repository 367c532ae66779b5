// Pipes to commands (process.cpp); also the call-back from the lexer, which closes the -P
// preprocessor pipe it read the script from (closing waits for the commands).
#pragma once

#include "wick.h"

// Runs a command with its output (mode "r") or input ("w") on the returned stream, or
// null; pipe_close waits for it and returns 0 on success, -1 on failure.
HostStream *pipe_open(const char *command, const char *mode);
int pipe_close(HostStream *stream);
// A read pipe from a program started directly, without a command interpreter (label
// stands for the command in the pipe table); closed by pipe_close like any pipe.
HostStream *pipe_open_program(const char *file, char *const argv[], const char *label);
