// The handle table of the palmtop bindings: windows, meters and images live in its
// entries, and scripts hold 4-byte strings of an entry's index and check word.
// A string that is not the handle of a live entry of the wanted kind stops the script
// with a message, so no script value ever becomes a pointer.
#include "exec/exec.h"
#include "pal/pal_internal.h"

struct HandleEntry {
    PalHandleKind kind;
    u16 check;
    void *object;
};

static HandleEntry *entries;
static u32 entry_count;  // entries in use or freed; at most 65536
static u32 *free_list;
static u32 free_count;

static const char *kind_name(PalHandleKind kind) {
    switch (kind) {
    case HANDLE_WINDOW: return "window";
    case HANDLE_METER: return "meter";
    case HANDLE_IMAGE: return "image";
    default: return "";
    }
}

void handle_store(Scalar *v, PalHandleKind kind, void *object) {
    if (!object) {
        scalar_set_number(v, 0);
        return;
    }
    u32 index;
    if (free_count) {
        index = free_list[--free_count];
    } else {
        if (entry_count == 65536) fatal_error("Out of memory!");
        entries = static_cast<HandleEntry *>(mem_realloc(entries, sizeof(HandleEntry) * (entry_count + 1)));
        free_list = static_cast<u32 *>(mem_realloc(free_list, sizeof(u32) * (entry_count + 1)));
        index = entry_count++;
        entries[index].check = 0;
    }
    HandleEntry &e = entries[index];
    e.kind = kind;
    e.check = (u16)(e.check + 1);
    e.object = object;
    char bytes[4] = {(char)(index & 0xFF), (char)(index >> 8), (char)(e.check & 0xFF),
                     (char)(e.check >> 8)};
    scalar_set_text(v, bytes, 4);
}

static HandleEntry *entry_of(Scalar *v, PalHandleKind kind) {
    const char *text = v ? scalar_to_string(v) : nullptr;
    if (text && scalar_length(v) >= 4) {
        const u8 *b = reinterpret_cast<const u8 *>(text);
        u32 index = b[0] | b[1] << 8;
        u16 check = (u16)(b[2] | b[3] << 8);
        if (index < entry_count && entries[index].kind == kind && entries[index].check == check)
            return &entries[index];
    }
    fatal_error("Invalid PAL %s handle", kind_name(kind));
}

void *handle_object(Scalar *v, PalHandleKind kind) { return entry_of(v, kind)->object; }

void *handle_release(Scalar *v, PalHandleKind kind) {
    HandleEntry *e = entry_of(v, kind);
    void *object = e->object;
    e->kind = HANDLE_FREE;
    e->object = nullptr;
    free_list[free_count++] = (u32)(e - entries);
    return object;
}
