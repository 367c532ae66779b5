// unlink, chmod, utime and truncate. A name is used exactly as the script gives it.
// unlink by the superuser without -U refuses directories and names it cannot see, so a
// script run as root never removes a directory's entry by accident.
#include <cerrno>

#include "host/nameops.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tree/opcodes.h"
#include "values/values.h"

static bool unlink_one(const char *name) {
    if (effective_user_id == 0 && !unsafe_unlink) {
        HostStat st;
        if (host_lstat(name, &st) < 0) return false;
        if (host_file_kind(st.mode) == FILE_DIRECTORY) {
            errno = EISDIR;
            return false;
        }
    }
    return host_unlink(name) == 0;
}

i32 io_apply(u16 code, Scalar *const *values, i32 count) {
    i32 done = 0;
    switch (code) {
    case OP_UNLINK:
        for (i32 i = 0; i < count; i++)
            if (unlink_one(scalar_to_string(values[i]))) done++;
        break;
    case OP_CHMOD: {
        if (count < 2) break;
        u32 mode = (u32)number_to_int32(scalar_to_number(values[0]));
        for (i32 i = 1; i < count; i++)
            if (host_chmod(scalar_to_string(values[i]), mode) == 0) done++;
        break;
    }
    case OP_UTIME: {
        if (count < 3) break;
        i64 atime = number_to_int32(scalar_to_number(values[0]));
        i64 mtime = number_to_int32(scalar_to_number(values[1]));
        for (i32 i = 2; i < count; i++)
            if (host_utime(scalar_to_string(values[i]), atime, mtime) == 0) done++;
        break;
    }
    default:
        break;
    }
    return done;
}

bool io_truncate(Symbol *handle, Scalar *name, i32 length) {
    if (!handle) return host_truncate_path(scalar_to_string(name), length) == 0;
    FileHandle *fh = symbol_file_handle(handle);
    if (!fh || !fh->input) {
        errno = EBADF;
        return false;
    }
    // What the script printed so far comes before the cut.
    if (fh->output) stream_flush(fh->output);
    return host_truncate_fd(stream_fileno(fh->input), length) == 0;
}
