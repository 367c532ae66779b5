// The palmtop library: a 640x200 one-bit screen with its drawing state, fonts, windows,
// menus, dialogs, message boxes, meters, images and the key queue. The bindings speak to
// the palmtop only through this header, so a real palmtop library could stand behind it.
// Every coordinate is clipped to the screen: no call draws or reads outside it.
#pragma once

#include "wick.h"

constexpr int PAL_WIDTH = 640;
constexpr int PAL_HEIGHT = 200;

// The named constants (colours, fonts, rules, styles, keys, ...) as PAL_<name>.
#define PAL_CONSTANT(name, value) constexpr u16 PAL_##name = value;
#include "platform/pal_constants.def"
#undef PAL_CONSTANT

struct PalConstant {
    const char *name;
    u16 value;
};
constexpr int PAL_CONSTANT_COUNT = 125;
extern const PalConstant pal_constants[PAL_CONSTANT_COUNT];  // in the .def order

// ---------------------------------------------------------------------------------------
// The session. pal_init clears the screen and resets the drawing state; it returns 1.
// pal_deinit writes the screen picture when one is asked for (pal_write_screen).
int pal_init(int mode);
void pal_deinit(int mode);
int pal_which_hp();  // the model number: 200
// Writes the screen as a PNG to the path in WICK_PAL_SCREEN (nothing when unset), scaled
// by WICK_PAL_SCALE (1 or 2). Also done at exit once the screen has been used. Returns 1
// when a picture was written, 0 when none was asked for, -1 when the write failed.
int pal_write_screen();
// Writes the screen as a PNG file (1-bit grey, black ink on white), each dot scale x scale
// pixels. 0, or -1 with errno set.
int pal_write_png(const char *path, int scale);

// ---------------------------------------------------------------------------------------
// Drawing state and graphics. Colour 1 is black (ink), 0 white. Rules: PAL_ForceRule
// replaces, And/Or/Xor combine, the Inv* rules combine with the inverted source, TxtRule
// draws only the ink of text and images (their white is transparent).
void pal_set_color(int color);
void pal_set_rule(int rule);
void pal_set_line_type(int pattern);  // 16 bits, the high bit first, repeated along lines
void pal_set_mask(const u8 mask[8]);  // fill rows y % 8; bit 7 is x % 8 == 0
void pal_set_pos(int x, int y);       // where pal_write_text(-1, -1, ...) goes on from
void pal_line(int x1, int y1, int x2, int y2);
void pal_rectangle(int x1, int y1, int x2, int y2, int fill);  // PAL_OutlineFill ...
void pal_rev_block(int x1, int y1, int x2, int y2);
void pal_clr_block(int x1, int y1, int x2, int y2, int color);
void pal_plot_dot(int x, int y);
int pal_get_dot(int x, int y);  // 1 ink, 0 white, -1 off the screen
// Moves the rectangle's contents by n dots in direction dir (PAL_ScrollLeft ...) and fills
// the uncovered strip with colour.
void pal_scroll(int dir, int n, int color, int x1, int y1, int x2, int y2);

// ---------------------------------------------------------------------------------------
// Text. A font is named by its cell size word (PAL_SmallFont 8x8, PAL_MediumFont 10x11,
// PAL_LargeFont 16x12: width in the high byte, height in the low) or by the number
// pal_load_font gave. Text is drawn with its cell's top left corner at x, y.
void pal_select_font(int font);
void pal_write_text(int x, int y, const char *text);  // current font, colour and rule
void pal_text_out(int x, int y, int rule, int font, const char *text);
int pal_text_extent(int font, const char *text);  // width in dots
int pal_font_height(int font);
// Loads a PSF (version 1 or 2) font file of glyphs up to 16x16: the font's number, or 0.
int pal_load_font(const char *path, int flags);
void pal_discard_font(int font);

// ---------------------------------------------------------------------------------------
// The top line and the function-key labels at the bottom.
void pal_show_fkeys(const char *const labels[10]);  // null labels leave their box empty
void pal_show_top_time(const char *title, int show_date);

