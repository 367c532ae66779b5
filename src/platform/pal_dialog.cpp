// Dialogs of the emulated palmtop: the item classes, each item's state (the text being
// edited, a list's entries, a check's mark), drawing in the medium font, the standard
// handler driven by keys, and the item and list operations the bindings call.
// Item states are made on first use and live until pal_dialog_release; every item
// number is checked against the dialog's count, every text against its buffer.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pal_internal.h"

// Runs a dialog from the caller's array of items: an item's type decides how it is drawn, which
// keys it accepts and which value calls apply to it. state_of builds an item's state, and the
// drawing, key and value functions fetch it from there. pal_dialog_show fixes the position and
// focus that drawing depends on; the standard handler then offers each key to the focused item
// before using it to move the focus. Value and list calls also work before the dialog is shown,
// because draw_item does nothing until then.
const PalItemClass pal_item_classes[PAL_ITEM_TYPES] = {
    {0, "text"},  {1, "field"},  {2, "button"}, {3, "check"}, {4, "group"},
    {5, "radio"}, {6, "number"}, {7, "combo"},  {8, "list"},  {9, "image"},
};

// The order matches the type numbers in pal_item_classes, since type_of returns that number and
// the switches compare it with these names.
enum : int {
    ITEM_TEXT, ITEM_FIELD, ITEM_BUTTON, ITEM_CHECK, ITEM_GROUP,
    ITEM_RADIO, ITEM_NUMBER, ITEM_COMBO, ITEM_LIST, ITEM_IMAGE
};

constexpr int FONT = PAL_MediumFont;
constexpr int CELL = 10;        // the medium font's cell width
constexpr int FIELD_HEIGHT = 14;
constexpr int LIST_LINE = 13;  // the font's 11 dots, a gap above and below
constexpr int TEXT_LIMIT = 255;

// One layout serves every item type, each using the fields it needs. text is NUL-terminated at
// length, and cursor stays within 0..length, where length is the place after the last character.
// The entries array and its strings belong to the state and are freed by pal_item_release.
struct PalItemState {
    char text[TEXT_LIMIT + 1];
    int length, cursor;
    char **entries;
    int entry_count;
    int selected, first;  // the selected entry (-1: none) and the first one shown
    int on;
    i32 number;
};

static int type_of(const PalDialogItem &item) {
    return item.item_class ? (int)item.item_class->type : (int)ITEM_TEXT;
}

// A limit outside 1..255 counts as 255, longer text is cut, and null gives an empty text. The
// cursor goes to the end, so typing continues the text.
static void set_state_text(PalItemState *s, const char *text, int limit) {
    size_t n = text ? strlen(text) : 0;
    if (limit <= 0 || limit > TEXT_LIMIT) limit = TEXT_LIMIT;
    if (n > (size_t)limit) n = (size_t)limit;
    memcpy(s->text, text ? text : "", n);
    s->text[n] = '\0';
    s->length = s->cursor = (int)n;
}

// The type is tested before max_length is read because data points to other structures in other
// item types. A max_length of 0 means no limit of its own, which gives 255.
static int field_limit(const PalDialogItem &item) {
    const PalFieldData *f = static_cast<const PalFieldData *>(item.data);
    int type = type_of(item);
    return (type == ITEM_FIELD || type == ITEM_COMBO) && f && f->max_length ? f->max_length : TEXT_LIMIT;
}

// Inserts a copy of text before position at, which must lie in 0..entry_count; entry_count itself
// appends.
static void add_entry(PalItemState *s, int at, const char *text) {
    s->entries = static_cast<char **>(mem_realloc(s->entries, sizeof(char *) * (size_t)(s->entry_count + 1)));
    memmove(s->entries + at + 1, s->entries + at, sizeof(char *) * (size_t)(s->entry_count - at));
    s->entries[at] = copy_string(text);
    s->entry_count++;
    // The first entry added to a list without a selection makes entry 0 selected. Otherwise the
    // selection follows its entry: with entry 2 selected, an insertion at 1 makes it 3.
    if (s->selected < 0) s->selected = 0;
    else if (at <= s->selected && s->entry_count > 1) s->selected++;
}

