// Frames drawn one at a time and written as they are drawn, so that an
// animation never holds more than one frame's pixels beside the still.
#include "animation.h"

#include <string.h>

enum {
    BLINK_PHASE_FRAMES = 16,  // the VGA's blink: 16 frames shown, 16 hidden, at 70 a second
    VGA_FRAME_RATE = 70,
    MS = 1000,
    LAST_SCREEN_HOLD_MS = 2000,  // before the animation starts again
    MIN_DELAY_MS = 20,           // readers show shorter frames slower, not faster
    MAX_DELAY_MS = 65535,
    BITS_PER_BYTE_ON_LINE = 10,  // a start bit, 8 data bits, a stop bit
};

// Whether the two pictures' pixels differ.
static bool pictures_differ(const picture *a, const picture *b) {
    return a->height != b->height || a->pitch != b->pitch ||
           memcmp(a->rows, b->rows, a->pitch * (size_t)a->height) != 0;
}

// Whether the blink shows: the still drawn in the blink's hidden phase
// differs from it.
static animation_result blink_shows(const canvas *still, const picture *p, const draw_options *o,
                                    bool *shows) {
    draw_options hidden = *o;
    hidden.blink_hidden = true;
    picture q;
    draw_result drawn = picture_draw(still, &hidden, &q);
    *shows = drawn == DRAW_OK && pictures_differ(p, &q);
    picture_free(&q);
    return drawn == DRAW_NO_MEMORY ? ANIMATION_NO_MEMORY : ANIMATION_OK;
}

bool animation_even_out(canvas *still, art_frames *screens) {
    uint32_t lines = still->lines;
    for (uint32_t i = 0; i < screens->count; i++)
        if (screens->list[i].screen.lines > lines) lines = screens->list[i].screen.lines;
    if (screens->count > 0 && !canvas_grow(still, lines)) return false;
    for (uint32_t i = 0; i < screens->count; i++) {
        canvas *screen = &screens->list[i].screen;
        if (still->cell_colours != nullptr && screen->cell_colours == nullptr &&
            !canvas_use_cell_colours(screen))
            return false;
        screen->true_colour = still->true_colour;
        if (!canvas_grow(screen, lines)) return false;
    }
    return true;
}

animation_result animation_plan(const canvas *still, const picture *p, const art_frames *screens,
                                size_t art_end, uint32_t baud, const draw_options *o,
                                animation *a) {
    memset(a, 0, sizeof *a);
    a->still = still, a->screens = screens, a->art_end = art_end, a->baud = baud, a->draw = *o;
    if (screens->out_of_memory) return ANIMATION_NO_MEMORY;
    if (screens->too_many_frames) return ANIMATION_TOO_MANY_SCREENS;
    if (screens->too_many_cells) return ANIMATION_TOO_MANY_CELLS;
    bool blinks = false;
    if (screens->count > 0) {
        a->kind = MOTION_SCREENS;
        a->frame_count = screens->count + 1;
    } else if (blink_shows(still, p, o, &blinks) == ANIMATION_NO_MEMORY) {
        return ANIMATION_NO_MEMORY;
    } else {
        a->kind = blinks ? MOTION_BLINK : MOTION_NONE;
        a->frame_count = blinks ? 2 : 1;
    }
    uint64_t pixels = (uint64_t)p->width * (uint64_t)p->height * a->frame_count;
    return pixels > ANIMATION_MAX_PIXELS ? ANIMATION_TOO_MANY_PIXELS : ANIMATION_OK;
}

// How long a screen stays: the time the bytes of the next take to arrive.
static uint16_t screen_delay_ms(size_t bytes, uint32_t baud) {
    uint64_t ms = (uint64_t)bytes * BITS_PER_BYTE_ON_LINE * MS / baud;
    if (ms < MIN_DELAY_MS) return MIN_DELAY_MS;
    return (uint16_t)(ms > MAX_DELAY_MS ? (uint64_t)MAX_DELAY_MS : ms);
}

// Draws a screen and writes it as the next frame; its size and colours
// must be the still's, which the header carries.
static bool write_screen(png_animation *png, const canvas *screen, const draw_options *o,
                         const picture *p, uint16_t delay_numerator, uint16_t delay_denominator) {
    picture q;
    bool ok = picture_draw(screen, o, &q) == DRAW_OK && q.bits == p->bits &&
              q.colours == p->colours && q.width == p->width && q.height == p->height &&
              memcmp(q.palette, p->palette, sizeof p->palette) == 0;
    png_packed_picture frame = picture_as_png(&q, nullptr, 0);
    ok = ok && png_write_frame(png, &frame, delay_numerator, delay_denominator);
    picture_free(&q);
    return ok;
}

bool animation_write(FILE *out, const animation *a, const picture *p, const png_text_chunk *texts,
                     int count) {
    png_animation png;
    png_packed_picture still = picture_as_png(p, texts, count);
    if (a->kind == MOTION_NONE) return png_write_packed(out, &still);
    bool ok = png_begin_animation(&png, out, &still, a->frame_count);
    if (a->kind == MOTION_BLINK) {
        ok = ok && png_write_frame(&png, &still, BLINK_PHASE_FRAMES, VGA_FRAME_RATE);
        draw_options hidden = a->draw;
        hidden.blink_hidden = true;
        ok = ok && write_screen(&png, a->still, &hidden, p, BLINK_PHASE_FRAMES, VGA_FRAME_RATE);
        return ok && png_end_animation(&png);
    }
    ok = ok && png_write_default_picture(&png, &still);
    const art_frames *screens = a->screens;
    for (uint32_t i = 0; ok && i < screens->count; i++) {
        size_t next = i + 1 < screens->count ? screens->list[i + 1].offset : a->art_end;
        size_t bytes = next > screens->list[i].offset ? next - screens->list[i].offset : 0;
        ok = write_screen(&png, &screens->list[i].screen, &a->draw, p,
                          screen_delay_ms(bytes, a->baud), MS);
    }
    ok = ok && png_write_frame(&png, &still, LAST_SCREEN_HOLD_MS, MS);
    return ok && png_end_animation(&png);
}
