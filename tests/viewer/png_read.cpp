// Reading indexed PNG files with libpng, after a strict check of the whole
// file (every CRC, IEND last), so that a broken file never passes.
#include "png_read.h"

#include <png.h>
#include <stdio.h>

#include "tests/support/png_strict.h"

// An indexed PNG as the board's snapshots write them; a file that fails the
// strict check is reported on stderr and read as none.
bool read_indexed_png(const std::string &path, png_picture *out) {
    std::string problem = png_strict_problem(path);
    if (!problem.empty()) {
        fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
    bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    out->width = (int)png_get_image_width(png, info);
    out->height = (int)png_get_image_height(png, info);
    png_bytepp rows = png_get_rows(png, info);
    out->indices.clear();
    for (int y = 0; indexed && y < out->height; y++)
        out->indices.insert(out->indices.end(), rows[y], rows[y] + out->width);
    png_colorp colours = nullptr;
    int count = 0;
    if (indexed) png_get_PLTE(png, info, &colours, &count);
    out->palette.assign(768, 0);
    for (int i = 0; i < count && i < 256; i++) {
        out->palette[i * 3] = colours[i].red;
        out->palette[i * 3 + 1] = colours[i].green;
        out->palette[i * 3 + 2] = colours[i].blue;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return indexed;
}
