// The registry of the interpreter's own temporary files and the handler that removes them
// when a terminating signal arrives whose action is still the default one.
// Invariants: a slot is filled only with a complete copy and emptied before the copy is
// freed, with signals blocked meanwhile, so the handler never reads a half-made name.
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "platform/tempfiles.h"

constexpr int TEMP_SLOTS = 8;
// Each file by the name it was registered under and by its absolute path, which the
// handler removes (the script may have changed directory since).
static char *volatile slots[TEMP_SLOTS];
static char *given[TEMP_SLOTS];
static bool handlers_installed;

// Signals whose default action ends the process and that a user or the system may send.
static const int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGALRM,
                                     SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

void host_temp_remove_all() {
    for (int i = 0; i < TEMP_SLOTS; i++)
        if (char *p = slots[i]) unlink(p);
}

void host_temp_remove_and_end(int sig) {
    host_temp_remove_all();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

static void install_handlers() {
    handlers_installed = true;
    for (int sig : ending_signals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa = {};
        sa.sa_handler = host_temp_remove_and_end;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    }
}

static void block_all(sigset_t *old) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, old);
}

static char *absolute_path(const char *path) {
    size_t n = strlen(path);
    char cwd[4096];
    int saved = errno;
    bool relative = path[0] != '/' && getcwd(cwd, sizeof cwd);
    errno = saved;
    size_t d = relative ? strlen(cwd) + 1 : 0;
    char *copy = (char *)mem_alloc(d + n + 1);
    if (relative) {
        memcpy(copy, cwd, d - 1);
        copy[d - 1] = '/';
    }
    memcpy(copy + d, path, n + 1);
    return copy;
}

void host_temp_register(const char *path) {
    if (!path) return;
    char *absolute = absolute_path(path);
    char *name = copy_string(path);
    sigset_t old;
    block_all(&old);
    if (!handlers_installed) install_handlers();
    int i = 0;
    while (i < TEMP_SLOTS && slots[i]) i++;
    if (i < TEMP_SLOTS) {
        given[i] = name;
        slots[i] = absolute;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (i == TEMP_SLOTS) {  // more than the interpreter ever keeps at once
        mem_free(name);
        mem_free(absolute);
    }
}

void host_temp_forget(const char *path) {
    if (!path) return;
    sigset_t old;
    block_all(&old);
    char *freed = nullptr, *name = nullptr;
    for (int i = 0; i < TEMP_SLOTS && !freed; i++) {
        if (slots[i] && strcmp(given[i], path) == 0) {
            freed = slots[i];
            name = given[i];
            slots[i] = nullptr;
            given[i] = nullptr;
        }
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    mem_free(freed);
    mem_free(name);
}
