// The video BIOS (INT 10h): a chipset's or the VESA BIOS's functions first,
// then mode set (video_modes.cpp) and query, cursor, blink, DAC blocks, text fonts
// and font information, alternate print screen and the display combination,
// with the BIOS data area fields each one keeps.
#include "pc/host/video_bios.h"

#include "pc/host/adapters/chipset.h"
#include "pc/host/board_state.h"
#include "pc/host/memory_map.h"
#include "pc/host/video_modes.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    DISPLAY_VGA_COLOUR = 0x08,
    VGA_SCAN_LINES = 400,
    EGA_SCAN_LINES = 350,
    VIDEO_SWITCHES_DEFAULT = 0x09,
    VGA_FLAGS_400_LINES = 0x11,
};

// Text fonts the BIOS loads (AL of AH=11h, with and without mode reprogramming).
static const struct {
    uint8_t function;
    uint8_t height;
} FONTS[] = {
    {FONT_ROM_8X14, 14},
    {FONT_ROM_8X8, 8},
    {FONT_ROM_8X16, 16},
    {FONT_WITH_MODE | FONT_ROM_8X14, 14},
    {FONT_WITH_MODE | FONT_ROM_8X8, 8},
    {FONT_WITH_MODE | FONT_ROM_8X16, 16},
};

// AX=1012h/1017h: count colour registers from first, three bytes each, from
// or to ES:DX.
static void dac_block(cpu_regs *r, bool load) {
    uint8_t table[256 * 3];
    uint16_t count = r->cx > 256 ? 256 : r->cx;
    if (load) far_read(table, r->es, r->dx, (uint16_t)(count * 3));
    for (int k = 0; k < count; k++) {
        uint8_t *colour = board.video.dac[(r->bx + k) & 0xFF];
        for (int c = 0; c < 3; c++) {
            if (load)
                colour[c] = table[k * 3 + c] & 0x3F;
            else
                table[k * 3 + c] = colour[c];
        }
    }
    if (!load) far_write(r->es, r->dx, table, (uint16_t)(count * 3));
}

static void dac_call(cpu_regs *r) {
    uint8_t *colour = board.video.dac[r->bl];
    uint8_t *mode = &board.video.attribute_mode;
    switch (r->al) {
    case DAC_BLINK:
        *mode = (uint8_t)(r->bl ? *mode | AC_MODE_BLINK : *mode & ~AC_MODE_BLINK);
        break;
    case DAC_SET_ONE:
        colour[0] = r->dh & 0x3F;
        colour[1] = r->ch & 0x3F;
        colour[2] = r->cl & 0x3F;
        break;
    case DAC_GET_ONE:
        r->dh = colour[0];
        r->ch = colour[1];
        r->cl = colour[2];
        break;
    case DAC_SET_BLOCK: dac_block(r, true); break;
    case DAC_GET_BLOCK: dac_block(r, false); break;
    default: break;
    }
}

// AH=11h: text fonts (in a text mode only) and font information. This board
// keeps no fonts in its ROM: the font pointer is C000:0000.
static void font_call(cpu_regs *r) {
    if (r->al == FONT_INFORMATION) {
        r->cx = bda_read_word(BDA_CHAR_HEIGHT);
        r->dl = bda_read_byte(BDA_ROWS_MINUS_ONE);
        r->es = ROM_START >> 4;
        r->bp = 0;
        return;
    }
    for (const auto &font : FONTS)
        if (font.function == r->al && !board.video.mode->graphics) video_set_text_font(font.height);
}

static void query_mode(cpu_regs *r) {
    r->al = (uint8_t)(bda_read_byte(BDA_VIDEO_MODE) |
                      (bda_read_byte(BDA_VIDEO_CONTROL) & VIDEO_CONTROL_NO_CLEAR));
    r->ah = (uint8_t)bda_read_word(BDA_COLUMNS);
    r->bh = bda_read_byte(BDA_ACTIVE_PAGE);
}

