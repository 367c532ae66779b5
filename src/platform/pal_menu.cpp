// Menus of the emulated palmtop: the menu bar with its pull-downs and the lone pull-down,
// drawn in the medium font and driven by keys (arrows move, Enter chooses, Escape
// cancels, a hot letter chooses its item). What a menu covers is put back when it ends.
#include "platform/pal_internal.h"

// Draws menus straight onto the screen and loops on pal_get_key until a key ends the menu, giving
// the chosen item's value or -1. pal_menu_handle picks the loop, run_bar or run_lone_pulldown;
// both open panels with open_pulldown and pass keys to pulldown_key, whose KEY_ code says whether
// to stay, finish or move along the bar. The selection is kept in the PalMenu itself as current,
// so it carries over to the next opening. Covered areas are saved before drawing and put back in
// reverse order.
constexpr int MENU_FONT = PAL_MediumFont;
constexpr int LINE = 13;      // a menu line: the font's 11 dots and a gap above and below
constexpr int BAR_HEIGHT = 14;

static bool item_shown_as_line(const PalMenuItem &item) { return item.flags & PAL_MI_LINE; }
static bool cursor_may_stop(const PalMenuItem &item) {
    return !(item.flags & (PAL_MISkip | PAL_MI_LINE));
}
// A greyed item can hold the cursor but can't be chosen.
static bool choosable(const PalMenuItem &item) {
    return cursor_may_stop(item) && !(item.flags & PAL_MIGray);
}

// Greys a drawn text: every other dot of its ink goes.
static void grey_out(int x1, int y1, int x2, int y2) {
    // Works on dots already on the screen, so it must run after the text is drawn; on a selected
    // row it thins the black background too.
    if (!pal_clip(&x1, &y1, &x2, &y2)) return;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if ((x + y) & 1) pal_screen[y][x] = 0;
}

// ---------------------------------------------------------------------------------------
// Pull-downs

struct Pulldown {
    PalMenu *menu;
    PalPanel panel;
    int width;
};

static void draw_pulldown_item(Pulldown *p, int i) {
    const PalMenuItem &item = p->menu->items[i];
    int x1 = p->panel.cx, x2 = p->panel.x2 - 2, y = p->panel.cy + i * LINE;
    pal_fill(x1, y, x2, y + LINE - 1, 0);
    if (item_shown_as_line(item)) {
        pal_hline(x1, x2, y + LINE / 2, 1);
        return;
    }
    bool selected = i == p->menu->current;
    if (selected) pal_fill(x1, y, x2, y + LINE - 1, 1);
    pal_draw_text(x1 + 6, y + 1, MENU_FONT, PAL_ForceRule, selected ? 0 : 1,
                  item.text ? item.text : "", true, x1, y, x2, y + LINE - 1);
    if (item.flags & PAL_MIGray) grey_out(x1, y, x2, y + LINE - 1);
}

// Tries up to count places, wrapping at both ends, and gives back from when the cursor may stop
// nowhere. The second + count keeps the index positive: with 5 items, from 0 and direction -1, (-1
// % 5 + 5) % 5 is 4.
static int step_cursor(PalMenu *m, int from, int direction) {
    for (int k = 1; k <= m->count; k++) {
        int i = ((from + direction * k) % m->count + m->count) % m->count;
        if (cursor_may_stop(m->items[i])) return i;
    }
    return from;
}

