// Fuzz target for the maker's conversion of pictures of today: the bytes
// become a file, whose format is told by its first bytes as the maker tells
// it; its header is
// read, the picture decoded row by row into a small fit (at most 64x64, so
// that a run stays short whatever size the header claims), turned upright,
// given its palette and written as a GIF. Every step may refuse; none may
// crash, leak or read out of bounds.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "pixova/convert/convert.h"

enum { FIT_MAX = 64, FUZZ_PIXELS_MAX = 2 << 20 };

// The fitted size: the picture's own when small, else its proportions
// within FIT_MAX x FIT_MAX (at least one pixel a side).
static void fit_size(const picture_info &info, int *width, int *height) {
    *width = info.width < FIT_MAX ? info.width : FIT_MAX;
    *height = info.height < FIT_MAX ? info.height : FIT_MAX;
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

static void convert_file(const char *path, const uint8_t *data, size_t size) {
    char cause[CAUSE_LENGTH] = "";
    const char *found = nullptr;
    picture_info info;
    info.format = picture_format_of(data, size, &found);
    if (info.format == FORMAT_COUNT) return;
    info.width = info.height = 1;
    info.whole = false;
    if (!probe_picture(path, &info, cause)) return;
    // Pictures past a few million pixels cost seconds a run under the
    // sanitizers in the fit alone (the same steps as smaller ones).
    if ((int64_t)info.width * info.height > FUZZ_PIXELS_MAX) return;
    int width, height;
    fit_size(info, &width, &height);
    if (!decode_picture(path, &info, width, height, cause)) return;
    uint8_t *rgba = fit_finish(info.orientation, &width, &height);
    if (rgba == nullptr) return;
    FILE *out = tmpfile();
    if (out != nullptr) {
        write_picture_gif(rgba, width, height, true, true, out);
        fclose(out);
    }
    free(rgba);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    char path[] = "/dev/shm/picture_fuzz.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return 0;
    bool written = write(fd, data, size) == (ssize_t)size;
    close(fd);
    if (written) convert_file(path, data, size);
    unlink(path);
    return 0;
}
