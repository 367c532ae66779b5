// Message boxes, the yes/no question and the file selector of the emulated palmtop:
// boxes centred on the screen, driven by keys, that put back what they covered.
#include <dirent.h>
#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pal_internal.h"

// Runs the modal boxes of the palmtop: each opens a panel that saves the screen beneath it,
// redraws and waits for a key in a loop, then closes the panel and frees its strings. pal_msg_box
// lays out text, an optional typing field and buttons from strings cut at '|', and pal_ask_yes_no
// is a thin wrapper over it. pal_file_select reads a directory into a sorted list and scrolls
// through it. Callers learn the outcome from the returned number and from the answer buffer.
constexpr int FONT = PAL_MediumFont;
constexpr int LINE = 12;
constexpr int BUTTON_HEIGHT = 14;
constexpr int FIELD_CHARS = 30;

// Splits text at '|' into at most `limit` pieces, copied into one buffer.
struct Pieces {
    char *buffer;
    const char *piece[16];
    int count;
};

// The pieces point into the buffer, so the caller frees it only when done with them. Null or empty
// text still gives one empty piece, and pal_msg_box needs that because it divides by the number of
// buttons. Bars past the limit are cut too, so the surplus is dropped: "a|b|c" with limit 2 gives
// "a" and "b". The limit must not exceed the 16 slots.
static void split(Pieces *p, const char *text, int limit) {
    p->buffer = copy_string(text ? text : "");
    p->count = 0;
    char *at = p->buffer;
    for (;;) {
        if (p->count < limit) p->piece[p->count++] = at;
        char *bar = strchr(at, '|');
        if (!bar) break;
        *bar = '\0';
        at = bar + 1;
    }
}

static void draw_field(int x, int y, const char *text, int length) {
    int w = FIELD_CHARS * 10 + 4;
    pal_fill(x, y, x + w - 1, y + BUTTON_HEIGHT - 1, 0);
    pal_box(x, y, x + w - 1, y + BUTTON_HEIGHT - 1, 1);
    // Long text shows its tail, leaving one cell for the cursor: at length 30, first is 1 and 29
    // characters are drawn.
    int first = length >= FIELD_CHARS ? length - FIELD_CHARS + 1 : 0;
    int end = pal_draw_text(x + 2, y + 2, FONT, PAL_ForceRule, 1, text + first, false, x + 1,
                            y + 1, x + w - 2, y + BUTTON_HEIGHT - 2);
    // The cursor is an inverted cell just after the text, kept inside the field's border.
    pal_invert(end, y + 2, end + 9 < x + w - 2 ? end + 9 : x + w - 2, y + BUTTON_HEIGHT - 2);
}

int pal_msg_box(const char *title, const char *text, char *answer, size_t answer_size,
                const char *buttons) {
    pal_touch();
    Pieces lines, labels;
    split(&lines, text, 16);
    split(&labels, buttons && *buttons ? buttons : "&OK", 8);
    int width = pal_text_width(FONT, title ? title : "", false);
    for (int i = 0; i < lines.count; i++)
        if (int w = pal_text_width(FONT, lines.piece[i], false); w > width) width = w;
    int button_w[8], buttons_total = 0;
    for (int i = 0; i < labels.count; i++) {
        // The '&' marker takes no room and 16 dots are padding: "&Yes" is 3 * 10 + 16 = 46 and
        // "&No" is 36, so with the gap of 8 the pair needs 90.
        button_w[i] = pal_text_width(FONT, labels.piece[i], true) + 16;
        buttons_total += button_w[i] + (i ? 8 : 0);
    }
    // A one-byte buffer has room for the terminator alone, so it gets no field.
    bool field = answer && answer_size > 1;
    if (field && width < FIELD_CHARS * 10 + 4) width = FIELD_CHARS * 10 + 4;
    if (buttons_total > width) width = buttons_total;
    width += 24;
    if (width > PAL_WIDTH - 4) width = PAL_WIDTH - 4;
    bool titled = title && *title;
    int height = 2 + (titled ? 15 : 0) + 6 + lines.count * LINE + (field ? BUTTON_HEIGHT + 6 : 0) +
                 4 + BUTTON_HEIGHT + 8;
    if (height > PAL_HEIGHT - 4) height = PAL_HEIGHT - 4;
    // The 2 leaves room for the panel's shadow on the right and below, so box and shadow are
    // centred together.
    int x = (PAL_WIDTH - width - 2) / 2, y = (PAL_HEIGHT - height - 2) / 2;
    PalPanel panel;
    pal_panel_open(&panel, x, y, x + width - 1, y + height - 1, title,
                   PAL_WSBorder | PAL_WSShadow | PAL_WSSaveBG);
    int ty = panel.cy + 4;
    for (int i = 0; i < lines.count; i++, ty += LINE)
        pal_draw_text(x + 12, ty, FONT, PAL_ForceRule, 1, lines.piece[i], false, x + 2, y,
                      x + width - 3, y + height - 3);
    char typed[256];
    int length = 0;
    if (field) {
        // Editing works on a private copy; answer is not written until the loop ends.
        snprintf(typed, sizeof typed, "%s", answer);
        length = (int)strlen(typed);
    }
    int field_y = ty + 2, by = y + height - BUTTON_HEIGHT - 6;
    int focus = 0, result = -1;
    for (;;) {
        if (field) draw_field(x + 12, field_y, typed, length);
        int bx = x + (width - buttons_total) / 2;
        for (int i = 0; i < labels.count; i++) {
            pal_draw_button(bx, by, button_w[i], labels.piece[i], i == focus);
            bx += button_w[i] + 8;
        }
        u16 key = pal_get_key();
        int c = pal_key_char(key);
        if (key == PAL_EscKey) break;
        if (key == PAL_EnterKey) {
            result = focus;
            break;
        }
        if (key == PAL_LeftKey || key == PAL_StabKey) {
            // Adding the count before the remainder keeps the index from going negative: with 3
            // buttons, 0 steps back to 2.
            focus = (focus + labels.count - 1) % labels.count;
        } else if (key == PAL_RightKey || key == 9) {
            focus = (focus + 1) % labels.count;
        } else if (field && key == PAL_BackKey) {
            if (length > 0) typed[--length] = '\0';
        } else if (field && c) {
            // One byte stays reserved for the terminator in both buffers, so an answer_size of 11
            // accepts 10 characters and ignores further ones.
            if ((size_t)length + 1 < answer_size && length < (int)sizeof typed - 1) {
                typed[length++] = (char)c;
                typed[length] = '\0';
            }
        } else if (c) {
            if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
            int hit = -1;
            // Letters choose buttons only in boxes without a field, where they are not text. If
            // two labels share a letter, the later button wins.
            for (int i = 0; i < labels.count; i++)
                if (pal_hot_letter(labels.piece[i]) == c) hit = i;
            if (hit >= 0) {
                result = hit;
                break;
            }
        }
    }
    // Runs after Esc as well, so callers tell a cancelled box by the result -1, not by the text.
    if (field) snprintf(answer, answer_size, "%s", typed);
    pal_panel_close(&panel);
    mem_free(lines.buffer);
    mem_free(labels.buffer);
    return result;
}

