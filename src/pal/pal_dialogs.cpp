// The one dialog of the palmtop bindings: its descriptor, item array, the types recorded
// for the items, and the private pool of 8192 bytes that the item texts and type data
// are counted against.
// The pool is counted in the palmtop's own sizes (a text takes its length and a NUL,
// type data 4 to 28 bytes), so what a script is told is left matches the palmtop; the
// copies themselves are separate allocations released with the dialog.
#include <cstdio>
#include <cstring>

#include "exec/exec.h"
#include "pal/pal_internal.h"

constexpr u32 POOL_SIZE = 8192;

// The class words of item types 0 to 8; a type-9 (image) item takes that of text.
static const u16 class_words[PAL_ITEM_TYPES] = {8, 26, 8, 42, 8, 10, 10, 48, 32, 8};

static struct {
    bool exists;
    PalDialog descriptor;
    int init_result;  // 0 until initialised
    u16 *types;
    u32 pool_used;
    void **copies;  // everything allocated for the items
    u32 copy_count;
} dialog;

static void *pool_take(u32 counted, size_t real) {
    if (dialog.pool_used + counted > POOL_SIZE) fatal_error("Out of private dialog data!");
    dialog.pool_used += counted;
    void *p = mem_calloc(1, real ? real : 1);
    dialog.copies = static_cast<void **>(mem_realloc(dialog.copies, sizeof(void *) * (dialog.copy_count + 1)));
    dialog.copies[dialog.copy_count++] = p;
    return p;
}

static const char *pool_text(const char *text) {
    if (!text) text = "";
    size_t n = strlen(text) + 1;
    char *copy = static_cast<char *>(pool_take((u32)n, n));
    memcpy(copy, text, n);
    return copy;
}

void dialog_clear() {
    if (dialog.exists) pal_dialog_release(&dialog.descriptor);
    for (u32 i = 0; i < dialog.copy_count; i++) mem_free(dialog.copies[i]);
    mem_free(dialog.copies);
    mem_free(dialog.descriptor.items);
    mem_free(dialog.types);
    dialog = {};
    dialog.descriptor.focus = -1;
}

// pal'NewDialog (A, B, item count, optional flags).
int dialog_new() {
    int n = pal_int[2];
    if (n < 0) pal_check_failed();
    dialog_clear();
    if ((u32)n * 2 > POOL_SIZE) fatal_error("Out of private dialog data!");
    PalDialog &d = dialog.descriptor;
    d.width = (u16)pal_int[0];
    d.height = (u16)pal_int[1];
    d.flags = (u16)(pal_count == 4 ? pal_int[3] : 0);
    d.count = (u16)n;
    d.items = static_cast<PalDialogItem *>(mem_calloc((size_t)n + 1, sizeof(PalDialogItem)));
    d.handler = pal_dialog_standard_handler;
    d.focus = -1;
    dialog.types = static_cast<u16 *>(mem_calloc((size_t)n + 1, sizeof(u16)));
    dialog.pool_used = (u32)n * 2;
    dialog.exists = true;
    return 1;
}

int dialog_reset() {
    dialog_clear();
    return 0;
}

// pal'AddDialogItem (item, four words, label, type, type arguments...).
int dialog_add_item() {
    const int *I = pal_int;
    const char *const *S = pal_text;
    PalDialog &d = dialog.descriptor;
    if (!dialog.exists || I[0] < 0 || I[0] >= d.count) pal_check_failed();
    int type = I[6];
    // The class tables have an entry for each type the library knows; any other type
    // would be read from beyond them.
    if (type < 0 || type >= PAL_ITEM_TYPES) pal_check_failed();
    PalDialogItem &item = d.items[I[0]];
    pal_item_release(&d, I[0]);  // an item added again starts afresh
    item = PalDialogItem{};
    item.x = (u16)I[1], item.y = (u16)I[2], item.width = (u16)I[3], item.height = (u16)I[4];
    item.label = pool_text(S[5]);
    dialog.types[I[0]] = (u16)type;
    item.item_class = &pal_item_classes[type];
    item.class_word = class_words[type];
    switch (type) {
    case 1:
        if (pal_count > 8) {
            PalFieldData *f = static_cast<PalFieldData *>(pool_take(8, sizeof(PalFieldData)));
            f->text = pool_text(S[7]);
            f->max_length = (u16)I[8];
            f->font = PAL_MediumFont;
            item.data = f;
        }
        break;
    case 2:
    case 5: item.value = pal_count >= 8 ? pal_decimal32(S[7]) : 0; break;
    case 7: {
        if (pal_count <= 8) pal_check_failed();
        PalFieldData *f = static_cast<PalFieldData *>(pool_take(12, sizeof(PalFieldData)));
        f->text = pool_text(S[7]);
        f->max_length = (u16)I[8];
        f->font = PAL_MediumFont;
        f->choices = pool_text(S[9]);
        item.data = f;
        break;
    }
    case 8: {
        PalListData *l = static_cast<PalListData *>(pool_take(16, sizeof(PalListData)));
        l->text = static_cast<char *>(pool_take(12, 12));
        l->line_height = 11;
        l->font = PAL_MediumFont;
        for (int k = 8; k <= 10; k++)
            if (pal_count > k) l->option = (u16)I[k];  // the last one given wins
        l->width = (u16)I[7];
        item.data = l;
        break;
    }
    case 9:
        pool_take(4, 0);
        if (pal_count > 8) item.data = handle_object(pal_arg[8], HANDLE_IMAGE);
        break;
    }
    return (int)(POOL_SIZE - dialog.pool_used);
}

