// The screen picture: the 640x200 dots written as a one-bit grey PNG through libpng,
// black ink on white, each dot scale x scale pixels.
#include <png.h>

#include <cerrno>
#include <cstdio>

#include "platform/pal_internal.h"

int pal_write_png(const char *path, int scale) {
    if (scale < 1 || scale > 4) scale = 1;
    FILE *f = fopen(path, "wb");
    if (!f) return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The rows are made before libpng may jump back, so nothing is left to free then.
    int width = PAL_WIDTH * scale, height = PAL_HEIGHT * scale;
    static u8 rows[PAL_HEIGHT * 4][PAL_WIDTH * 4 / 8];
    for (int y = 0; y < height; y++) {
        u8 *row = rows[y];
        for (int i = 0; i < width / 8; i++) row[i] = 0;
        for (int x = 0; x < width; x++)
            if (!pal_screen[y / scale][x / scale]) row[x >> 3] |= (u8)(0x80 >> (x & 7));
    }
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        errno = EIO;
        return -1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) png_write_row(png, rows[y]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0 ? 0 : -1;
}
