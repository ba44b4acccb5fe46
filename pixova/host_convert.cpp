// The native maker's conversion (see host_convert.h): the steps of
// pixova/convert run per picture, in the size the chosen mode shows on a
// 4:3 screen.
#include "host_convert.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "causes.h"
#include "container.h"
#include "convert/convert.h"
#include "converted.h"
#include "pc/libc.h"
#include "pixova.h"
#include "text_helpers.h"
#include "viewer.h"

enum {
    HEAD_SIZE = 16,
    MIN_PICTURE_LENGTH = 10,  // the writer refuses shorter files itself
    TEMPORARY_PATH_SIZE = 512,
    REPORT_SIZE = 120,
    MODES = 6,
};

// The screen of each mode and the shape of its pixels on a 4:3 monitor:
// 320x200 and 640x400 fill the same screen as 320x240 and 640x480, so their
// pixels are 1.2 times taller than wide.
static const struct {
    int width, height;
    double pixel_aspect;  // height over width, as shown
} mode_screens[] = {{320, 200, 1.2}, {640, 400, 1.2},  {640, 480, 1.0},
                    {800, 600, 1.0}, {1024, 768, 1.0}, {1280, 1024, 1.0}};
static_assert(sizeof mode_screens / sizeof *mode_screens == MODES, "a screen per mode");

static struct {
    bool all;  // GIFs as well
    bool dither;
    bool keep_size;
} asked = {false, true, false};

// The GIF of each converted picture: where the writer opens it, and whether
// that is a named file in TMPDIR that the maker removes at its end.
static char temporary_files[MAX_PICTURES][TEMPORARY_PATH_SIZE];
static bool temporary_named[MAX_PICTURES];

#define DITHER_OPTION "/dither="

// Option words are read in any case, as the maker's own options are.
static bool word_is(const char *word, const char *keyword) {
    return strcasecmp(word, keyword) == 0;
}

