// The palmtop bindings' registration and common dispatcher: the table of subroutines with
// the argument counts each accepts, the argument vectors, the read-only constants, and
// one case a subroutine that converts the arguments, calls the library and stores its
// result in the call's return slot.
// The vectors are refilled by every call; no library call keeps a pointer into them.
#include <cstdio>
#include <cstring>

#include "exec/exec.h"
#include "front/construct.h"
#include "pal/pal_internal.h"
#include "platform/platform.h"

// Connects script calls to a text and graphics screen library and exposes its constants as script
// variables. pal_startup registers each table name with its position, and for all but pal'NewMenu
// that number comes back to dispatch as index. dispatch refills the shared vectors from the
// interpreter's stack, checks the argument count against the table's bit mask and runs the
// matching case, which reads its arguments from those vectors. The result goes into the stack slot
// at sp, and the position returned is the last one holding a value. Windows, meters and images
// reach the script as handles, so later calls turn the string back into an object first.
int pal_int[PAL_ARGUMENTS];
const char *pal_text[PAL_ARGUMENTS];
// The stack's own values, kept beside the converted forms because handles and the one-string mask
// need the exact bytes and length, which a C string or a number would lose.
Scalar *pal_arg[PAL_ARGUMENTS];
int pal_count;

// Counts 0..20 a subroutine accepts, one bit each.
constexpr u32 COUNT(int n) { return 1u << n; }
// Sets bits n to 20: AT_LEAST(3) is 0x1FFFFF with the low three bits cleared, 0x1FFFF8. Combined
// with a second mask it gives a range, so AT_LEAST(0) & ~AT_LEAST(11) accepts 0 to 10 arguments.
constexpr u32 AT_LEAST(int n) { return ((1u << (PAL_ARGUMENTS + 1)) - 1) & ~((1u << n) - 1); }
constexpr u32 ANY = AT_LEAST(0);
constexpr u32 EVEN = 0x155555;  // 0, 2, ..., 20

struct PalSubroutine {
    const char *name;
    // Bit n is set when a call with n arguments is accepted; zero would refuse every count.
    u32 counts;
};

// Indexed by the subroutine's number.
static const PalSubroutine subroutines[] = {
    {"pal'AskYesNo", COUNT(1)},
    {"pal'PalInit", COUNT(0)},
    {"pal'PalDeInit", COUNT(0)},
    {"pal'MsgBox", COUNT(3) | COUNT(5)},
    {"pal'ShowFKeys", AT_LEAST(0) & ~AT_LEAST(11)},
    {"pal'ShowTopTime", COUNT(1) | COUNT(2)},
    {"pal'Line", COUNT(4)},
    {"pal'Rectangle", COUNT(5)},
    {"pal'RevBlock", COUNT(4)},
    {"pal'ClrBlock", COUNT(5)},
    {"pal'WriteText", COUNT(3)},
    {"pal'OpenWin", COUNT(6)},
    {"pal'CloseWin", COUNT(1)},
    {"pal'WinText", COUNT(4)},
    {"pal'NewMenu", 0},  // its own routine checks its arguments
    {"pal'HandleMenu", COUNT(2)},
    {"pal'ResetMenus", COUNT(0)},
    {"pal'Choice", AT_LEAST(3)},
    {"pal'FileSelect", COUNT(3)},
    {"pal'KeyWaiting", COUNT(0)},
    {"pal'GetKey", COUNT(0)},
    {"pal'NewDialog", COUNT(3) | COUNT(4)},
    {"pal'ResetDialog", COUNT(0)},
    {"pal'AddDialogItem", AT_LEAST(7)},
    {"pal'InitDialog", COUNT(0)},
    {"pal'HandleDialog", AT_LEAST(2)},
    {"pal'SetDialogItems", EVEN},
    {"pal'GetDialogItems", COUNT(0)},
    {"pal'SetDialogList", AT_LEAST(4)},
    {"pal'WhichHp", COUNT(0)},
    {"pal'OpenMeter", COUNT(6) | COUNT(7)},
    {"pal'UpdateMeter", COUNT(2)},
    {"pal'CloseMeter", COUNT(1)},
    {"pal'GetImage", COUNT(1) | COUNT(4)},
    {"pal'PutImage", COUNT(4)},
    {"pal'SaveImage", COUNT(2)},
    {"pal'FreeImage", ANY},
    {"pal'LoadPcx", COUNT(1) | COUNT(2)},
    {"pal'Scroll", COUNT(7)},
    {"pal'PlotDot", AT_LEAST(2)},
    {"pal'GetDot", COUNT(2)},
    {"pal'SelectFont", COUNT(1)},
    {"pal'SetColor", COUNT(1)},
    {"pal'SetLineType", COUNT(1)},
    {"pal'SetMask", COUNT(1) | COUNT(8)},
    {"pal'SetPos", COUNT(2)},
    {"pal'SetRule", COUNT(1)},
    {"pal'LoadFont", COUNT(1)},
    {"pal'DiscardFont", COUNT(1)},
    {"pal'FontHeight", COUNT(1)},
    {"pal'TextOut", COUNT(5)},
    {"pal'TextExt", COUNT(2)},
    {"heapfree", COUNT(0)},
    {"stkfree", COUNT(0)},
};
constexpr int SUBROUTINE_COUNT = sizeof subroutines / sizeof subroutines[0];
// The case labels in dispatch are positions in this table, so an entry added, removed or moved
// means renumbering the cases and NEW_MENU as well as changing this count.
static_assert(SUBROUTINE_COUNT == 54);
// pal'NewMenu reads its arguments straight from the stack, since a menu of ten items already takes
// 21 arguments, one more than the vectors hold.
constexpr int NEW_MENU = 14;

