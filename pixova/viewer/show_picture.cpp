// Showing one picture of the picture table: choose and set its graphics mode,
// decode it from the program's own file, and wait for the key that ends it.
#include "container.h"
#include "gif.h"
#include "graphics.h"
#include "pc/pc.h"
#include "pc/pc_names.h"
#include "pixova.h"
#include "viewer.h"

#define MSG_NO_GRAPHICS "Can't initialize VGA graphics!"
#define MSG_NOT_GIF "Not a GIF type file!  Corrupted program."
#define MSG_NO_DECODE_MEMORY "No memory available to decode GIF!"

enum {
    MESSAGE_SIZE = 120,
};

enum : uint32_t {
    TICKS_PER_1000_SECONDS = 18206,  // the BIOS counts 1193182 / 65536 a second
    TICKS_PER_DAY = 0x1800B0,        // where the BIOS count starts again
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

// One character code from the DOS console, without echo, if one waits; an
// extended key gives 0 first and its scan code on the next read.
static bool poll_key(uint16_t *key) {
    cpu_regs r = {};
    r.ah = DOS_DIRECT_IO;
    r.dl = DIRECT_IO_INPUT;
    call_interrupt(INT_DOS, &r);
    *key = r.al;
    return !(r.flags & CPU_ZERO_FLAG);
}

// The picture on the screen, and the key that ended it (NO_KEY while none).
static const picture_record *shown;
static uint16_t ending_key;

// Any key ends a picture whose stop key is 0; otherwise only its own stop key
// or the slideshow's. When neither is a key code (above 255), nothing could
// end the picture: Escape ends it then.
static bool key_ends_picture() {
    uint16_t own = shown->stopkey;
    if (own > HIGHEST_KEY_CODE && tail.stopkey > HIGHEST_KEY_CODE) own = ESCAPE_KEY;
    uint16_t key;
    if (!poll_key(&key) || !(own == 0 || key == own || key == tail.stopkey)) return false;
    ending_key = key;
    return true;
}

// Escape and the slideshow's stop key leave at once, without a fade out.
static bool leaves_at_once(uint16_t key) { return key == ESCAPE_KEY || key == tail.stopkey; }

// While a picture fades out it has already left: a key that leaves at once
// ends the fade; other keys are dropped.
static bool key_ends_fade_out() {
    uint16_t key;
    if (!poll_key(&key) || !leaves_at_once(key)) return false;
    ending_key = key;
    return true;
}

// The BIOS tick count; the high word read again guards against a carry
// between the two reads.
static uint32_t bios_ticks() {
    for (;;) {
        uint16_t high = far_read_word(BDA_SEG, BDA_TIMER_TICKS + 2);
        uint16_t low = far_read_word(BDA_SEG, BDA_TIMER_TICKS);
        if (far_read_word(BDA_SEG, BDA_TIMER_TICKS + 2) == high) return (uint32_t)high << 16 | low;
    }
}

// Waits for a key that ends the picture; with a delay, at most that many
// whole seconds of BIOS ticks (the count starts again at midnight).
static void wait_for_picture_end(int32_t delay_seconds) {
    if (delay_seconds <= 0) {
        while (!key_ends_picture()) {}
        return;
    }
    uint32_t ticks = (uint32_t)delay_seconds * TICKS_PER_1000_SECONDS / 1000;
    uint32_t start = bios_ticks();
    while (!key_ends_picture()) {
        uint32_t now = bios_ticks();
        if (now < start) now += TICKS_PER_DAY;
        if (now - start >= ticks) return;
    }
}

// How a picture comes onto the screen and leaves it, from its record: a
// dissolve needs mode 0 and memory for the picture beside the screen, else
// the picture fades in. A dissolve goes over the picture before when that
// was shown in mode 0 too.
enum arrival { ARRIVE_AT_ONCE, ARRIVE_FADING, ARRIVE_DISSOLVING };

static bool keeps_previous_screen(const picture_record *record, int16_t mode) {
    return record->dissolve && mode == 0 && graphics_active && get_current_mode() == 0;
}

static arrival prepare_arrival(const picture_record *record) {
    if (record->dissolve && begin_offscreen()) {
        hold_palette(false);
        return ARRIVE_DISSOLVING;
    }
    if (!record->fadein && !record->dissolve) return ARRIVE_AT_ONCE;
    hold_palette(true);
    return ARRIVE_FADING;
}

// A header that cannot be probed leaves the height 0, so the smallest mode is
// set and the decoder then reports what is wrong with the picture. A key
// during a fade in or dissolve ends the picture as in the key wait; Escape
// and the slideshow's stop key skip the fade out, so that the show ends at
// once.
uint16_t show_picture(int16_t index) {
    if (index < 0) index = 0;
    if (index > tail.count - 1) index = tail.count - 1;
    picture_record *record = &picture_table[index];
    uint16_t width = 0, height = 0;
    gif_probe(own_path, &width, &height, record->offset);
    int16_t mode = record->mode != MODE_BY_HEIGHT ? record->mode : mode_for_height(height);
    if (!keeps_previous_screen(record, mode)) {
        if (set_graphics_mode(mode) == -1) fatal_error(MSG_NO_GRAPHICS);
        graphics_active = 1;
    }
    record->mode = get_current_mode();
    arrival how = prepare_arrival(record);
    report_decode_failure(
        gif_decode(own_path, GIF_CENTRE, GIF_CENTRE, record->offset, (int16_t)record->autoscale));
    shown = record;
    ending_key = NO_KEY;
    bool arrived = how == ARRIVE_DISSOLVING ? dissolve_offscreen(key_ends_picture)
                   : how == ARRIVE_FADING   ? fade_in(key_ends_picture)
                                            : true;
    if (arrived) wait_for_picture_end(record->delay);
    if (record->fadeout && (ending_key == NO_KEY || !leaves_at_once(ending_key)))
        fade_out(key_ends_fade_out);
    return ending_key;
}
