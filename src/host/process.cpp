// Pipes to commands run by the command interpreter, or to programs started directly.
// Pipes are real: a read pipe's command runs alongside the script; closing a pipe waits
// for its command, so a write pipe's command has all its input and has finished when
// close returns.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "host/host.h"
#include "platform/platform.h"
#include "platform/spawn.h"

struct PipeRecord {
    HostStream *stream;
    char *command;
    int direction;  // 0 read, 1 write
    PipeRecord *next;
};

static PipeRecord *pipes;  // newest first
static bool exit_handler_registered;

// Closes every pipe still open when the program ends, newest first.
static void close_all_pipes() {
    while (pipes) pipe_close(pipes->stream);
}

// Records an open pipe stream and its process; the record lives until pipe_close.
static HostStream *adopt(int fd, int pid, const char *mode, const char *command, int direction) {
    HostStream *s = stream_fdopen(fd, mode);
    if (!s) {
        int err = errno;
        close(fd);
        host_wait(pid);
        errno = err;
        return nullptr;
    }
    s->is_pipe = true;
    s->pid = pid;
    PipeRecord *r = (PipeRecord *)mem_alloc(sizeof(PipeRecord));
    r->stream = s;
    r->command = copy_string(command);
    r->direction = direction;
    r->next = pipes;
    pipes = r;
    return s;
}

// Starts file with argv, its output (direction 0) or input (1) on a new pipe whose other
// end becomes the returned stream; null with errno set when the program cannot be started.
static HostStream *start_piped(const char *file, char *const argv[], int direction,
                               const char *label) {
    if (!exit_handler_registered) {
        if (atexit(close_all_pipes) != 0) return nullptr;
        exit_handler_registered = true;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    int saved = errno;
    stream_flush(nullptr);  // the child must not write our pending output again
    errno = saved;
    int child_end = direction == 0 ? fds[1] : fds[0];
    int ours = direction == 0 ? fds[0] : fds[1];
    int pid = direction == 0 ? host_spawn(file, argv, -1, child_end, -1)
                             : host_spawn(file, argv, child_end, -1, -1);
    int err = errno;
    close(child_end);
    if (pid < 0) {
        close(ours);
        errno = err;
        return nullptr;
    }
    return adopt(ours, pid, direction == 0 ? "r" : "w", label, direction);
}

HostStream *pipe_open(const char *command, const char *mode) {
    int direction;
    if (strcmp(mode, "r") == 0) direction = 0;
    else if (strcmp(mode, "w") == 0) direction = 1;
    else {
        errno = EINVAL;
        return nullptr;
    }
    const char *argv[4];
    host_shell_argv(command, argv);
    return start_piped(argv[0], const_cast<char *const *>(argv), direction, command);
}

int pipe_close(HostStream *stream) {
    PipeRecord **link = &pipes;
    while (*link && (*link)->stream != stream) link = &(*link)->next;
    if (!*link) return -1;
    PipeRecord *r = *link;
    *link = r->next;
    int pid = stream->pid;
    int result = stream_close(stream) == 0 ? 0 : -1;
    if (host_wait(pid) != 0) result = -1;
    mem_free(r->command);
    mem_free(r);
    return result;
}

HostStream *pipe_open_program(const char *file, char *const argv[], const char *label) {
    return start_piped(file, argv, 0, label);
}