void pal_check_failed() { fatal_error("Check PAL function documentation in manual!"); }

// The C library's decimal conversions as the palmtop computes them: leading white space,
// a sign, digits, wrapping in the width of int (16 bits) or long (32 bits).
static u32 decimal(const char *s) {
    // An argument past the count has a null string and converts to 0.
    if (!s) return 0;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') s++;
    // Unsigned arithmetic makes a long run of digits wrap modulo 2^32, where signed overflow would
    // be undefined.
    u32 n = 0;
    for (; *s >= '0' && *s <= '9'; s++) n = n * 10 + (u32)(*s - '0');
    return negative ? 0u - n : n;
}
// Keeps the low 16 bits and reads them as signed: "40000" gives -25536, "65537" gives 1 and "-1"
// stays -1.
int pal_decimal16(const char *s) { return (i16)(u16)decimal(s); }
i32 pal_decimal32(const char *s) { return (i32)decimal(s); }

// Needs count to be at most PAL_ARGUMENTS, which dispatch checks first. Clearing all the vectors
// keeps the previous call's arguments from showing through, so an optional argument left out reads
// as 0 or null.
static void fill_vectors(i32 sp, i32 count) {
    memset(pal_int, 0, sizeof pal_int);
    memset(pal_text, 0, sizeof pal_text);
    memset(pal_arg, 0, sizeof pal_arg);
    pal_count = count;
    Scalar **st = stack_vector();
    for (i32 k = 0; k < count; k++) {
        // The slot at sp is the result's, so the first argument is at sp + 1.
        pal_arg[k] = st[sp + 1 + k];
        pal_text[k] = scalar_to_string(pal_arg[k]);
        pal_int[k] = pal_decimal16(pal_text[k]);
    }
}

// ---------------------------------------------------------------------------------------
// Calls with more than a number to do

// The five-argument message box's answer buffer.
static char answer[256];