// Null stands for a missing dialog or an item number out of range, and the value calls turn it
// into their failure result. An existing state is returned untouched, so the item's starting
// values count only when the state is made.
static PalItemState *state_of(PalDialog *d, int i) {
    if (!d || !d->items || i < 0 || i >= d->count) return nullptr;
    PalDialogItem &item = d->items[i];
    if (item.state) return item.state;
    PalItemState *s = static_cast<PalItemState *>(mem_calloc(1, sizeof(PalItemState)));
    // The zeroed memory would otherwise mean that entry 0 is selected.
    s->selected = -1;
    item.state = s;
    switch (type_of(item)) {
    case ITEM_FIELD:
    case ITEM_COMBO: {
        const PalFieldData *f = static_cast<const PalFieldData *>(item.data);
        set_state_text(s, f ? f->text : "", field_limit(item));
        if (type_of(item) == ITEM_COMBO && f && f->choices) {
            const char *p = f->choices;
            // "a||b" gives three entries, the middle one empty, while "a|" gives one, because the
            // loop stops at the end of the string after the last bar.
            while (*p) {
                const char *bar = strchr(p, '|');
                size_t n = bar ? (size_t)(bar - p) : strlen(p);
                char entry[TEXT_LIMIT + 1];
                if (n > TEXT_LIMIT) n = TEXT_LIMIT;
                memcpy(entry, p, n);
                entry[n] = '\0';
                add_entry(s, s->entry_count, entry);
                p += n + (bar ? 1 : 0);
                if (!bar) break;
            }
            // add_entry has selected an entry on the way, but a combo box starts with the entry
            // that equals its field text, or with none. Among equal entries the last is taken.
            s->selected = -1;
            for (int e = 0; e < s->entry_count; e++)
                if (strcmp(s->entries[e], s->text) == 0) s->selected = e;
        }
        break;
    }
    // Check boxes have no case here, so they start unmarked whatever their value says.
    case ITEM_RADIO: s->on = item.value != 0; break;
    case ITEM_NUMBER: s->number = item.value; break;
    }
    return s;
}

// ---------------------------------------------------------------------------------------
// Drawing

static int item_x(PalDialog *d, const PalDialogItem &item) { return d->x + 3 + item.x; }
// focus_top comes from the panel opened in pal_dialog_show, so item positions mean nothing before
// that call.
static int item_y(PalDialog *d, const PalDialogItem &item) { return d->focus_top + item.y; }

static int label_width(const PalDialogItem &item) {
    return item.label && *item.label ? pal_text_width(FONT, item.label, true) : 0;
}

// The edit box of a field, number or combo item.
static void field_box(PalDialog *d, const PalDialogItem &item, int *bx1, int *bx2) {
    // With a label 40 dots wide the box starts 46 dots from x. An item width of 150 then puts its
    // right edge at x + 149; a width of 60 or less is ignored and the box is sized from the text
    // limit, 84 dots further right for 8 characters.
    int x = item_x(d, item), lw = label_width(item);
    *bx1 = x + lw + (lw ? 6 : 0);
    *bx2 = item.width > lw + 20 ? x + item.width - 1 : *bx1 + field_limit(item) * CELL + 4;
    int right = d->x + d->width - 4;
    if (*bx2 > right) *bx2 = right;
    // This comes after the cut at the dialog's right edge, so room for one character remains even
    // when a long label has used up the width.
    if (*bx2 < *bx1 + CELL + 4) *bx2 = *bx1 + CELL + 4;
}

