// What the CPU sees of video memory through the A000h window. Memory is kept
// as the VGA keeps it: four planes of 64 KiB interleaved byte by byte (byte
// o of plane p at 4o + p). Chain-4 addressing, where the low two address bits
// pick the plane, is then plain linear memory, which is how the 256-colour
// and Super VGA modes see it (and the odd/even text modes, whose screen the
// board keeps at B800h). With neither chain-4 nor odd/even (mode 12h, and the
// font access of the text modes) one CPU byte is one byte in each plane:
// reads load the four latches, writes go through the graphics controller's
// write modes, bit mask and the sequencer's map mask.
#include "pc/host/vga.h"

#include <string.h>

#include "pc/host/board_state.h"
#include "pc/host/image/cp437_font.h"
#include "pc/host/video_modes.h"

enum {
    PLANES = 4,
    PLANE_SIZE = 0x10000,
    ALL_PLANES = 0x0F,
    TEXT_PLANES = 0x03,  // planes 0 and 1 hold characters and attributes
    OPEN_BUS = 0xFF,
    FONT_PLANE = 2,
    FONT_BYTES_PER_CHARACTER = 32,
};

enum {
    MEMORY_MODE_ODD_EVEN_OFF = 0x04,
    MEMORY_MODE_CHAIN4 = 0x08,
    MODE_WRITE_MODE = 0x03,
    MODE_READ_COMPARE = 0x08,
    ROTATE_COUNT = 0x07,
    ROTATE_FUNCTION_SHIFT = 3,
    MISC_MEMORY_MAP_SHIFT = 2,
    MEMORY_MAP_A000_128K = 0,
    MEMORY_MAP_A000_64K = 1,
};

enum { FUNCTION_REPLACE, FUNCTION_AND, FUNCTION_OR, FUNCTION_XOR };

// The BIOS palette of the 16-colour modes: the text colours, with brown (6)
// at 14h and the bright colours at 38h-3Fh of the 64 EGA colours.
static const uint8_t DEFAULT_ATTRIBUTE_PALETTE[16] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
};

static uint8_t seq(int index) { return board.video.sequencer.regs[index]; }
static uint8_t gc(int index) { return board.video.graphics.regs[index]; }

bool vga_planar() {
    uint8_t memory_mode = seq(SC_MEMORY_MODE);
    return !(memory_mode & MEMORY_MODE_CHAIN4) && (memory_mode & MEMORY_MODE_ODD_EVEN_OFF);
}

// The memory map select (misc bits 2-3) must place the planes at A0000h for
// the window to reach them.
static bool window_decoded() {
    int map = gc(GC_MISC) >> MISC_MEMORY_MAP_SHIFT & 3;
    return map == MEMORY_MAP_A000_128K || map == MEMORY_MAP_A000_64K;
}

static uint8_t *plane_byte(uint32_t offset, int plane) {
    return &board.video.memory[(offset % PLANE_SIZE) * PLANES + plane];
}

// Every write into video memory moves the end of what may be nonzero: a
// clear then touches only memory that was written, not the megabytes a
// small mode never reaches (each first touch of a page costs the host a
// page fault).
static void note_written(uint32_t end) {
    if (end > board.video.written_end) board.video.written_end = end;
}

// Whether count bytes are all zero: equal to the first, and it zero.
static bool all_zero(const uint8_t *bytes, uint32_t count) {
    return count == 0 || (bytes[0] == 0 && memcmp(bytes, bytes + 1, count - 1) == 0);
}

// ---- Planar reads: every read loads the latches -------------------------------------

// Read mode 1: a bit is set where every plane that counts (colour don't care)
// holds the colour compare value.
static uint8_t colour_compare() {
    uint8_t differs = 0;
    for (int p = 0; p < PLANES; p++) {
        if (!(gc(GC_COLOUR_DONT_CARE) >> p & 1)) continue;
        uint8_t want = gc(GC_COLOUR_COMPARE) >> p & 1 ? 0xFF : 0x00;
        differs |= board.video.latches[p] ^ want;
    }
    return (uint8_t)~differs;
}

