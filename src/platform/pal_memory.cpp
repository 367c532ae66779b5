// The free-memory figures the palmtop bindings report on this host: the memory still
// available to the process, and the room left on the machine stack below the caller.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "platform/pal.h"

static i32 clamp(u64 n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : (i32)n; }

i32 pal_heap_free() {
    u64 available = 0;
    if (FILE *f = fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kb;
        while (fgets(line, sizeof line, f))
            if (sscanf(line, "MemAvailable: %llu kB", &kb) == 1) available = kb * 1024;
        fclose(f);
    }
    if (!available) available = (u64)sysconf(_SC_AVPHYS_PAGES) * (u64)sysconf(_SC_PAGESIZE);
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < available)
        available = limit.rlim_cur;
    return clamp(available);
}

i32 pal_stack_free() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void *low = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    char *here = static_cast<char *>(__builtin_frame_address(0));
    char *bottom = static_cast<char *>(low);
    return here > bottom ? clamp((u64)(here - bottom)) : 0;
}
