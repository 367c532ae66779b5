// File status: the process-wide stat cache behind stat, lstat, the file tests and the `_`
// handle, the text/binary test of -T and -B, and the permission test of -r, -w and -x.
// Every stat-like operation overwrites the cache; open puts the opened file's status in
// its buffer. A bare handle is passed as its Symbol, anything else as the value naming it.
#pragma once

#include "platform/files.h"
#include "values/values.h"

// Which operation filled the cache last.
enum : u8 { STAT_KIND_STAT, STAT_KIND_LSTAT };

// The status in the cache, as the last stat-like operation left it.
const HostStat &stat_buffer();
// open's status of the file it opened (the cache's buffer only).
void stat_cache_take(int fd);

// stat and lstat: of a bare handle's open stream (`_`: the cache as it is) or of the name
// that value holds (lstat: the link itself). 0 or -1, the cache filled.
int io_stat_handle(Symbol *handle);
int io_stat_name(Scalar *name, bool link);
// The file tests' stat: of a held handle's input stream or of the value's name.
int io_file_stat(Symbol *held, Scalar *value);
// -l's stat: a name only (fatal for a handle, and for `_` after anything but an lstat).
int io_file_lstat(Symbol *held, Scalar *value);
// -T (text true) and -B: scalar_yes, scalar_no or scalar_undef.
Scalar *io_text_test(bool text, Symbol *held, Scalar *value);
// Whether the permission bit is set in the status's mode (the owner bits decide).
bool io_can_do(u32 bit, bool effective, const HostStat &st);
