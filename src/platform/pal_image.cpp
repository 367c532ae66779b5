// Images of the emulated palmtop: rectangles of dots grabbed from the screen, put back by
// a drawing rule, and kept in files in the one-bit PCX format (run-length encoded, one
// plane; palette entry 0 black, 1 white, so a set bit is a white dot).
// Decoding checks every length against the data it has: a damaged file gives no image.
#include <cstring>

#include "platform/pal_internal.h"
#include "platform/platform.h"

struct PalImage {
    int width, height;
    u8 *dots;  // one byte a dot, rows top down
};

constexpr int IMAGE_SIDE_LIMIT = 4096;

static PalImage *image_new(int w, int h) {
    PalImage *image = static_cast<PalImage *>(mem_alloc(sizeof(PalImage)));
    image->width = w;
    image->height = h;
    image->dots = static_cast<u8 *>(mem_calloc((size_t)w * (size_t)h, 1));
    return image;
}

int pal_image_width(const PalImage *image) { return image ? image->width : 0; }
int pal_image_height(const PalImage *image) { return image ? image->height : 0; }

PalImage *pal_get_image(int x1, int y1, int x2, int y2) {
    pal_touch();
    if (!pal_clip(&x1, &y1, &x2, &y2)) return nullptr;
    PalImage *image = image_new(x2 - x1 + 1, y2 - y1 + 1);
    for (int y = y1; y <= y2; y++)
        memcpy(image->dots + (size_t)(y - y1) * image->width, &pal_screen[y][x1], (size_t)image->width);
    return image;
}

void pal_put_image(int x, int y, int rule, PalImage *image) {
    if (!image) return;
    pal_touch();
    for (int j = 0; j < image->height; j++) {
        if (y + j < 0 || y + j >= PAL_HEIGHT) continue;
        const u8 *row = image->dots + (size_t)j * image->width;
        for (int i = 0; i < image->width; i++) {
            if (rule == PAL_TxtRule) {
                if (row[i]) pal_dot(x + i, y + j, 1, PAL_ForceRule);
            } else {
                pal_dot(x + i, y + j, row[i], rule);
            }
        }
    }
}

void pal_free_image(PalImage *image) {
    if (!image) return;
    mem_free(image->dots);
    mem_free(image);
}

// ---------------------------------------------------------------------------------------
// PCX

static void put16(u8 *p, int v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}
static int get16(const u8 *p) { return p[0] | p[1] << 8; }

// Appends the run-length encoding of one scan line.
static size_t encode_line(const u8 *line, int n, u8 *out) {
    size_t k = 0;
    for (int i = 0; i < n;) {
        int run = 1;
        while (i + run < n && run < 63 && line[i + run] == line[i]) run++;
        if (run > 1 || line[i] >= 0xC0) out[k++] = (u8)(0xC0 | run);
        out[k++] = line[i];
        i += run;
    }
    return k;
}

int pal_save_image(PalImage *image, const char *path) {
    if (!image || !path) return 0;
    int bytes_per_line = (image->width + 15) / 16 * 2;
    u8 header[128] = {};
    header[0] = 10;  // PCX
    header[1] = 5;   // version with a palette
    header[2] = 1;   // run-length encoded
    header[3] = 1;   // bits a dot
    put16(header + 8, image->width - 1);
    put16(header + 10, image->height - 1);
    put16(header + 12, 72);
    put16(header + 14, 72);
    memset(header + 16 + 3, 0xFF, 3);  // palette: entry 0 black, entry 1 white
    header[65] = 1;                    // planes
    put16(header + 66, bytes_per_line);
    put16(header + 68, 1);
    HostStream *s = stream_open(path, "wb");
    if (!s) return 0;
    bool ok = stream_write(header, sizeof header, s) == sizeof header;
    u8 *line = static_cast<u8 *>(mem_alloc((size_t)bytes_per_line));
    u8 *packed = static_cast<u8 *>(mem_alloc((size_t)bytes_per_line * 2));
    for (int y = 0; ok && y < image->height; y++) {
        memset(line, 0xFF, (size_t)bytes_per_line);  // the padding dots are white
        const u8 *row = image->dots + (size_t)y * image->width;
        for (int x = 0; x < image->width; x++)
            if (row[x]) line[x >> 3] &= (u8)~(0x80 >> (x & 7));
        size_t n = encode_line(line, bytes_per_line, packed);
        ok = stream_write(packed, n, s) == n;
    }
    mem_free(line);
    mem_free(packed);
    if (stream_close(s) != 0) ok = false;
    return ok ? 1 : 0;
}

// Brightness of a palette entry, to find which bit value is the ink.
static int brightness(const u8 *rgb) { return rgb[0] + rgb[1] + rgb[2]; }

PalImage *pal_image_from_data(const u8 *d, size_t n, int flags) {
    if (!d || n < 128 || d[0] != 10 || d[2] != 1 || d[3] != 1 || d[65] != 1) return nullptr;
    int w = get16(d + 8) - get16(d + 4) + 1, h = get16(d + 10) - get16(d + 6) + 1;
    int bytes_per_line = get16(d + 66);
    if (w < 1 || h < 1 || w > IMAGE_SIDE_LIMIT || h > IMAGE_SIDE_LIMIT || bytes_per_line * 8 < w)
        return nullptr;
    // Bit value 0 is black unless the palette says the second entry is the darker one.
    int ink_bit = d[1] >= 2 && brightness(d + 19) < brightness(d + 16) ? 1 : 0;
    if (flags & 1) ink_bit ^= 1;
    PalImage *image = image_new(w, h);
    u8 *line = static_cast<u8 *>(mem_alloc((size_t)bytes_per_line));
    size_t at = 128;
    bool ok = true;
    for (int y = 0; ok && y < h; y++) {
        for (int filled = 0; filled < bytes_per_line;) {
            if (at >= n) {
                ok = false;
                break;
            }
            u8 b = d[at++];
            int run = 1;
            if ((b & 0xC0) == 0xC0) {
                run = b & 0x3F;
                if (at >= n) {
                    ok = false;
                    break;
                }
                b = d[at++];
            }
            // A run may cross the end of a line (older writers did): the rest is dropped.
            for (; run > 0 && filled < bytes_per_line; run--) line[filled++] = b;
        }
        for (int x = 0; ok && x < w; x++)
            image->dots[(size_t)y * w + x] = ((line[x >> 3] >> (7 - (x & 7))) & 1) == ink_bit;
    }
    mem_free(line);
    if (!ok) {
        pal_free_image(image);
        return nullptr;
    }
    return image;
}

PalImage *pal_load_pcx(const char *path, int flags) {
    if (!path) return nullptr;
    HostStream *s = stream_open(path, "rb");
    if (!s) return nullptr;
    size_t cap = 0, n = 0, got;
    u8 *data = nullptr;
    do {
        if (n == cap) {
            cap = cap ? cap * 2 : 65536;
            if (cap > (64u << 20)) break;  // larger than any image this library takes
            data = static_cast<u8 *>(mem_realloc(data, cap));
        }
        got = stream_read(data + n, cap - n, s);
        n += got;
    } while (got > 0);
    stream_close(s);
    PalImage *image = pal_image_from_data(data, n, flags);
    mem_free(data);
    return image;
}