// ---------------------------------------------------------------------------------------
// Windows. Style: border in the low 4 bits (PAL_WSBorder single, PAL_WSDBorder double,
// PAL_WSFrame thick), PAL_WSShadow, PAL_WSSmlFont (small title font), PAL_WSSaveBG (what
// the window covers comes back when it closes). A title gives a reversed title bar.
struct PalWindow;
PalWindow *pal_open_window(int style, int x1, int y1, int x2, int y2, const char *title);
void pal_close_window(PalWindow *w);
// Text at x, y inside the window's client area, in the current font, clipped to it.
void pal_window_text(PalWindow *w, int x, int y, const char *text);

// ---------------------------------------------------------------------------------------
// Meters: a framed bar at x, y of the given width showing value in low..high; a
// PAL_ProgMeter also shows the percentage.
struct PalMeter;
PalMeter *pal_open_meter(int kind, int x, int y, int width, int low, int high,
                         const char *title);
void pal_update_meter(PalMeter *m, int value);
void pal_close_meter(PalMeter *m);

// ---------------------------------------------------------------------------------------
// Images: rectangles of dots. pal_image_from_data decodes PCX data (the format
// pal_save_image writes); flags 1 inverts the dots of a loaded image.
struct PalImage;
PalImage *pal_get_image(int x1, int y1, int x2, int y2);
PalImage *pal_image_from_data(const u8 *data, size_t n, int flags);
PalImage *pal_load_pcx(const char *path, int flags);
int pal_save_image(PalImage *image, const char *path);  // 1 written, 0 failed
void pal_put_image(int x, int y, int rule, PalImage *image);
void pal_free_image(PalImage *image);
int pal_image_width(const PalImage *image);
int pal_image_height(const PalImage *image);

// ---------------------------------------------------------------------------------------
// Keys come from a queue filled from the key script named by WICK_PAL_KEYS, else from
// standard input: one key a line, a constant name such as F1Key or EnterKey, or literal
// text whose every character is a key. When the queue is empty a key read gives EscKey.
int pal_key_waiting();
u16 pal_get_key();
// Puts keys at the end of the queue (used by tests; a key script line has this form).
void pal_queue_key_line(const char *line);
void pal_clear_keys();

// ---------------------------------------------------------------------------------------
// Message boxes. text: lines separated by "|"; buttons: labels separated by "|" (an "&"
// marks the hot letter; none gives one OK button). With an answer buffer the box holds an
// input field whose text ends up there. The result is the chosen button's position (0 the
// first), -1 for escape.
int pal_msg_box(const char *title, const char *text, char *answer, size_t answer_size,
                const char *buttons);
int pal_ask_yes_no(const char *text);  // 1 yes, 0 no or escape

// The file selector: lists the names in directory dir matching pattern (a shell-style
// wildcard); the chosen one's path goes into answer. 1 chosen, -2 cancelled.
int pal_file_select(const char *title, const char *dir, const char *pattern, char *answer,
                    size_t answer_size, int flags);

// ---------------------------------------------------------------------------------------
// Menus. A menu bar (kind 3) lists items whose submenu is the pull-down they open; a
// pull-down (kind 4) lists items with values. pal_menu_handle runs a menu from the keys:
// for a bar, a and b are the bar item and the pull-down item selected first; for a
// pull-down, the position of its top left corner (negative: the library's choice). The
// result is the value of the chosen item, -1 for escape.
enum : u16 { PAL_MENU_BAR = 3, PAL_MENU_PULLDOWN = 4 };
enum : u16 {
    PAL_MI_SUBMENU = 1,  // the item opens its submenu
    PAL_MI_LINE = 8,     // drawn as a separator line
};  // with PAL_MIGray (drawn grey, not choosable) and PAL_MISkip (skipped by the cursor)

