// The key queue of the emulated palmtop: keys from the key script named by WICK_PAL_KEYS
// (read whole at the first key call), else from standard input a line at a time. A line
// is a key name (F1Key, EnterKey, ...; also TabKey), the word Snapshot (writes the screen
// picture at that point), or literal text whose every character is one key.
// When the queue is empty a key read gives EscKey, so that nothing waits for ever.
#include <poll.h>

#include <cstdlib>
#include <cstring>

#include "platform/pal_internal.h"
#include "platform/platform.h"

constexpr i32 SNAPSHOT = -1;  // a queue entry that is no key

static i32 *queue;
static u32 queue_head, queue_tail, queue_capacity;
static bool source_opened;
static HostStream *line_source;  // standard input while keys come from it
// With an empty queue: whether the escape key a waiting test promised is still unread.
static bool escape_promised;

static void push(i32 key) {
    if (queue_tail == queue_capacity) {
        if (queue_head > 0) {
            memmove(queue, queue + queue_head, (queue_tail - queue_head) * sizeof *queue);
            queue_tail -= queue_head;
            queue_head = 0;
        } else {
            queue_capacity = queue_capacity ? queue_capacity * 2 : 64;
            queue = static_cast<i32 *>(mem_realloc(queue, queue_capacity * sizeof *queue));
        }
    }
    queue[queue_tail++] = key;
}

static bool key_named(const char *name, u32 n, u16 *key) {
    if (n == 6 && memcmp(name, "TabKey", 6) == 0) {
        *key = 9;
        return true;
    }
    for (const PalConstant &c : pal_constants) {
        u32 len = (u32)strlen(c.name);
        if (len == n && len > 3 && memcmp(c.name + len - 3, "Key", 3) == 0 &&
            memcmp(c.name, name, n) == 0) {
            *key = c.value;
            return true;
        }
    }
    return false;
}

static void queue_line(const char *line, u32 n) {
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) n--;
    if (n == 0) return;
    u16 key;
    if (n == 8 && memcmp(line, "Snapshot", 8) == 0)
        push(SNAPSHOT);
    else if (key_named(line, n, &key))
        push(key);
    else
        for (u32 i = 0; i < n; i++) push((u8)line[i]);
}

void pal_queue_key_line(const char *line) {
    source_opened = true;
    queue_line(line, (u32)strlen(line));
}

void pal_clear_keys() {
    queue_head = queue_tail = 0;
    escape_promised = false;
}

static void queue_text(const char *text, size_t n) {
    size_t start = 0;
    for (size_t i = 0; i <= n; i++)
        if (i == n || text[i] == '\n') {
            queue_line(text + start, (u32)(i - start));
            start = i + 1;
        }
}

static void open_source() {
    source_opened = true;
    const char *path = getenv("WICK_PAL_KEYS");
    if (!path || !*path) {
        line_source = host_stdin;
        return;
    }
    HostStream *s = stream_open(path, "r");
    if (!s) {
        stream_puts("wick: cannot read the palmtop key script ", host_stderr);
        stream_puts(path, host_stderr);
        stream_puts("\n", host_stderr);
        return;
    }
    char block[4096];
    size_t n, kept = 0;
    char *text = nullptr;
    while ((n = stream_read(block, sizeof block, s)) > 0) {
        text = static_cast<char *>(mem_realloc(text, kept + n));
        memcpy(text + kept, block, n);
        kept += n;
    }
    stream_close(s);
    queue_text(text ? text : "", kept);
    mem_free(text);
}

// Reads lines from standard input until a key is queued or the input ends; with `wait`
// false only while input is ready without waiting (a terminal with nothing typed).
static void read_more(bool wait) {
    while (line_source && queue_head == queue_tail) {
        if (!wait && line_source->position >= line_source->count &&
            stream_is_terminal(line_source)) {
            struct pollfd p = {stream_fileno(line_source), POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return;
        }
        char line[1024];
        u32 n = 0;
        int c;
        while ((c = stream_getc(line_source)) != -1 && c != '\n')
            if (n < sizeof line) line[n++] = (char)c;
        if (c == -1 && n == 0) {
            line_source = nullptr;  // the end: the escape key from now on
            return;
        }
        queue_line(line, n);
    }
}

// Takes the next queue entry, writing a picture for every Snapshot met on the way: a key,
// or -1 when the queue is empty.
static i32 next_entry(bool take, bool wait) {
    if (!source_opened) open_source();
    for (;;) {
        if (queue_head == queue_tail) read_more(wait);
        if (queue_head == queue_tail) return -1;
        i32 key = queue[queue_head];
        if (key != SNAPSHOT) {
            if (take) queue_head++;
            return key;
        }
        queue_head++;
        pal_write_screen();
    }
}

// A script that polls for a key before reading one gets one: with an empty queue the
// first test says no and the next says yes (the escape key), so a loop waiting for a key
// and a loop emptying the queue both end.
int pal_key_waiting() {
    if (next_entry(false, false) >= 0) return 1;
    if (escape_promised) return 1;
    escape_promised = true;
    return 0;
}

u16 pal_get_key() {
    i32 key = next_entry(true, true);
    escape_promised = false;
    return key >= 0 ? (u16)key : PAL_EscKey;
}