// A cursor of -1 draws the text from its beginning with no cursor block; draw_item passes it for
// items without the focus.
static void draw_edit(PalDialog *d, int i, const char *text, int cursor, bool arrow) {
    const PalDialogItem &item = d->items[i];
    int x = item_x(d, item), y = item_y(d, item), bx1, bx2;
    field_box(d, item, &bx1, &bx2);
    pal_draw_text(x, y + 2, FONT, PAL_ForceRule, 1, item.label ? item.label : "", true, x, y,
                  bx1 - 1, y + FIELD_HEIGHT - 1);
    pal_fill(bx1, y, bx2, y + FIELD_HEIGHT - 1, 0);
    pal_box(bx1, y, bx2, y + FIELD_HEIGHT - 1, 1);
    int inner2 = bx2 - (arrow ? 12 : 2);
    if (arrow) {  // a small downward triangle marks the list behind a combo box
        for (int k = 0; k < 4; k++) pal_hline(bx2 - 9 + k, bx2 - 3 - k, y + 5 + k, 1);
        pal_vline(bx2 - 11, y, y + FIELD_HEIGHT - 1, 1);
    }
    // For a box from 50 to 134 without an arrow, inner2 is 132 and 8 cells fit; with the arrow
    // inner2 is 122 and 7 fit.
    int visible = (inner2 - bx1 - 1) / CELL;
    if (visible < 1) visible = 1;
    // The text scrolls just far enough to keep the cursor in the last cell: with 8 cells and the
    // cursor at 10, drawing starts at character 3. A cursor behind the eighth character needs a
    // cell too, so the text then starts at character 1.
    int first = cursor >= visible ? cursor - visible + 1 : 0;
    if (cursor < 0) first = 0;
    pal_draw_text(bx1 + 2, y + 2, FONT, PAL_ForceRule, 1, text + first, false, bx1 + 1, y + 1,
                  inner2, y + FIELD_HEIGHT - 2);
    if (d->focus == i && cursor >= 0) {
        int cx = bx1 + 2 + (cursor - first) * CELL;
        pal_invert(cx, y + 2, cx + CELL - 1 < inner2 ? cx + CELL - 1 : inner2, y + FIELD_HEIGHT - 2);
    }
}

static void draw_mark(PalDialog *d, int i, bool round) {
    const PalDialogItem &item = d->items[i];
    PalItemState *s = state_of(d, i);
    int x = item_x(d, item), y = item_y(d, item) + 2;
    pal_fill(x, y, x + 9, y + 9, 0);
    if (round) {
        // A small circle, filled in the middle when on.
        pal_hline(x + 3, x + 6, y, 1), pal_hline(x + 3, x + 6, y + 9, 1);
        pal_vline(x, y + 3, y + 6, 1), pal_vline(x + 9, y + 3, y + 6, 1);
        pal_dot(x + 1, y + 2, 1, 0), pal_dot(x + 2, y + 1, 1, 0), pal_dot(x + 7, y + 1, 1, 0);
        pal_dot(x + 8, y + 2, 1, 0), pal_dot(x + 1, y + 7, 1, 0), pal_dot(x + 2, y + 8, 1, 0);
        pal_dot(x + 7, y + 8, 1, 0), pal_dot(x + 8, y + 7, 1, 0);
        if (s->on) pal_fill(x + 3, y + 3, x + 6, y + 6, 1);
    } else {
        pal_box(x, y, x + 9, y + 9, 1);
        if (s->on)
            for (int k = 2; k <= 7; k++) pal_dot(x + k, y + k, 1, 0), pal_dot(x + 9 - k, y + k, 1, 0);
    }
    int lx = x + 14, lw = label_width(item);
    // The focus shows on the label, not on the mark. The background is filled in both cases, so a
    // label that loses the focus is cleared of its black bar.
    pal_fill(lx - 1, y - 1, lx + lw, y + 10, d->focus == i ? 1 : 0);
    pal_draw_text(lx, y - 1, FONT, PAL_ForceRule, d->focus == i ? 0 : 1,
                  item.label ? item.label : "", true, 0, 0, PAL_WIDTH - 1, PAL_HEIGHT - 1);
}

// The height covers the label's line and the box's two border rows: 80 gives (80 - 13 - 2) / 13 =
// 5 lines. Drawing and the page keys both use this count, so a page is what is visible.
static int list_lines(const PalDialogItem &item) {
    int n = ((int)item.height - LIST_LINE - 2) / LIST_LINE;
    return n < 1 ? 1 : n;
}