// Both forms pass the third argument last. The five-argument form joins the second, fourth and
// fifth arguments with bars into one text and supplies a buffer for the answer, which dispatch
// reads after this returns.
static int message_box() {
    if (pal_count == 3) return pal_msg_box(pal_text[0], pal_text[1], nullptr, 0, pal_text[2]);
    size_t n = strlen(pal_text[1]) + strlen(pal_text[3]) + strlen(pal_text[4]);
    // Two bars and the closing NUL take 3 of the 1024 bytes, leaving 1021 for the three strings; a
    // longer total stops the script instead of being cut short.
    if (n > 1021) pal_check_failed();
    char text[1024];
    snprintf(text, sizeof text, "%s|%s|%s", pal_text[1], pal_text[3], pal_text[4]);
    // The buffer is static, so without this the answer of an earlier box could be returned again.
    answer[0] = '\0';
    return pal_msg_box(pal_text[0], text, answer, sizeof answer, pal_text[2]);
}

static int show_fkeys() {
    const char *labels[10] = {};
    // Labels not given stay null, and the library still receives an array of ten.
    for (int k = 0; k < 10 && k < pal_count; k++) labels[k] = pal_text[k];
    pal_show_fkeys(labels);
    return 1;
}

// An image file read whole, as the library's image data.
static PalImage *image_from_file(const char *path) {
    HostStream *s = stream_open(path, "rb");
    // The null becomes the number 0 in the script, because handle_store gives no handle for a null
    // object.
    if (!s) return nullptr;
    size_t cap = 65536, n = 0, got;
    u8 *data = static_cast<u8 *>(mem_alloc(cap));
    while ((got = stream_read(data + n, cap - n, s)) > 0) {
        n += got;
        // Growing as soon as the buffer is full keeps the next read's size above zero; a read of
        // zero bytes would end the loop as if the file had ended. The size doubles from 64 KiB,
        // and reading stops once 64 MiB are filled.
        if (n == cap) {
            if (cap >= (64u << 20)) break;
            cap *= 2;
            data = static_cast<u8 *>(mem_realloc(data, cap));
        }
    }
    stream_close(s);
    PalImage *image = pal_image_from_data(data, n, 0);
    mem_free(data);
    return image;
}

// One argument names an image file; four are the corners of a screen area, x values at 0 and 2, y
// values at 1 and 3. Each must lie on the screen, from 0 to one less than the width or height, or
// the script stops before the library is called.
static PalImage *get_image() {
    if (pal_count == 1) return image_from_file(pal_text[0]);
    auto in = [](int v, int limit) { return v >= 0 && v < limit; };
    if (!in(pal_int[0], PAL_WIDTH) || !in(pal_int[2], PAL_WIDTH) || !in(pal_int[1], PAL_HEIGHT) ||
        !in(pal_int[3], PAL_HEIGHT))
        pal_check_failed();
    return pal_get_image(pal_int[0], pal_int[1], pal_int[2], pal_int[3]);
}

static int set_mask() {
    u8 mask[8] = {};
    if (pal_count == 1) {
        // A shorter string gives zero bytes for the rest: nothing past it is read.
        u32 n = scalar_length(pal_arg[0]);
        // Goes by the value's length, not by a NUL, so zero bytes inside the pattern are kept.
        memcpy(mask, pal_text[0], n < 8 ? n : 8);
    } else {
        // Only the low 8 bits of each number count: 255 and -1 both give 0xFF.
        for (int k = 0; k < 8; k++) mask[k] = (u8)pal_int[k];
    }
    pal_set_mask(mask);
    return 1;
}

// Returns 0 without touching result when the library answers -2, and dispatch then stores the
// number 0; for other answers the chosen name is stored here.
static int file_select(Scalar *result) {
    char chosen[256] = "";
    int r = pal_file_select(pal_text[0], pal_text[1], pal_text[2], chosen, sizeof chosen, 0);
    if (r == -2) return 0;
    scalar_set_string(result, chosen);
    return 1;
}

// ---------------------------------------------------------------------------------------
// The dispatcher

