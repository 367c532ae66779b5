// wickglob: expands file-name patterns for the interpreter's <*.c> reads. Each argument is
// one pattern (there are no options); the names matching it are written sorted, each
// followed by a NUL byte, pattern after pattern. A pattern that matches nothing writes
// nothing. Nothing here runs another program, whatever the patterns hold.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <glob.h>

int main(int argc, char **argv) {
    int status = 0;
    for (int i = 1; i < argc; i++) {
        glob_t g;
        // Braces and a leading ~ expand as users of file-name patterns expect; a pattern
        // without matches stays empty (no GLOB_NOCHECK).
        int r = glob(argv[i], GLOB_BRACE | GLOB_TILDE, nullptr, &g);
        if (r == 0) {
            for (size_t k = 0; k < g.gl_pathc; k++) {
                const char *name = g.gl_pathv[k];
                fwrite(name, 1, strlen(name) + 1, stdout);
            }
        } else if (r != GLOB_NOMATCH) {
            status = 1;  // a read error or no memory: the names found are still given
        }
        globfree(&g);
    }
    if (fflush(stdout) != 0 || ferror(stdout)) status = 1;
    return status;
}