static void draw_list(PalDialog *d, int i) {
    const PalDialogItem &item = d->items[i];
    PalItemState *s = state_of(d, i);
    int x = item_x(d, item), y = item_y(d, item), lines = list_lines(item);
    int w = item.width > 20 ? item.width : 120;
    pal_draw_text(x, y, FONT, PAL_ForceRule, 1, item.label ? item.label : "", true, x, y,
                  x + w - 1, y + LIST_LINE - 1);
    int by1 = y + LIST_LINE, by2 = by1 + lines * LIST_LINE + 1;
    pal_fill(x, by1, x + w - 1, by2, 0);
    pal_box(x, by1, x + w - 1, by2, 1);
    // Drawing is what scrolls the list, so callers just change selected. With 5 lines, first at 0
    // and entry 7 selected, first becomes 3 and entry 7 is on the bottom line. Without a selection
    // first stays as it is.
    if (s->selected >= 0 && s->selected < s->first) s->first = s->selected;
    if (s->selected >= s->first + lines) s->first = s->selected - lines + 1;
    for (int k = 0; k < lines && s->first + k < s->entry_count; k++) {
        int e = s->first + k, ly = by1 + 1 + k * LIST_LINE;
        bool selected = e == s->selected;
        // A filled bar marks the selected entry of a focused list; without the focus it is only
        // outlined, so the choice stays visible.
        bool filled = selected && d->focus == i;
        if (filled) pal_fill(x + 1, ly, x + w - 2, ly + LIST_LINE - 1, 1);
        else if (selected) pal_box(x + 1, ly, x + w - 2, ly + LIST_LINE - 1, 1);
        pal_draw_text(x + 3, ly + 1, FONT, PAL_ForceRule, filled ? 0 : 1, s->entries[e], false,
                      x + 2, ly, x + w - 3, ly + LIST_LINE - 1);
    }
}

static void draw_item(PalDialog *d, int i) {
    if (!d->shown) return;
    PalDialogItem &item = d->items[i];
    PalItemState *s = state_of(d, i);
    int x = item_x(d, item), y = item_y(d, item);
    switch (type_of(item)) {
    case ITEM_TEXT:
        pal_draw_text(x, y, FONT, PAL_ForceRule, 1, item.label ? item.label : "", true, 0, 0,
                      PAL_WIDTH - 1, PAL_HEIGHT - 1);
        break;
    case ITEM_FIELD: draw_edit(d, i, s->text, d->focus == i ? s->cursor : -1, false); break;
    case ITEM_COMBO: draw_edit(d, i, s->text, d->focus == i ? s->cursor : -1, true); break;
    case ITEM_NUMBER: {
        // The longest i32, -2147483648, takes 11 characters and the terminator.
        char digits[16];
        snprintf(digits, sizeof digits, "%ld", (long)s->number);
        // The cursor sits behind the last digit because number keys add and remove digits at that
        // end only.
        draw_edit(d, i, digits, d->focus == i ? (int)strlen(digits) : -1, false);
        break;
    }
    case ITEM_BUTTON: {
        int w = item.width > 20 ? item.width : label_width(item) + 16;
        pal_draw_button(x, y, w, item.label ? item.label : "", d->focus == i);
        break;
    }
    case ITEM_CHECK: draw_mark(d, i, false); break;
    case ITEM_RADIO: draw_mark(d, i, true); break;
    case ITEM_GROUP: {
        int w = item.width > 20 ? item.width : 100, h = item.height > 12 ? item.height : 30;
        pal_box(x, y + 5, x + w - 1, y + h - 1, 1);
        if (item.label && *item.label) {
            int lw = label_width(item);
            // The frame is drawn first, 5 dots down, so its top edge would run through the label;
            // this clears a gap for it.
            pal_fill(x + 6, y, x + 9 + lw, y + 11, 0);
            pal_draw_text(x + 8, y, FONT, PAL_ForceRule, 1, item.label, true, 0, 0,
                          PAL_WIDTH - 1, PAL_HEIGHT - 1);
        }
        break;
    }
    case ITEM_LIST: draw_list(d, i); break;
    case ITEM_IMAGE: pal_put_image(x, y, PAL_ForceRule, static_cast<PalImage *>(item.data)); break;
    }
}

// ---------------------------------------------------------------------------------------
// The dialog

int pal_dialog_init(PalDialog *d) {
    if (!d || !d->items) return 0;
    // States that already exist are kept, so calling this again does not reset edited texts or
    // lists.
    for (int i = 0; i < d->count; i++) state_of(d, i);
    return 1;
}

static bool takes_focus(const PalDialogItem &item) {
    switch (type_of(item)) {
    case ITEM_TEXT:
    case ITEM_GROUP:
    case ITEM_IMAGE: return false;
    default: return true;
    }
}

