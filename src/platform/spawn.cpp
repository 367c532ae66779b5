// Running programs: posix_spawn for children (it reports a program that cannot be started
// as an error of the call itself, and copies nothing of the interpreter's memory), execvp
// for replacing the interpreter, and the command interpreter's argument vector.
// Invariants: pending output is the callers' business (they flush before running anything);
// errno after host_wait is the caller's, so `$!` keeps what the script's operation set.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/spawn.h"

extern char **environ;

int host_spawn(const char *file, char *const argv[], int in_fd, int out_fd, int close_fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (close_fd >= 0) posix_spawn_file_actions_addclose(&actions, close_fd);
    if (in_fd >= 0 && in_fd != 0) posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
    if (out_fd >= 0 && out_fd != 1) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    pid_t pid;
    int saved = errno;
    // The environment is read at the call: %ENV stores change environ itself.
    int err = posix_spawnp(&pid, file, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        errno = err;
        return -1;
    }
    errno = saved;  // the search along PATH is not the script's business once it succeeded
    return (int)pid;
}

int host_wait(int pid) {
    int saved = errno;
    int status = 0;
    pid_t r;
    do r = waitpid((pid_t)pid, &status, 0);
    while (r < 0 && errno == EINTR && signal_interrupted());
    errno = saved;
    if (r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void host_exec(const char *file, char *const argv[]) { execvp(file, argv); }

void host_shell_argv(const char *command, const char *argv[4]) {
    const char *comspec = getenv("COMSPEC");
    if (comspec && *comspec) {
        const char *base = strrchr(comspec, '/');
        base = base ? base + 1 : comspec;
        bool dos = strcasecmp(base, "command.com") == 0 || strcasecmp(base, "cmd.exe") == 0;
        argv[0] = comspec;
        argv[1] = dos ? "/c" : "-c";
    } else {
        argv[0] = "/bin/sh";
        argv[1] = "-c";
    }
    argv[2] = command;
    argv[3] = nullptr;
}

i32 host_sleep(i32 seconds) {
    // Whole seconds of real time from now: the clock then reads exactly `seconds` more.
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += seconds > 0 ? seconds : 0;
    int saved = errno;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        signal_interrupted();
    errno = saved;
    return (i32)time(nullptr);
}

char *host_beside_interpreter(const char *name) {
    const char *self = host_executable_path();
    if (!self) return nullptr;
    const char *slash = strrchr(self, '/');
    size_t dir = slash ? (size_t)(slash - self + 1) : 0;
    size_t len = strlen(name);
    char *path = (char *)mem_alloc(dir + len + 1);
    memcpy(path, self, dir);
    memcpy(path + dir, name, len + 1);
    int saved = errno;
    bool found = access(path, X_OK) == 0;
    errno = saved;
    if (found) return path;
    mem_free(path);
    return nullptr;
}