struct PalMenu;
struct PalMenuItem {
    const char *text;
    u16 flags;
    i32 value;
    PalMenu *submenu;  // with PAL_MI_SUBMENU
};
struct PalMenu {
    u16 x, y;  // position; 0, 0: the library's choice
    u16 kind;
    u16 current, first;  // the selected item and the first one shown
    u16 count, shown;    // items, and items shown at once
    PalMenuItem *items;
};
int pal_menu_handle(PalMenu *menu, int a, int b);

// ---------------------------------------------------------------------------------------
// Dialogs. The caller fills a PalDialog with its items; the library keeps its own state
// for each item (texts being edited, list entries) from pal_dialog_init until
// pal_dialog_release. Item types: 0 text, 1 edit field, 2 button (its value is the
// dialog's result), 3 check box, 4 group frame, 5 radio button, 6 number field, 7 combo
// box (field and list), 8 list box, 9 image.
enum : int { PAL_ITEM_TYPES = 10 };
struct PalItemClass {
    u8 type;
    const char *name;
};
extern const PalItemClass pal_item_classes[PAL_ITEM_TYPES];

struct PalFieldData {  // types 1 and 7
    const char *text;     // the first text
    u16 max_length;       // at most 255
    u16 font;             // its cell size word
    const char *choices;  // type 7: the list's entries separated by "|"
};
struct PalListData {  // type 8
    char *text;       // 12 bytes the caller provides
    u16 line_height;
    u16 font;
    u16 option;
    u16 width;
};

struct PalItemState;
struct PalDialogItem {
    u16 x, y, width, height;  // inside the dialog's frame
    i32 value;                // button result, first radio or number value
    const char *label;
    void *data;  // PalFieldData, PalListData, or the PalImage of an image item
    const PalItemClass *item_class;
    u16 class_word;
    u16 reserved[2];
    PalItemState *state;  // the library's
};

struct PalDialog;
typedef int (*PalDialogHandler)(PalDialog *d);
struct PalDialog {
    u16 width, height;
    u16 reserved[2];
    u16 flags;
    u16 count;
    PalDialogItem *items;
    PalDialogHandler handler;
    u8 extra[8];
    // The library's: where the dialog is shown, its focus, what it covers.
    int x, y, focus;
    int focus_top;  // where the items' y coordinates start
    bool shown;
    struct PalSaved *under;
};

int pal_dialog_init(PalDialog *d);  // 1
// Draws the dialog with its top left corner at x, y (negative: centred) under the title;
// 0 when it does not fit on the screen.
int pal_dialog_show(PalDialog *d, int x, int y, const char *title);
int pal_dialog_standard_handler(PalDialog *d);  // PAL_DnOK, PAL_DnCancel or a button's value
void pal_dialog_release(PalDialog *d);           // the library's state; restores the screen
void pal_item_release(PalDialog *d, int item);   // one item's state, before it is replaced
// Item values. Mode 0 sets or gets the text (a list's selected entry), mode 1 the number,
// mode 3 gets a combo box's selected entry number (-1 when the text is none of them).
// Each returns non-zero on success.
int pal_item_set_text(PalDialog *d, int item, const char *text);
int pal_item_set_number(PalDialog *d, int item, i32 number);
int pal_item_get_text(PalDialog *d, int item, char *to, size_t size);
i32 pal_item_get_number(PalDialog *d, int item, int mode);
int pal_check_set(PalDialog *d, int item, int on);
int pal_check_get(PalDialog *d, int item);
// List entries of a list or combo box: add (kept sorted when sorted is non-zero), set
// entry n (n equal to the count appends), delete entry n.
int pal_list_add(PalDialog *d, int item, int sorted, const char *text);
int pal_list_set(PalDialog *d, int item, int n, const char *text);
int pal_list_delete(PalDialog *d, int item, int n);

// ---------------------------------------------------------------------------------------
// Free-memory figures of this host: the memory available to the process and the distance
// from the current stack position down to the stack's limit, in bytes (at most 2^31 - 1).
i32 pal_heap_free();
i32 pal_stack_free();
