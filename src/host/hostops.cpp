// The host operations of the evaluator's dispatch: system, exec, sleep and times; stat,
// lstat and the file tests over the stat cache; the directory handle operations; chdir,
// mkdir, rmdir, rename, unlink, chmod, utime and truncate; and the fixed messages of the
// operations this host lacks. Host failures are results (undef, 0 or No) with `$!` set.
// The result is stored at marks[0] + 1, or a list pushed from there; the unavailable
// operations end the script only after their operands have been evaluated.
#include <cerrno>
#include <cstdlib>

#include "exec/exec.h"
#include "exec/operations.h"
#include "host/dirs.h"
#include "host/filestat.h"
#include "host/hostops.h"
#include "host/nameops.h"
#include "host/results.h"
#include "host/spawn.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tree/opcodes.h"
#include "tree/tree.h"
#include "values/values.h"

// ---------------------------------------------------------------------------------------
// The operations this host does not offer

struct Unavailable {
    // Both ends are inclusive, so a single operation is written with its code twice.
    u16 first, last;  // a run of codes sharing one message
    const char *message;
};

// Runs such as OP_MSGGET to OP_SHMWRITE rest on the numeric order of the opcodes: a code inserted
// between the two ends would silently take the run's message and become unavailable. The scan
// takes the first match, so overlapping runs would be decided by table order.
static const Unavailable unavailable[] = {
    {OP_ALARM, OP_ALARM, "Unsupported function alarm"},
    {OP_FORK, OP_FORK, "Unsupported function fork"},
    {OP_WAIT, OP_WAITPID, "Unsupported function wait"},
    {OP_CHOWN, OP_CHOWN, "Unsupported function chown"},
    {OP_KILL, OP_KILL, "Unsupported function kill"},
    {OP_UMASK, OP_UMASK, "Unsupported function umask"},
    {OP_LINK, OP_LINK, "Unsupported function link"},
    {OP_SYMLINK, OP_SYMLINK, "Unsupported function symlink"},
    {OP_GETPPID, OP_GETPPID, "Unsupported function getppid"},
    {OP_CHROOT, OP_CHROOT, "Unsupported function chroot"},
    {OP_GETLOGIN, OP_GETLOGIN, "Unsupported function getlogin"},
    {OP_PIPE, OP_PIPE, "Unsupported function pipe"},
    {OP_GETPGRP, OP_GETPGRP, "The getpgrp() function is unimplemented on this machine"},
    {OP_SETPGRP, OP_SETPGRP, "The setpgrp() function is unimplemented on this machine"},
    {OP_GETPRIORITY, OP_GETPRIORITY,
     "The getpriority() function is unimplemented on this machine"},
    {OP_SETPRIORITY, OP_SETPRIORITY,
     "The setpriority() function is unimplemented on this machine"},
    {OP_FLOCK, OP_FLOCK, "The flock() function is unimplemented on this machine"},
    {OP_CRYPT, OP_CRYPT, "The crypt() function is unimplemented due to excessive paranoia."},
    {OP_MSGGET, OP_SHMWRITE, "System V IPC is not implemented on this machine"},
    {OP_SOCKET, OP_GETPEERNAME, "Unsupported socket function"},
    {OP_SSELECT, OP_SSELECT, "select not implemented"},
    {OP_GPWNAM, OP_EPWENT, "Unsupported password function"},
    {OP_GGRNAM, OP_EGRENT, "Unsupported group function"},
    {OP_SYSCALL, OP_SYSCALL, "syscall() unimplemented"},
};

// The null result doubles as the answer "this host offers it": is_host_operation uses the pointer
// as a truth, and host_operation ends the script when it is not null.
static const char *unavailable_message(u16 code) {
    for (const Unavailable &u : unavailable)
        if (code >= u.first && code <= u.last) return u.message;
    return nullptr;
}

// The codes host_operation performs besides the unavailable ones.
static bool is_performed(u16 code) {
    switch (code) {
    case OP_SYSTEM: case OP_EXEC: case OP_SLEEP: case OP_TIMES:
    case OP_STAT: case OP_LSTAT: case OP_TRUNCATE: case OP_READLINK:
    case OP_CHDIR: case OP_MKDIR: case OP_RMDIR: case OP_RENAME:
    case OP_UNLINK: case OP_CHMOD: case OP_UTIME:
    case OP_OPENDIR: case OP_READDIR: case OP_TELLDIR: case OP_SEEKDIR: case OP_REWINDDIR:
    case OP_CLOSEDIR:
        return true;
    default:
        // The file tests are taken as one run of codes with two exceptions. OP_SYMLINK yields
        // false here, yet is_host_operation still accepts it through its entry in the unavailable
        // table.
        return code >= OP_FTRREAD && code <= OP_FTBINARY && code != OP_SYMLINK &&
               code != OP_READLINK;
    }
}

