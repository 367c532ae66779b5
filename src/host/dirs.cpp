// Directory streams over this host's directory listing: the names are taken once, at
// opendir, into one buffer of NUL-ended names, with an index of where each starts.
// Invariants: 0 <= position <= count; the buffer and index belong to the stream alone.
#include <cerrno>

#include "host/dirs.h"
#include "platform/files.h"

struct DirHandle {
    char *names;    // every name, each followed by a NUL byte
    u32 *starts;    // offset of each name in names
    u32 count;
    u32 position;   // index of the next name
};

DirHandle *dir_open(const char *name) {
    u32 size, count;
    char *names = host_directory_names(name, &size, &count);
    if (!names) return nullptr;
    DirHandle *d = (DirHandle *)mem_alloc(sizeof(DirHandle));
    d->names = names;
    d->starts = (u32 *)mem_alloc(sizeof(u32) * (count ? count : 1));
    d->count = count;
    d->position = 0;
    u32 at = 0;
    for (u32 i = 0; i < count; i++) {
        d->starts[i] = at;
        at += (u32)strlen(names + at) + 1;
    }
    return d;
}

const char *dir_read(DirHandle *d, u32 *length) {
    if (d->position >= d->count) return nullptr;
    const char *name = d->names + d->starts[d->position++];
    *length = (u32)strlen(name);
    return name;
}

i32 dir_tell(DirHandle *d) { return (i32)d->position; }

void dir_seek(DirHandle *d, i32 position) {
    if (position < 0) position = 0;
    d->position = (u32)position > d->count ? d->count : (u32)position;
}

void dir_rewind(DirHandle *d) { d->position = 0; }

void dir_close(DirHandle *d) {
    if (!d) return;
    mem_free(d->names);
    mem_free(d->starts);
    mem_free(d);
}

int dir_chdir(const char *path) { return host_chdir(path ? path : ""); }