static void open_pulldown(Pulldown *p, PalMenu *m, int x, int y) {
    p->menu = m;
    int widest = 0;
    for (int i = 0; i < m->count; i++) {
        int w = pal_text_width(MENU_FONT, m->items[i].text ? m->items[i].text : "", true);
        if (w > widest) widest = w;
    }
    p->width = widest + 16;
    int h = m->count * LINE + 4;
    // A negative coordinate asks for centring; the panel is width + 4 dots wide.
    if (x < 0) x = (PAL_WIDTH - p->width - 4) / 2;
    if (y < 0) y = (PAL_HEIGHT - h) / 2;
    // Pushes the panel back from the right edge, leaving 3 dots free. The test for zero comes
    // after it, so a panel too wide for the screen starts at the left edge.
    if (x + p->width + 4 > PAL_WIDTH - 3) x = PAL_WIDTH - 3 - p->width - 4;
    if (x < 0) x = 0;
    if (y + h > PAL_HEIGHT - 3) y = PAL_HEIGHT - 3 - h;
    if (y < 0) y = 0;
    pal_panel_open(&p->panel, x, y, x + p->width + 3, y + h - 1, nullptr,
                   PAL_WSBorder | PAL_WSShadow | PAL_WSSaveBG);
    // Keeps the earlier selection if it is still usable. Otherwise the search starts from the last
    // item, so that its first step wraps to item 0. This must be settled before the items are
    // drawn.
    if (m->current >= m->count || !cursor_may_stop(m->items[m->current]))
        m->current = (u16)step_cursor(m, m->count - 1, 1);
    for (int i = 0; i < m->count; i++) draw_pulldown_item(p, i);
}

// What a key did to an open pull-down.
enum { KEY_STAYS, KEY_CHOSE, KEY_ESCAPE, KEY_LEFT, KEY_RIGHT, KEY_OTHER };

static int pulldown_key(Pulldown *p, u16 key) {
    PalMenu *m = p->menu;
    int old = m->current;
    switch (key) {
    case PAL_UpKey: m->current = (u16)step_cursor(m, m->current, -1); break;
    case PAL_DownKey: m->current = (u16)step_cursor(m, m->current, 1); break;
    case PAL_HomeKey: m->current = (u16)step_cursor(m, m->count - 1, 1); break;
    // Stepping back from item 0 wraps to the last item, so End finds the last one the cursor may
    // stop on.
    case PAL_EndKey: m->current = (u16)step_cursor(m, 0, -1); break;
    case PAL_EnterKey: return m->count && choosable(m->items[m->current]) ? KEY_CHOSE : KEY_STAYS;
    case PAL_EscKey: return KEY_ESCAPE;
    case PAL_LeftKey: return KEY_LEFT;
    case PAL_RightKey: return KEY_RIGHT;
    default: {
        int c = pal_key_char(key);
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        // An item that isn't choosable is passed over, so a later one with the same letter can
        // still match.
        for (int i = 0; c && i < m->count; i++)
            if (pal_hot_letter(m->items[i].text) == c && choosable(m->items[i])) {
                m->current = (u16)i;
                return KEY_CHOSE;
            }
        // Left to the caller: run_bar tries the key as a hot letter of the bar, run_lone_pulldown
        // ignores it.
        return KEY_OTHER;
    }
    }
    // Only the two rows that changed are redrawn, the old one first to remove its highlight.
    if (old != m->current) {
        draw_pulldown_item(p, old);
        draw_pulldown_item(p, m->current);
    }
    return KEY_STAYS;
}

static int run_lone_pulldown(PalMenu *m, int x, int y) {
    if (m->count == 0) return -1;
    Pulldown p;
    open_pulldown(&p, m, x, y);
    int result = -1;
    for (;;) {
        int action = pulldown_key(&p, pal_get_key());
        if (action == KEY_CHOSE) result = m->items[m->current].value;
        // Any other action just reads the next key; an exhausted key queue gives Escape, which
        // ends the loop.
        if (action == KEY_CHOSE || action == KEY_ESCAPE) break;
    }
    pal_panel_close(&p.panel);
    return result;
}

// ---------------------------------------------------------------------------------------
// The menu bar

static int bar_item_x(PalMenu *bar, int i) {
    int x = 8;
    for (int k = 0; k < i; k++)
        x += pal_text_width(MENU_FONT, bar->items[k].text ? bar->items[k].text : "", true) + 16;
    return x;
}