static uint8_t planar_read(uint32_t offset) {
    for (int p = 0; p < PLANES; p++)
        board.video.latches[p] = *plane_byte(offset, p);
    if (gc(GC_MODE) & MODE_READ_COMPARE) return colour_compare();
    return board.video.latches[gc(GC_READ_MAP) & 3];
}

// ---- Planar writes ------------------------------------------------------------------

static uint8_t rotate_right(uint8_t value, int count) {
    return (uint8_t)(value >> count | value << (8 - count));
}

static uint8_t expand_bit(uint8_t bits, int plane) { return bits >> plane & 1 ? 0xFF : 0x00; }

// The logical function (data rotate bits 3-4) combines the data with the latch.
static uint8_t combine(uint8_t data, uint8_t latch) {
    switch (gc(GC_DATA_ROTATE) >> ROTATE_FUNCTION_SHIFT & 3) {
    case FUNCTION_AND: return data & latch;
    case FUNCTION_OR: return data | latch;
    case FUNCTION_XOR: return data ^ latch;
    default: return data;
    }
}

// The byte plane p receives, before the map mask. Write mode 0: the rotated
// CPU byte, or the set/reset bit where enable set/reset has it; mode 1: the
// latch; mode 2: bit p of the CPU byte; mode 3: set/reset, masked by the
// rotated CPU byte. Modes 0, 2 and 3 then pass the logical function and keep
// the latch's bits outside the bit mask.
static uint8_t plane_data(uint8_t value, int p) {
    uint8_t latch = board.video.latches[p];
    uint8_t rotated = rotate_right(value, gc(GC_DATA_ROTATE) & ROTATE_COUNT);
    uint8_t mask = gc(GC_BIT_MASK), data;
    switch (gc(GC_MODE) & MODE_WRITE_MODE) {
    case 0:
        data = gc(GC_ENABLE_SET_RESET) >> p & 1 ? expand_bit(gc(GC_SET_RESET), p) : rotated;
        break;
    case 1: return latch;
    case 2: data = expand_bit(value, p); break;
    default:
        data = expand_bit(gc(GC_SET_RESET), p);
        mask &= rotated;
        break;
    }
    return (uint8_t)((combine(data, latch) & mask) | (latch & ~mask));
}

static void planar_write(uint32_t offset, uint8_t value) {
    note_written((offset % PLANE_SIZE + 1) * PLANES);
    for (int p = 0; p < PLANES; p++)
        if (seq(SC_MAP_MASK) >> p & 1) *plane_byte(offset, p) = plane_data(value, p);
}

// ---- Linear access: chain-4 and odd/even, from the window base on, wrapping at the end ----

static void linear_read(uint32_t offset, uint8_t *dst, uint32_t count) {
    video_unit *v = &board.video;
    for (uint32_t i = 0; i < count; i++)
        dst[i] = v->memory[(v->window_base + offset + i) % v->memory_size];
}

static void linear_write(uint32_t offset, const uint8_t *src, uint32_t count) {
    video_unit *v = &board.video;
    uint32_t start = (v->window_base + offset) % v->memory_size;
    if (start + count <= v->memory_size) {
        // Zeros beyond the written end change nothing: a program clearing
        // all of video memory leaves the host's pages untouched.
        if (start >= v->written_end && all_zero(src, count)) return;
        note_written(start + count);
        memcpy(&v->memory[start], src, count);
        return;
    }
    note_written(v->memory_size);
    for (uint32_t i = 0; i < count; i++)
        v->memory[(start + i) % v->memory_size] = src[i];
}

// ---- The window ---------------------------------------------------------------------

