// The emulated palmtop's screen: its dots, the drawing state and rules, lines, rectangles,
// blocks, dots, scrolling, saved areas, the session calls and the picture written at exit.
// Every write goes through a clipped rectangle or pal_dot, so no call touches a dot
// outside the 640x200 array.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/pal_internal.h"
#include "platform/platform.h"

// Holds the screen as one byte per dot, 0 or 1, together with the drawing state that the line,
// shape and text calls share. Public drawing calls first go through pal_touch, which marks the
// screen changed and, on first use, registers the picture for exit. Drawing that obeys the current
// rule ends in pal_dot, while plain fills and inversions clip once and work on the bytes directly.
// pal_save and pal_restore copy rectangles out and back for whatever is drawn on top.
u8 pal_screen[PAL_HEIGHT][PAL_WIDTH];
bool pal_screen_used;

// The full mask makes a pattern fill look like a solid one until pal_set_mask changes it.
static const PalState initial_state = {
    1, PAL_ForceRule, PAL_SolidLine, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0,
    PAL_SmallFont};
PalState pal_state = initial_state;

// Each entry of the .def file becomes a pair of its name as a string and its value. More entries
// than PAL_CONSTANT_COUNT would not compile.
const PalConstant pal_constants[PAL_CONSTANT_COUNT] = {
#define PAL_CONSTANT(name, value) {#name, value},
#include "platform/pal_constants.def"
#undef PAL_CONSTANT
};

// Whether the screen changed since the last picture was written: the automatic pictures
// (at the end of the session and at exit) are skipped when nothing changed.
static bool screen_changed;
static bool written_once;

static void write_at_exit() {
    if (!pal_screen_used || (written_once && !screen_changed)) return;
    pal_write_screen();
}

// Drawing code calls this first. The pal_screen_used flag also ensures that the exit handler is
// registered once, however often the screen is touched.
void pal_touch() {
    screen_changed = true;
    if (pal_screen_used) return;
    pal_screen_used = true;
    atexit(write_at_exit);
}

int pal_init(int mode) {
    pal_touch();
    memset(pal_screen, 0, sizeof pal_screen);
    pal_state = initial_state;
    return 1;
}

void pal_deinit(int mode) {
    // A picture written here clears screen_changed, so the exit handler does not write the same
    // screen again.
    if (pal_screen_used && (!written_once || screen_changed)) pal_write_screen();
}

int pal_which_hp() { return 200; }

// The picture's path: WICK_PAL_SCREEN, where a "%d" takes the picture's number (1 for
// the first), so that every picture of a run is kept.
static bool picture_path(char *to, size_t size) {
    static int number;
    const char *path = getenv("WICK_PAL_SCREEN");
    if (!path || !*path) return false;
    const char *mark = strstr(path, "%d");
    if (!mark) {
        snprintf(to, size, "%s", path);
        return true;
    }
    // The path is passed as an argument and not as the format, so other percent signs in it stay
    // as they are: "shot%d.png" gives "shot1.png", then "shot2.png". The number goes up even if
    // the write later fails.
    snprintf(to, size, "%.*s%d%s", (int)(mark - path), path, ++number, mark + 2);
    return true;
}

