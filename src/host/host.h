// Files, processes and the host: the FileHandle record hanging off a Symbol and the
// stream operations the evaluator calls.
#pragma once

#include "host/close.h"
#include "host/fileops.h"
#include "host/print.h"
#include "host/read.h"
#include "host/pipe.h"
#include "values/values.h"

// Pipes (process.cpp; pipe_close in host/pipe.h). pipe_open runs a command with its output
// (mode "r") or input ("w") on the returned stream, or null. pipe_open_program makes a
// read pipe from a program started directly, without a command interpreter (label stands
// for the command among the open pipes).
HostStream *pipe_open(const char *command, const char *mode);
HostStream *pipe_open_program(const char *file, char *const argv[], const char *label);

// Opens name (len bytes, with its mode prefix) on the handle: 1 on success, 0 on failure.
int io_open(Symbol *sym, const char *name, u32 len);
// The input stream of the next file of @ARGV opened on the ARGV handle, or null when
// @ARGV is exhausted.
HostStream *io_next_argv(Symbol *argv);
// Whether the handle (null: the <> walk over @ARGV) is at end of file: 1 or 0.
int io_eof(Symbol *sym);
// The handle's input position, or -1 (EBADF) when it is not open.
i32 io_tell(Symbol *sym);
// Repositions the handle (whence 0 start, 1 current, 2 end): 1 on success, 0 on failure.
int io_seek(Symbol *sym, i32 position, int whence);
// fcntl (code OP_FCNTL) and ioctl (OP_SYSIOCTL) with function func and argument arg (a
// number, or a string buffer the call may fill): the 16-bit result, or -1 on failure.
int io_ctl(int code, Symbol *sym, int func, Scalar *arg);
// Writes one value (null: nothing) to the stream: 1 on success, 0 on failure. Numbers go
// through $# when it is set.
int io_print(Scalar *value, HostStream *stream);
// print and printf of the values at marks[1] + 1 .. marks[2] (the operand marks of the
// evaluator): $, between them and $\ after them for print. 1 on success, 0 on failure.
int io_print_list(OpNode *node, HostStream *stream, i32 *marks);

