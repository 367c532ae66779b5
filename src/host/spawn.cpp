// system, exec and sleep. A command text runs directly, split into words at white space,
// unless it holds a character the shell would give a meaning to; then, or when the direct
// run is impossible, the command interpreter runs the whole text. The list forms never
// involve a shell: each value is one argument, unchanged.
// Pending output is written before any program starts, so the two outputs stay in order.
#include <cerrno>
#include <string>
#include <vector>

#include "host/spawn.h"
#include "platform/platform.h"
#include "platform/spawn.h"
#include "values/values.h"

// Characters that need the shell; a newline at the very end is cut off instead.
static const char shell_characters[] = "$&*(){}[]'\";\\|?<>~`\n";

static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The words of a command that runs directly, split at white space, as an argument vector
// into the words' copy (argv[0] null when there are none).
struct Words {
    std::string text;
    std::vector<char *> argv;
};

// The command's words without a final newline, or false when it needs the shell.
static bool direct_words(const char *command, Words *w) {
    const char *p = command;
    while (is_letter((u8)*p)) p++;
    if (*p == '=') return false;  // an environment assignment in front of the program
    for (p = command; *p; p++) {
        if (*p == '\n' && p[1] == '\0') break;
        if (strchr(shell_characters, *p)) return false;
    }
    w->text.assign(command, (size_t)(p - command));
    for (char *q = w->text.data();;) {
        while (*q && is_space((u8)*q)) q++;
        if (!*q) break;
        w->argv.push_back(q);
        while (*q && !is_space((u8)*q)) q++;
        if (*q) *q++ = '\0';
    }
    w->argv.push_back(nullptr);
    return true;
}

// Argument strings of script values; an undefined value gives the empty string.
struct Arguments {
    std::vector<std::string> strings;
    std::vector<char *> argv;
};

static void argument_vector(Arguments *a, Scalar *const *values, i32 count) {
    for (i32 i = 0; i < count; i++) {
        Scalar *v = values[i];
        a->strings.emplace_back(v && scalar_defined(v) ? scalar_to_string(v) : "");
    }
    for (std::string &s : a->strings) a->argv.push_back(s.data());
    a->argv.push_back(nullptr);
}

static void flush_output() {
    int saved = errno;
    stream_flush(nullptr);
    errno = saved;
}

// Runs the program and waits for it: its exit code, or -1 when it could not be started.
static int run_and_wait(const char *file, char *const argv[]) {
    int pid = host_spawn(file, argv, -1, -1, -1);
    return pid < 0 ? -1 : host_wait(pid);
}

static int run_command_interpreter(const char *command) {
    const char *argv[4];
    host_shell_argv(command, argv);
    return run_and_wait(argv[0], const_cast<char *const *>(argv));
}

int proc_spawn_string(const char *command) {
    flush_output();
    Words w;
    if (direct_words(command, &w)) {
        if (!w.argv[0]) return 0;
        int code = run_and_wait(w.argv[0], w.argv.data());
        if (code >= 0) return code;
        // Not a program (a shell built-in, a missing name): the command interpreter says.
    }
    return run_command_interpreter(command);
}

// The program of the list forms: the one given apart, else the first argument.
static const char *program_file(Scalar *program, Arguments *a) {
    if (program && scalar_length(program) > 0) return scalar_to_string(program);
    return a->strings[0].c_str();
}

int proc_spawn_list(Scalar *program, Scalar *const *values, i32 count) {
    if (count <= 0) return 0;
    flush_output();
    Arguments a;
    argument_vector(&a, values, count);
    return run_and_wait(program_file(program, &a), a.argv.data());
}

int proc_exec_string(const char *command) {
    flush_output();
    Words w;
    if (direct_words(command, &w)) {
        if (!w.argv[0]) return 0;
        host_exec(w.argv[0], w.argv.data());
        if (errno != ENOEXEC) return 0;
    }
    const char *argv[] = {"sh", "-c", command, nullptr};
    host_exec("/bin/sh", const_cast<char *const *>(argv));
    return 0;
}

int proc_exec_list(Scalar *program, Scalar *const *values, i32 count) {
    if (count <= 0) return 0;
    flush_output();
    Arguments a;
    argument_vector(&a, values, count);
    host_exec(program_file(program, &a), a.argv.data());
    return 0;
}

i32 proc_sleep(i32 seconds) { return host_sleep(seconds); }
