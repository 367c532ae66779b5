// Operations on files by name: unlink, chmod and utime over lists of names, and truncate
// of a name or of a handle's open file.
#pragma once

#include "values/values.h"

// unlink (code OP_UNLINK), chmod (OP_CHMOD: the first value is the mode) and utime
// (OP_UTIME: the first two are the access and modification times) over the values; the
// number of files the operation succeeded on.
i32 io_apply(u16 code, Scalar *const *values, i32 count);
// truncate of the handle's open file (handle not null) or of the named file: true on
// success, false with errno set.
bool io_truncate(Symbol *handle, Scalar *name, i32 length);