void vga_window_read(uint32_t offset, uint8_t *dst, uint32_t count) {
    vga_settle_font();
    if (!vga_planar()) {
        linear_read(offset, dst, count);
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        dst[i] = window_decoded() ? planar_read(offset + i) : (uint8_t)OPEN_BUS;
}

void vga_window_write(uint32_t offset, const uint8_t *src, uint32_t count) {
    vga_settle_font();
    if (!vga_planar()) {
        linear_write(offset, src, count);
        return;
    }
    if (!window_decoded()) return;
    for (uint32_t i = 0; i < count; i++)
        planar_write(offset + i, src[i]);
}

// ---- What the BIOS and the displays need ----------------------------------------------

// The registers a mode set leaves: all planes written (the text modes: the
// character and attribute planes), write mode 0 without set/reset, rotation
// or function, every bit of the bit mask; latches clear; the default palette.
void vga_program_planar_defaults(bool text) {
    register_pair *g = &board.video.graphics;
    board.video.sequencer.regs[SC_MAP_MASK] = (uint8_t)(text ? TEXT_PLANES : ALL_PLANES);
    g->regs[GC_SET_RESET] = 0;
    g->regs[GC_ENABLE_SET_RESET] = 0;
    g->regs[GC_COLOUR_COMPARE] = 0;
    g->regs[GC_DATA_ROTATE] = 0;
    g->regs[GC_READ_MAP] = 0;
    g->regs[GC_COLOUR_DONT_CARE] = (uint8_t)(text ? 0 : ALL_PLANES);
    g->regs[GC_BIT_MASK] = 0xFF;
    memset(board.video.latches, 0, sizeof board.video.latches);
    memcpy(board.video.attribute_palette, DEFAULT_ATTRIBUTE_PALETTE,
           sizeof DEFAULT_ATTRIBUTE_PALETTE);
}

void vga_load_text_font() { board.video.font_pending = true; }

// The font goes into plane 2 straight through the interleaved planes (a
// character's bytes lie PLANES apart).
void vga_settle_font() {
    if (!board.video.font_pending) return;
    board.video.font_pending = false;
    const cp437_font *font = cp437_font_default();
    note_written(256 * FONT_BYTES_PER_CHARACTER * PLANES);
    uint8_t *plane = board.video.memory + FONT_PLANE;
    for (int c = 0; c < 256; c++, plane += FONT_BYTES_PER_CHARACTER * PLANES)
        for (int row = 0; row < FONT_BYTES_PER_CHARACTER; row++)
            plane[row * PLANES] = row < CP437_GLYPH_HEIGHT ? font->glyphs[c][row] : 0;
}

void vga_clear_memory() {
    board.video.font_pending = false;
    memset(board.video.memory, 0, board.video.written_end);
    board.video.written_end = 0;
}

// Eight pixels from one byte of each plane: bit 7 is the leftmost pixel, and
// plane p gives bit p of its colour. SPREAD[b] has byte i = bit 7-i of b, so
// the four planes' spreads shifted by their plane number add up to eight
// 4-bit colours at once.
void vga_planar_pixels(const video_mode_info *mode, uint8_t *pixels) {
    vga_settle_font();
    static uint64_t spread[256];
    if (spread[0xFF] == 0)
        for (int b = 0; b < 256; b++)
            for (int i = 0; i < 8; i++)
                spread[b] |= (uint64_t)(b >> (7 - i) & 1) << (8 * i);
    const uint8_t *palette = board.video.attribute_palette;
    int row_bytes = mode->width / 8;
    for (int y = 0; y < mode->height; y++)
        for (int column = 0; column < row_bytes; column++) {
            const uint8_t *planes = plane_byte((uint32_t)(y * row_bytes + column), 0);
            uint64_t colours = spread[planes[0]] | spread[planes[1]] << 1 | spread[planes[2]] << 2 |
                               spread[planes[3]] << 3;
            uint8_t *out = pixels + (size_t)y * mode->width + column * 8;
            for (int i = 0; i < 8; i++)
                out[i] = palette[colours >> (8 * i) & 0x0F] & 0x3F;
        }
}
