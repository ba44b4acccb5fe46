// The virtual screen: line n (1-based) lies in bank (n-1) div 250 at byte
// ((n-1) mod 250) * 160, column c at 2 * (c-1) within it. Each bank is one
// DOS block of 64001 bytes reached through the far-memory primitives.
#include "virtual_screen.h"

#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    PARAGRAPH_BYTES = 16,
    BANK_PARAGRAPHS = (VS_BANK_BYTES + PARAGRAPH_BYTES - 1) / PARAGRAPH_BYTES,
    PAGE_REPEAT_TICKS = 3,
};

virtual_screen vscreen;

bool allocate_virtual_screen() {
    for (int k = 0; k < VS_BANKS; k++) {
        vscreen.bank_seg[k] = dos_alloc(BANK_PARAGRAPHS);
        if (vscreen.bank_seg[k] == 0) {
            free_virtual_screen();
            return false;
        }
    }
    return true;
}

void free_virtual_screen() {
    for (int k = 0; k < VS_BANKS; k++) {
        if (vscreen.bank_seg[k] != 0) dos_free(vscreen.bank_seg[k]);
        vscreen.bank_seg[k] = 0;
    }
}

void clear_virtual_screen() {
    for (int k = 0; k < VS_BANKS; k++)
        far_fill(vscreen.bank_seg[k], 0, 0, VS_BANK_BYTES);
    vscreen.line_count = 0;
}

// Bank segment and byte offset of line index i (0-based), 0 <= i < 1000.
static uint16_t line_bank(int16_t i) { return vscreen.bank_seg[i / VS_LINES_PER_BANK]; }
static uint16_t line_offset(int16_t i) {
    return (uint16_t)((i % VS_LINES_PER_BANK) * VS_LINE_BYTES);
}

void store_cell(uint8_t character, int16_t line, int16_t column, uint8_t attribute) {
    int16_t i = (int16_t)(line - 1);
    uint16_t offset = (uint16_t)(line_offset(i) + 2 * (column - 1));
    far_write_word(line_bank(i), offset, (uint16_t)(character | attribute << 8));
}

// An index outside the store reads as a cleared line.
void read_line(int16_t index, uint8_t *line) {
    if (index < 0 || index >= VS_LINES) {
        for (int b = 0; b < VS_LINE_BYTES; b++)
            line[b] = 0;
        return;
    }
    far_read(line, line_bank(index), line_offset(index), VS_LINE_BYTES);
}

void prepare_overlap() {
    for (int k = 0; k + 1 < VS_BANKS; k++)
        far_copy(vscreen.bank_seg[k], VS_BANK_LINES_BYTES, vscreen.bank_seg[k + 1], 0,
                 VS_SCREENFUL_BYTES);
}

// An index outside 0..975 is brought to the nearer end of that range.
void copy_screenful(int16_t f, uint16_t dst_seg, uint16_t dst_off) {
    if (f < 0) f = 0;
    if (f > VS_LAST_SCREENFUL) f = VS_LAST_SCREENFUL;
    far_copy(dst_seg, dst_off, line_bank(f), line_offset(f), VS_SCREENFUL_BYTES);
}

// The timer interrupt may update the count between the two word reads.
uint32_t bios_ticks() {
    disable_interrupts();
    uint32_t low = far_read_word(BDA_SEG, BDA_TIMER_TICKS);
    uint32_t high = far_read_word(BDA_SEG, BDA_TIMER_TICKS + 2);
    enable_interrupts();
    return high << 16 | low;
}

void set_page_guard() {
    vscreen.page_guard = true;
    vscreen.page_stamp = bios_ticks();
}

void release_page_guard(bool page_key_held) {
    if (!page_key_held) vscreen.page_guard = false;
    if (bios_ticks() > vscreen.page_stamp + PAGE_REPEAT_TICKS) vscreen.page_guard = false;
}
