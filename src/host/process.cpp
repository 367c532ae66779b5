// Processes and pipes: the table of pipe processes by descriptor, the statuses of finished
// children, and pipes to commands run by the command interpreter. Pipes are real: a read
// pipe's command runs alongside the script; closing a pipe waits for its command, so a
// write pipe's command has all its input and has finished when close returns.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/host.h"
#include "platform/platform.h"
#include "platform/spawn.h"

Array *pipe_process_table;
Hash *finished_process_table;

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

// Runs command through the command interpreter: COMSPEC with "/c" when it names
// command.com or cmd.exe, otherwise /bin/sh -c. When that cannot start, the error number
// goes back through the report descriptor.
[[noreturn]] static void exec_command_interpreter(const char *command, int report) {
    const char *comspec = getenv("COMSPEC");
    if (comspec && *comspec) {
        const char *base = strrchr(comspec, '/');
        base = base ? base + 1 : comspec;
        if (strcasecmp(base, "command.com") == 0 || strcasecmp(base, "cmd.exe") == 0)
            execl(comspec, comspec, "/c", command, (char *)nullptr);
        else
            execl(comspec, comspec, "-c", command, (char *)nullptr);
    } else {
        execl("/bin/sh", "sh", "-c", command, (char *)nullptr);
    }
    int err = errno;
    if (write(report, &err, sizeof err) < 0) {}
    _exit(127);
}

HostStream *pipe_open(const char *command, const char *mode) {
    int direction;
    if (strcmp(mode, "r") == 0) direction = 0;
    else if (strcmp(mode, "w") == 0) direction = 1;
    else {
        errno = EINVAL;
        return nullptr;
    }
    if (!exit_handler_registered) {
        if (atexit(close_all_pipes) != 0) return nullptr;
        exit_handler_registered = true;
    }
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    // A close-on-exec pipe tells whether the command interpreter could be started.
    int report[2];
    if (pipe(report) != 0) {
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }
    fcntl(report[1], F_SETFD, FD_CLOEXEC);
    stream_flush(nullptr);  // the child must not write our pending output again
    pid_t pid = fork();
    if (pid < 0) {
        int err = errno;
        close(fds[0]);
        close(fds[1]);
        close(report[0]);
        close(report[1]);
        errno = err;
        return nullptr;
    }
    if (pid == 0) {
        close(report[0]);
        int keep = direction == 0 ? fds[1] : fds[0];
        int target = direction == 0 ? 1 : 0;
        close(direction == 0 ? fds[0] : fds[1]);
        if (keep != target) {
            dup2(keep, target);
            close(keep);
        }
        exec_command_interpreter(command, report[1]);
    }
    close(report[1]);
    close(direction == 0 ? fds[1] : fds[0]);
    int child_errno = 0;
    ssize_t got = read(report[0], &child_errno, sizeof child_errno);
    close(report[0]);
    int ours = direction == 0 ? fds[0] : fds[1];
    if (got > 0) {  // only written when exec failed; the child exits with 127
        close(ours);
        waitpid(pid, nullptr, 0);
        errno = child_errno ? child_errno : ENOEXEC;
        return nullptr;
    }
    fcntl(ours, F_SETFD, FD_CLOEXEC);
    HostStream *s = stream_fdopen(ours, direction == 0 ? "r" : "w");
    if (!s) {
        int err = errno;
        close(ours);
        waitpid(pid, nullptr, 0);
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

int pipe_close(HostStream *stream) {
    PipeRecord **link = &pipes;
    while (*link && (*link)->stream != stream) link = &(*link)->next;
    if (!*link) return -1;
    PipeRecord *r = *link;
    *link = r->next;
    int pid = stream->pid;
    int result = stream_close(stream) == 0 ? 0 : -1;
    int status = 0;
    int saved = errno;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    errno = saved;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result = -1;
    mem_free(r->command);
    mem_free(r);
    return result;
}

HostStream *pipe_open_program(const char *file, char *const argv[], const char *label) {
    if (!exit_handler_registered) {
        if (atexit(close_all_pipes) != 0) return nullptr;
        exit_handler_registered = true;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    int saved = errno;
    stream_flush(nullptr);  // the child must not write our pending output again
    errno = saved;
    int pid = host_spawn(file, argv, -1, fds[1], -1);
    int err = errno;
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        errno = err;
        return nullptr;
    }
    HostStream *s = stream_fdopen(fds[0], "r");
    if (!s) {
        err = errno;
        close(fds[0]);
        host_wait(pid);
        errno = err;
        return nullptr;
    }
    s->is_pipe = true;
    s->pid = pid;
    PipeRecord *r = (PipeRecord *)mem_alloc(sizeof(PipeRecord));
    r->stream = s;
    r->command = copy_string(label);
    r->direction = 0;
    r->next = pipes;
    pipes = r;
    return s;
}

void record_child_status(i32 pid, i32 status) {
    if (!finished_process_table) return;
    char key[16];
    int n = snprintf(key, sizeof key, "%ld", long(pid));
    hash_store(finished_process_table, key, u32(n), scalar_make_number(status), 0);
}