// Unavailable codes count as host operations on purpose: they must be routed to host_operation,
// which is where their message is raised.
bool is_host_operation(u16 code) { return is_performed(code) || unavailable_message(code); }

// ---------------------------------------------------------------------------------------
// Operands

// Operand k's value (one value per operand).
static Scalar *value(i32 *marks, int k) { return slot(marks[0] + k); }

// For operations whose name may be left out: without an operand the value of the `_` symbol stands
// in. Callers need no check of their own before reading the result.
static Scalar *operand_or_underscore(OpNode *node, i32 *marks) {
    return has_first_operand(node) ? value(marks, 1) : symbol_value(underscore_symbol());
}

// The values of the list after operand 1 (system, exec, unlink, chmod, utime).
static Scalar *const *list_values(i32 *marks, i32 *count) {
    *count = marks[2] - marks[1];
    // Operand 1 ends at marks[1] and the list at marks[2]. With marks[1] = 4 and marks[2] = 7 the
    // count is 3 and the pointer addresses element 5. It points into the value stack itself, not
    // at a copy.
    return value_stack->elements + marks[1] + 1;
}

// A new temporary number or text pushed onto the stack.
static i32 push_number(i32 top, double v) {
    // Hands back the new top, which the caller must carry into its next push; stat_operation
    // chains thirteen of these.
    return stack_push(top, scalar_mark_temp(scalar_make_number(v)));
}

// ---------------------------------------------------------------------------------------
// Processes

static i32 run_program(OpNode *node, Scalar *subject, i32 *marks) {
    bool exec = node->op == OP_EXEC;
    i32 count;
    Scalar *const *values = list_values(marks, &count);
    int r;
    // The mask leaves the bare operand kind, so flags carried in the same field do not disturb the
    // comparison.
    u16 kind = node->arg[1].kind & A_MASK;
    if (kind == A_STAB || kind == A_CMD) {  // an indirect program: system $prog LIST
        // With an indirect program operand 1 is the program itself, and the list after it is
        // passed on whole, even when it holds a single value.
        Scalar *program = value(marks, 1);
        r = exec ? proc_exec_list(program, values, count) : proc_spawn_list(program, values, count);
    } else if (count != 1) {
        // An empty list comes this way too, with count 0. The null program tells the callee that
        // none was named separately.
        r = exec ? proc_exec_list(nullptr, values, count) : proc_spawn_list(nullptr, values, count);
    } else {
        // The text is taken from a temporary copy, so turning the command into a string works on
        // the copy and not on the script's own value.
        Scalar *command = scalar_temp_copy(values[0]);
        const char *text = scalar_to_string(command);
        r = exec ? proc_exec_string(text) : proc_spawn_string(text);
    }
    // An exec result is cut to its low byte and read as signed: 255 becomes -1 and 256 becomes 0.
    // The result of system goes back unchanged.
    if (exec) r = (i8)(u8)r;
    return put_number(subject, marks, r);
}

static i32 sleep_operation(OpNode *node, Scalar *subject, i32 *marks) {
    // Read before the wait, since the result is the clock value proc_sleep returns minus this one:
    // the time that really passed, not the number asked for.
    i32 t0 = host_time();
    // Used when there is no operand and also when the operand's text is empty.
    i32 seconds = 32767;
    if (has_first_operand(node)) {
        Scalar *v = value(marks, 1);
        const char *text = scalar_to_string(v);
        // strtol reads only the leading integer: "2.9" gives 2, and text that does not begin with
        // a number gives 0, not the default above.
        if (scalar_length(v) > 0) seconds = (i32)strtol(text, nullptr, 10);
    }
    return put_number(subject, marks, (double)(proc_sleep(seconds) - t0));
}

// ---------------------------------------------------------------------------------------
// stat and the file tests

