// Directory handles: opendir reads every name of the directory at once into the stream
// (so the listing stays as it was at opendir), and readdir, telldir, seekdir, rewinddir
// and closedir walk that list. Positions are indices into the list.
#pragma once

#include "host/close.h"
#include "values/values.h"

// Opens a listing of the directory, or null with errno set when it cannot be read.
DirHandle *dir_open(const char *name);
// The next name (its length in *length), or null at the end; the name stays valid until
// the stream is closed.
const char *dir_read(DirHandle *d, u32 *length);
i32 dir_tell(DirHandle *d);
// Moves to a position dir_tell gave (other values are brought into the list's range).
void dir_seek(DirHandle *d, i32 position);
void dir_rewind(DirHandle *d);
// chdir: 0 on success, -1 with errno set.
int dir_chdir(const char *path);
