// Windows of the emulated palmtop, the panels that menus, dialogs and message boxes are
// drawn in, buttons, the function-key labels, the top line and meters.
// A panel that saves what it covers puts it back when it closes; nothing else of the
// screen is touched, so closing windows in the reverse order restores the screen exactly.
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/pal_internal.h"

// Draws the framed surfaces of the palmtop and the widgets placed on them. The panel is the shared
// base: opening one saves what it will cover, draws border, shadow and title, and works out where
// content starts, and closing it puts the saved dots back. Windows and meters are allocated
// objects that wrap a panel and must be released through their own close calls. The function-key
// labels and the top line are painted straight onto the screen and save nothing.
struct PalWindow {
    PalPanel panel;
    int style;
};

struct PalMeter {
    PalPanel panel;
    int kind, low, high;
    // Corners of the bar's outline, both included; the filling stays one dot inside them.
    int bx1, by1, bx2, by2;  // the bar
};

// Gives the lowercase letter after the first single '&', or 0 for a null label or one without a
// marker. A doubled '&' is a literal sign and is stepped over whole: "R&&D &Go" gives 'g'.
int pal_hot_letter(const char *label) {
    for (const char *p = label; p && *p; p++)
        if (*p == '&' && p[1]) {
            if (p[1] == '&') {
                p++;
                continue;
            }
            // Read as unsigned so that characters above 127 stay positive and can equal what
            // pal_key_char returns.
            int c = (u8)p[1];
            return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        }
    return 0;
}

// Codes above 255 and control codes below 32 give 0, which callers take as "not a character".
int pal_key_char(u16 key) { return key >= 32 && key <= 255 ? key : 0; }

// ---------------------------------------------------------------------------------------
// Panels

static int border_width(int style) {
    // Must agree with draw_border: each width covers the lines drawn there plus one blank ring
    // inside them. The double border has lines at offsets 0 and 2, so the ring is offset 3 and the
    // width 4.
    switch (style & PAL_WSBMask) {
    case 0: return 0;
    case PAL_WSDBorder: return 4;
    case PAL_WSFrame: return 3;
    default: return 2;
    }
}

static void draw_border(int x1, int y1, int x2, int y2, int style) {
    switch (style & PAL_WSBMask) {
    case 0: break;
    case PAL_WSDBorder:
        pal_box(x1, y1, x2, y2, 1);
        pal_box(x1 + 2, y1 + 2, x2 - 2, y2 - 2, 1);
        break;
    case PAL_WSFrame:
        pal_box(x1, y1, x2, y2, 1);
        pal_box(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 1);
        break;
    default: pal_box(x1, y1, x2, y2, 1); break;
    }
}

void pal_panel_open(PalPanel *p, int x1, int y1, int x2, int y2, const char *title, int style) {
    pal_touch();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    p->x1 = x1, p->y1 = y1, p->x2 = x2, p->y2 = y2;
    bool shadow = style & PAL_WSShadow;
    // The saving has to come before any drawing. The area grows by 2 to the right and below
    // because the shadow lies outside x2 and y2.
    p->under = (style & PAL_WSSaveBG) ? pal_save(x1, y1, x2 + (shadow ? 2 : 0), y2 + (shadow ? 2 : 0))
                                      : nullptr;
    pal_fill(x1, y1, x2, y2, 0);
    draw_border(x1, y1, x2, y2, style);
    if (shadow) {
        // The two strips start 3 dots in from the left and top corners, which makes the shadow
        // look offset from the panel.
        pal_fill(x1 + 3, y2 + 1, x2 + 2, y2 + 2, 1);
        pal_fill(x2 + 1, y1 + 3, x2 + 2, y2 + 2, 1);
    }
    int b = border_width(style);
    p->cx = x1 + b;
    p->cy = y1 + b;
    if (title && *title) {
        int font = (style & PAL_WSSmlFont) ? PAL_SmallFont : PAL_MediumFont;
        int h = pal_font_height(font) + 2;
        // The title strip also covers the blank ring inside the border, so it joins the border
        // line without a gap.
        int inner1 = x1 + (b ? b - 1 : 0), inner2 = x2 - (b ? b - 1 : 0);
        pal_fill(inner1, y1 + (b ? b - 1 : 0), inner2, y1 + b + h - 1, 1);
        int tw = pal_text_width(font, title, false);
        int tx = x1 + (x2 - x1 + 1 - tw) / 2;
        // A title wider than the panel starts at the left edge and loses its end, not its
        // beginning.
        if (tx < inner1 + 1) tx = inner1 + 1;
        pal_draw_text(tx, y1 + b + 1, font, PAL_ForceRule, 0, title, false, inner1, y1, inner2,
                      y1 + b + h - 1);
        // Content moves below the strip with one row spare: a border of 2 and the 11-dot medium
        // font give h = 13, so cy is y1 + 16.
        p->cy = y1 + b + h + 1;
    }
}