int dialog_init() {
    if (dialog.init_result == 0) dialog.init_result = pal_dialog_init(&dialog.descriptor);
    return dialog.init_result;
}

static void require_initialised() {
    if (!dialog.exists || dialog.init_result == 0) pal_check_failed();
}

int dialog_handle() {
    require_initialised();
    PalDialog *d = &dialog.descriptor;
    if (!pal_dialog_show(d, pal_int[0], pal_int[1], pal_count > 2 ? pal_text[2] : nullptr))
        fatal_error("Dialog show unsuccesful!");
    return d->handler(d);
}

// The type recorded for an item, or -1 for a number that is no item.
static int type_of_item(int item) {
    return item >= 0 && item < dialog.descriptor.count ? dialog.types[item] : -1;
}

int dialog_set_items() {
    require_initialised();
    PalDialog *d = &dialog.descriptor;
    bool all = true;
    for (int k = 0; k + 1 < pal_count; k += 2) {
        int item = pal_int[k], ok = 1;
        switch (type_of_item(item)) {
        case -1: ok = 0; break;
        case 1:
        case 7:
        case 8: ok = pal_item_set_text(d, item, pal_text[k + 1]); break;
        case 3: ok = pal_check_set(d, item, pal_int[k + 1]); break;
        case 5:
        case 6: ok = pal_item_set_number(d, item, pal_int[k + 1]); break;
        }
        if (!ok) all = false;
    }
    return all ? 1 : 0;
}

i32 dialog_get_items(i32 sp) {
    require_initialised();
    PalDialog *d = &dialog.descriptor;
    i32 top = sp - 1;
    for (int i = 0; i < d->count; i++) {
        char text[256];
        bool has = true;
        switch (dialog.types[i]) {
        case 1:
        case 8:
            if (!pal_item_get_text(d, i, text, sizeof text)) text[0] = '\0';
            break;
        case 3: snprintf(text, sizeof text, "%d", pal_check_get(d, i)); break;
        case 5:
        case 6: snprintf(text, sizeof text, "%ld", (long)pal_item_get_number(d, i, 0)); break;
        case 7: {
            i32 n = pal_item_get_number(d, i, 3);
            if (n >= 0) snprintf(text, sizeof text, "%ld", (long)n);
            else if (!pal_item_get_text(d, i, text, sizeof text)) text[0] = '\0';
            break;
        }
        default: has = false;
        }
        if (!has) continue;
        char number[16];
        snprintf(number, sizeof number, "%d", i);
        Scalar **st = stack_grow(top, 2);
        st[top + 1] = scalar_mark_temp(scalar_make(number, 0));
        st[top + 2] = scalar_mark_temp(scalar_make(text, 0));
        top += 2;
    }
    if (top < sp) {
        scalar_set_number(stack_vector()[sp], 0);
        return sp;
    }
    return top;
}

int dialog_set_list() {
    PalDialog *d = &dialog.descriptor;
    int item = pal_int[0], mode = pal_int[1];
    bool all = true;
    switch (mode) {
    case 0:
        for (int k = 3; k < pal_count; k++)
            if (!pal_list_add(d, item, pal_int[2], pal_text[k])) all = false;
        break;
    case 1:
        for (int k = 2; k < pal_count; k += 2)
            if (!pal_list_set(d, item, pal_int[k], k + 1 < pal_count ? pal_text[k + 1] : nullptr))
                all = false;
        break;
    case 2:
        for (int k = 2; k < pal_count; k++)
            if (!pal_list_delete(d, item, pal_int[k])) all = false;
        break;
    }
    return all ? 1 : 0;
}
