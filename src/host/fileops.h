// The file handle operations of the evaluator (fileops.cpp): open, close, eof, getc, tell,
// seek, read and the rest, each with the evaluator's stack conventions.
#pragma once

#include "wick.h"

// The file handle operations open, close, eof, getc, tell, seek, read, sysread, recv,
// syswrite, send, fcntl, ioctl, fileno and binmode: the result goes at marks[0] + 1,whose
// index is returned.
i32 file_operation(OpNode *node, Scalar *subject, int context, i32 *marks);
