// GFXDIAG: the graphics layer's diagnostic, built for DOS and for the board.
//   GFXDIAG n [INFO]        sets mode n, draws the test pattern with put_row,
//                           writes the screen and adapter record to INFO
//                           (default GFXDIAG.TXT) and exits in that mode
//                           with the window back at position 0.
//   GFXDIAG S DUMP [INFO]   saves all video memory to DUMP, window by
//                           window, with the adapter record INFO names (the
//                           draw run's; detection again in a graphics mode
//                           need not find the same chipset).
//   GFXDIAG n INFO DUMP     both in one run (the board forgets between runs).
//   GFXDIAG S DUMP INFO DAC also saves the 256 DAC registers (768 bytes) to DAC.
// Pixel (x, y) of the pattern is diag_pattern(x, y); the rows cross every
// 64 KiB boundary of the screen, so a wrong bank or pitch shows in the dump.
#include "adapter.h"
#include "graphics.h"
#include "pc/libc.h"
#include "pc/pc.h"

enum {
    ROW_MAX = 1280,
    DUMP_CHUNK = 4096,
    WINDOW_BYTES = 0x10000,
    EXIT_DIAG_OK = 0,
    EXIT_DIAG_FAILED = 1,
    EXIT_DIAG_USAGE = 2,
    DAC_BYTES = 768,
};

static uint8_t row[ROW_MAX];
static uint8_t chunk[DUMP_CHUNK];

// The colour of pixel (x, y): changes along both axes and between 256-pixel
// stretches, and is never 0 (the colour of cleared memory).
static uint8_t diag_pattern(uint16_t x, uint16_t y) {
    return (uint8_t)(1 + (x + 3u * y + 5u * (x >> 8)) % 255);
}

static void draw_pattern() {
    uint16_t width = (uint16_t)(get_max_x() + 1);
    uint16_t height = (uint16_t)(get_max_y() + 1);
    if (width > ROW_MAX) width = ROW_MAX;
    for (uint16_t y = 0; y < height; y++) {
        for (uint16_t x = 0; x < width; x++)
            row[x] = diag_pattern(x, y);
        put_row(0, y, width, row);
    }
}

// Takes memory size, granularity and window routine from an info file.
static bool read_adapter_record(const char *name) {
    FILE *in = fopen(name, "rb");
    if (!in) return false;
    char line[100];
    unsigned long flags = 0, memory = 0;
    unsigned granularity = 0, window = 0;
    int result = 0;
    bool found = false;
    while (fgets(line, sizeof line, in))
        if (sscanf(line, "result %d flags %lx memory %lu granularity %u window %u", &result, &flags,
                   &memory, &granularity, &window) == 5)
            found = true;
    fclose(in);
    if (!found || granularity == 0 || window >= WINDOW_ROUTINES) return false;
    adapter.done = true;
    adapter.result = (int16_t)result;
    adapter.flags = flags;
    adapter.memory_kib = memory;
    adapter.granularity_kib = (uint16_t)granularity;
    adapter.window = (window_routine)window;
    return true;
}

static bool write_info(const char *name, int16_t mode) {
    FILE *out = fopen(name, "wb");
    if (!out) return false;
    fprintf(out, "mode %d width %d height %d pitch %d\n", mode, get_max_x() + 1, get_max_y() + 1,
            screen.pitch);
    fprintf(out, "result %d flags %lx memory %lu granularity %u window %u\n", adapter.result,
            (unsigned long)adapter.flags, (unsigned long)adapter.memory_kib,
            adapter.granularity_kib, adapter.window);
    return fclose(out) == 0;
}

// A later run finds the VESA mode in force and its window granularity, as
// the mode set recorded it.
static void read_vesa_granularity() {
    static uint8_t info[256];
    cpu_regs r = {};
    r.ax = 0x4F03;  // current VESA mode in BX
    call_interrupt(INT_VIDEO, &r);
    uint16_t mode = r.bx;
    r = cpu_regs{};
    r.ax = 0x4F01;  // mode information
    r.cx = mode;
    far_ptr buffer = far_address_of(info);
    r.es = buffer.seg;
    r.di = buffer.off;
    call_interrupt(INT_VIDEO, &r);
    if (r.ax == 0x004F) vesa_granularity_kib = (uint16_t)(info[4] | info[5] << 8);
}

// Saves memory / granularity windows of granularity KiB each, as the memory
// clear walks them; with the VESA routine the mode's granularity applies.
static bool dump_memory(const char *name) {
    FILE *out = fopen(name, "wb");
    if (!out) return false;
    uint32_t windows = adapter.memory_kib / WINDOW_KIB;
    bool ok = true;
    for (uint32_t bank = 0; bank < windows && ok; bank++) {
        select_window((uint16_t)(bank * WINDOW_KIB / adapter.granularity_kib));
        for (uint32_t off = 0; off < WINDOW_BYTES && ok; off += DUMP_CHUNK) {
            far_read(chunk, VIDEO_SEGMENT, (uint16_t)off, DUMP_CHUNK);
            ok = fwrite(chunk, 1, DUMP_CHUNK, out) == DUMP_CHUNK;
        }
    }
    return fclose(out) == 0 && ok;
}

// The DAC colour registers, read from register 0 on through the data port.
static bool dump_dac(const char *name) {
    FILE *out = fopen(name, "wb");
    if (!out) return false;
    port_out(DAC_READ_INDEX, 0);
    for (int i = 0; i < DAC_BYTES; i++)
        chunk[i] = port_in(DAC_DATA);
    bool ok = fwrite(chunk, 1, DAC_BYTES, out) == DAC_BYTES;
    return fclose(out) == 0 && ok;
}

int main(int argc, char **argv) {
    if (argc < 2) return EXIT_DIAG_USAGE;
    if (argv[1][0] == 'S' || argv[1][0] == 's') {
        if (argc < 3 || argc > 5) return EXIT_DIAG_USAGE;
        if (argc >= 4) {
            if (!read_adapter_record(argv[3])) return EXIT_DIAG_FAILED;
        } else {
            detect_adapter();
        }
        if (adapter.flags & CHIP_VESA) read_vesa_granularity();
        bool ok = dump_memory(argv[2]) && (argc < 5 || dump_dac(argv[4]));
        return ok ? EXIT_DIAG_OK : EXIT_DIAG_FAILED;
    }
    int16_t mode = set_graphics_mode((int16_t)atoi(argv[1]));
    if (mode >= 0) draw_pattern();
    select_window(0);  // as the mode set left it, so that a later run detects alike
    if (!write_info(argc > 2 ? argv[2] : "GFXDIAG.TXT", mode)) return EXIT_DIAG_FAILED;
    if (argc > 3 && !dump_memory(argv[3])) return EXIT_DIAG_FAILED;
    return mode >= 0 ? EXIT_DIAG_OK : EXIT_DIAG_FAILED;
}
