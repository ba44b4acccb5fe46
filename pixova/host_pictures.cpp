// The host maker's look at its pictures (see host_pictures.h).
#include "host_pictures.h"

#include "causes.h"
#include "container.h"
#include "convert/convert.h"
#include "converted.h"
#include "pc/libc.h"
#include "pixova.h"
#include "text_helpers.h"

enum {
    MIN_PICTURE_LENGTH = 10,  // the writer refuses shorter files itself
    SIGNATURE_SIZE = 3,
    VERSION_SIZE = 3,
    SCREEN_DESCRIPTOR_SIZE = 7,
    IMAGE_DESCRIPTOR_SIZE = 9,
    SCREEN_FLAGS_AT = 4,  // within the screen descriptor
    IMAGE_FLAGS_AT = 8,   // within the image descriptor
    FLAG_TABLE_PRESENT = 0x80,
    TABLE_SIZE_BITS = 0x07,
    BLOCK_IMAGE = 0x2C,
    BLOCK_EXTENSION = 0x21,
    BLOCK_TRAILER = 0x3B,
    CAUSE_SIZE = 128,
};

// Skips n bytes that must all be there.
static bool skip(FILE *file, long n) {
    if (n == 0) return true;
    if (fseek(file, n - 1, SEEK_CUR) != 0) return false;
    return fgetc(file) != EOF;
}

// A colour table of 2^(bits+1) entries of three bytes follows when the flag
// says so.
static bool skip_colour_table(FILE *file, int flags) {
    if (!(flags & FLAG_TABLE_PRESENT)) return true;
    return skip(file, 3L << ((flags & TABLE_SIZE_BITS) + 1));
}

// Data sub-blocks: a length byte and that many bytes, up to a length of 0.
static bool skip_sub_blocks(FILE *file) {
    for (;;) {
        int length = fgetc(file);
        if (length == EOF) return false;
        if (length == 0) return true;
        if (!skip(file, length)) return false;
    }
}

// An image: its descriptor, local colour table, code size byte and data.
static bool skip_image(FILE *file) {
    uint8_t descriptor[IMAGE_DESCRIPTOR_SIZE];
    if (fread(descriptor, 1, sizeof descriptor, file) != sizeof descriptor) return false;
    if (!skip_colour_table(file, descriptor[IMAGE_FLAGS_AT])) return false;
    return fgetc(file) != EOF && skip_sub_blocks(file);
}

// The number of images the decoder reaches, walking the blocks as it does
// (extensions skipped, the trailer or the end of the file ends the stream,
// an unknown block breaks it); -1 when the file is no GIF stream: no "GIF"
// signature, or a screen descriptor or global colour table cut off. An
// image whose data breaks off still counts: the program draws what it can.
static int count_images(FILE *file) {
    uint8_t header[SIGNATURE_SIZE + VERSION_SIZE + SCREEN_DESCRIPTOR_SIZE];
    if (fread(header, 1, sizeof header, file) != sizeof header ||
        memcmp(header, "GIF", SIGNATURE_SIZE) != 0)
        return -1;
    if (!skip_colour_table(file, header[SIGNATURE_SIZE + VERSION_SIZE + SCREEN_FLAGS_AT]))
        return -1;
    int images = 0;
    for (;;) {
        int introducer = fgetc(file);
        if (introducer == BLOCK_IMAGE) {
            images++;
            if (!skip_image(file)) return images;
        } else if (introducer == BLOCK_EXTENSION) {
            if (fgetc(file) == EOF || !skip_sub_blocks(file)) return images;
        } else {
            return images;
        }
    }
}

// Where the maker converts pictures, /convert makes an animation its first
// frame.
#ifdef PIXOVA_CONVERTS
#define CONVERT_HINT " (/convert shows its first frame)"
#else
#define CONVERT_HINT ""
#endif

// A picture that shows nothing is refused; an animation is pointed out.
static void check_picture(int index) {
    FILE *file = fopen(picture_source(index), "rb");
    if (!file) return;
    bool long_enough = fseek(file, 0, SEEK_END) == 0 && ftell(file) >= MIN_PICTURE_LENGTH;
    int images = long_enough && fseek(file, 0, SEEK_SET) == 0 ? count_images(file) : 1;
    fclose(file);
    const char *name = shown_picture_name(index);
    if (images <= 0) {
        tell_cause(name, images < 0 ? NOT_A_PICTURE_READ : "a GIF without an image");
        exit(EXIT_FAILURE_CODE);
    }
    if (images > 1) {
        char cause[CAUSE_SIZE];
        snprintf(cause, sizeof cause,
                 "an animation of %d images; the program draws them one over another%s", images,
                 CONVERT_HINT);
        tell_cause(name, cause);
    }
}

void check_pictures() {
    for (int i = 0; i < tail.count && i < MAX_PICTURES; i++)
        check_picture(i);
}