// AH=06h in a text mode: scroll the window rows CH..DH, columns CL..DL up by
// AL lines (0 clears it), filling with blanks of attribute BH.
static void scroll_up(const cpu_regs *r) {
    const video_mode_info *mode = board.video.mode;
    if (!mode || mode->graphics) return;
    int columns = bda_read_word(BDA_COLUMNS), rows = bda_read_byte(BDA_ROWS_MINUS_ONE) + 1;
    int top = r->ch, bottom = r->dh < rows ? r->dh : rows - 1;
    int left = r->cl, right = r->dl < columns ? r->dl : columns - 1;
    int lines = r->al == 0 || r->al > bottom - top ? bottom - top + 1 : r->al;
    uint8_t *text = memory_linear((uint32_t)mode->segment << 4);
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            uint8_t *cell = text + (y * columns + x) * 2;
            if (y + lines <= bottom) {
                const uint8_t *from = text + ((y + lines) * columns + x) * 2;
                cell[0] = from[0], cell[1] = from[1];
            } else {
                cell[0] = ' ', cell[1] = r->bh;
            }
        }
    }
}

void video_bios_call(cpu_regs *r) {
    if (chipset_bios_call(r)) return;
    switch (r->ah) {
    case VIDEO_SET_MODE:
        video_set_mode(r->al & ~MODE_NO_CLEAR, !(r->al & MODE_NO_CLEAR), chipset_modes());
        break;
    case VIDEO_CURSOR_SHAPE: video_set_cursor_shape(r->cx); break;
    case VIDEO_SET_CURSOR:
        bda_write_word((uint16_t)(BDA_CURSOR_POS + (r->bh & 7) * 2), r->dx);
        break;
    case VIDEO_GET_CURSOR:
        r->dx = bda_read_word((uint16_t)(BDA_CURSOR_POS + (r->bh & 7) * 2));
        r->cx = bda_read_word(BDA_CURSOR_SHAPE);
        break;
    case VIDEO_SCROLL_UP: scroll_up(r); break;
    case VIDEO_GET_MODE: query_mode(r); break;
    case VIDEO_DAC: dac_call(r); break;
    case VIDEO_FONT: font_call(r); break;
    case VIDEO_ALTERNATE:
        if (r->bl == ALTERNATE_PRINT_SCREEN) board.video.alt_print_screen = true;
        break;
    case VIDEO_DISPLAY_COMBINATION:
        if (r->al <= 1) {
            r->al = VIDEO_DISPLAY_COMBINATION;
            r->bx = DISPLAY_VGA_COLOUR;
        }
        break;
    default: break;
    }
}

// The machine as the board starts it: equipment word for the start mode, the
// mode set, and a text font that gives the rows asked for (43 rows is the
// 8-line font on 350 scan lines, 50 rows on 400).
void video_bios_reset() {
    const board_settings *s = &board.settings;
    uint16_t equipment = s->start_mode == BIOS_MODE_MONO ? EQUIPMENT_MONO : EQUIPMENT_COLOUR_80;
    bda_write_word(BDA_EQUIPMENT, equipment);
    bda_write_byte(BDA_VIDEO_CONTROL, VIDEO_CONTROL_DEFAULT);
    bda_write_byte(BDA_VIDEO_SWITCHES, VIDEO_SWITCHES_DEFAULT);
    bda_write_byte(BDA_VGA_FLAGS, VGA_FLAGS_400_LINES);
    video_set_mode((uint8_t)s->start_mode, true, chipset_modes());
    if (s->rows == 25) return;
    board.video.scan_lines = s->rows == 43 ? EGA_SCAN_LINES : VGA_SCAN_LINES;
    video_set_text_font(8);
    bda_write_byte(BDA_VIDEO_CONTROL, VIDEO_CONTROL_DEFAULT | VIDEO_CONTROL_EMULATION_OFF);
}