void pal_panel_close(PalPanel *p) {
    if (p->under) pal_restore(p->under);
    // pal_restore has freed the area, so the pointer is cleared and a second close does nothing.
    p->under = nullptr;
}

void pal_draw_button(int x, int y, int width, const char *label, bool focused) {
    // With the 11-dot medium font this is 14, the BUTTON_HEIGHT that the message box reserves; the
    // two must change together.
    int h = pal_font_height(PAL_MediumFont) + 3;
    pal_fill(x, y, x + width - 1, y + h - 1, focused ? 1 : 0);
    pal_box(x, y, x + width - 1, y + h - 1, 1);
    int tw = pal_text_width(PAL_MediumFont, label, true);
    pal_draw_text(x + (width - tw) / 2, y + 2, PAL_MediumFont, PAL_ForceRule, focused ? 0 : 1,
                  label, true, x + 1, y + 1, x + width - 2, y + h - 2);
}

// ---------------------------------------------------------------------------------------
// Windows

PalWindow *pal_open_window(int style, int x1, int y1, int x2, int y2, const char *title) {
    PalWindow *w = static_cast<PalWindow *>(mem_alloc(sizeof(PalWindow)));
    // Kept because pal_window_text works out the border width from it again.
    w->style = style;
    pal_panel_open(&w->panel, x1, y1, x2, y2, title, style);
    return w;
}

// Restores what the window covered and frees it, so the pointer must not be used again.
void pal_close_window(PalWindow *w) {
    if (!w) return;
    pal_panel_close(&w->panel);
    mem_free(w);
}

void pal_window_text(PalWindow *w, int x, int y, const char *text) {
    if (!w) return;
    pal_touch();
    const PalPanel &p = w->panel;
    int b = border_width(w->style);
    // Coordinates count from the content corner, and the text is cut at the inside of the border.
    // The current position in pal_state does not move.
    pal_draw_text(p.cx + x, p.cy + y, pal_state.font, pal_state.rule, pal_state.color, text,
                  false, p.cx, p.cy, p.x2 - b, p.y2 - b);
}

// ---------------------------------------------------------------------------------------
// The top line and the function-key labels

void pal_show_fkeys(const char *const labels[10]) {
    pal_touch();
    int y1 = PAL_HEIGHT - 10;
    pal_fill(0, y1, PAL_WIDTH - 1, PAL_HEIGHT - 1, 0);
    for (int i = 0; i < 10; i++) {
        // Ten slots of 64 dots fill the 640-dot width; each block is 62 wide, leaving a gap of 2.
        int x1 = i * 64, x2 = x1 + 61;
        if (!labels[i] || !*labels[i]) continue;
        pal_fill(x1, y1 + 1, x2, PAL_HEIGHT - 1, 1);
        int tw = pal_text_width(PAL_SmallFont, labels[i], false);
        // The limit affects only the centring: a longer label starts 3 dots into its block and is
        // cut at the right edge.
        if (tw > 56) tw = 56;
        pal_draw_text(x1 + (62 - tw) / 2, y1 + 2, PAL_SmallFont, PAL_ForceRule, 0, labels[i], false,
                      x1 + 1, y1 + 1, x2 - 1, PAL_HEIGHT - 1);
    }
}

