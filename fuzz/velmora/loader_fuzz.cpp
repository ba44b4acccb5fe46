// Fuzz target for one loader (LOADER names it): the input is written to a
// file and loaded into the virtual screen. Besides crashes it catches any
// write outside the 40000 line bytes of the four banks: all conventional
// memory other than those bytes must come out of a load unchanged.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "art_loader.h"
#include "pc/host/board.h"
#include "tests/support/scratch_folder.h"
#include "virtual_screen.h"

#ifndef LOADER
#error "compile with -DLOADER=load_ansi_file or -DLOADER=load_plain_file"
#endif

enum : uint32_t {
    WATCH_START = 0x500,  // after the interrupt table and BIOS data area
    WATCH_END = 0xA0000,  // end of conventional memory
    CHUNK = 0x8000,
};

static uint8_t before[WATCH_END], after[WATCH_END];
// The input file, in a folder of its own so that resolving its DOS name
// reads a one-entry directory.
static const char path[] = "INPUT.ART";

static void read_memory(uint8_t *into) {
    for (uint32_t a = 0; a < WATCH_END; a += CHUNK)
        far_read(into + a, (uint16_t)(a >> 4), 0, CHUNK);
}

// The end of the bank line bytes that hold address a (a itself when none
// do); the gaps between them must not change.
static uint32_t bank_lines_end(uint32_t a) {
    for (int k = 0; k < VS_BANKS; k++) {
        uint32_t start = (uint32_t)vscreen.bank_seg[k] << 4;
        if (a >= start && a < start + VS_BANK_LINES_BYTES) return start + VS_BANK_LINES_BYTES;
    }
    return a;
}

// The start of the first bank's line bytes at or after address a.
static uint32_t next_bank_lines(uint32_t a) {
    uint32_t next = WATCH_END;
    for (int k = 0; k < VS_BANKS; k++) {
        uint32_t start = (uint32_t)vscreen.bank_seg[k] << 4;
        if (start >= a && start < next) next = start;
    }
    return next;
}

static void set_up() {
    board_reset("");
    if (!allocate_virtual_screen()) abort();
    static scratch_folder folder("velmora_fuzz_", true, memory_root());
    clear_virtual_screen();
    read_memory(before);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    FILE *file = fopen(path, "wb");
    if (file == NULL || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();
    LOADER(path);
    read_memory(after);
    for (uint32_t a = bank_lines_end(WATCH_START); a < WATCH_END;) {
        uint32_t end = next_bank_lines(a);
        if (memcmp(before + a, after + a, end - a) != 0) {
            fprintf(stderr, "load wrote outside the banks' lines in %05X..%05X\n", (unsigned)a,
                    (unsigned)end);
            abort();
        }
        a = bank_lines_end(end);
    }
    if (vscreen.line_count < 0) abort();  // it only ever rises from 0
    return 0;
}
