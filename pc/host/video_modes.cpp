// The BIOS modes and a mode set: the standard modes and the chipset's own,
// the registers, BIOS data area fields, cursor, font and DAC each mode
// leaves. The INT 10h functions, the VESA BIOS and the chipset BIOSes all set
// modes through here.
#include "pc/host/video_modes.h"

#include <string.h>

#include "pc/host/board_state.h"
#include "pc/host/memory_map.h"
#include "pc/host/vga.h"
#include "pc/pc_names.h"

enum {
    VGA_SCAN_LINES = 400,
    BLANK_CELL = 0x0720,
    TEXT_MEMORY_SIZE = 0x8000,
    CURSOR_DEFAULT = 0x0607,
};

static const video_mode_info MODES[] = {
    {BIOS_MODE_TEXT, false, 640, 400, 0, 80, TEXT_SEGMENT, 16, 0x02, 0x10, 0x0E, 0x67},
    {BIOS_MODE_MONO, false, 720, 400, 0, 80, MONO_TEXT_SEGMENT, 16, 0x02, 0x10, 0x0A, 0x66},
    {BIOS_MODE_640X480, true, 640, 480, 80, 80, VIDEO_SEGMENT, 16, 0x06, 0x00, 0x05, 0xE3},
    {BIOS_MODE_320X200, true, 320, 200, 320, 40, VIDEO_SEGMENT, 8, 0x0E, 0x40, 0x05, 0x63},
};

// The mode of that number in a table, if any.
static const video_mode_info *mode_in(const video_mode_info *modes, int count, uint8_t number) {
    for (int i = 0; i < count; i++)
        if (modes[i].number == number) return &modes[i];
    return nullptr;
}

// The standard modes, then the chipset's own.
static const video_mode_info *find_mode(uint8_t number, video_mode_list chip_modes) {
    const video_mode_info *mode = mode_in(MODES, sizeof MODES / sizeof MODES[0], number);
    if (mode == nullptr) mode = mode_in(chip_modes.modes, chip_modes.count, number);
    return mode;
}

void video_set_cursor_shape(uint16_t shape) {
    bda_write_word(BDA_CURSOR_SHAPE, shape);
    board.video.crtc.regs[CRTC_CURSOR_START] = (uint8_t)(shape >> 8);
    board.video.crtc.regs[CRTC_CURSOR_END] = (uint8_t)shape;
}

// Text rows follow from the scan lines (the pixel rows in a graphics mode)
// and the font height.
void video_set_text_font(uint8_t height) {
    uint16_t rows = board.video.scan_lines / height;
    uint16_t columns = bda_read_word(BDA_COLUMNS);
    bda_write_byte(BDA_ROWS_MINUS_ONE, (uint8_t)(rows - 1));
    bda_write_word(BDA_CHAR_HEIGHT, height);
    bda_write_word(BDA_PAGE_SIZE, (uint16_t)(rows * columns * 2));
    board.video.crtc.regs[CRTC_MAX_SCAN_LINE] = (uint8_t)(height - 1);
}

static void clear_screen(const video_mode_info *mode) {
    if (mode->graphics) {
        vga_clear_memory();
        return;
    }
    uint8_t *text = memory_linear((uint32_t)mode->segment << 4);
    for (int i = 0; i < TEXT_MEMORY_SIZE; i += 2) {
        text[i] = (uint8_t)BLANK_CELL;
        text[i + 1] = BLANK_CELL >> 8;
    }
}

static void program_registers(const video_mode_info *mode) {
    video_unit *v = &board.video;
    v->sequencer.regs[SC_MEMORY_MODE] = mode->memory_mode;
    v->graphics.regs[GC_MODE] = mode->graphics_mode;
    v->graphics.regs[GC_MISC] = mode->memory_map;
    v->misc_output = mode->misc_output;
    v->crtc.regs[CRTC_MAX_SCAN_LINE] = mode->graphics ? 0x41 : (uint8_t)(mode->char_height - 1);
    vga_program_planar_defaults(!mode->graphics);
}

// Mode set (AH=00h): a mode this adapter lacks is ignored. Bit 7 of AL keeps
// video memory; the BIOS remembers it in bit 7 of the video control byte.
void video_set_mode(uint8_t number, bool clear, video_mode_list chip_modes) {
    const video_mode_info *mode = find_mode(number, chip_modes);
    if (mode != nullptr) video_enter_mode(mode, clear);
}

// Enters a mode by its record (the VESA and chipset BIOS calls come here too).
void video_enter_mode(const video_mode_info *mode, bool clear) {
    uint8_t number = mode->number;
    video_unit *v = &board.video;
    v->mode = mode;
    v->window_base = 0;
    v->scan_lines = mode->graphics ? mode->height : (uint16_t)VGA_SCAN_LINES;
    program_registers(mode);
    v->attribute_mode = mode->graphics ? AC_MODE_GRAPHICS : AC_MODE_LINE_GRAPHICS | AC_MODE_BLINK;
    bda_write_byte(BDA_VIDEO_MODE, number);
    bda_write_word(BDA_COLUMNS, mode->columns);
    bda_write_word(BDA_PAGE_START, 0);
    for (int page = 0; page < 8; page++)
        bda_write_word((uint16_t)(BDA_CURSOR_POS + page * 2), 0);
    bda_write_byte(BDA_ACTIVE_PAGE, 0);
    bda_write_word(BDA_CRTC_BASE, number == BIOS_MODE_MONO ? CRTC_MONO_INDEX : CRTC_INDEX);
    uint8_t control = bda_read_byte(BDA_VIDEO_CONTROL) & ~VIDEO_CONTROL_NO_CLEAR;
    bda_write_byte(BDA_VIDEO_CONTROL, control | (clear ? 0 : VIDEO_CONTROL_NO_CLEAR));
    video_set_text_font(mode->char_height);
    video_set_cursor_shape(mode->graphics ? 0 : CURSOR_DEFAULT);
    vga_load_default_dac(mode->graphics && !vga_planar());
    if (clear) clear_screen(mode);
    if (!mode->graphics) vga_load_text_font();
}
