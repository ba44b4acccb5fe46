// Showing one picture of the picture table: choose and set its graphics mode,
// decode it from the program's own file, and wait for the key that ends it.
#include "container.h"
#include "gif.h"
#include "graphics.h"
#include "pc/pc.h"
#include "pixova.h"
#include "viewer.h"

#define MSG_NO_GRAPHICS "Can't initialize VGA graphics!"
#define MSG_NOT_GIF "Not a GIF type file!  Corrupted program."
#define MSG_NO_DECODE_MEMORY "No memory available to decode GIF!"

enum {
    DOS_DIRECT_CONSOLE = 0x06,  // DL = FFh: read a waiting character, ZF set if none
    DIRECT_INPUT = 0xFF,
    MESSAGE_SIZE = 120,
};

// The smallest mode whose screen is as high as the picture; above the last
// row of the table, the largest mode.
static const struct {
    uint16_t max_height;
    int16_t mode;
} modes_by_height[] = {{200, 0}, {400, 1}, {480, 2}, {600, 3}, {1024, 4}};
static const int16_t TALLEST_MODE = 5;

int16_t mode_for_height(uint16_t height) {
    for (const auto &row : modes_by_height)
        if (height <= row.max_height) return row.mode;
    return TALLEST_MODE;
}

static void report_decode_failure(int16_t result) {
    static char message[MESSAGE_SIZE];
    switch (result) {
    case GIF_ERR_NOT_GIF: fatal_error(MSG_NOT_GIF);
    case GIF_ERR_MEMORY: fatal_error(MSG_NO_DECODE_MEMORY);
    case GIF_ERR_OPEN:
        snprintf(message, sizeof message, "Can't open file %s", own_path);
        fatal_error(message);
    default: break;  // a complete or broken-off picture stays on the screen
    }
}

// One character code from the DOS console, without echo, once one waits; an
// extended key gives 0 first and its scan code on the next read.
static uint16_t read_key() {
    for (;;) {
        cpu_regs r = {};
        r.ah = DOS_DIRECT_CONSOLE;
        r.dl = DIRECT_INPUT;
        call_interrupt(INT_DOS, &r);
        if (!(r.flags & CPU_ZERO_FLAG)) return r.al;
    }
}

// Any key ends a picture whose stop key is 0; otherwise only its own stop key
// or the slideshow's. When neither is a key code (above 255), nothing could
// end the picture: Escape ends it then.
static uint16_t wait_for_stop_key(const picture_record *record) {
    uint16_t own = record->stopkey;
    if (own > HIGHEST_KEY_CODE && tail.stopkey > HIGHEST_KEY_CODE) own = ESCAPE_KEY;
    for (;;) {
        uint16_t key = read_key();
        if (own == 0 || key == own || key == tail.stopkey) return key;
    }
}

// A header that cannot be probed leaves the height 0, so the smallest mode is
// set and the decoder then reports what is wrong with the picture.
uint16_t show_picture(int16_t index) {
    if (index < 0) index = 0;
    if (index > tail.count - 1) index = tail.count - 1;
    picture_record *record = &picture_table[index];
    uint16_t width = 0, height = 0;
    gif_probe(own_path, &width, &height, record->offset);
    int16_t mode = record->mode != MODE_BY_HEIGHT ? record->mode : mode_for_height(height);
    if (set_graphics_mode(mode) == -1) fatal_error(MSG_NO_GRAPHICS);
    graphics_active = 1;
    record->mode = get_current_mode();
    report_decode_failure(
        gif_decode(own_path, GIF_CENTRE, GIF_CENTRE, record->offset, (int16_t)record->autoscale));
    return wait_for_stop_key(record);
}
