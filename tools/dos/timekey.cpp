// TIMEKEY RESULT TICKS KEY PROGRAM [ARGUMENTS]: runs PROGRAM (a full file
// name) and, TICKS BIOS timer ticks (18.2 a second) after it starts, puts
// KEY into the BIOS keyboard buffer, as a user pressing it then would. KEY is
// a number, decimal or 0x hex: scan code << 8 | character. Writes the BIOS
// video mode after the program ended and its exit code, "MODE CODE", to
// RESULT.
#include <stdio.h>
#include <stdlib.h>

#include "dos_exec.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum { USER_TICK_VECTOR = 0x1C };

extern "C" {
void timekey_hook();
extern uint32_t timekey_previous;  // in the code segment, as the next two
extern uint16_t timekey_ticks;
extern uint16_t timekey_key;
}

static uint16_t code_segment() {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

static void set_tick_vector(uint32_t seg_off) {
    disable_interrupts();
    far_write_word(0, USER_TICK_VECTOR * 4, (uint16_t)seg_off);
    far_write_word(0, USER_TICK_VECTOR * 4 + 2, (uint16_t)(seg_off >> 16));
    enable_interrupts();
}

// The hook's variables are written before the vector points at it.
static void write_code_word(const void *at, uint16_t value) {
    far_write_word(code_segment(), (uint16_t)(uintptr_t)at, value);
}

int main(int argc, char **argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: TIMEKEY RESULT TICKS KEY PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    uint32_t previous = far_read_word(0, USER_TICK_VECTOR * 4) |
                        (uint32_t)far_read_word(0, USER_TICK_VECTOR * 4 + 2) << 16;
    write_code_word(&timekey_previous, (uint16_t)previous);
    write_code_word((const uint16_t *)&timekey_previous + 1, (uint16_t)(previous >> 16));
    write_code_word(&timekey_ticks, (uint16_t)strtoul(argv[2], NULL, 0));
    write_code_word(&timekey_key, (uint16_t)strtoul(argv[3], NULL, 0));
    set_tick_vector((uint32_t)code_segment() << 16 | (uint16_t)(uintptr_t)timekey_hook);
    int error;
    int code = run_program(argv[4], argc - 5, argv + 5, &error);
    set_tick_vector(previous);
    char mode[8];
    snprintf(mode, sizeof mode, "%u ", far_read_byte(BDA_SEG, BDA_VIDEO_MODE));
    return report_exec(argv[1], code, error, mode);
}
