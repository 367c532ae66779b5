// Reading for the evaluator (read.cpp): <HANDLE>, <$name> and <pattern> reads, the <> walk
// over @ARGV, and back-quotes.
#pragma once

#include "wick.h"

// Back-quotes: runs the command the interpolated text names and pushes its output above
// top, joined into subject (scalar context) or line by line (list); $? gets its status.
// Returns the new top.
i32 io_command_output(Scalar *subject, Scalar *text, int context, i32 top);
// <HANDLE>, <$name> (kind A_INDREAD) and <pattern> (A_GLOB) above top: in scalar context
// one record into subject (appended to its text with append), in list context every
// record, after which *finished is set (the list is the node's whole value). flags are the
// operand's (FLAG_POSTFIX: close at the end). Returns the new top.
i32 io_read(Symbol *handle, u16 kind, u16 flags, int context, Scalar *subject, bool append,
            bool *finished, i32 top);
// The next file of the <> walk opened on the ARGV handle; at the end of @ARGV, ARGV is
// closed and marked to start a fresh walk, and the result is null.
HostStream *io_argv_advance(Symbol *argv);