static void draw_bar(PalMenu *bar, int y) {
    pal_fill(0, y, PAL_WIDTH - 1, y + BAR_HEIGHT - 1, 0);
    pal_hline(0, PAL_WIDTH - 1, y + BAR_HEIGHT - 1, 1);
    for (int i = 0; i < bar->count; i++) {
        const char *text = bar->items[i].text ? bar->items[i].text : "";
        int x = bar_item_x(bar, i), w = pal_text_width(MENU_FONT, text, true);
        bool selected = i == bar->current;
        // Stops one row short of the bar's height to spare the line along its bottom.
        if (selected) pal_fill(x - 4, y, x + w + 3, y + BAR_HEIGHT - 2, 1);
        pal_draw_text(x, y + 1, MENU_FONT, PAL_ForceRule, selected ? 0 : 1, text, true, 0, y,
                      PAL_WIDTH - 1, y + BAR_HEIGHT - 2);
        if (bar->items[i].flags & PAL_MIGray) grey_out(x, y, x + w - 1, y + BAR_HEIGHT - 2);
    }
}

static PalMenu *pulldown_of(PalMenu *bar, int i) {
    const PalMenuItem &item = bar->items[i];
    // An empty submenu counts as none, since open_pulldown needs at least one item to set current.
    if (!(item.flags & PAL_MI_SUBMENU) || !item.submenu || item.submenu->count == 0) return nullptr;
    return item.submenu;
}

static int run_bar(PalMenu *bar, int first, int item) {
    int y = bar->y;
    if (y < 0 || y > PAL_HEIGHT - BAR_HEIGHT) y = 0;
    PalSaved *under = pal_save(0, y, PAL_WIDTH - 1, y + BAR_HEIGHT - 1);
    if (first >= 0 && first < bar->count) bar->current = (u16)first;
    if (bar->current >= bar->count) bar->current = 0;
    int result = -1;
    bool first_open = true;
    for (bool done = false; !done;) {
        draw_bar(bar, y);
        PalMenu *m = pulldown_of(bar, bar->current);
        Pulldown p;
        if (m) {
            // The requested item applies only to the first pull-down opened; open_pulldown moves
            // it on if the cursor may not stop there.
            if (first_open && item >= 0 && item < m->count) m->current = (u16)item;
            open_pulldown(&p, m, bar_item_x(bar, bar->current) - 6, y + BAR_HEIGHT);
        }
        first_open = false;
        for (;;) {
            u16 key = pal_get_key();
            int action = m ? pulldown_key(&p, key) : key == PAL_EscKey ? KEY_ESCAPE
                                                   : key == PAL_LeftKey  ? KEY_LEFT
                                                   : key == PAL_RightKey ? KEY_RIGHT
                                                                         : KEY_OTHER;
            if (action == KEY_STAYS) continue;
            int next = bar->current;
            if (action == KEY_CHOSE) result = m->items[m->current].value;
            // Adding count - 1 steps left without going negative: from item 0 of 4, 3 % 4 is 3.
            if (action == KEY_LEFT) next = (bar->current + bar->count - 1) % bar->count;
            if (action == KEY_RIGHT) next = (bar->current + 1) % bar->count;
            if (action == KEY_OTHER) {
                int c = pal_key_char(key);
                if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
                // The search doesn't stop at a match, so the last of several equal hot letters
                // wins.
                for (int i = 0; c && i < bar->count; i++)
                    if (pal_hot_letter(bar->items[i].text) == c) next = i;
                if (next == bar->current) continue;
            }
            // Closed before the bar is redrawn or restored, so the next pull-down saves the screen
            // without this one on it.
            if (m) pal_panel_close(&p.panel);
            if (action == KEY_CHOSE || action == KEY_ESCAPE) done = true;
            bar->current = (u16)next;
            break;
        }
    }
    pal_restore(under);
    return result;
}

// For a bar, a is the bar item to start on and b the item in its pull-down, negative keeping the
// stored selection; otherwise they are the panel's x and y.
int pal_menu_handle(PalMenu *menu, int a, int b) {
    pal_touch();
    if (!menu || menu->count == 0 || !menu->items) return -1;
    if (menu->kind == PAL_MENU_BAR) return run_bar(menu, a, b);
    return run_lone_pulldown(menu, a, b);
}
