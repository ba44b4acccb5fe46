// Times one present of a 1024x768 screen on a display (sdl or term), every
// frame different so that nothing can be skipped. Not a test: prints the
// mean and slowest frame after the display is closed.
// Usage: present_bench sdl|term [frames]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pc/host/board.h"
#include "pc/host/display/display_backend.h"
#include "pc/pc_names.h"

enum { WIDTH = 1024, HEIGHT = 768 };

int main(int argc, char **argv) {
    const display_backend *backend =
        argc > 1 && strcmp(argv[1], "term") == 0 ? &TERM_DISPLAY : &SDL_DISPLAY;
    int frames = argc > 2 ? atoi(argv[2]) : 60;
    board_reset("adapter=vesa display=none");
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.ax = VESA_SET_MODE;
    r.bx = VESA_MODE_1024X768;
    call_interrupt(INT_VIDEO, &r);
    for (int i = 0; i < 256; i++) {
        uint8_t rgb[3] = {(uint8_t)(i & 63), (uint8_t)((i >> 2) & 63), (uint8_t)(63 - (i & 63))};
        port_out(0x3C8, (uint8_t)i);
        for (uint8_t c : rgb)
            port_out(0x3C9, c);
    }
    if (!backend->open(&DISPLAY_EVENTS)) {
        fprintf(stderr, "display %s cannot run here\n", backend->name);
        return 77;
    }
    uint64_t total = 0, slowest = 0;
    for (int frame = 0; frame < frames; frame++) {
        uint8_t *memory = board_video_memory();
        for (int y = 0; y < HEIGHT; y++)
            for (int x = 0; x < WIDTH; x++)
                memory[y * WIDTH + x] = (uint8_t)(x / 4 + y / 3 + frame * 7);
        screen_view view;
        rgb_palette palette;
        video_screen_view(&view);
        video_palette_rgb(palette);
        uint64_t start = DISPLAY_EVENTS.clock_ns();
        backend->present(&view, palette);
        uint64_t took = DISPLAY_EVENTS.clock_ns() - start;
        total += took;
        slowest = took > slowest ? took : slowest;
        backend->pump(0);
    }
    backend->close();
    printf("%s: %dx%d present, %d frames: mean %.2f ms, slowest %.2f ms\n", backend->name, WIDTH,
           HEIGHT, frames, total / 1e6 / frames, slowest / 1e6);
    return 0;
}
