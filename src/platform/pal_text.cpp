// Text on the emulated palmtop: the three built-in fonts drawn from the glyph tables (the
// small 5x8 glyphs padded to 8x8 cells, the medium 6x12 glyphs less their bottom row
// padded to 10x11, the large ones doubled in width and padded to 16x12), fonts loaded from
// PSF files, and text drawing, extents and heights. A font number that names no font
// draws in the small font, so every number gives some text and none reads outside a table.
#include <cstdio>
#include <cstring>

#include "platform/pal_internal.h"
#include "platform/platform.h"

// A loaded font: width x height cells (up to 16x16), one 16-bit row word a row, the
// leftmost dot in bit 15.
struct LoadedFont {
    int width, height;
    u16 rows[256][16];
    bool present[256];
};
constexpr int LOADED_FONT_LIMIT = 8;
static LoadedFont *loaded_fonts[LOADED_FONT_LIMIT];  // font number k + 1

static LoadedFont *loaded(int font) {
    return font >= 1 && font <= LOADED_FONT_LIMIT ? loaded_fonts[font - 1] : nullptr;
}

static int normal_font(int font) {
    font &= 0xFFFF;
    if (font == PAL_SmallFont || font == PAL_MediumFont || font == PAL_LargeFont || loaded(font))
        return font;
    return PAL_SmallFont;
}

int pal_font_width(int font) {
    font = normal_font(font);
    if (LoadedFont *f = loaded(font)) return f->width;
    return font >> 8;
}

int pal_font_height(int font) {
    font = normal_font(font);
    if (LoadedFont *f = loaded(font)) return f->height;
    return font & 0xFF;
}

// The cell's row as a 16-bit word (leftmost dot in bit 15), and whether the font has the
// character at all.
static u16 cell_row(int font, u8 c, int row, bool *present) {
    if (LoadedFont *f = loaded(font)) {
        *present = f->present[c];
        return f->rows[c][row];
    }
    if (font == PAL_SmallFont) {
        *present = pal_glyphs_5x8.present[c];
        return (u16)(pal_glyphs_5x8.rows[c][row] << 7);  // one blank column first
    }
    *present = pal_glyphs_6x12.present[c];
    u8 bits = pal_glyphs_6x12.rows[c][row];
    if (font == PAL_MediumFont) return (u16)(bits << 6);  // two blank columns first
    u16 wide = 0;  // every column doubled, after two blank columns
    for (int k = 0; k < 6; k++)
        if (bits & (0x80 >> k)) wide |= (u16)(0x3 << (12 - 2 * k));
    return wide;
}

// A character the font lacks is drawn as a box inside its cell.
static u16 missing_row(int width, int height, int row) {
    u16 full = (u16)(0xFFFF << (16 - width));
    u16 inner = (u16)((0x8000 >> 1) | (0x8000 >> (width - 2)));
    if (row == 1 || row == height - 2) return (u16)(full & ~0x8000 & ~(0x8000 >> (width - 1)));
    if (row > 1 && row < height - 2) return inner;
    return 0;
}

static void draw_cell(int x, int y, int font, u8 c, bool underline, int rule, int color,
                      int cx1, int cy1, int cx2, int cy2) {
    int w = pal_font_width(font), h = pal_font_height(font);
    for (int row = 0; row < h; row++) {
        int py = y + row;
        if (py < cy1 || py > cy2) continue;
        bool present;
        u16 bits = cell_row(font, c, row, &present);
        if (!present && c != ' ') bits = missing_row(w, h, row);
        if (underline && row == h - 1) bits = (u16)(0xFFFF << (16 - w));
        for (int col = 0; col < w; col++) {
            int px = x + col;
            if (px < cx1 || px > cx2) continue;
            bool ink = (bits >> (15 - col)) & 1;
            if (rule == PAL_TxtRule) {
                if (ink) pal_dot(px, py, color, PAL_ForceRule);
            } else {
                pal_dot(px, py, ink ? color : !color, rule);
            }
        }
    }
}

