// Remembering the text mode found at start and putting it back, including a
// screen of more than 25 rows made with the 8x8 font.
#include "graphics.h"

#include "pc/pc.h"
#include "pc/pc_names.h"

uint16_t saved_video_mode = TEXT_MODE_COLOUR;

enum {
    STANDARD_ROWS = 25,
    TALL_CURSOR = 0x0607,  // underline cursor in an 8-line cell
};

int get_text_rows() {
    cpu_regs r = {};
    r.ax = VIDEO_FONT << 8 | FONT_INFORMATION;  // BH = 0
    call_interrupt(INT_VIDEO, &r);
    int last_row = r.dl ? r.dl : STANDARD_ROWS - 1;  // no answer: 25 rows
    return last_row + 1;
}

uint16_t get_text_mode() {
    cpu_regs r = {};
    r.ah = VIDEO_GET_MODE;
    call_interrupt(INT_VIDEO, &r);
    uint16_t mode = r.al;
    if (get_text_rows() > STANDARD_ROWS) mode |= TEXT_MODE_TALL;
    return mode;
}

// The BIOS picks colour or monochrome from the equipment word, so it is set
// to match before the mode set; a tall mode gets the 8x8 font, the cursor
// shape and print-screen routine that go with it.
void set_text_mode(uint16_t mode) {
    uint16_t equipment = far_read_word(BDA_SEG, BDA_EQUIPMENT) & ~EQUIPMENT_VIDEO_BITS;
    equipment |= mode == TEXT_MODE_MONO ? EQUIPMENT_MONO : EQUIPMENT_COLOUR_80;
    far_write_word(BDA_SEG, BDA_EQUIPMENT, equipment);
    uint8_t control = far_read_byte(BDA_SEG, BDA_VIDEO_CONTROL);
    far_write_byte(BDA_SEG, BDA_VIDEO_CONTROL, control & ~VIDEO_CONTROL_EMULATION_OFF);

    cpu_regs r = {};
    r.ah = VIDEO_SET_MODE;
    r.al = (uint8_t)mode;
    call_interrupt(INT_VIDEO, &r);
    if (!(mode & TEXT_MODE_TALL)) return;

    r = cpu_regs{};
    r.ax = VIDEO_FONT << 8 | FONT_WITH_MODE | FONT_ROM_8X8;  // BL = 0: block 0
    call_interrupt(INT_VIDEO, &r);
    if (get_text_rows() <= STANDARD_ROWS) return;
    control = far_read_byte(BDA_SEG, BDA_VIDEO_CONTROL);
    far_write_byte(BDA_SEG, BDA_VIDEO_CONTROL, control | VIDEO_CONTROL_EMULATION_OFF);
    r = cpu_regs{};
    r.ah = VIDEO_CURSOR_SHAPE;
    r.cx = TALL_CURSOR;
    call_interrupt(INT_VIDEO, &r);
    r = cpu_regs{};
    r.ah = VIDEO_ALTERNATE;
    r.bl = ALTERNATE_PRINT_SCREEN;
    call_interrupt(INT_VIDEO, &r);
}

void restore_text_mode() { set_text_mode(saved_video_mode); }
