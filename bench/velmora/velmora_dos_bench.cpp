// VMBENCH LIST | SCROLL: VELMORA's two speed figures in DOS, timed with the
// BIOS tick count (18.2 a second of emulated time under DOSBox at a fixed
// cycle count).
//   LIST: builds the file list of the current folder again and again for at
//         least 5 seconds; prints the entries and the time of one build.
//   SCROLL: the text view over a 1000-line picture with Down held in the key
//         table (no handler needed) for 5 seconds; prints lines scrolled a
//         second and lines a pass (one pass is one displayed frame).
#include "file_list.h"
#include "keyboard_handler.h"
#include "pc/libc.h"
#include "text_view.h"
#include "virtual_screen.h"

enum { TICKS_PER_RUN = 91, LINES = 1000 };  // 91 ticks: 5.0 s

static const double TICKS_PER_SECOND = 18.2065;

// Waits for the tick count to change and returns the new count.
static uint32_t next_tick() {
    uint32_t start = bios_ticks();
    while (bios_ticks() == start) {}
    return bios_ticks();
}

static int bench_list() {
    uint32_t start = next_tick(), ticks;
    long builds = 0;
    do {
        build_file_list();
        builds++;
        ticks = bios_ticks() - start;
    } while (ticks < TICKS_PER_RUN);
    printf("file list: %d entries, %ld builds in %lu ticks: %ld.%02ld ms a build\n",
           (int)files.count, builds, (unsigned long)ticks,
           (long)(ticks * 1000 / TICKS_PER_SECOND / builds),
           (long)(ticks * 100000 / TICKS_PER_SECOND / builds) % 100);
    return 0;
}

static int bench_scroll() {
    if (!allocate_virtual_screen()) return 8;
    clear_virtual_screen();
    for (int line = 1; line <= LINES; line++)
        store_cell((uint8_t)('0' + line % 10), (int16_t)line, 1, 0x07);
    vscreen.line_count = LINES;
    text_view_top = VIEW_TOP_START;
    text_view_open();
    key_state[SCAN_DOWN] = 1;
    uint32_t start = next_tick(), ticks;
    long passes = 0;
    do {
        text_view_pass();
        passes++;
        ticks = bios_ticks() - start;
    } while (ticks < TICKS_PER_RUN && text_view_top < LINES - 2 * VS_SCREEN_LINES);
    long lines = text_view_top - VIEW_TOP_START;
    long per_second_x10 = (long)(lines * TICKS_PER_SECOND * 10 / ticks);
    printf("scroll: %ld lines in %ld passes and %lu ticks: %ld.%ld lines a second, %ld.%02ld "
           "lines a pass\n",
           lines, passes, (unsigned long)ticks, per_second_x10 / 10, per_second_x10 % 10,
           lines / passes, lines * 100 / passes % 100);
    free_virtual_screen();
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "LIST") == 0) return bench_list();
    if (argc == 2 && strcmp(argv[1], "SCROLL") == 0) return bench_scroll();
    printf("usage: VMBENCH LIST | SCROLL\n");
    return 1;
}
