// Files, processes and the host: the FileHandle record hanging off a Symbol and the
// stream operations the evaluator calls.
#pragma once

#include "values/values.h"

enum : u8 { FH_ARGV = 0x01, FH_START = 0x02, FH_FLUSH = 0x04 };

struct FileHandle {
    HostStream *input;
    HostStream *output;
    DirHandle *directory;
    i32 line_number;
    i32 page_number;
    i32 page_length;
    i32 lines_left;
    char *top_format_name;
    Symbol *top_format_symbol;
    char *format_name;
    Symbol *format_symbol;
    char type;  // '<' '>' 'a' '|' '-' ' ' or 0 when new
    u8 flags;
};

// Processes: descriptors of open pipes mapped to process ids, and the statuses of
// finished children by the decimal text of their process id (created at start-up).
extern Array *pipe_process_table;
extern Hash *finished_process_table;

// Closes the handle's streams (null: ARGV); explicit resets $. (an implicit close by open
// or the <> walk keeps it counting). 1 on success, 0 on failure.
int io_close(Symbol *sym, bool explicit_close);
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
// Whether the value's text reads as a number (a value without current text does).
int looks_like_number(Scalar *s);
// Runs a command with its output (mode "r") or input ("w") on the returned stream, or
// null; pipe_close waits for it and returns 0 on success, -1 on failure.
HostStream *pipe_open(const char *command, const char *mode);
int pipe_close(HostStream *stream);