int pal_draw_text(int x, int y, int font, int rule, int color, const char *text, bool hot,
                  int cx1, int cy1, int cx2, int cy2) {
    font = normal_font(font);
    int w = pal_font_width(font);
    bool underline = false;
    for (const u8 *p = (const u8 *)text; *p; p++) {
        if (hot && *p == '&' && p[1] != '&') {
            underline = true;
            continue;
        }
        if (hot && *p == '&') p++;
        // Cells wholly off the screen are skipped, so a long text costs nothing past it.
        if (x < PAL_WIDTH && x + w > 0)
            draw_cell(x, y, font, *p, underline, rule, color, cx1, cy1, cx2, cy2);
        underline = false;
        x += w;
        if (x > 4 * PAL_WIDTH) break;
    }
    return x;
}

int pal_text_width(int font, const char *text, bool hot) {
    int n = 0;
    for (const char *p = text; *p; p++) {
        if (hot && *p == '&') {
            if (p[1] != '&') continue;
            p++;
        }
        n++;
    }
    return n * pal_font_width(font);
}

void pal_select_font(int font) {
    pal_touch();
    pal_state.font = normal_font(font);
}

void pal_write_text(int x, int y, const char *text) {
    pal_text_out(x, y, pal_state.rule, pal_state.font, text);
}

void pal_text_out(int x, int y, int rule, int font, const char *text) {
    pal_touch();
    if (x == -1 && y == -1) x = pal_state.x, y = pal_state.y;
    if (rule < 0 || rule > PAL_TxtRule) rule = PAL_ForceRule;
    int end = pal_draw_text(x, y, font, rule, pal_state.color, text, false, 0, 0, PAL_WIDTH - 1,
                            PAL_HEIGHT - 1);
    pal_state.x = end;
    pal_state.y = y;
}

int pal_text_extent(int font, const char *text) {
    return pal_text_width(normal_font(font), text, false);
}

// ---------------------------------------------------------------------------------------
// Loaded fonts

static u32 le32(const u8 *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((u32)p[3] << 24); }

// Reads the whole file (at most 1 MB): the bytes, or null.
static u8 *read_file(const char *path, size_t *n) {
    HostStream *s = stream_open(path, "rb");
    if (!s) return nullptr;
    size_t cap = 1 << 20;
    u8 *data = static_cast<u8 *>(mem_alloc(cap));
    *n = stream_read(data, cap, s);
    stream_close(s);
    return data;
}

static bool decode_psf(const u8 *d, size_t n, LoadedFont *f) {
    u32 count, size, header;
    if (n >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        f->width = 8;
        f->height = d[3];
        count = (d[2] & 1) ? 512 : 256;
        size = d[3];
        header = 4;
    } else if (n >= 32 && le32(d) == 0x864AB572) {
        header = le32(d + 8);
        count = le32(d + 16);
        size = le32(d + 20);
        f->height = (int)le32(d + 24);
        f->width = (int)le32(d + 28);
    } else {
        return false;
    }
    if (f->width < 1 || f->width > 16 || f->height < 1 || f->height > 16) return false;
    u32 per_row = (u32)(f->width + 7) / 8;
    if (size < per_row * (u32)f->height || header > n) return false;
    for (u32 c = 0; c < 256 && c < count; c++) {
        u64 at = header + (u64)c * size;
        if (at + size > n) break;
        f->present[c] = true;
        for (int r = 0; r < f->height; r++) {
            const u8 *row = d + at + r * per_row;
            f->rows[c][r] = (u16)(per_row == 2 ? (row[0] << 8 | row[1]) : row[0] << 8);
        }
    }
    return true;
}

int pal_load_font(const char *path, int flags) {
    int slot = 0;
    while (slot < LOADED_FONT_LIMIT && loaded_fonts[slot]) slot++;
    if (slot == LOADED_FONT_LIMIT || !path) return 0;
    size_t n = 0;
    u8 *data = read_file(path, &n);
    if (!data) return 0;
    LoadedFont *f = static_cast<LoadedFont *>(mem_calloc(1, sizeof(LoadedFont)));
    bool ok = decode_psf(data, n, f);
    mem_free(data);
    if (!ok) {
        mem_free(f);
        return 0;
    }
    loaded_fonts[slot] = f;
    return slot + 1;
}

void pal_discard_font(int font) {
    LoadedFont *f = loaded(font);
    if (!f) return;
    if (pal_state.font == font) pal_state.font = PAL_SmallFont;
    mem_free(f);
    loaded_fonts[font - 1] = nullptr;
}
