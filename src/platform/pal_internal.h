// What the pieces of the emulated palmtop library share: the screen's dots, the drawing
// state, saved screen areas, the font records and the boxes that windows, menus, dialogs
// and message boxes are drawn from. Private to the pal_*.cpp files of this folder.
#pragma once

#include "platform/pal.h"

// One byte a dot (1 ink, 0 white): simple to combine by rule and to copy.
extern u8 pal_screen[PAL_HEIGHT][PAL_WIDTH];
extern bool pal_screen_used;  // a drawing call has run: the picture is written at exit

struct PalState {
    int color;
    int rule;
    u16 line_type;
    u8 mask[8];
    int x, y;  // text position
    int font;
};
extern PalState pal_state;

// Marks the screen used (the first time: resets the state and arranges the picture at
// exit). Every drawing entry point calls it.
void pal_touch();

// Combines source dot s into the dot at x, y by rule; off-screen dots are ignored.
void pal_dot(int x, int y, int s, int rule);
inline bool pal_on_screen(int x, int y) {
    return x >= 0 && x < PAL_WIDTH && y >= 0 && y < PAL_HEIGHT;
}
// Orders and clips a rectangle to the screen: false when nothing of it is on the screen.
bool pal_clip(int *x1, int *y1, int *x2, int *y2);
void pal_fill(int x1, int y1, int x2, int y2, int color);  // replaces, clipped
void pal_invert(int x1, int y1, int x2, int y2);
void pal_hline(int x1, int x2, int y, int color);
void pal_vline(int x, int y1, int y2, int color);
void pal_box(int x1, int y1, int x2, int y2, int color);  // one-dot outline

// A saved screen rectangle, put back by pal_restore (which frees it).
struct PalSaved {
    int x1, y1, x2, y2;
    u8 *dots;
};
PalSaved *pal_save(int x1, int y1, int x2, int y2);
void pal_restore(PalSaved *saved);
void pal_discard(PalSaved *saved);  // frees without putting back

// Fonts.
struct PalGlyphTable {
    u8 width, height;
    u8 rows[256][12];
    u8 present[256];
};
extern const PalGlyphTable pal_glyphs_5x8;
extern const PalGlyphTable pal_glyphs_6x12;

// Draws text in font at x, y, ink in color and the cells' background in the opposite
// colour (unless the rule is TxtRule), only inside the clip rectangle. Returns the x after
// the text. An '&' is drawn as nothing and underlines the next character when hot is set.
int pal_draw_text(int x, int y, int font, int rule, int color, const char *text, bool hot,
                  int cx1, int cy1, int cx2, int cy2);
int pal_font_width(int font);  // the cell width
int pal_text_width(int font, const char *text, bool hot);

// Boxes: a framed white panel with a title bar, saving what it covers.
struct PalPanel {
    int x1, y1, x2, y2;  // the frame
    int cx, cy;          // the client area's top left corner
    PalSaved *under;
};
void pal_panel_open(PalPanel *p, int x1, int y1, int x2, int y2, const char *title, int style);
void pal_panel_close(PalPanel *p);
// A button: its label in a box, reversed when focused.
void pal_draw_button(int x, int y, int width, const char *label, bool focused);

// Hot letter of a label (the character after '&', lower-cased), or 0.
int pal_hot_letter(const char *label);
// The key's character for hot letters and typing: 32-255 for a plain key, else 0.
int pal_key_char(u16 key);
