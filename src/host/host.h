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