// Returns 1 when written, 0 when no path is set and -1 on failure. The caller's errno is put back
// on the paths that try to write.
int pal_write_screen() {
    char path[4096];
    if (!picture_path(path, sizeof path)) return 0;
    const char *scale_text = getenv("WICK_PAL_SCALE");
    int scale = scale_text && atoi(scale_text) == 2 ? 2 : 1;
    // Marked before the attempt, so a failed write is not repeated at exit unless the screen has
    // changed since.
    written_once = true;
    screen_changed = false;
    int saved_errno = errno;
    if (pal_write_png(path, scale) != 0) {
        stream_puts("wick: cannot write the palmtop screen to ", host_stderr);
        stream_puts(path, host_stderr);
        stream_puts(": ", host_stderr);
        stream_puts(host_error_text(errno), host_stderr);
        stream_puts("\n", host_stderr);
        errno = saved_errno;
        return -1;
    }
    errno = saved_errno;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Dots and rules

void pal_dot(int x, int y, int s, int rule) {
    if (!pal_on_screen(x, y)) return;
    u8 &d = pal_screen[y][x];
    // Reduced to 0 or 1 because the inversion and XOR below flip only the lowest bit, and the dots
    // must stay 0 or 1.
    s = s ? 1 : 0;
    if (rule < 0 || rule > 7) rule = PAL_ForceRule;
    if (rule >= PAL_InvForceRule) s ^= 1;
    // The low two bits choose the operation; the inverted rules share it and differ only in the
    // flipped colour above.
    switch (rule & 3) {
    case PAL_ForceRule: d = (u8)s; break;
    case PAL_AndRule: d &= (u8)s; break;
    case PAL_OrRule: d |= (u8)s; break;
    case PAL_XorRule: d ^= (u8)s; break;
    }
}

// Corners are inclusive and may come in either order. They are sorted first, since the off-screen
// test and the cuts rely on that: x from 650 to 600 becomes 600 to 639. When the result is false
// the values may be swapped but are not cut, so callers must not use them.
bool pal_clip(int *x1, int *y1, int *x2, int *y2) {
    if (*x1 > *x2) {
        int t = *x1;
        *x1 = *x2;
        *x2 = t;
    }
    if (*y1 > *y2) {
        int t = *y1;
        *y1 = *y2;
        *y2 = t;
    }
    if (*x2 < 0 || *y2 < 0 || *x1 >= PAL_WIDTH || *y1 >= PAL_HEIGHT) return false;
    if (*x1 < 0) *x1 = 0;
    if (*y1 < 0) *y1 = 0;
    if (*x2 >= PAL_WIDTH) *x2 = PAL_WIDTH - 1;
    if (*y2 >= PAL_HEIGHT) *y2 = PAL_HEIGHT - 1;
    return true;
}

void pal_fill(int x1, int y1, int x2, int y2, int color) {
    if (!pal_clip(&x1, &y1, &x2, &y2)) return;
    // One byte per dot lets a row be set with memset; the + 1 is there because both ends are
    // included.
    for (int y = y1; y <= y2; y++) memset(&pal_screen[y][x1], color ? 1 : 0, (size_t)(x2 - x1 + 1));
}

void pal_invert(int x1, int y1, int x2, int y2) {
    if (!pal_clip(&x1, &y1, &x2, &y2)) return;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) pal_screen[y][x] ^= 1;
}

void pal_hline(int x1, int x2, int y, int color) { pal_fill(x1, y, x2, y, color); }
void pal_vline(int x, int y1, int y2, int color) { pal_fill(x, y1, x, y2, color); }

void pal_box(int x1, int y1, int x2, int y2, int color) {
    pal_hline(x1, x2, y1, color);
    pal_hline(x1, x2, y2, color);
    pal_vline(x1, y1, y2, color);
    pal_vline(x2, y1, y2, color);
}

// ---------------------------------------------------------------------------------------
// The drawing state

void pal_set_color(int color) {
    pal_touch();
    pal_state.color = color ? 1 : 0;
}

void pal_set_rule(int rule) {
    pal_touch();
    // An unknown rule falls back to replacing, so the stored rule is always within range.
    pal_state.rule = rule >= 0 && rule <= PAL_TxtRule ? rule : PAL_ForceRule;
}

void pal_set_line_type(int pattern) {
    pal_touch();
    pal_state.line_type = (u16)pattern;
}

void pal_set_mask(const u8 mask[8]) {
    pal_touch();
    memcpy(pal_state.mask, mask, 8);
}

// pal_text_out starts here when given -1, -1, and afterwards leaves the position at the end of its
// text.
void pal_set_pos(int x, int y) {
    pal_touch();
    pal_state.x = x;
    pal_state.y = y;
}

// Shapes take the text rule as replacing: it only means something for text and images.
static int shape_rule() { return pal_state.rule == PAL_TxtRule ? PAL_ForceRule : pal_state.rule; }

// ---------------------------------------------------------------------------------------
// Graphics

