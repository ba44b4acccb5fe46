// PITTIME [/P SAMPLES] RESULT PROGRAM [ARGUMENTS]: runs the program (a full
// file name) through DOS EXEC between two readings of the timer and writes
// "PIT_CLOCKS EXIT_CODE" to RESULT. Under an emulator with a fixed number of
// instructions per millisecond, PIT_CLOCKS / 1193182 seconds is a count of
// instructions that does not depend on the host.
// With /P, the timer interrupts 64 times as often while the program runs and
// each interrupt records the CS:IP it stopped; SAMPLES then holds our own CS
// (one word), then the samples (IP, CS words). The BIOS clock keeps its rate,
// but switching rates restarts the counter: the time is then only good to a
// tick (55 ms) each way.
#include <stdio.h>
#include <string.h>

#include "dos_exec.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    PIT_CHANNEL_0 = 0x40,
    PIT_COMMAND = 0x43,
    PIT_0_MODE_2 = 0x34,  // channel 0, low then high byte, rate generator
    PIT_0_LATCH = 0x00,
    TIMER_VECTOR = 8,
    PROFILE_RATE = 64,  // timer interrupts per BIOS tick while sampling
    SAMPLE_PARAGRAPHS = 0x1000,
};

extern "C" {
void profile_isr();
void profile_setup(uint16_t segment, uint32_t old_handler, uint16_t chain_every);
uint16_t profile_bytes();
}

// Channel 0 counts down from divisor to 1 once per PIT clock, one BIOS tick
// per round; a divisor of 0 stands for 65536. Setting it restarts the count.
static void set_timer(uint16_t divisor) {
    disable_interrupts();
    port_out(PIT_COMMAND, PIT_0_MODE_2);
    port_out(PIT_CHANNEL_0, (uint8_t)divisor);
    port_out(PIT_CHANNEL_0, (uint8_t)(divisor >> 8));
    enable_interrupts();
}

static uint32_t bios_ticks() {
    return far_read_word(BDA_SEG, BDA_TIMER_TICKS) |
           (uint32_t)far_read_word(BDA_SEG, BDA_TIMER_TICKS + 2) << 16;
}

// PIT clocks since midnight at the standard rate: ticks * 65536 plus the
// clocks counted in the current tick. The tick count is read on both sides
// of the counter, until no tick falls between them.
static uint64_t pit_clocks() {
    for (;;) {
        uint32_t before = bios_ticks();
        disable_interrupts();
        port_out(PIT_COMMAND, PIT_0_LATCH);
        uint16_t count = port_in(PIT_CHANNEL_0);
        count |= (uint16_t)(port_in(PIT_CHANNEL_0) << 8);
        enable_interrupts();
        if (bios_ticks() == before) return ((uint64_t)before << 16) + (uint16_t)(0 - count);
    }
}

static uint32_t vector(uint8_t n) {
    return far_read_word(0, n * 4) | (uint32_t)far_read_word(0, n * 4 + 2) << 16;
}

static void set_vector(uint8_t n, uint32_t seg_off) {
    disable_interrupts();
    far_write_word(0, n * 4, (uint16_t)seg_off);
    far_write_word(0, n * 4 + 2, (uint16_t)(seg_off >> 16));
    enable_interrupts();
}

static uint16_t code_segment() {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

// Writes our CS, then the samples, to path.
static bool write_samples(const char *path, uint16_t segment) {
    FILE *out = fopen(path, "wb");
    if (!out) return false;
    uint16_t cs = code_segment();
    bool ok = fwrite(&cs, sizeof cs, 1, out) == 1;
    static uint8_t chunk[1024];
    for (uint16_t at = 0, end = profile_bytes(); ok && at < end; at += sizeof chunk) {
        uint16_t n = end - at < (uint16_t)sizeof chunk ? end - at : (uint16_t)sizeof chunk;
        far_read(chunk, segment, at, n);
        ok = fwrite(chunk, 1, n, out) == n;
    }
    return fclose(out) == 0 && ok;
}

int main(int argc, char **argv) {
    const char *samples = NULL;
    if (argc > 2 && strcmp(argv[1], "/P") == 0) {
        samples = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: PITTIME [/P SAMPLES] RESULT PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    uint16_t segment = 0;
    uint32_t old_handler = vector(TIMER_VECTOR);
    if (samples) {
        segment = dos_alloc(SAMPLE_PARAGRAPHS);
        if (!segment) return EXEC_FAILED;
        profile_setup(segment, old_handler, PROFILE_RATE);
        set_vector(TIMER_VECTOR, (uint32_t)code_segment() << 16 | (uint16_t)(uintptr_t)profile_isr);
    }
    set_timer(0);
    uint64_t start = pit_clocks();
    if (samples) set_timer(0x10000 / PROFILE_RATE);
    int error = 0;
    int code = run_program(argv[2], argc - 3, argv + 3, &error);
    if (samples) set_timer(0);
    uint64_t end = pit_clocks();
    if (samples) {
        set_vector(TIMER_VECTOR, old_handler);
        if (!write_samples(samples, segment)) return EXEC_FAILED;
        dos_free(segment);
    }
    char measured[16];
    snprintf(measured, sizeof measured, "%lu ", (unsigned long)(end - start));
    return report_exec(argv[1], code, error, measured);
}
