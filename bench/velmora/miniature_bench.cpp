// MINIBNCH [PASSES]: times VELMORA's miniature views under DOS with the
// PIT. A 1000-line picture of varied cells is put in the virtual screen;
// each view then runs PASSES passes with Down held (set in the key state
// table, not typed, so that runs repeat exactly). The PIT runs in mode 2 with the full divisor, so the
// BIOS tick stays 18.2 Hz and tick count and counter together give time in
// PIT cycles (1193182 Hz). Prints the time of one redraw of each view (for
// 320x200 the frame build and the 64000-byte copy, without the retrace
// wait), then per view the time of the first pass (mode set and the first
// redraw) and of the passes that follow, each of which scrolls and redraws
// once. Under DOSBox at a fixed cycle count:
//   tests/dos/run_dos.sh -o OUT -c 20000 -T build/dos build/dos/MINIBNCH.EXE 40
#include <stdio.h>
#include <stdlib.h>

#include "keyboard_handler.h"
#include "miniature_view.h"
#include "pc/pc.h"
#include "virtual_screen.h"

enum : uint16_t {
    PIT_CHANNEL_0 = 0x40,
    PIT_COMMAND = 0x43,
    PIT_LATCH_0 = 0x00,
    PIT_MODE_2 = 0x34,  // channel 0, low then high byte, rate generator
    PIT_MODE_3 = 0x36,  // the BIOS's square wave
    PIC_READ_IRR = 0x0A,
    DEFAULT_PASSES = 40,
    REDRAWS = 10,
    FRAME_BYTES = 64000,
    FRAME_PARAGRAPHS = FRAME_BYTES / 16,
    MAX_PASSES = 200,
};

static void pit_mode(uint8_t mode) {
    disable_interrupts();
    port_out(PIT_COMMAND, mode);
    port_out(PIT_CHANNEL_0, 0);
    port_out(PIT_CHANNEL_0, 0);
    enable_interrupts();
}

// PIT cycles since midnight (low 32 bits). When the counter has wrapped but
// the timer interrupt waits behind our cli, the tick is not counted yet.
static uint32_t pit_now() {
    disable_interrupts();
    port_out(PIT_COMMAND, PIT_LATCH_0);
    uint8_t low = port_in(PIT_CHANNEL_0);
    uint16_t count = (uint16_t)(low | port_in(PIT_CHANNEL_0) << 8);
    uint32_t ticks = (uint32_t)far_read_word(BDA_SEG, BDA_TIMER_TICKS) |
                     (uint32_t)far_read_word(BDA_SEG, BDA_TIMER_TICKS + 2) << 16;
    port_out(PIC_COMMAND, PIC_READ_IRR);
    bool pending = port_in(PIC_COMMAND) & 1;
    enable_interrupts();
    if (pending && count > 0x8000) ticks++;
    return ticks * 65536u + (uint16_t)(0u - count);
}

// Varied cells: every character and attribute, from a fixed seed.
static void fill_picture() {
    uint32_t seed = 2024;
    clear_virtual_screen();
    for (int line = 1; line <= VS_LINES; line++)
        for (int column = 1; column <= VS_COLUMNS; column++) {
            seed = seed * 1103515245u + 12345u;
            store_cell((uint8_t)(seed >> 16), (int16_t)line, (int16_t)column,
                       (uint8_t)(seed >> 24));
        }
    vscreen.line_count = VS_LINES;
}

// Microseconds from PIT cycles (838.1 ns each), in 32 bits.
static uint32_t micros(uint32_t cycles) { return cycles / 1000 * 838 + cycles % 1000 * 838 / 1000; }

struct view_times {
    uint32_t first_us, per_pass_us;
};

// The first pass (mode set, first redraw, first step down), then passes
// that each redraw once and step down again.
static view_times time_view(int kind, int passes) {
    miniature_view view;
    uint32_t start = pit_now();
    if (!open_miniature_view(&view, kind)) return view_times{0, 0};
    miniature_view_pass(&view);
    uint32_t first = pit_now();
    for (int i = 0; i < passes; i++)
        miniature_view_pass(&view);
    uint32_t end = pit_now();
    close_miniature_view(&view);
    return view_times{micros(first - start), micros(end - first) / (uint32_t)passes};
}

static void set_bios_mode(uint8_t mode) {
    cpu_regs r = {};
    r.al = mode;
    call_interrupt(INT_VIDEO, &r);
}

// Mean time of one redraw at REDRAWS positions ten lines apart.
static uint32_t time_redraws_320x200() {
    uint16_t frame = dos_alloc(FRAME_PARAGRAPHS);
    if (frame == 0) return 0;
    set_bios_mode(0x13);
    uint32_t start = pit_now();
    for (int i = 0; i < REDRAWS; i++) {
        draw_frame_320x200(frame, (int16_t)(i * 10));
        far_copy(VIDEO_SEGMENT, 0, frame, 0, FRAME_BYTES);
    }
    uint32_t cycles = pit_now() - start;
    dos_free(frame);
    return micros(cycles) / REDRAWS;
}

static uint32_t time_redraws_640x480() {
    set_bios_mode(0x12);
    uint32_t start = pit_now();
    for (int i = 0; i < REDRAWS; i++)
        draw_screen_640x480((int16_t)(i * 10));
    return micros(pit_now() - start) / REDRAWS;
}

static void report(const char *name, view_times t) {
    uint32_t fps10 = t.per_pass_us ? 10000000u / t.per_pass_us : 0;
    printf("%s: first pass %lu us, each scrolling pass %lu us (%lu.%lu passes a second)\n", name,
           (unsigned long)t.first_us, (unsigned long)t.per_pass_us, (unsigned long)(fps10 / 10),
           (unsigned long)(fps10 % 10));
}

int main(int argc, char **argv) {
    int passes = argc > 1 ? atoi(argv[1]) : DEFAULT_PASSES;
    if (passes < 1 || passes > MAX_PASSES) {
        printf("MINIBNCH [PASSES]: PASSES from 1 to %d\n", MAX_PASSES);
        return 2;
    }
    if (!allocate_virtual_screen()) {
        printf("not enough memory\n");
        return 1;
    }
    capture_font();
    build_density_table(DENSITY_THRESHOLD);
    fill_picture();
    key_state[SCAN_DOWN] = 1;
    pit_mode(PIT_MODE_2);
    uint32_t redraw_small = time_redraws_320x200();
    uint32_t redraw_large = time_redraws_640x480();
    view_times small = time_view(MINIATURE_320X200, passes);
    view_times large = time_view(MINIATURE_640X480, passes);
    pit_mode(PIT_MODE_3);
    free_virtual_screen();
    set_bios_mode(0x03);
    printf("one redraw: 320x200 %lu us (frame and copy), 640x480 %lu us\n",
           (unsigned long)redraw_small, (unsigned long)redraw_large);
    printf("%d passes with Down held\n", passes);
    report("320x200", small);
    report("640x480", large);
    return 0;
}