// stat and lstat: 13 values in list context (nothing when the stat failed), else a truth.
static i32 stat_operation(OpNode *node, int context, i32 *marks) {
    Operand &op = node->arg[1];
    int r;
    // Three sources: no operand takes the name held by `_`, a bare word goes by its handle, and
    // anything else is a name. Only the name forms pass on the difference between stat and lstat;
    // a handle has no link to look at.
    if (!has_first_operand(node)) r = io_stat_name(symbol_value(underscore_symbol()), node->op == OP_LSTAT);
    else if (operand_kind(op) == A_WORD) r = io_stat_handle(op.p.sym);
    else r = io_stat_name(value(marks, 1), node->op == OP_LSTAT);
    if (context != CONTEXT_LIST) return put(marks, r == 0 ? &scalar_yes : &scalar_undef);
    // The list grows from marks[0], so returning that same top after a failure is the empty list,
    // which a script can test as false.
    i32 top = marks[0];
    if (r != 0) return top;
    const HostStat &st = stat_buffer();
    // The order is what scripts index by: element 2 is the mode, 7 the size and 9 the modification
    // time. A field moved or inserted here shifts the meaning of the ones after it.
    const double fields[] = {(double)st.device, (double)st.inode, (double)st.mode,
                             (double)st.links, (double)st.uid, (double)st.gid,
                             (double)st.rdev, (double)st.size, (double)st.atime,
                             (double)st.mtime, (double)st.ctime, (double)st.block_size,
                             (double)st.blocks};
    for (double f : fields) top = push_number(top, f);
    return top;
}

// -t: a held handle's or a named handle's input descriptor, else a descriptor number.
static i32 terminal_test(OpNode *node, i32 *marks) {
    Symbol *sym = nullptr;
    const char *text = nullptr;
    if (node->arg[1].kind & A_HELD) {
        // For a held handle text stays null, so the descriptor number branch below is closed to
        // it, and a handle without an open input gives undef.
        sym = node->arg[1].p.sym;
    } else {
        text = scalar_to_string(value(marks, 1));
        sym = symbol_lookup(text, 0);
    }
    FileHandle *fh = sym ? symbol_file_handle(sym) : nullptr;
    int fd;
    // An open handle wins over a number. Only when no input stream is found is text with a leading
    // digit read as a descriptor: "0" tests descriptor 0, and "3x" tests 3.
    if (fh && fh->input) fd = stream_fileno(fh->input);
    else if (text && *text >= '0' && *text <= '9') fd = atoi(text);
    else return put(marks, &scalar_undef);
    return put_truth(marks, host_is_terminal(fd));
}

static i32 file_test(OpNode *node, Scalar *subject, i32 *marks) {
    u16 code = node->op;
    Operand &op = node->arg[1];
    // Exactly one of held and name is set, and the io_ functions choose between handle and name by
    // whether held is null. The operand's value is not fetched for a held handle.
    Symbol *held = (op.kind & A_HELD) ? op.p.sym : nullptr;
    Scalar *name = held ? nullptr : value(marks, 1);
    // These tests must leave before the common stat below: -t needs no status, -T and -B read the
    // file's first block and fill the cache themselves, and -l needs an lstat, which a plain stat
    // would overwrite.
    switch (code) {
    case OP_FTTTY:
        return terminal_test(node, marks);
    case OP_FTTEXT:
    case OP_FTBINARY:
        return put(marks, io_text_test(code == OP_FTTEXT, held, name));
    case OP_FTLINK:
        if (io_file_lstat(held, name) < 0) return put(marks, &scalar_undef);
        return put_truth(marks, host_file_kind(stat_buffer().mode) == FILE_LINK);
    default:
        break;
    }
    // A failed stat gives undef rather than false, so a script can tell "no status" from "the test
    // does not hold". On success st refers to the shared cache, valid until the next stat-like
    // operation.
    if (io_file_stat(held, name) < 0) return put(marks, &scalar_undef);
    const HostStat &st = stat_buffer();
    HostFileKind kind = host_file_kind(st.mode);
    switch (code) {
    // The real and effective variants differ only in the flag, which io_can_do ignores, so -R and
    // -r style pairs give the same answer for the same mode.
    case OP_FTRREAD: return put_truth(marks, io_can_do(MODE_OWNER_READ, false, st));
    case OP_FTRWRITE: return put_truth(marks, io_can_do(MODE_OWNER_WRITE, false, st));
    case OP_FTREXEC: return put_truth(marks, io_can_do(MODE_OWNER_EXECUTE, false, st));
    case OP_FTEREAD: return put_truth(marks, io_can_do(MODE_OWNER_READ, true, st));
    case OP_FTEWRITE: return put_truth(marks, io_can_do(MODE_OWNER_WRITE, true, st));
    case OP_FTEEXEC: return put_truth(marks, io_can_do(MODE_OWNER_EXECUTE, true, st));
    case OP_FTIS: return put(marks, &scalar_yes);
    case OP_FTEOWNED: return put_truth(marks, (i64)st.uid == effective_user_id);
    case OP_FTROWNED: return put_truth(marks, (i64)st.uid == user_id);
    case OP_FTZERO: return put_truth(marks, st.size == 0);
    // Gives the size as a number, so an empty file yields 0.
    case OP_FTSIZE: return put_number(subject, marks, (double)st.size);
    // Ages are in days counted back from start_time, not from the moment of the test. A file
    // changed 43200 seconds before it gives 0.5, and one changed after it gives a negative age.
    case OP_FTMTIME: return put_number(subject, marks, (start_time - (double)st.mtime) / 86400.0);
    case OP_FTATIME: return put_number(subject, marks, (start_time - (double)st.atime) / 86400.0);
    case OP_FTCTIME: return put_number(subject, marks, (start_time - (double)st.ctime) / 86400.0);
    case OP_FTCHR: return put_truth(marks, kind == FILE_CHARACTER);
    case OP_FTBLK: return put_truth(marks, kind == FILE_BLOCK);
    case OP_FTFILE: return put_truth(marks, kind == FILE_REGULAR);
    case OP_FTDIR: return put_truth(marks, kind == FILE_DIRECTORY);
    case OP_FTSOCK: return put_truth(marks, kind == FILE_SOCKET);
    case OP_FTPIPE: return put_truth(marks, kind == FILE_FIFO);
    case OP_FTSUID: return put_truth(marks, (st.mode & MODE_SETUID) != 0);
    case OP_FTSGID: return put_truth(marks, (st.mode & MODE_SETGID) != 0);
    case OP_FTSVTX: return put_truth(marks, (st.mode & MODE_STICKY) != 0);
    default: fatal_error("panic: %s is no file test", op_name(code));
    }
}