// The call's value is a number unless the case stores something else and says so.
static int dispatch(int index, i32 sp, i32 count) {
    // Must come before fill_vectors, whose arrays have 20 entries, and it also keeps the shift in
    // COUNT(count) within 32 bits.
    if (count > PAL_ARGUMENTS) fatal_error("Too many arguments in PAL function!");
    if (index < 0 || index >= SUBROUTINE_COUNT || index == NEW_MENU)
        fatal_error("Unimplemented user-defined subroutine");
    fill_vectors(sp, count);
    if (!(subroutines[index].counts & COUNT(count))) pal_check_failed();
    Scalar *result = stack_vector()[sp];
    const int *I = pal_int;
    const char *const *S = pal_text;
    // Cases that only call the library and break report 1 to the script.
    double value = 1;
    switch (index) {
    case 0: value = pal_ask_yes_no(S[0]); break;
    case 1: value = pal_init(1); break;
    case 2: pal_deinit(1); break;
    case 3: {
        value = message_box();
        // In list context the five-argument form also gives the answer typed.
        if (count == 5 && current_frame && current_frame->wants_list) {
            // The number stays at sp and the answer goes above it. The vector is taken again from
            // stack_grow because growing may move it, and returning sp + 1 tells the caller there
            // are two values.
            scalar_set_number(result, value);
            Scalar **st = stack_grow(sp, 1);
            st[sp + 1] = scalar_mark_temp(scalar_make(answer, 0));
            return sp + 1;
        }
        break;
    }
    case 4: value = show_fkeys(); break;
    case 5: pal_show_top_time(S[0], I[1]); break;
    case 6: pal_line(I[0], I[1], I[2], I[3]); break;
    case 7: pal_rectangle(I[0], I[1], I[2], I[3], I[4]); break;
    case 8: pal_rev_block(I[0], I[1], I[2], I[3]); break;
    case 9: pal_clr_block(I[0], I[1], I[2], I[3], I[4]); break;
    case 10: pal_write_text(I[0], I[1], S[2]); break;
    case 11:
        // Returns at once, as the common ending would overwrite the handle with a number.
        handle_store(result, HANDLE_WINDOW, pal_open_window(I[0], I[1], I[2], I[3], I[4], S[5]));
        return sp;
    // The handle is released before the window is closed, so the script's string no longer names a
    // live entry; using it again stops the script with an invalid handle message.
    case 12: pal_close_window(static_cast<PalWindow *>(handle_release(pal_arg[0], HANDLE_WINDOW))); break;
    case 13: pal_window_text(static_cast<PalWindow *>(handle_object(pal_arg[0], HANDLE_WINDOW)), I[1], I[2], S[3]); break;
    case 15: value = pal_handle_menu(); break;
    case 16: value = pal_reset_menus(); break;
    case 17: value = pal_choice(); break;
    case 18:
        if (!file_select(result)) scalar_set_number(result, 0);
        return sp;
    case 19: value = pal_key_waiting(); break;
    case 20: value = pal_get_key(); break;
    case 21: value = dialog_new(); break;
    case 22: value = dialog_reset(); break;
    case 23: value = dialog_add_item(); break;
    case 24: value = dialog_init(); break;
    // The cast makes a negative result a positive 16-bit number: -1 reaches the script as 65535.
    case 25: value = (u16)dialog_handle(); break;
    case 26: value = dialog_set_items(); break;
    case 27: {
        // In scalar context the call's value is the last of the list.
        i32 top = dialog_get_items(sp);
        // Moving the top value down to sp leaves a single result; when top equals sp the value is
        // already in place.
        if (current_frame && !current_frame->wants_list && top > sp) {
            Scalar **st = stack_vector();
            st[sp] = st[top];
            top = sp;
        }
        return top;
    }
    case 28: value = dialog_set_list(); break;
    case 29: value = pal_which_hp(); break;
    case 30:
        handle_store(result, HANDLE_METER,
                     pal_open_meter(I[0], I[1], I[2], I[3], I[4], I[5], count == 7 ? S[6] : nullptr));
        return sp;
    case 31: pal_update_meter(static_cast<PalMeter *>(handle_object(pal_arg[0], HANDLE_METER)), I[1]); break;
    case 32: pal_close_meter(static_cast<PalMeter *>(handle_release(pal_arg[0], HANDLE_METER))); break;
    case 33: handle_store(result, HANDLE_IMAGE, get_image()); return sp;
    case 34: pal_put_image(I[1], I[2], I[3], static_cast<PalImage *>(handle_object(pal_arg[0], HANDLE_IMAGE))); break;
    case 35: value = pal_save_image(static_cast<PalImage *>(handle_object(pal_arg[0], HANDLE_IMAGE)), S[1]); break;
    case 36:
        // Handles are released one by one, so a bad or repeated one stops the script after the
        // images before it have been freed. With no arguments the result is 0.
        for (int k = 0; k < count; k++)
            pal_free_image(static_cast<PalImage *>(handle_release(pal_arg[k], HANDLE_IMAGE)));
        value = count;
        break;
    // With one argument I[1] is the 0 left by fill_vectors.
    case 37: handle_store(result, HANDLE_IMAGE, pal_load_pcx(S[0], I[1])); return sp;
    case 38: pal_scroll(I[4], I[5], I[6], I[0], I[1], I[2], I[3]); break;
    case 39: pal_plot_dot(I[0], I[1]); break;
    // The library takes the script's last three arguments first, then the first four.
    case 40: value = pal_get_dot(I[0], I[1]); break;
    case 41: pal_select_font(I[0]); break;
    case 42: pal_set_color(I[0]); break;
    case 43: pal_set_line_type(I[0]); break;
    case 44: value = set_mask(); break;
    case 45: pal_set_pos(I[0], I[1]); break;
    case 46: pal_set_rule(I[0]); break;
    case 47: value = pal_load_font(S[0], 0); break;
    case 48: pal_discard_font(I[0]); break;
    case 49: value = pal_font_height(I[0]); break;
    case 50: pal_text_out(I[0], I[1], I[2], I[3], S[4]); break;
    case 51: value = pal_text_extent(I[0], S[1]); break;
    case 52: value = pal_heap_free(); break;
    case 53: value = pal_stack_free(); break;
    }
    scalar_set_number(result, value);
    return sp;
}