// Yes is button 0; No gives 1 and Esc gives -1, so both come back as 0.
int pal_ask_yes_no(const char *text) {
    return pal_msg_box("", text, nullptr, 0, "&Yes|&No") == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// The file selector

static int by_name(const void *a, const void *b) {
    // qsort passes pointers to the array's elements, which are themselves pointers, hence the
    // extra dereference.
    return strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

int pal_file_select(const char *title, const char *dir, const char *pattern, char *answer,
                    size_t answer_size, int flags) {
    pal_touch();
    const char *where = dir && *dir ? dir : ".";
    const char *mask = pattern && *pattern ? pattern : "*";
    char **names = nullptr;
    int count = 0;
    // A directory that cannot be opened leaves count at 0 and is shown as an empty list.
    if (DIR *d = opendir(where)) {
        while (struct dirent *e = readdir(d)) {
            if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
            if (fnmatch(mask, e->d_name, 0) != 0) continue;
            names = static_cast<char **>(mem_realloc(names, sizeof(char *) * (size_t)(count + 1)));
            names[count++] = copy_string(e->d_name);
        }
        closedir(d);
    }
    if (count > 1) qsort(names, (size_t)count, sizeof(char *), by_name);
    constexpr int LINES = 10;
    int width = 260, height = 2 + 15 + LINES * LINE + 8;
    int x = (PAL_WIDTH - width) / 2, y = (PAL_HEIGHT - height) / 2;
    PalPanel panel;
    pal_panel_open(&panel, x, y, x + width - 1, y + height - 1, title && *title ? title : mask,
                   PAL_WSBorder | PAL_WSShadow | PAL_WSSaveBG);
    int selected = 0, first = 0, result = -2;
    for (;;) {
        // The window of ten rows moves just enough to hold the selection: with first at 0,
        // selecting 12 makes first 3, so rows 3 to 12 show.
        if (selected < first) first = selected;
        if (selected >= first + LINES) first = selected - LINES + 1;
        int ly = panel.cy + 2;
        pal_fill(x + 2, ly, x + width - 3, ly + LINES * LINE, 0);
        if (count == 0)
            pal_draw_text(x + 8, ly, FONT, PAL_ForceRule, 1, "(no files)", false, x + 2, y,
                          x + width - 3, y + height - 3);
        for (int k = 0; k < LINES && first + k < count; k++) {
            bool on = first + k == selected;
            if (on) pal_fill(x + 4, ly + k * LINE, x + width - 5, ly + k * LINE + LINE - 1, 1);
            pal_draw_text(x + 8, ly + k * LINE + 1, FONT, PAL_ForceRule, on ? 0 : 1,
                          names[first + k], false, x + 4, y, x + width - 5, y + height - 3);
        }
        u16 key = pal_get_key();
        if (key == PAL_EscKey) break;
        if (key == PAL_EnterKey) {
            if (count > 0) {
                // A slash is added only where dir lacks one: "docs" and "docs/" both give
                // "docs/a.txt", and an empty dir gives the bare name.
                const char *sep = dir && *dir && dir[strlen(dir) - 1] != '/' ? "/" : "";
                snprintf(answer, answer_size, "%s%s%s", dir && *dir ? dir : "", sep, names[selected]);
                result = 1;
            }
            // Enter on an empty list leaves result at -2, the same as Esc.
            break;
        }
        if (key == PAL_UpKey) selected--;
        if (key == PAL_DownKey) selected++;
        if (key == PAL_PgupKey) selected -= LINES;
        if (key == PAL_PgdnKey) selected += LINES;
        if (key == PAL_HomeKey) selected = 0;
        if (key == PAL_EndKey) selected = count - 1;
        // The order of the two limits matters: an empty list first gives -1, which the second
        // turns back to 0.
        if (selected >= count) selected = count - 1;
        if (selected < 0) selected = 0;
    }
    pal_panel_close(&panel);
    for (int i = 0; i < count; i++) mem_free(names[i]);
    mem_free(names);
    return result;
}