void take_convert_options(int *argc, char **argv) {
    int kept = 1;
    for (int i = 1; i < *argc; i++) {
        const char *word = argv[i];
        if (word_is(word, "/convert"))
            asked.all = true;
        else if (word_is(word, "/size=keep"))
            asked.keep_size = true;
        else if (word_is(word, DITHER_OPTION "0") || word_is(word, DITHER_OPTION "1"))
            asked.dither = word[sizeof DITHER_OPTION - 1] == '1';
        else if (strncasecmp(word, DITHER_OPTION, sizeof DITHER_OPTION - 1) == 0) {
            tell_cause(word, "dithering is 0 (off) or 1 (on)");
            exit(EXIT_FAILURE_CODE);
        } else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = 0;
}

static void remove_temporary_files() {
    for (int i = 0; i < MAX_PICTURES; i++)
        if (temporary_named[i]) remove(temporary_files[i]);
}

[[noreturn]] static void refuse(int index, const char *cause) {
    tell_cause(shown_picture_name(index), cause);
    exit(EXIT_FAILURE_CODE);
}

// A side in pixels: the scaled length rounded, from 1 to the screen's side
// (worked out here rather than by the maths library, which a produced
// program, the same executable, would otherwise load).
static int fitted_side(double length, int screen) {
    long side = (long)(length + 0.5);
    return side < 1 ? 1 : side > screen ? screen : (int)side;
}

// The size the picture takes in the mode: scaled to fit the screen as it
// looks on the monitor (the height shrinks by the pixel aspect), never
// enlarged unless autoscale asks; or its own size when kept.
static void fitted_size(int mode, int width, int height, bool autoscale, int *out_w, int *out_h) {
    if (asked.keep_size) {
        *out_w = width, *out_h = height;
        return;
    }
    double aspect = mode_screens[mode].pixel_aspect;
    int screen_w = mode_screens[mode].width, screen_h = mode_screens[mode].height;
    double across = (double)screen_w / width, down = screen_h * aspect / height;
    double scale = across < down ? across : down;
    if (!autoscale && scale > 1) scale = 1;
    *out_w = fitted_side(width * scale, screen_w);
    *out_h = fitted_side(height * scale / aspect, screen_h);
}

// The limits every picture is held to before it is decoded.
static void check_limits(int index, const picture_info *info, long bytes) {
    char cause[CAUSE_LENGTH];
    double pixels = (double)info->width * info->height;
    if (bytes > MAX_PICTURE_BYTES)
        snprintf(cause, sizeof cause, "%ld bytes; the maker takes pictures up to %d MiB", bytes,
                 MAX_PICTURE_BYTES >> 20);
    else if (info->width <= 0 || info->height <= 0)
        snprintf(cause, sizeof cause, "a %s of no pixels", format_name(info->format));
    else if (info->width > MAX_PICTURE_SIDE || info->height > MAX_PICTURE_SIDE)
        snprintf(cause, sizeof cause, "%dx%d pixels; the maker takes sides up to %d pixels",
                 info->width, info->height, MAX_PICTURE_SIDE);
    else if (pixels > MAX_PICTURE_PIXELS)
        snprintf(cause, sizeof cause, "%dx%d pixels; the maker takes up to %d million", info->width,
                 info->height, MAX_PICTURE_PIXELS / 1000000);
    else if (info->whole && pixels > MAX_WHOLE_PICTURE_PIXELS)
        snprintf(cause, sizeof cause,
                 "%dx%d pixels in a %s decoded whole (interlaced or progressive); the maker "
                 "takes these up to %d million",
                 info->width, info->height, format_name(info->format),
                 MAX_WHOLE_PICTURE_PIXELS / 1000000);
    else if (asked.keep_size && pixels > MAX_KEPT_PIXELS)
        snprintf(cause, sizeof cause, "%dx%d pixels; /size=keep takes up to %d million",
                 info->width, info->height, MAX_KEPT_PIXELS >> 20);
    else
        return;
    refuse(index, cause);
}

// A new file in TMPDIR for picture index's GIF. On Linux it has no name in
// the folder (O_TMPFILE): nothing is left there whatever ends the maker and
// at whatever moment, a signal or a kill; the file stays open, and the
// writer opens it again through /proc/self/fd. Where the folder's file
// system makes no such file (and on the page), a named one, removed when
// the maker ends. A folder that takes neither ends the maker, naming it.
static FILE *create_temporary_gif(int index) {
    const char *folder = getenv("TMPDIR");
    folder = folder && *folder ? folder : "/tmp";
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    int kept = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (kept >= 0) {
        snprintf(temporary_files[index], TEMPORARY_PATH_SIZE, "/proc/self/fd/%d", kept);
        int fd = fcntl(kept, F_DUPFD_CLOEXEC, 0);
        return fd >= 0 ? fdopen(fd, "wb") : 0;
    }
#endif
    snprintf(temporary_files[index], TEMPORARY_PATH_SIZE, "%s/pixova-XXXXXX.gif", folder);
    int fd = mkstemps(temporary_files[index], 4);
    if (fd < 0) {
        char subject[TEMPORARY_PATH_SIZE];
        snprintf(subject, sizeof subject, "%.400s (TMPDIR, the folder for converted pictures)",
                 folder);
        tell_file_error(subject);
        exit(EXIT_FAILURE_CODE);
    }
    temporary_named[index] = true;
    return fdopen(fd, "wb");
}

// The conversion's steps; the maker ends with the cause when they cannot be
// loaded.
static const convert_steps *steps_for(int index) {
    char cause[CAUSE_LENGTH];
    const convert_steps *steps = open_convert_steps(cause);
    if (!steps) refuse(index, cause);
    return steps;
}

static void convert_picture(int index, FILE *file, const picture_info *info) {
    const convert_steps *steps = steps_for(index);
    picture_record *record = &picture_table[index];
    char cause[CAUSE_LENGTH];
    bool swaps = orientation_swaps(info->orientation);
    int width = swaps ? info->height : info->width, height = swaps ? info->width : info->height;
    bool named = record->mode >= 0 && record->mode < MODES;  // the maker writes no others
    int mode = named ? record->mode : mode_for_height(height > 0xffff ? 0xffff : height);
    int out_w, out_h;
    fitted_size(mode, width, height, record->autoscale, &out_w, &out_h);
    cause[0] = 0;
    if (!steps->decode_picture(file, info, swaps ? out_h : out_w, swaps ? out_w : out_h, cause))
        refuse(index, cause);
    if (cause[0]) tell_cause(shown_picture_name(index), cause);
    uint8_t *rgba = steps->fit_finish(info->orientation, &out_w, &out_h);
    if (!rgba) refuse(index, "out of memory");
    FILE *out = create_temporary_gif(index);
    if (!out) refuse(index, "out of memory");
    bool margins = out_w < mode_screens[mode].width || out_h < mode_screens[mode].height;
    int colours = steps->write_picture_gif(rgba, out_w, out_h, asked.dither, margins, out);
    free(rgba);
    if (fclose(out) != 0 || colours == 0) refuse(index, "the GIF could not be written");
    char report[REPORT_SIZE];
    snprintf(report, sizeof report, "%dx%d %s -> %dx%d, %d colours", width, height,
             format_name(info->format), out_w, out_h, colours);
    set_conversion(index, temporary_files[index], report);
    record->mode = (int16_t)mode;
}

// What the open file holds, from its first bytes; -1 when it is left to
// the writer (too short to be a picture).
static int look_at(FILE *file, long *bytes, const char **found) {
    uint8_t head[HEAD_SIZE];
    size_t got = fread(head, 1, sizeof head, file);
    bool measured = fseek(file, 0, SEEK_END) == 0;
    *bytes = measured ? ftell(file) : -1;
    if (*bytes < MIN_PICTURE_LENGTH) return -1;
    return picture_format_of(head, got, found);
}

// Looks at, checks and converts picture index through one open of its file,
// so that a file swapped meanwhile is never decoded unchecked. A file that
// does not open is left to the writer, which reports it as the DOS maker does.
static void convert_file(int index) {
    FILE *file = fopen(picture_files[index], "rb");
    if (!file) return;
    long bytes = 0;
    const char *found = 0;
    int format = look_at(file, &bytes, &found);
    // Data of no known kind is left to the GIF check, which refuses it as
    // the page does.
    if (format < 0 || (format == FORMAT_GIF && !asked.all) || (format == FORMAT_COUNT && !found)) {
        fclose(file);
        return;
    }
    char cause[CAUSE_LENGTH];
    if (format == FORMAT_COUNT) {
        snprintf(cause, sizeof cause, "%s, " NOT_A_PICTURE_READ, found);
        refuse(index, cause);
    }
    picture_info info;
    info.format = format;
    info.width = info.height = 1;
    info.whole = false;
    check_limits(index, &info, bytes);
    if (!steps_for(index)->probe_picture(file, &info, cause)) refuse(index, cause);
    check_limits(index, &info, bytes);
    convert_picture(index, file, &info);
    fclose(file);
}

void convert_pictures() {
    static bool registered = false;
    if (!registered) atexit(remove_temporary_files);
    registered = true;
    for (int i = 0; i < tail.count && i < MAX_PICTURES; i++)
        convert_file(i);
}
