// Running programs on this host: start a program with fork and exec and wait for it,
// replace the interpreter with a program, the command interpreter's argument vector.
// A child reports a failed exec back through a close-on-exec pipe, so "could not be run"
// is told apart from "ran and failed"; children start with default signal actions.
#pragma once

#include "wick.h"

// Starts the program file (searched along PATH when it holds no slash) with the arguments
// argv.
// in_fd and out_fd, unless -1, become the child's descriptors 0 and 1; close_fd (unless
// -1) is closed in the child. Returns the child's process id, or -1 with errno set (to
// the exec's own error when the program could not be started).
int host_spawn(const char *file, char *const argv[], int in_fd, int out_fd, int close_fd);
// Waits for the child and returns its exit code: the status it exited with, 128 + the
// signal number when a signal ended it, or -1 when it cannot be waited for. errno is kept.
int host_wait(int pid);
// Replaces the interpreter with the program file (searched along PATH when it holds no
// slash) and the arguments argv.
// Returns only on failure, with errno set.
void host_exec(const char *file, char *const argv[]);
// The command interpreter that runs a command text: COMSPEC when it is set (with "/c"
// when its base name is command.com or cmd.exe, else "-c"), otherwise /bin/sh -c. Fills
// argv[0..3] (argv[3] null); the pointers stay valid while command does.
void host_shell_argv(const char *command, const char *argv[4]);
// The clock time when the given number of seconds from now has passed, having waited
// that long; signals delivered meanwhile are handled and the wait goes on.
i32 host_sleep(i32 seconds);
// The path of the program `name` in the running interpreter's own directory when an
// executable file of that name is there, else null. The text is mem_alloc'd.
char *host_beside_interpreter(const char *name);
