// Snapshots through libpng, favouring speed over size (fast compression, no
// filtering). The library is loaded on the first snapshot, its functions
// looked up by name into the table below: a run that takes none starts
// without it (and without the zlib and maths libraries it brings).
#include "pc/host/snapshot_png.h"

#include <dlfcn.h>
#include <setjmp.h>
#include <stdio.h>

#include <png.h>
#include <zlib.h>

static const char PNG_LIBRARY[] = "libpng16.so.16";

// clang-format off
#define PNG_FUNCTIONS(F)                                                                       \
    F(create_write_struct) F(create_info_struct) F(destroy_write_struct) F(set_longjmp_fn)    \
    F(init_io) F(set_compression_level) F(set_filter) F(set_IHDR) F(set_PLTE)                 \
    F(write_info) F(write_row) F(write_end)
// clang-format on

struct png_library {
#define PNG_POINTER(name) decltype(&png_##name) name;
    PNG_FUNCTIONS(PNG_POINTER)
#undef PNG_POINTER
};

static png_library png;

// Loads the library and every function of the table once; false when any
// is missing.
static bool load_library() {
    static void *library;
    static bool complete;
    if (library != nullptr) return complete;
    library = dlopen(PNG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    complete = true;
#define PNG_LOOKUP(name)                                                                           \
    png.name = (decltype(png.name))dlsym(library, "png_" #name);                                   \
    complete = complete && png.name != nullptr;
    PNG_FUNCTIONS(PNG_LOOKUP)
#undef PNG_LOOKUP
    return complete;
}

// Writes the image with rows taken from row(i); color_type as libpng's.
// The library reports errors by a long jump to the buffer it keeps (what
// its png_jmpbuf macro asks for).
template <typename Row>
static bool write_png(const char *path, int width, int height, int color_type,
                      const uint8_t (*palette)[3], int colours, Row row) {
    if (!load_library()) return false;
    FILE *file = fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp writer = png.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png.create_info_struct(writer) : nullptr;
    if (info == nullptr || setjmp(*png.set_longjmp_fn(writer, longjmp, sizeof(jmp_buf)))) {
        png.destroy_write_struct(&writer, &info);
        fclose(file);
        return false;
    }
    png.init_io(writer, file);
    png.set_compression_level(writer, Z_BEST_SPEED);
    png.set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png.set_IHDR(writer, info, width, height, 8, color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    for (int i = 0; i < colours; i++)
        entries[i] = png_color{palette[i][0], palette[i][1], palette[i][2]};
    if (color_type == PNG_COLOR_TYPE_PALETTE) png.set_PLTE(writer, info, entries, colours);
    png.write_info(writer, info);
    for (int y = 0; y < height; y++)
        png.write_row(writer, row(y));
    png.write_end(writer, info);
    png.destroy_write_struct(&writer, &info);
    return fclose(file) == 0;
}

bool png_write_indexed(const char *path, int width, int height, const uint8_t *pixels, int pitch,
                       const uint8_t (*palette)[3], int colours) {
    return write_png(path, width, height, PNG_COLOR_TYPE_PALETTE, palette, colours,
                     [&](int y) { return (png_const_bytep)(pixels + (size_t)y * pitch); });
}

bool png_write_rgb(const char *path, int width, int height, const uint8_t *rgb) {
    return write_png(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0,
                     [&](int y) { return (png_const_bytep)(rgb + (size_t)y * width * 3); });
}
