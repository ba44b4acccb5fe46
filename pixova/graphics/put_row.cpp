// Row output: pixel (x, y) lies at byte y * pitch + x of video memory, seen
// through the 64 KiB window at A000h; a run that crosses a 64 KiB boundary is
// written in one piece per bank.
#include "adapter.h"
#include "graphics.h"

enum {
    BANK_SHIFT = 16,
    BANK_MASK = 0xFFFF,
};

// Writes a run that lies within one bank: moves the window to the bank, then
// copies the pixels to its offset. The window is moved on every call.
static void put_in_bank(uint32_t address, uint16_t count, const uint8_t *pixels) {
    uint16_t bank = (uint16_t)(address >> BANK_SHIFT);
    select_window((uint16_t)((uint32_t)bank * WINDOW_KIB / adapter.granularity_kib));
    far_write(VIDEO_SEGMENT, (uint16_t)(address & BANK_MASK), pixels, count);
}

// The caller keeps the run on the screen. Bytes that would lie beyond the
// adapter's video memory (at least the 256 KiB of any VGA) are dropped, and a
// count of 0 writes nothing.
// Rows drawn off the screen (mode 0 only) stay within its 64000 bytes.
void put_row(uint16_t x, uint16_t y, uint16_t count, const uint8_t *pixels) {
    uint32_t address = (uint32_t)y * (uint16_t)screen.pitch + x;
    if (offscreen_segment) {
        if (address >= OFFSCREEN_BYTES) return;
        if (count > OFFSCREEN_BYTES - address) count = (uint16_t)(OFFSCREEN_BYTES - address);
        far_write(offscreen_segment, (uint16_t)address, pixels, count);
        return;
    }
    uint32_t memory_end = adapter.memory_kib * 1024;
    if (adapter.memory_kib < PLAIN_VGA_KIB) memory_end = (uint32_t)PLAIN_VGA_KIB * 1024;
    if (address >= memory_end) return;
    if (count > memory_end - address) count = (uint16_t)(memory_end - address);
    while (count > 0) {
        uint32_t room = BANK_MASK - (address & BANK_MASK);  // bytes after the first
        uint16_t part = (uint32_t)(count - 1) > room ? (uint16_t)(room + 1) : count;
        put_in_bank(address, part, pixels);
        address += part;
        pixels += part;
        count -= part;
    }
}