// Searches in a circle and tries from itself last: with 4 items, going back from 0 gives (-1 % 4 +
// 4) % 4 = 3. Starting at -1 going forward begins with item 0. The result is -1 when no item takes
// the focus; with a count of 0 the loop body, and so its division, is not reached.
static int next_focus(PalDialog *d, int from, int direction) {
    for (int k = 1; k <= d->count; k++) {
        int i = ((from + direction * k) % d->count + d->count) % d->count;
        if (takes_focus(d->items[i])) return i;
    }
    return -1;
}

// shown, focus and the items' state pointers are read before they are set, so the caller must have
// cleared them before the first use.
int pal_dialog_show(PalDialog *d, int x, int y, const char *title) {
    pal_touch();
    if (!d || !d->items) return 0;
    int w = d->width, h = d->height;
    if (w < 16 || h < 16 || w > PAL_WIDTH - 2 || h > PAL_HEIGHT - 2) return 0;
    // A 300-dot dialog is centred at (640 - 300 - 2) / 2 = 169; the 2 dots are the same margin
    // that the size checks keep free.
    if (x < 0) x = (PAL_WIDTH - w - 2) / 2;
    if (y < 0) y = (PAL_HEIGHT - h - 2) / 2;
    if (x + w + 2 > PAL_WIDTH || y + h + 2 > PAL_HEIGHT) return 0;
    // The old picture must go before the panel opens, or the new panel would save the dialog's
    // earlier drawing as background. The refusals above come first, so a failed call leaves a
    // dialog already on the screen alone.
    if (d->shown) pal_restore(d->under);
    PalPanel panel;
    pal_panel_open(&panel, x, y, x + w - 1, y + h - 1, title,
                   PAL_WSBorder | PAL_WSShadow | PAL_WSSaveBG);
    d->under = panel.under;
    d->x = x;
    d->y = y;
    d->focus_top = panel.cy + 1;
    // Position and shown must be set before the items are drawn, since draw_item checks shown and
    // computes its coordinates from the others.
    d->shown = true;
    // A focus that still names a focusable item is kept, which lets a caller choose the starting
    // item.
    if (d->focus < 0 || d->focus >= d->count || !takes_focus(d->items[d->focus]))
        d->focus = next_focus(d, -1, 1);
    for (int i = 0; i < d->count; i++) draw_item(d, i);
    return 1;
}

void pal_item_release(PalDialog *d, int item) {
    if (!d || !d->items || item < 0 || item >= d->count) return;
    PalItemState *s = d->items[item].state;
    if (!s) return;
    for (int e = 0; e < s->entry_count; e++) mem_free(s->entries[e]);
    mem_free(s->entries);
    mem_free(s);
    // With the pointer null, a second release does nothing and the next use builds a fresh state
    // from the item's current data.
    d->items[item].state = nullptr;
}

void pal_dialog_release(PalDialog *d) {
    if (!d) return;
    if (d->shown) pal_restore(d->under);
    d->under = nullptr;
    d->shown = false;
    // The dialog and its items array stay the caller's; only the states made here are freed.
    for (int i = 0; d->items && i < d->count; i++) pal_item_release(d, i);
}

// Turns a radio button on and the others of its group (the run of radio items around it)
// off.
static void radio_on(PalDialog *d, int i) {
    // In check, radio, radio, radio, button, turning on item 2 turns off 1 and 3. Two groups
    // therefore need an item of another type between them.
    int lo = i, hi = i;
    while (lo > 0 && type_of(d->items[lo - 1]) == ITEM_RADIO) lo--;
    while (hi + 1 < d->count && type_of(d->items[hi + 1]) == ITEM_RADIO) hi++;
    for (int k = lo; k <= hi; k++) {
        state_of(d, k)->on = k == i;
        draw_item(d, k);
    }
}

static void edit_text(PalDialog *d, int i, u16 key) {
    PalItemState *s = state_of(d, i);
    int c = pal_key_char(key), limit = field_limit(d->items[i]);
    if (key == PAL_BackKey && s->cursor > 0) {
        // The count includes the terminator: in "abc" with the cursor at 2, the two bytes "c" and
        // NUL move over "b", leaving "ac".
        memmove(s->text + s->cursor - 1, s->text + s->cursor, (size_t)(s->length - s->cursor + 1));
        s->cursor--, s->length--;
    } else if (key == PAL_DelKey && s->cursor < s->length) {
        memmove(s->text + s->cursor, s->text + s->cursor + 1, (size_t)(s->length - s->cursor));
        s->length--;
    } else if (key == PAL_LeftKey && s->cursor > 0) {
        s->cursor--;
    } else if (key == PAL_RightKey && s->cursor < s->length) {
        s->cursor++;
    } else if (key == PAL_HomeKey) {
        s->cursor = 0;
    } else if (key == PAL_EndKey) {
        s->cursor = s->length;
    } else if (c && s->length < limit) {
        // Moving the tail together with its terminator opens one byte at the cursor, so the text
        // stays terminated. At the limit the character is dropped.
        memmove(s->text + s->cursor + 1, s->text + s->cursor, (size_t)(s->length - s->cursor + 1));
        s->text[s->cursor++] = (char)c;
        s->length++;
    }
}