// ---------------------------------------------------------------------------------------
// Directory handles

static void set_bad_handle() {
    // Keeps an error that is already set and supplies EBADF only when there is none, so `$!` is
    // not left at zero by this failure.
    if (errno == 0) errno = EBADF;
}

// Resolves the handle's record first, then splits: opendir replaces the record's directory, while
// the other operations need one already open and otherwise fail with EBADF.
static i32 directory_operation(OpNode *node, int context, i32 *marks) {
    u16 code = node->op;
    if (!has_first_operand(node)) return put(marks, &scalar_undef);
    Symbol *sym = handle_symbol(node, value(marks, 1));
    if (!sym) {
        set_bad_handle();
        return put(marks, &scalar_undef);
    }
    // A reference to the symbol's own field, so the record made on the next line stays attached to
    // the symbol. It may hold file streams as well; only its directory field is touched here.
    FileHandle *&fh = symbol_file_handle(sym);
    if (!fh) fh = filehandle_new();
    if (code == OP_OPENDIR) {
        // The previous directory is closed before the new one is opened. If that open fails the
        // handle is left with no directory, not with the old one.
        dir_close(fh->directory);
        fh->directory = dir_open(scalar_to_string(value(marks, 2)));
        return put(marks, fh->directory ? &scalar_yes : &scalar_undef);
    }
    DirHandle *d = fh->directory;
    if (!d) {
        errno = EBADF;
        return put(marks, &scalar_undef);
    }
    switch (code) {
    case OP_READDIR: {
        u32 length;
        const char *name;
        if (context != CONTEXT_LIST) {
            name = dir_read(d, &length);
            // The end is told by a null name, not by an empty or false-looking one, so an entry
            // called "0" is still returned as a value.
            if (!name) return put(marks, &scalar_undef);
            return put(marks, scalar_mark_temp(scalar_make(name, length)));
        }
        i32 top = marks[0];
        // Drains the directory from its current position. At the end already, the top stays at
        // marks[0] and the list is empty.
        while ((name = dir_read(d, &length)))
            top = stack_push(top, scalar_mark_temp(scalar_make(name, length)));
        return top;
    }
    case OP_TELLDIR:
        return put(marks, scalar_mark_temp(scalar_make_number(dir_tell(d))));
    case OP_SEEKDIR:
        // The position is narrowed to 32 bits. Like rewinddir and closedir, this gives undef even
        // when it works, so the result says nothing about success.
        dir_seek(d, number_to_int32(scalar_to_number(value(marks, 2))));
        return put(marks, &scalar_undef);
    case OP_REWINDDIR:
        dir_rewind(d);
        return put(marks, &scalar_undef);
    case OP_CLOSEDIR:
        dir_close(d);
        // Without this the record would keep a pointer to a closed directory; with it, a second
        // closedir or a late readdir stops at the EBADF check above.
        fh->directory = nullptr;
        return put(marks, &scalar_undef);
    default:
        fatal_error("Unimplemented directory operation");
    }
}

// ---------------------------------------------------------------------------------------
// Operations on names

