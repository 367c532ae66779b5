// The process environment: setting, removing and finding names in the vector that %ENV
// and child processes see. The vector handed to the program is never written or freed;
// the first change makes a private copy whose strings are all this module's own.
#include <unistd.h>

#include <cstring>

#include "platform/platform.h"

// The vector this module owns (with every text in it) once the environment has changed.
// If anything else replaces environ afterwards, a fresh copy is taken from that vector.
static char **private_environment;

static int environment_count() {
    int n = 0;
    if (environ)
        while (environ[n]) n++;
    return n;
}

static void take_private_environment() {
    int n = environment_count();
    char **copy = static_cast<char **>(mem_alloc((size_t(n) + 1) * sizeof(char *)));
    for (int i = 0; i < n; i++) copy[i] = copy_string(environ[i]);
    copy[n] = nullptr;
    private_environment = copy;
    environ = copy;  // child processes inherit what environ holds
}

int environment_index(const char *name) {
    size_t len = strlen(name);
    int i = 0;
    if (!environ) return 0;
    for (; environ[i]; i++)
        if (strncmp(environ[i], name, len) == 0 && environ[i][len] == '=') return i;
    return i;
}

// The name is kept exactly as given: on a case-sensitive environment an upper-cased name
// would set a different variable than the one the script named.
void set_environment(const char *name, const char *value) {
    int i = environment_index(name);
    if (!environ || environ != private_environment) take_private_environment();
    if (!value) {
        if (!environ[i]) return;
        mem_free(environ[i]);
        for (; environ[i]; i++) environ[i] = environ[i + 1];
        return;
    }
    if (environ[i]) {
        mem_free(environ[i]);
    } else {
        private_environment = static_cast<char **>(
            mem_realloc(private_environment, (size_t(i) + 2) * sizeof(char *)));
        environ = private_environment;
        environ[i + 1] = nullptr;
    }
    size_t nlen = strlen(name);
    size_t vlen = strlen(value);
    char *entry = static_cast<char *>(mem_alloc(nlen + vlen + 2));
    memcpy(entry, name, nlen);
    entry[nlen] = '=';
    memcpy(entry + nlen + 1, value, vlen + 1);
    environ[i] = entry;
}


// Empties the process environment (reset of E, list assignment to %ENV, undef %ENV).
// set_environment first makes the vector a private copy whose strings are all our own, so
// they can be released; the vector handed to the program is never written or freed.
void environment_clear() {
    set_environment("NoNeSuCh", nullptr);
    if (!environ) return;
    for (char **entry = environ; *entry; entry++) mem_free(*entry);
    environ[0] = nullptr;
}
