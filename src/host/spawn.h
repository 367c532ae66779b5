// system, exec and sleep: programs run directly or through the command interpreter.
// Every result is a plain number; the host's error number tells why a program did not run.
#pragma once

#include "wick.h"

// The string form of system: 0 for a command without words; the command's exit code; the
// command interpreter runs commands holding a shell character and commands that cannot be
// run directly; -1 when not even the command interpreter could be started.
int proc_spawn_string(const char *command);
// The list form of system: the values' strings are the arguments, given to the program
// unchanged; the program is program's string when given and not empty, else the first
// argument. The exit code, -1 when it could not be run, 0 without arguments.
int proc_spawn_list(Scalar *program, Scalar *const *values, i32 count);
// The string and list forms of exec: they return only when the program could not replace
// the interpreter, with 0 and errno set.
int proc_exec_string(const char *command);
int proc_exec_list(Scalar *program, Scalar *const *values, i32 count);
// Waits the given seconds; returns the clock time then.
i32 proc_sleep(i32 seconds);
