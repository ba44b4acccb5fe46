// Text memory holds one word per cell, row after row: the character in the
// low byte, the attribute in the high byte.
#include "text_screen.h"

#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    ROW_BYTES = SCREEN_COLUMNS * 2,
    BLANK_CELL = ' ' | COLOUR_LIGHT_GREY << 8,
};

static uint16_t cell_offset(int16_t row, int16_t column) {
    return (uint16_t)((row - 1) * ROW_BYTES + (column - 1) * 2);
}

void put_text(int16_t row, int16_t column, const char *text, int16_t length, uint8_t attribute) {
    if (row < 1 || row > SCREEN_ROWS) return;
    for (int16_t k = 0; k < length; k++) {
        int16_t c = (int16_t)(column + k);
        if (c < 1 || c > SCREEN_COLUMNS) continue;
        far_write_word(TEXT_SEGMENT, cell_offset(row, c),
                       (uint16_t)((uint8_t)text[k] | attribute << 8));
    }
}

void paint_rows(int16_t first, int16_t last, uint8_t attribute) {
    for (int16_t row = first; row <= last; row++)
        for (int16_t c = 1; c <= SCREEN_COLUMNS; c++)
            far_write_byte(TEXT_SEGMENT, (uint16_t)(cell_offset(row, c) + 1), attribute);
}

void clear_text_screen() {
    for (uint16_t offset = 0; offset < (unsigned)SCREEN_ROWS * ROW_BYTES; offset += 2)
        far_write_word(TEXT_SEGMENT, offset, BLANK_CELL);
}

void show_title_screen() { far_write(TEXT_SEGMENT, 0, title_screen, TITLE_BYTES); }

void set_text_mode() {
    cpu_regs r = {};
    r.ax = VIDEO_SET_MODE << 8 | BIOS_MODE_TEXT;
    call_interrupt(INT_VIDEO, &r);
}

void set_cursor_shape(uint8_t start, uint8_t end) {
    cpu_regs r = {};
    r.ah = VIDEO_CURSOR_SHAPE;
    r.ch = start;
    r.cl = end;
    call_interrupt(INT_VIDEO, &r);
}
