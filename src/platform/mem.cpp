// The one allocation wrapper, and the string copies made with it: every heap request of
// the interpreter comes through here, so running out of memory always ends with
// "Out of memory!" and exit status 1.
// A test build can make the Nth request from now on fail (mem_fail_after); 0 disarms it.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/platform.h"

static long fail_countdown;  // 0: off; otherwise requests left until the failing one

// Counts one request down; true when this is the one that must fail.
static bool injected_failure() {
    if (fail_countdown <= 0) return false;
    return --fail_countdown == 0;
}

[[noreturn]] static void out_of_memory() {
    static const char text[] = "Out of memory!\n";
    // Written straight to the descriptor: the message must not need memory of its own.
    ssize_t ignored = write(2, text, sizeof text - 1);
    (void)ignored;
    remove_temporary_script();
    host_fail(1);
}

void mem_fail_after(long n) { fail_countdown = n > 0 ? n : 0; }

void *mem_alloc(size_t n) {
    void *p = injected_failure() ? nullptr : malloc(n ? n : 1);
    if (!p) out_of_memory();
    return p;
}

void *mem_calloc(size_t count, size_t size) {
    void *p = injected_failure() ? nullptr : calloc(count ? count : 1, size ? size : 1);
    if (!p) out_of_memory();
    return p;
}

void *mem_realloc(void *p, size_t n) {
    void *q = mem_realloc_or_null(p, n);
    if (!q) out_of_memory();
    return q;
}

void *mem_realloc_or_null(void *p, size_t n) {
    if (injected_failure()) return nullptr;
    return realloc(p, n ? n : 1);
}

char *copy_string(const char *s) { return copy_string_n(s, u32(strlen(s))); }

char *copy_string_n(const char *s, u32 n) {
    char *d = static_cast<char *>(mem_alloc(size_t(n) + 1));
    if (n) memcpy(d, s, n);
    d[n] = '\0';
    return d;
}

void mem_free(void *p) { free(p); }