void pal_show_top_time(const char *title, int show_date) {
    pal_touch();
    pal_fill(0, 0, PAL_WIDTH - 1, 9, 1);
    pal_draw_text(4, 1, PAL_SmallFont, PAL_ForceRule, 0, title ? title : "", false, 0, 0,
                  PAL_WIDTH - 1, 9);
    time_t now = time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    char clock[40];
    strftime(clock, sizeof clock, show_date ? "%Y-%m-%d %H:%M" : "%H:%M", &parts);
    int tw = pal_text_width(PAL_SmallFont, clock, false);
    // Drawn after the title with a replacing rule, so the clock stays readable over a long title.
    // Five characters of 8 dots put it at 640 - 4 - 40 = 596.
    pal_draw_text(PAL_WIDTH - 4 - tw, 1, PAL_SmallFont, PAL_ForceRule, 0, clock, false, 0, 0,
                  PAL_WIDTH - 1, 9);
}

// ---------------------------------------------------------------------------------------
// Meters

static void draw_meter(PalMeter *m, int value) {
    if (value < m->low) value = m->low;
    if (value > m->high) value = m->high;
    int span = m->high - m->low, w = m->bx2 - m->bx1 - 1;
    // The product is taken in long long so that wide ranges do not overflow. For 50 in a range of
    // 0 to 200 and w = 100, 25 columns are filled. An empty range counts as full.
    int filled = span > 0 ? (int)((long long)(value - m->low) * w / span) : w;
    pal_fill(m->bx1 + 1, m->by1 + 1, m->bx2 - 1, m->by2 - 1, 0);
    pal_box(m->bx1, m->by1, m->bx2, m->by2, 1);
    if (filled > 0) pal_fill(m->bx1 + 1, m->by1 + 1, m->bx1 + filled, m->by2 - 1, 1);
    if (m->kind == PAL_ProgMeter) {
        char percent[8];
        snprintf(percent, sizeof percent, "%d%%",
                 span > 0 ? (int)((long long)(value - m->low) * 100 / span) : 100);
        int tw = pal_text_width(PAL_SmallFont, percent, false);
        // XOR flips only the dots under the ink, so the figure shows up on both the filled and the
        // empty part of the bar.
        pal_draw_text((m->bx1 + m->bx2 + 1 - tw) / 2, m->by1 + 2, PAL_SmallFont, PAL_XorRule, 1,
                      percent, false, m->bx1 + 1, m->by1 + 1, m->bx2 - 1, m->by2 - 1);
    }
}

PalMeter *pal_open_meter(int kind, int x, int y, int width, int low, int high,
                         const char *title) {
    PalMeter *m = static_cast<PalMeter *>(mem_alloc(sizeof(PalMeter)));
    m->kind = kind, m->low = low, m->high = high;
    if (width < 40) width = 40;
    // The 3 matches what pal_panel_open adds for a title, 2 in the strip and 1 below it, so the
    // bar keeps the same distance from the bottom edge with or without one.
    int title_height = title && *title ? pal_font_height(PAL_SmallFont) + 3 : 0;
    pal_panel_open(&m->panel, x, y, x + width - 1, y + title_height + 19, title,
                   PAL_WSBorder | PAL_WSShadow | PAL_WSSaveBG | PAL_WSSmlFont);
    m->bx1 = m->panel.cx + 3;
    m->by1 = m->panel.cy + 3;
    m->bx2 = m->panel.x2 - 5;
    m->by2 = m->by1 + 11;
    // Starts the bar at its lowest value, so the meter is complete before the first update.
    draw_meter(m, low);
    return m;
}

void pal_update_meter(PalMeter *m, int value) {
    if (!m) return;
    pal_touch();
    draw_meter(m, value);
}

void pal_close_meter(PalMeter *m) {
    if (!m) return;
    pal_panel_close(&m->panel);
    mem_free(m);
}
