// PNG writing through libpng. Snapshots favour speed over size: fast
// compression and no filtering.
#include "pc/host/image/png_file.h"

#include <png.h>
#include <stdio.h>
#include <zlib.h>

// Writes the image with rows taken from row(i); color_type as libpng's.
template <typename Row>
static bool write_png(const char *path, int width, int height, int color_type,
                      const uint8_t (*palette)[3], int colours, Row row) {
    FILE *file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE,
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
    return fclose(file) == 0;
}

bool png_write_indexed(const char *path, int width, int height, const uint8_t *pixels,
                       int pitch, const uint8_t (*palette)[3], int colours) {
    return write_png(path, width, height, PNG_COLOR_TYPE_PALETTE, palette, colours,
                     [&](int y) { return (png_const_bytep)(pixels + (size_t)y * pitch); });
}

bool png_write_rgb(const char *path, int width, int height, const uint8_t *rgb) {
    return write_png(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0,
                     [&](int y) { return (png_const_bytep)(rgb + (size_t)y * width * 3); });
}
