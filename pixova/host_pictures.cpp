// The host maker's look at its pictures (see host_pictures.h): the
// decoder's own walk of the stream, drawing nothing.
#include "host_pictures.h"

#include "causes.h"
#include "container.h"
#include "convert/convert.h"
#include "converted.h"
#include "gif.h"
#include "pc/libc.h"
#include "pixova.h"
#include "text_helpers.h"

enum {
    MIN_PICTURE_LENGTH = 10,  // the writer refuses shorter files itself
    CAUSE_SIZE = 160,
    WHERE_SIZE = 64,
};

// How each fault breaks the stream, said after the byte it shows at.
static const char *const fault_texts[] = {
    "",                                         // GIF_FAULT_NONE
    "the file ends there",                      // GIF_FAULT_TRUNCATED
    "a byte that begins no block",              // GIF_FAULT_UNKNOWN_BLOCK
    "a code size outside 2 to 11",              // GIF_FAULT_CODE_SIZE
    "a code outside the string table",          // GIF_FAULT_BAD_CODE
    "the image data ends before its end code",  // GIF_FAULT_NO_END_CODE
};
static_assert(sizeof fault_texts / sizeof *fault_texts == GIF_FAULT_NO_END_CODE + 1,
              "a text for every fault");

// Where in the picture a fault lies: after an image, in an image's
// descriptor, or in its data after the rows decoded before it (all of them,
// where the data goes on past the image).
static void describe_place(const gif_report &report, char *where, size_t size) {
    unsigned long image = report.images;
    if (report.place == GIF_IN_BLOCKS) {
        snprintf(where, size, "after image %lu", image);
    } else if (report.place != GIF_IN_DATA) {
        snprintf(where, size, "in the descriptor of image %lu", image);
    } else {
        uint32_t rows = report.width ? report.pixels / report.width : 0;
        if (rows >= report.height)
            snprintf(where, size, "in image %lu after all its %u rows", image, report.height);
        else
            snprintf(where, size, "in image %lu after %lu of %u rows", image, (unsigned long)rows,
                     report.height);
    }
}

// Says which picture is damaged, where and how; the program is written all
// the same and draws what comes before the fault.
static void tell_damage(const char *name, const gif_report &report) {
    char where[WHERE_SIZE], cause[CAUSE_SIZE];
    describe_place(report, where, sizeof where);
    snprintf(cause, sizeof cause,
             "damaged at byte %ld, %s: %s; the program shows what comes before it", (long)report.at,
             where, fault_texts[report.fault]);
    tell_cause(name, cause);
}

// Where the maker converts pictures, /convert makes an animation its first
// frame.
#ifdef PIXOVA_CONVERTS
#define CONVERT_HINT " (/convert shows its first frame)"
#else
#define CONVERT_HINT ""
#endif

// A picture that shows nothing is refused: no GIF stream (no signature, or
// a header cut off) or no image; a damaged one and an animation are pointed
// out.
static void check_picture(int index) {
    const char *path = picture_source(index);
    FILE *file = fopen(path, "rb");
    if (!file) return;
    bool long_enough = fseek(file, 0, SEEK_END) == 0 && ftell(file) >= MIN_PICTURE_LENGTH;
    fclose(file);
    if (!long_enough) return;
    gif_report report;
    int16_t result = gif_check(path, &report);
    if (result != GIF_OK && result != GIF_ERR_DATA && result != GIF_ERR_NOT_GIF) return;
    const char *name = shown_picture_name(index);
    bool no_stream = result == GIF_ERR_NOT_GIF || report.place == GIF_IN_HEADER;
    if (no_stream || report.images == 0) {
        tell_cause(name, no_stream ? NOT_A_PICTURE_READ : "a GIF without an image");
        exit(EXIT_FAILURE_CODE);
    }
    if (report.fault != GIF_FAULT_NONE) tell_damage(name, report);
    if (report.images > 1) {
        char cause[CAUSE_SIZE];
        snprintf(cause, sizeof cause,
                 "an animation of %lu images; the program draws them one over another%s",
                 (unsigned long)report.images, CONVERT_HINT);
        tell_cause(name, cause);
    }
}

void check_pictures() {
    for (int i = 0; i < tail.count && i < MAX_PICTURES; i++)
        check_picture(i);
}