// ---------------------------------------------------------------------------------------
// The constants: a read stores the value, a write is undone by the next read.

static void constant_get(int index, Scalar *v) {
    // The index is the one pal_startup put in the access record, and it must be a position in
    // pal_constants.
    if (index < 0 || index >= PAL_CONSTANT_COUNT) pal_check_failed();
    scalar_set_number(v, pal_constants[index].value);
}

// Does nothing on purpose: the assigned value stays in the scalar only until constant_get stores
// the real one again.
static void constant_set(int, Scalar *) {}

// Attaches the constants and defines the subroutines. Without create_all, constants whose lookup
// finds no symbol are passed over, while the subroutines are defined either way.
void pal_startup(bool create_all) {
    // The program's own names are never a script's typing mistake.
    int mode = create_all ? SYMBOL_CREATE | SYMBOL_MULTI : 0;
    char name[64];
    for (int i = 0; i < PAL_CONSTANT_COUNT; i++) {
        snprintf(name, sizeof name, "pal'%s", pal_constants[i].name);
        if (Symbol *sym = symbol_lookup(name, mode)) {
            magic_attach_access(sym, MagicAccess{constant_get, constant_set, i});
            // Stores the value at once, so the scalar holds it even before the first read through
            // the access functions.
            constant_get(i, symbol_value(sym));
        }
    }
    for (int i = 0; i < SUBROUTINE_COUNT; i++) {
        // The position i is handed back as index on each call, which ties the table's order to the
        // switch in dispatch.
        define_program_subroutine(subroutines[i].name, i,
                                  i == NEW_MENU ? pal_new_menu_call : dispatch, "palf");
        symbol_lookup(subroutines[i].name, 0);  // marks the name as used more than once
    }
    dialog_clear();
}