// Positions out of range go to the nearest end, so callers can pass selected plus or minus a step
// or page unchecked. In a combo box the chosen entry also replaces the field text, cut to the
// field's limit.
static void move_selection(PalDialog *d, int i, int to) {
    PalItemState *s = state_of(d, i);
    if (s->entry_count == 0) return;
    if (to < 0) to = 0;
    if (to >= s->entry_count) to = s->entry_count - 1;
    s->selected = to;
    if (type_of(d->items[i]) == ITEM_COMBO) set_state_text(s, s->entries[to], field_limit(d->items[i]));
}

static void move_focus(PalDialog *d, int to) {
    if (to < 0 || to == d->focus) return;
    int old = d->focus;
    // The focus changes before either item is drawn, because draw_item compares against it: the
    // old item then loses its highlight and the new one gains it.
    d->focus = to;
    if (old >= 0) draw_item(d, old);
    draw_item(d, to);
}

// One key given to the focused item; true when it belonged to the item.
static bool item_key(PalDialog *d, int i, u16 key) {
    // A false result hands the key back to the standard handler, which may use it to move the
    // focus or as a hot letter.
    PalItemState *s = state_of(d, i);
    int type = type_of(d->items[i]);
    bool vertical = key == PAL_UpKey || key == PAL_DownKey;
    int step = key == PAL_UpKey ? -1 : 1;
    switch (type) {
    case ITEM_FIELD:
        // Left and right stay with the field as cursor keys, and letters as text, so the focus
        // leaves a field by up, down, tab or back tab.
        if (vertical || key == 9 || key == PAL_StabKey) return false;
        edit_text(d, i, key);
        return true;
    case ITEM_COMBO:
        if (vertical) {
            // With nothing selected, either arrow chooses the first entry.
            move_selection(d, i, s->selected < 0 ? 0 : s->selected + step);
            return true;
        }
        if (key == 9 || key == PAL_StabKey) return false;
        edit_text(d, i, key);
        return true;
    case ITEM_NUMBER: {
        int c = pal_key_char(key);
        // Digits are appended in the number's own sign: 12 and "3" give 123, -12 and "3" give -120
        // - 3 = -123. Backspace divides toward zero, so -123 becomes -12. A minus on 0 has no
        // effect, so it has to follow a digit.
        if (vertical) s->number += step;
        else if (c >= '0' && c <= '9') s->number = s->number * 10 + (s->number < 0 ? -(c - '0') : c - '0');
        else if (c == '-') s->number = -s->number;
        else if (key == PAL_BackKey) s->number /= 10;
        else return false;
        return true;
    }
    case ITEM_LIST: {
        int page = list_lines(d->items[i]);
        if (vertical) move_selection(d, i, s->selected + step);
        else if (key == PAL_PgupKey) move_selection(d, i, s->selected - page);
        else if (key == PAL_PgdnKey) move_selection(d, i, s->selected + page);
        else if (key == PAL_HomeKey) move_selection(d, i, 0);
        else if (key == PAL_EndKey) move_selection(d, i, s->entry_count - 1);
        else if (int c = pal_key_char(key); c > ' ') {
            // Goes to the first entry that starts with exactly this character. The key counts as
            // used even without a match, so hot letters do not act while a list has the focus.
            for (int e = 0; e < s->entry_count; e++)
                if (s->entries[e][0] == c) {
                    move_selection(d, i, e);
                    break;
                }
        } else {
            return false;
        }
        return true;
    }
    case ITEM_CHECK:
        if (key != PAL_SpaceKey) return false;
        s->on = !s->on;
        return true;
    case ITEM_RADIO:
        // Space on a radio button that is already on leaves it on; another button of its group has
        // to take over.
        if (key != PAL_SpaceKey) return false;
        radio_on(d, i);
        return true;
    }
    return false;
}