void pal_line(int x1, int y1, int x2, int y2) {
    pal_touch();
    // Far-off end points are brought near the screen first, so the walk stays short.
    auto bound = [](int v) { return v < -2000 ? -2000 : v > 2000 ? 2000 : v; };
    x1 = bound(x1), y1 = bound(y1), x2 = bound(x2), y2 = bound(y2);
    // An integer error walk with dy kept negative, so one err value decides both the x and the y
    // step. From 0,0 to 4,2 it visits 0,0, 1,1, 2,1, 3,2 and 4,2.
    int dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
    int dy = y2 > y1 ? y1 - y2 : y2 - y1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, rule = shape_rule();
    for (int step = 0;; step++) {
        // The pattern is read from its highest bit and repeats every 16 steps. Skipped dots count
        // too: 0xF0F0 gives four dots on, then four off.
        if ((pal_state.line_type >> (15 - (step & 15))) & 1) pal_dot(x1, y1, pal_state.color, rule);
        // Tested after the dot is drawn, so both ends are included and a line of length zero gives
        // one dot.
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

static void fill_by_rule(int x1, int y1, int x2, int y2, bool pattern) {
    if (!pal_clip(&x1, &y1, &x2, &y2)) return;
    int rule = shape_rule();
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            int s = pal_state.color;
            // The mask is indexed by screen position, not from the rectangle's corner, so
            // adjoining fills line up. A clear mask bit draws the opposite colour instead of
            // skipping the dot: x 10, y 3 reads bit 5 of mask[3].
            if (pattern && !((pal_state.mask[y & 7] >> (7 - (x & 7))) & 1)) s ^= 1;
            pal_dot(x, y, s, rule);
        }
}

void pal_rectangle(int x1, int y1, int x2, int y2, int fill) {
    pal_touch();
    if (fill == PAL_SolidFill || fill == PAL_PatternFill) {
        fill_by_rule(x1, y1, x2, y2, fill == PAL_PatternFill);
        return;
    }
    // Sorted so that the outline runs clockwise from the top left whichever corners are given; the
    // line pattern starts afresh on each side.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    pal_line(x1, y1, x2, y1);
    pal_line(x2, y1, x2, y2);
    pal_line(x2, y2, x1, y2);
    pal_line(x1, y2, x1, y1);
}

void pal_rev_block(int x1, int y1, int x2, int y2) {
    pal_touch();
    pal_invert(x1, y1, x2, y2);
}

void pal_clr_block(int x1, int y1, int x2, int y2, int color) {
    pal_touch();
    pal_fill(x1, y1, x2, y2, color);
}

void pal_plot_dot(int x, int y) {
    pal_touch();
    pal_dot(x, y, pal_state.color, shape_rule());
}

int pal_get_dot(int x, int y) {
    pal_touch();
    return pal_on_screen(x, y) ? pal_screen[y][x] : -1;
}

void pal_scroll(int dir, int n, int color, int x1, int y1, int x2, int y2) {
    pal_touch();
    // Clipping comes first, so dots from outside the area are never pulled in.
    if (n <= 0 || !pal_clip(&x1, &y1, &x2, &y2)) return;
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    switch (dir) {
    case PAL_ScrollLeft:
        // A shift of the full width or more moves nothing and leaves the whole area filled with
        // color.
        if (n > w) n = w;
        // Source and target overlap within the same row, so this needs memmove; the vertical cases
        // copy between different rows.
        for (int y = y1; y <= y2; y++) memmove(&pal_screen[y][x1], &pal_screen[y][x1 + n], (size_t)(w - n));
        pal_fill(x2 - n + 1, y1, x2, y2, color);
        break;
    case PAL_ScrollRight:
        if (n > w) n = w;
        for (int y = y1; y <= y2; y++) memmove(&pal_screen[y][x1 + n], &pal_screen[y][x1], (size_t)(w - n));
        pal_fill(x1, y1, x1 + n - 1, y2, color);
        break;
    case PAL_ScrollUp:
        if (n > h) n = h;
        // Rows go top to bottom so each is read before it is overwritten. With rows 10 to 19 and n
        // = 3, rows 10 to 16 take 13 to 19, and 17 to 19 are filled.
        for (int y = y1; y <= y2 - n; y++) memcpy(&pal_screen[y][x1], &pal_screen[y + n][x1], (size_t)w);
        pal_fill(x1, y2 - n + 1, x2, y2, color);
        break;
    case PAL_ScrollDown:
        if (n > h) n = h;
        // The opposite direction needs the opposite order, from the bottom row up.
        for (int y = y2; y >= y1 + n; y--) memcpy(&pal_screen[y][x1], &pal_screen[y - n][x1], (size_t)w);
        pal_fill(x1, y1, x2, y1 + n - 1, color);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Saved areas

PalSaved *pal_save(int x1, int y1, int x2, int y2) {
    PalSaved *s = static_cast<PalSaved *>(mem_alloc(sizeof(PalSaved)));
    s->dots = nullptr;
    if (!pal_clip(&x1, &y1, &x2, &y2)) {
        // An area wholly off the screen still gives an object, with an empty rectangle and no
        // dots, so callers can restore or discard it like the others.
        s->x1 = 0, s->y1 = 0, s->x2 = -1, s->y2 = -1;
        return s;
    }
    s->x1 = x1, s->y1 = y1, s->x2 = x2, s->y2 = y2;
    size_t w = (size_t)(x2 - x1 + 1);
    s->dots = static_cast<u8 *>(mem_alloc(w * (size_t)(y2 - y1 + 1)));
    for (int y = y1; y <= y2; y++) memcpy(s->dots + (size_t)(y - y1) * w, &pal_screen[y][x1], w);
    return s;
}

// Also frees the area, so the pointer is dead afterwards. Overlapping areas must be restored in
// the reverse order of saving, or older dots end up on top.
void pal_restore(PalSaved *s) {
    if (!s) return;
    pal_touch();
    size_t w = (size_t)(s->x2 - s->x1 + 1);
    if (s->dots)
        for (int y = s->y1; y <= s->y2; y++)
            memcpy(&pal_screen[y][s->x1], s->dots + (size_t)(y - s->y1) * w, w);
    pal_discard(s);
}

// Drops a saved area without putting its dots back.
void pal_discard(PalSaved *s) {
    if (!s) return;
    mem_free(s->dots);
    mem_free(s);
}