// chdir's directory: the operand, or $ENV{HOME}, or $ENV{LOGDIR}.
static const char *chdir_target(OpNode *node, i32 *marks) {
    if (has_first_operand(node)) {
        Scalar *v = value(marks, 1);
        // An empty operand counts as no operand and falls through to the environment.
        if (scalar_length(v) > 0) return scalar_to_string(v);
    }
    const char *home = getenv("HOME");
    // A HOME that is set but empty is passed over in favour of LOGDIR. With neither usable the
    // result is an empty string, never null.
    if (home && *home) return home;
    const char *logdir = getenv("LOGDIR");
    return logdir ? logdir : "";
}

static i32 truncate_operation(OpNode *node, i32 *marks) {
    Operand &op = node->arg[1];
    // The length is the last operand, hence the index by node->count. It is narrowed to 32 bits
    // before use.
    i32 length = number_to_int32(scalar_to_number(value(marks, node->count)));
    bool ok;
    if (operand_kind(op) == A_WORD) {
        // A bare word without a symbol must not reach io_truncate with a null handle: that would
        // select the by-name form with a null name. The short circuit prevents it, and errno is
        // set here instead.
        ok = op.p.sym && io_truncate(op.p.sym, nullptr, length);
        if (!op.p.sym) errno = EBADF;
    } else {
        ok = io_truncate(nullptr, value(marks, 1), length);
    }
    return put(marks, ok ? &scalar_yes : &scalar_undef);
}

// ---------------------------------------------------------------------------------------
// The dispatch

i32 host_operation(OpNode *node, Scalar *subject, int context, i32 *marks) {
    u16 code = node->op;
    // Comes before everything else, so no unavailable code reaches the branches below. The message
    // goes through "%s" so that it is not read as a format.
    if (const char *message = unavailable_message(code)) fatal_error("%s", message);
    // The same range and exceptions as in is_performed, and the two must stay in step. Without the
    // exception, readlink would be treated as a file test and never reach its own case.
    if (code >= OP_FTRREAD && code <= OP_FTBINARY && code != OP_SYMLINK && code != OP_READLINK)
        return file_test(node, subject, marks);
    switch (code) {
    // system and exec: a list runs the program directly, one string as a command
    case OP_SYSTEM:
    case OP_EXEC:
        return run_program(node, subject, marks);
    // sleep: the seconds waited
    case OP_SLEEP:
        return sleep_operation(node, subject, marks);
    // times: this host keeps no process times
    case OP_TIMES:
        // In list context the unchanged top is an empty list.
        return context == CONTEXT_LIST ? marks[0] : put(marks, &scalar_undef);
    case OP_STAT:
    case OP_LSTAT:
        return stat_operation(node, context, marks);
    case OP_TRUNCATE:
        return truncate_operation(node, marks);
    // readlink: links are not followed by name here
    case OP_READLINK:
        return put(marks, &scalar_undef);
    case OP_OPENDIR: case OP_READDIR: case OP_TELLDIR: case OP_SEEKDIR: case OP_REWINDDIR:
    case OP_CLOSEDIR:
        return directory_operation(node, context, marks);
    // chdir, mkdir, rmdir, rename: 1 on success, 0 on failure
    case OP_CHDIR:
        return put_number(subject, marks, dir_chdir(chdir_target(node, marks)) == 0);
    case OP_MKDIR: {
        // The mode applies as on any POSIX system (a private directory stays private).
        u32 mode = node->count >= 2 ? (u32)number_to_int32(scalar_to_number(value(marks, 2)))
                                    : 0777;
        return put_number(subject, marks, host_mkdir(scalar_to_string(value(marks, 1)), mode) == 0);
    }
    case OP_RMDIR:
        return put_number(subject, marks,
                          host_rmdir(scalar_to_string(operand_or_underscore(node, marks))) == 0);
    case OP_RENAME:
        return put_number(subject, marks, host_rename(scalar_to_string(value(marks, 1)),
                                                      scalar_to_string(value(marks, 2))) == 0);
    // unlink, chmod, utime: how many files they handled
    case OP_UNLINK:
    case OP_CHMOD:
    case OP_UTIME: {
        i32 count;
        Scalar *const *values = list_values(marks, &count);
        // Leading settings are in the list but not in the result: chmod with a mode and two names,
        // one of which fails, gives 1.
        return put_number(subject, marks, io_apply(code, values, count));
    }
    default:
        // Reached only if a code is routed here without a branch of its own, for instance one
        // added to is_performed but not to this switch.
        fatal_error("panic: %s is no host operation", op_name(code));
    }
}