int pal_dialog_standard_handler(PalDialog *d) {
    if (!d || !d->shown) return PAL_DnCancel;
    // An empty key queue reads as escape, so the loop ends as a cancel when the keys run out.
    for (;;) {
        u16 key = pal_get_key();
        int i = d->focus;
        if (key == PAL_EscKey) return PAL_DnCancel;
        // Enter is handled before the item sees it: on a button it gives the button's value, on
        // anything else PAL_DnOK. Space ends the dialog only on a button; elsewhere it goes on to
        // the item.
        if (key == PAL_EnterKey || (key == PAL_SpaceKey && i >= 0 && type_of(d->items[i]) == ITEM_BUTTON))
            return i >= 0 && type_of(d->items[i]) == ITEM_BUTTON ? d->items[i].value : PAL_DnOK;
        // The item comes before focus movement, so the down key moves the selection in a list but
        // goes to the next item from a check box.
        if (i >= 0 && item_key(d, i, key)) {
            draw_item(d, i);
            continue;
        }
        if (key == 9 || key == PAL_DownKey || key == PAL_RightKey) {
            move_focus(d, next_focus(d, i, 1));
        } else if (key == PAL_StabKey || key == PAL_UpKey || key == PAL_LeftKey) {
            move_focus(d, next_focus(d, i, -1));
        } else if (int c = pal_key_char(key)) {
            // A hot letter moves to its item; a button's or a check's acts at once.
            if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
            for (int k = 0; k < d->count; k++) {
                // Items that cannot take the focus are passed over, so a text sharing the letter
                // does not hide a later button.
                if (pal_hot_letter(d->items[k].label) != c || !takes_focus(d->items[k])) continue;
                move_focus(d, k);
                // The button's value is returned without waiting for enter.
                if (type_of(d->items[k]) == ITEM_BUTTON) return d->items[k].value;
                if (type_of(d->items[k]) == ITEM_CHECK || type_of(d->items[k]) == ITEM_RADIO) {
                    // Passing on a space reuses the item's own key handling, so a hot letter
                    // toggles a check or switches a radio group just as the space key does.
                    item_key(d, k, PAL_SpaceKey);
                    draw_item(d, k);
                }
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Item values

int pal_item_set_text(PalDialog *d, int item, const char *text) {
    PalItemState *s = state_of(d, item);
    if (!s) return 0;
    switch (type_of(d->items[item])) {
    case ITEM_FIELD:
    case ITEM_COMBO: {
        set_state_text(s, text, field_limit(d->items[item]));
        // The text may have changed to one not in the list, so the selection is worked out again;
        // no match leaves -1.
        s->selected = -1;
        for (int e = 0; e < s->entry_count; e++)
            if (strcmp(s->entries[e], s->text) == 0) s->selected = e;
        break;
    }
    case ITEM_LIST: {
        int found = -1;
        for (int e = 0; e < s->entry_count && found < 0; e++)
            if (strcmp(s->entries[e], text ? text : "") == 0) found = e;
        // A list can only select an entry it has; an unknown text fails and leaves the selection
        // unchanged.
        if (found < 0) return 0;
        s->selected = found;
        break;
    }
    default: return 0;
    }
    draw_item(d, item);
    return 1;
}

int pal_item_set_number(PalDialog *d, int item, i32 number) {
    PalItemState *s = state_of(d, item);
    if (!s) return 0;
    switch (type_of(d->items[item])) {
    case ITEM_RADIO:
        // A non-zero number clears the rest of the group; zero clears this button alone and can
        // leave the group with none on.
        if (number) radio_on(d, item);
        else s->on = 0;
        break;
    case ITEM_NUMBER: s->number = number; break;
    case ITEM_LIST:
    case ITEM_COMBO:
        // The range is refused here because move_selection would silently move the number to the
        // nearest entry.
        if (number < 0 || number >= s->entry_count) return 0;
        move_selection(d, item, number);
        break;
    default: return 0;
    }
    draw_item(d, item);
    return 1;
}

int pal_item_get_text(PalDialog *d, int item, char *to, size_t size) {
    PalItemState *s = state_of(d, item);
    if (!s || !to || size == 0) return 0;
    const char *text = "";
    switch (type_of(d->items[item])) {
    case ITEM_FIELD:
    case ITEM_COMBO: text = s->text; break;
    case ITEM_LIST:
        // A list without a selection gives an empty string and still counts as success.
        if (s->selected >= 0 && s->selected < s->entry_count) text = s->entries[s->selected];
        break;
    default: return 0;
    }
    snprintf(to, size, "%s", text);
    return 1;
}

i32 pal_item_get_number(PalDialog *d, int item, int mode) {
    PalItemState *s = state_of(d, item);
    if (!s) return 0;
    switch (type_of(d->items[item])) {
    case ITEM_RADIO: return s->on;
    case ITEM_NUMBER: return s->number;
    case ITEM_CHECK: return s->on;
    case ITEM_LIST: return s->selected;
    case ITEM_COMBO:
        // Typing in a combo box changes its text but not selected, so the entry is found by
        // comparing texts, the first equal one winning. Modes other than 3 give -1.
        if (mode == 3)
            for (int e = 0; e < s->entry_count; e++)
                if (strcmp(s->entries[e], s->text) == 0) return e;
        return -1;
    // Text that does not start with a number gives 0.
    case ITEM_FIELD: return atol(s->text);
    }
    return 0;
}

int pal_check_set(PalDialog *d, int item, int on) {
    PalItemState *s = state_of(d, item);
    if (!s || type_of(d->items[item]) != ITEM_CHECK) return 0;
    s->on = on != 0;
    draw_item(d, item);
    return 1;
}

// The result is 0 both for an unmarked box and for an item that is no check box.
int pal_check_get(PalDialog *d, int item) {
    PalItemState *s = state_of(d, item);
    return s && type_of(d->items[item]) == ITEM_CHECK ? s->on : 0;
}

static PalItemState *list_state(PalDialog *d, int item) {
    PalItemState *s = state_of(d, item);
    if (!s) return nullptr;
    int type = type_of(d->items[item]);
    return type == ITEM_LIST || type == ITEM_COMBO ? s : nullptr;
}

int pal_list_add(PalDialog *d, int item, int sorted, const char *text) {
    PalItemState *s = list_state(d, item);
    if (!s || !text) return 0;
    int at = s->entry_count;
    // Equal entries are passed over, so a duplicate lands behind them. strcmp orders by bytes,
    // capitals before small letters, and the place is right only if the entries are already in
    // that order: "bee" goes to 1 in "ant", "cat".
    if (sorted)
        for (at = 0; at < s->entry_count && strcmp(s->entries[at], text) <= 0;) at++;
    add_entry(s, at, text);
    draw_item(d, item);
    return 1;
}

int pal_list_set(PalDialog *d, int item, int n, const char *text) {
    PalItemState *s = list_state(d, item);
    if (!s || !text || n < 0 || n > s->entry_count) return 0;
    // Replacing an entry, unlike adding one, leaves the selection and a combo box's field text
    // alone.
    if (n == s->entry_count) {
        add_entry(s, n, text);
    } else {
        mem_free(s->entries[n]);
        s->entries[n] = copy_string(text);
    }
    draw_item(d, item);
    return 1;
}

int pal_list_delete(PalDialog *d, int item, int n) {
    PalItemState *s = list_state(d, item);
    if (!s || n < 0 || n >= s->entry_count) return 0;
    mem_free(s->entries[n]);
    memmove(s->entries + n, s->entries + n + 1, sizeof(char *) * (size_t)(s->entry_count - n - 1));
    s->entry_count--;
    // Keeps the selection on its entry where possible: with 4 entries and 3 selected, deleting 1
    // gives 2. Deleting the selected entry selects the one that moves into its place, or the new
    // last one; deleting the only entry gives -1.
    if (s->selected >= s->entry_count) s->selected = s->entry_count - 1;
    else if (s->selected > n) s->selected--;
    // Keeps the top line on an existing entry, or on 0 in an empty list; draw_list adjusts it
    // further to the selection.
    if (s->first > 0 && s->first >= s->entry_count) s->first = s->entry_count - 1;
    if (d->shown) {
        // The list's box is drawn afresh over its old lines.
        draw_item(d, item);
    }
    return 1;
}
