// Fuzz target for one reader of the maker's conversion of pictures of
// today, built once per format (FUZZ_FORMAT names it): the bytes become a
// file whose first bytes must show that format, its header is read and the
// picture decoded row by row into a fit of a third of its size (at most
// FIT_MAX a side, so that a JPEG takes its reduced scales and a WebP is
// scaled by its library), then turned upright. One input in WRITE_SHARE,
// told by its bytes, also gets its palette and is written as a GIF (the
// quantizer costs more than the rest together). Every step may refuse;
// none may crash, leak or read out of bounds.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "pixova/convert/convert.h"

enum {
    FIT_MAX = 16,
    FIT_DIVISOR = 3,
    // Claimed sizes past these are left out: the readers do the same steps
    // for them as for smaller ones, only longer (a JPEG is decoded at 1/8).
    FUZZ_PIXELS_MAX = 1 << 14,
    FUZZ_JPEG_PIXELS_MAX = 1 << 18,
    WRITE_SHARE = 16,
};

// The fitted size: a third of the picture's own a side, at most FIT_MAX
// and at least one pixel.
static int fitted(int side) {
    int fit = side / FIT_DIVISOR;
    return fit < 1 ? 1 : fit > FIT_MAX ? FIT_MAX : fit;
}

// Whether this input's fitted picture is also quantized and written: a
// hash of its bytes (FNV-1a), so that a run is repeatable.
static bool written_too(const uint8_t *data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ data[i]) * 16777619u;
    return hash % WRITE_SHARE == 0;
}

static void convert_file(FILE *file, const uint8_t *data, size_t size) {
    char cause[CAUSE_LENGTH] = "";
    const char *found = nullptr;
    picture_info info;
    info.format = picture_format_of(data, size, &found);
    if (info.format != FUZZ_FORMAT) return;
    info.width = info.height = 1;
    if (!probe_picture(file, &info, cause)) return;
    // The maker refuses pictures of no pixels before decoding them.
    int64_t most = info.format == FORMAT_JPEG ? FUZZ_JPEG_PIXELS_MAX : FUZZ_PIXELS_MAX;
    if (info.width <= 0 || info.height <= 0 || (int64_t)info.width * info.height > most) return;
    int width = fitted(info.width), height = fitted(info.height);
    if (!decode_picture(file, &info, width, height, cause)) return;
    uint8_t *rgba = fit_finish(info.orientation, &width, &height);
    if (rgba == nullptr) return;
    FILE *out = written_too(data, size) ? tmpfile() : nullptr;
    if (out != nullptr) {
        write_picture_gif(rgba, width, height, true, true, out);
        fclose(out);
    }
    free(rgba);
}

// The input is read as the maker reads a file: through one open stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    FILE *file = fmemopen((void *)data, size, "rb");
    if (file == nullptr) return 0;
    convert_file(file, data, size);
    fclose(file);
    return 0;
}
