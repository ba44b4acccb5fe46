// PNG writing through libpng, without row filters (they do not pay for
// palette pictures). Snapshots favour speed over size: fast compression.
#include "pc/host/image/png_file.h"

#include <png.h>
#include <stdio.h>
#include <zlib.h>

// Writes the image with rows taken from row(i) to an open stream; color_type
// and bit depth as libpng's.
template <typename Row>
static bool write_png(FILE *file, int width, int height, int bit_depth, int color_type,
                      const uint8_t (*palette)[3], int colours, int level, int strategy, Row row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, level);
    png_set_compression_strategy(png, strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, bit_depth, color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    for (int i = 0; i < colours; i++)
        entries[i] = png_color{palette[i][0], palette[i][1], palette[i][2]};
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, entries, colours);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fflush(file) == 0 && !ferror(file);
}

// Snapshots: fast compression, as a file of their own.
template <typename Row>
static bool write_png_file(const char *path, int width, int height, int color_type,
                           const uint8_t (*palette)[3], int colours, Row row) {
    FILE *file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    bool written = write_png(file, width, height, 8, color_type, palette, colours, Z_BEST_SPEED,
                             Z_DEFAULT_STRATEGY, row);
    return fclose(file) == 0 && written;
}

bool png_write_indexed(const char *path, int width, int height, const uint8_t *pixels,
                       int pitch, const uint8_t (*palette)[3], int colours) {
    return write_png_file(path, width, height, PNG_COLOR_TYPE_PALETTE, palette, colours,
                          [&](int y) { return (png_const_bytep)(pixels + (size_t)y * pitch); });
}

bool png_write_rgb(const char *path, int width, int height, const uint8_t *rgb) {
    return write_png_file(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0,
                          [&](int y) { return (png_const_bytep)(rgb + (size_t)y * width * 3); });
}

bool png_write_packed(FILE *file, const png_packed_picture *p) {
    return write_png(file, p->width, p->height, p->bits, PNG_COLOR_TYPE_PALETTE, p->palette,
                     p->colours, p->zlib_level, p->zlib_strategy,
                     [&](int y) { return (png_const_bytep)(p->pixels + (size_t)y * p->pitch); });
}
