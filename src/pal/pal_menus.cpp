// The menu table of the palmtop bindings: menu 0 is the menu bar, menus 1 to 9 its
// pull-downs, each with one item block holding the items and their texts; and the
// temporary pull-down of pal'Choice.
// Item i of the bar opens menu i + 1; a bar item past menu 9 opens nothing.
#include <cstring>

#include "exec/exec.h"
#include "pal/pal_internal.h"

constexpr int MENUS = 10;
static PalMenu menus[MENUS];
static int menu_count;  // one more than the highest menu number defined

static void free_block(PalMenu *m) {
    mem_free(m->items);
    *m = PalMenu{};
}

// One allocation for n items and their texts, copied from the values given.
static PalMenuItem *make_block(Scalar **texts, int n, int stride) {
    size_t room = sizeof(PalMenuItem) * (size_t)n;
    for (int i = 0; i < n; i++) room += strlen(scalar_to_string(texts[i * stride])) + 1;
    PalMenuItem *items = static_cast<PalMenuItem *>(mem_alloc(room));
    char *text = reinterpret_cast<char *>(items + n);
    for (int i = 0; i < n; i++) {
        const char *t = scalar_to_string(texts[i * stride]);
        size_t len = strlen(t) + 1;
        memcpy(text, t, len);
        items[i] = PalMenuItem{text, 0, 0, nullptr};
        text += len;
    }
    return items;
}

static void set_descriptor(PalMenu *m, u16 kind, PalMenuItem *items, int n) {
    *m = PalMenu{};
    m->kind = kind;
    m->count = m->shown = (u16)n;
    m->items = items;
}

// pal'NewMenu (menu number, then pairs of item text and value).
int pal_new_menu_call(int index, i32 sp, i32 count) {
    Scalar **st = stack_vector();
    if (count < 3 || count % 2 == 0) pal_check_failed();
    int m = pal_decimal16(scalar_to_string(st[sp + 1]));
    if (m < 0 || m >= MENUS) pal_check_failed();
    int n = (count - 1) / 2;
    if (n > 65535) pal_check_failed();
    free_block(&menus[m]);
    PalMenuItem *items = make_block(st + sp + 2, n, 2);
    for (int i = 0; i < n; i++) {
        if (m == 0) {
            items[i].flags = PAL_MI_SUBMENU;
            items[i].submenu = i + 1 < MENUS ? &menus[i + 1] : nullptr;
        } else {
            items[i].value = pal_decimal16(scalar_to_string(st[sp + 3 + 2 * i]));
            if (strcmp(items[i].text, "-") == 0) items[i].flags = PAL_MI_LINE | PAL_MISkip;
        }
    }
    set_descriptor(&menus[m], m == 0 ? PAL_MENU_BAR : PAL_MENU_PULLDOWN, items, n);
    if (menu_count < m + 1) menu_count = m + 1;
    scalar_set_number(st[sp], menu_count);
    return sp;
}

int pal_handle_menu() {
    if (menu_count == 0) pal_check_failed();
    return pal_menu_handle(&menus[0], pal_int[0], pal_int[1]);
}

int pal_reset_menus() {
    for (PalMenu &m : menus) free_block(&m);
    menu_count = 0;
    return 1;
}

int pal_choice() {
    int n = pal_count - 2;
    PalMenu temporary;
    PalMenuItem *items = make_block(pal_arg + 2, n, 1);
    for (int i = 0; i < n; i++) items[i].value = i;
    set_descriptor(&temporary, PAL_MENU_PULLDOWN, items, n);
    int result = pal_menu_handle(&temporary, pal_int[0], pal_int[1]);
    mem_free(items);
    return result;
}
