// Signals: the table of signal names the script uses, and installing an action (default,
// ignore, or catch with a handler) for a table number on this host's own signal.
// Table numbers are the script's; host signal numbers stay inside this file.
//
// A caught signal only marks itself pending here: the host's delivery may interrupt
// malloc, a stream's buffer or any other code that cannot be re-entered, so the script's
// subroutine must not run inside it. The executor runs the pending handlers at its next
// statement, and a blocking call cut short by the signal runs them before it retries.
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/platform.h"

const char *const signal_names[SIGNAL_NAME_COUNT] = {
    "ZERO", "HUP",  "INT",  "QUIT", "ILL",  "TRAP", "IOT",  "EMT",  "FPE",  "KILL", "BUS",  "SEGV",
    "SYS",  "PIPE", "ALRM", "TERM", "USR1", "USR2", "TSTP", "CONT", "USR3", "BREAK", "ABRT"};

// This host's number for each table entry; 0 where the host has no such signal, which is
// then never delivered.
static const int host_signals[SIGNAL_NAME_COUNT] = {
    0,       SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGIOT,
#ifdef SIGEMT
    SIGEMT,
#else
    0,
#endif
    SIGFPE,  SIGKILL, SIGBUS,  SIGSEGV, SIGSYS,  SIGPIPE, SIGALRM, SIGTERM,
    SIGUSR1, SIGUSR2, SIGTSTP, SIGCONT, 0,       0,       SIGABRT};

// For each host signal: the table number whose handler was installed on it last (IOT and
// ABRT share one host signal), and whether a %SIG store changed its action.
static int delivered_as[NSIG];
static bool changed_action[NSIG];
static void (*catcher)(int number);  // the handler of every caught signal

volatile sig_atomic_t signal_pending_any;
static volatile sig_atomic_t pending[SIGNAL_NAME_COUNT];  // by table number

int signal_number(const char *name) {
    if (!name) return 0;
    for (int i = 1; i < SIGNAL_NAME_COUNT; i++)
        if (strcmp(name, signal_names[i]) == 0) return i;
    return 0;
}

static void deliver(int host) {
    if (host <= 0 || host >= NSIG) return;
    int number = delivered_as[host];
    if (number <= 0) return;
    pending[number] = 1;
    signal_pending_any = 1;
}

// Set while the pending handlers run: a signal that arrives meanwhile waits until the
// running one returns instead of nesting, and the outer run takes it. Cleared also when a
// handler leaves by die or a jump.
static bool running_pending;
namespace {
struct RunningPending {
    RunningPending() { running_pending = true; }
    ~RunningPending() { running_pending = false; }
};
}  // namespace

void signal_run_pending() {
    if (running_pending || !catcher) return;
    RunningPending guard;
    int err = errno;
    while (signal_pending_any) {
        // Cleared before the scan: a signal arriving during it sets the flag again and is
        // taken by the next round.
        signal_pending_any = 0;
        for (int number = 1; number < SIGNAL_NAME_COUNT; number++) {
            if (!pending[number]) continue;
            pending[number] = 0;
            // Still caught: a handler run before may have reset or ignored it.
            int host = host_signals[number];
            if (host > 0 && host < NSIG && delivered_as[host] == number) catcher(number);
        }
    }
    errno = err;
}

bool signal_interrupted() {
    if (signal_pending_any) signal_run_pending();
    return true;
}

static void set_action(int number, void (*action)(int)) {
    int host = number > 0 && number < SIGNAL_NAME_COUNT ? host_signals[number] : 0;
    if (host <= 0 || host >= NSIG) return;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = action;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a read, wait or sleep the signal cuts short returns EINTR, so its
    // caller can run the handler before it waits again.
    sa.sa_flags = 0;
    int err = errno;
    sigaction(host, &sa, nullptr);  // refused for KILL, which cannot be caught
    errno = err;
    delivered_as[host] = action == deliver ? number : 0;
    changed_action[host] = action != SIG_DFL;
}

void signal_set_action(int number, int action, void (*handler)(int number)) {
    if (action == SIGNAL_CATCH) {
        catcher = handler;
        set_action(number, deliver);
    } else {
        set_action(number, action == SIGNAL_IGNORE ? SIG_IGN : SIG_DFL);
    }
}

void signal_reset_all() {
    for (int number = 1; number < SIGNAL_NAME_COUNT; number++) {
        int host = host_signals[number];
        if (host > 0 && host < NSIG && changed_action[host]) set_action(number, SIG_DFL);
    }
}
