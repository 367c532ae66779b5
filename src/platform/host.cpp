// Host queries and process end: error texts, unique temporary files, terminal checks, the
// clock, the environment vector, the -e temporary script, and the two ways out (exit after
// flushing, abort).
// Queries made on the interpreter's own behalf leave errno unchanged, so `$!` only ever
// reflects operations the script asked for.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <ctime>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/tempfiles.h"

extern char **environ;

char **host_environment = environ;

static void flush_at_exit() { stream_flush(nullptr); }

// A write to a pipe whose reader has gone fails with EPIPE instead of ending the process
// (programs the script runs start with the default action again, as exec resets handlers).
static void broken_pipe(int) {}

// The action the interpreter gave SIGPIPE (or found ignored) at start-up.
static void (*own_pipe_action)(int) = SIG_DFL;

static void catch_broken_pipes() {
    struct sigaction old;
    if (sigaction(SIGPIPE, nullptr, &old) != 0) return;
    own_pipe_action = old.sa_handler;
    if (old.sa_handler != SIG_DFL) return;
    struct sigaction sa = {};
    sa.sa_handler = broken_pipe;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (sigaction(SIGPIPE, &sa, nullptr) == 0) own_pipe_action = broken_pipe;
}

bool host_broken_pipes_ours() {
    struct sigaction now;
    int saved = errno;
    bool ours = sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == own_pipe_action;
    errno = saved;
    return ours;
}

// main may already have set host_environment from its own argument; it is kept then.
// Output is flushed however the process ends through exit, also by a return from main.
void platform_init() {
    static bool done;
    if (done) return;
    done = true;
    if (!host_environment) host_environment = environ;
    catch_broken_pipes();
    atexit(flush_at_exit);
}

const char *host_error_text(int err) {
    static char unknown[32];
    int saved = errno;
    const char *text = strerror(err);
    errno = saved;
    if (text && strncmp(text, "Unknown error", 13) != 0) return text;
    snprintf(unknown, sizeof unknown, "Error %d", err);
    return unknown;
}

int host_make_temp(char *templ) { return mkstemp(templ); }

const char *host_executable_path() {
    static char path[PATH_MAX];
    static bool known;
    if (!known) {
        known = true;
        int saved = errno;
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        errno = saved;
        path[n > 0 ? n : 0] = 0;
    }
    return path[0] ? path : nullptr;
}

bool host_is_terminal(int fd) {
    int saved = errno;
    bool yes = isatty(fd) != 0;
    errno = saved;
    return yes;
}

void host_process_ids(i32 *uid, i32 *euid, i32 *gid, i32 *egid) {
    *uid = (i32)getuid();
    *euid = (i32)geteuid();
    *gid = (i32)getgid();
    *egid = (i32)getegid();
}

i32 host_time() { return (i32)time(nullptr); }

void host_exit(int status) {
    stream_flush(nullptr);
    exit(status);
}

bool host_failing;

void host_fail(int status) {
    host_failing = true;
    host_exit(status);
}

void host_output_gone() { host_temp_remove_and_end(SIGPIPE); }

void host_abort() {
    stream_flush(nullptr);
    stream_puts("Abnormal program termination\n", host_stderr);
    _exit(3);
}

char *temporary_script;

void remove_temporary_script() {
    if (!temporary_script) return;
    int saved = errno;
    unlink(temporary_script);
    host_temp_forget(temporary_script);
    errno = saved;
    mem_free(temporary_script);
    temporary_script = nullptr;
}
