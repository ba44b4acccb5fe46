// The VGA's registers: the DAC, the sequencer, graphics controller and CRTC
// index/data pairs, the attribute controller's mode control, miscellaneous
// output, and input status 1 with the retrace timing. What the CPU sees of video memory is in vga_memory.cpp.
#include "pc/host/vga.h"

#include <string.h>

#include "pc/host/board_state.h"
#include "pc/host/timer.h"

enum {
    STATUS_DISPLAY_OFF = 0x01,  // horizontal or vertical blanking
    DAC_STATE_READING = 0x03,
    SEQUENCER_REGISTERS = 5,
    GRAPHICS_REGISTERS = 9,
    CRTC_REGISTERS = 0x19,
    MISC_OUTPUT_COLOUR = 0x67,
};

// Display timing of the 400-line modes: 70 frames (FRAME_NS) and 31469 lines
// per second. The retrace bit is held for the blanking interval (a tenth of
// the frame), so that a polling program cannot miss it.
enum : uint64_t {
    LINE_NS = 1000000000 / 31469,
    HORIZONTAL_BLANK_NS = LINE_NS / 5,
};

static bool in_retrace(uint64_t ns) { return ns % FRAME_NS >= FRAME_NS - RETRACE_NS; }

// The next time the retrace bit changes: the retrace's start or its end.
static uint64_t next_retrace_edge(uint64_t ns) {
    uint64_t frame_start = ns - ns % FRAME_NS;
    return in_retrace(ns) ? frame_start + FRAME_NS : frame_start + FRAME_NS - RETRACE_NS;
}

// Programs poll this register to wait for the retrace: a look at the clock.
// Reads that keep showing the retrace bit as it was are a wait loop
// spinning (timer_spinning), so time moves on to the bit's next change. Waiting for the retrace's start ("while set;
// until set") then takes a few reads a frame.
static uint8_t input_status() {
    video_unit *v = &board.video;
    uint64_t now = board.polls.poll(POLL_RETRACE);
    if (timer_spinning(&v->retrace, in_retrace(now), false)) {
        now = board.polls.spin(next_retrace_edge(now));
        v->retrace.repeats = 0;  // the bit has changed: a new row
    }
    bool retrace = in_retrace(now);
    v->attribute_data_next = false;  // reading this register readies the index
    if (retrace && !v->retrace.seen) board.polls.poll(POLL_RETRACE_START);
    v->retrace.seen = retrace;
    uint8_t status = 0;
    if (retrace) status |= VERTICAL_RETRACE;
    if (retrace || now % LINE_NS >= LINE_NS - HORIZONTAL_BLANK_NS) status |= STATUS_DISPLAY_OFF;
    return status;
}

// ---- DAC: 256 colour registers, three 6-bit components each -------------------------

static uint8_t dac_read() {
    video_unit *v = &board.video;
    uint8_t value = v->dac[v->dac_read_index][v->dac_component];
    if (++v->dac_component == 3) {
        v->dac_component = 0;
        v->dac_read_index++;
    }
    return value;
}

static void dac_write(uint8_t value) {
    video_unit *v = &board.video;
    v->dac[v->dac_write_index][v->dac_component] = value & 0x3F;
    if (++v->dac_component == 3) {
        v->dac_component = 0;
        v->dac_write_index++;
    }
}

// ---- Index/data pairs: registers beyond the chip's set read FFh ---------------------

static register_pair *pair_at(uint16_t port) {
    switch (port & ~1) {
    case SC_INDEX: return &board.video.sequencer;
    case GC_INDEX: return &board.video.graphics;
    case CRTC_INDEX:
    case CRTC_MONO_INDEX: return &board.video.crtc;
    default: return nullptr;
    }
}

static uint8_t pair_in(register_pair *pair, bool data) {
    if (!data) return pair->index;
    return pair->index < pair->count ? pair->regs[pair->index] : 0xFF;
}

static void pair_out(register_pair *pair, bool data, uint8_t value) {
    if (!data)
        pair->index = value;
    else if (pair->index < pair->count)
        pair->regs[pair->index] = value;
}

// ---- Attribute controller: one port for index and data in turn -----------------------
// Only the mode control register is kept (its blink bit decides what
// attribute bit 7 shows); the palette registers keep what the BIOS loads.

static uint8_t attribute_in(bool data) {
    const video_unit *v = &board.video;
    if (!data) return v->attribute_index;
    return (v->attribute_index & AC_INDEX_MASK) == AC_MODE_CONTROL ? v->attribute_mode : 0;
}

static void attribute_out(uint8_t value) {
    video_unit *v = &board.video;
    if (!v->attribute_data_next)
        v->attribute_index = value;
    else if ((v->attribute_index & AC_INDEX_MASK) == AC_MODE_CONTROL)
        v->attribute_mode = value;
    v->attribute_data_next = !v->attribute_data_next;
}

bool vga_port_in(uint16_t port, uint8_t *value) {
    video_unit *v = &board.video;
    if (register_pair *pair = pair_at(port)) {
        *value = pair_in(pair, port & 1);
        return true;
    }
    switch (port) {
    case INPUT_STATUS_1:
    case INPUT_STATUS_MONO: *value = input_status(); return true;
    case DAC_PIXEL_MASK: *value = v->pixel_mask; return true;
    case DAC_READ_INDEX: *value = v->dac_reading ? DAC_STATE_READING : 0; return true;
    case DAC_WRITE_INDEX: *value = v->dac_write_index; return true;
    case DAC_DATA: *value = dac_read(); return true;
    case MISC_OUTPUT_READ: *value = v->misc_output; return true;
    case ATTRIBUTE_CONTROLLER: *value = attribute_in(false); return true;
    case ATTRIBUTE_READ: *value = attribute_in(true); return true;
    default: return false;
    }
}

bool vga_port_out(uint16_t port, uint8_t value) {
    video_unit *v = &board.video;
    if (register_pair *pair = pair_at(port)) {
        pair_out(pair, port & 1, value);
        return true;
    }
    switch (port) {
    case DAC_PIXEL_MASK: v->pixel_mask = value; return true;
    case DAC_READ_INDEX:
        v->dac_read_index = value;
        v->dac_component = 0;
        v->dac_reading = true;
        return true;
    case DAC_WRITE_INDEX:
        v->dac_write_index = value;
        v->dac_component = 0;
        v->dac_reading = false;
        return true;
    case DAC_DATA: dac_write(value); return true;
    case MISC_OUTPUT_WRITE: v->misc_output = value; return true;
    case ATTRIBUTE_CONTROLLER: attribute_out(value); return true;
    default: return false;
    }
}

// ---- Default palettes the BIOS loads on a mode set ------------------------------------

static const uint8_t GREYS[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                  0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// Five levels from low to high per group: three intensities, each at high,
// medium and low saturation.
static const uint8_t HUE_LEVELS[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};

// Which component moves in each sixth of the hue circle, starting at blue
// (red rises, blue falls, green rises, red falls, blue rises, green falls).
static const struct {
    int component;
    bool rising;
} HUE_STEPS[6] = {
    {0, true}, {2, false}, {1, true}, {0, false}, {2, true}, {1, false},
};

// A group of 24 colours around the hue circle, four per sixth.
static void load_hue_group(uint8_t (*dac)[3], const uint8_t *levels) {
    uint8_t colour[3] = {levels[0], levels[0], levels[4]};
    for (int sixth = 0; sixth < 6; sixth++)
        for (int step = 0; step < 4; step++) {
            memcpy(dac[sixth * 4 + step], colour, 3);
            int c = HUE_STEPS[sixth].component;
            colour[c] = HUE_STEPS[sixth].rising ? levels[step + 1] : levels[3 - step];
        }
}

// The 64 colours of the text modes: bits 2/1/0 add 2/3 of red/green/blue,
// bits 5/4/3 add 1/3. The 256-colour mode: 16 text colours, 16 greys, 216
// hues, 8 black.
void vga_load_default_dac(bool graphics) {
    static const uint8_t TEXT_COLOURS[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    uint8_t(*dac)[3] = board.video.dac;
    uint8_t ega[64][3];
    for (int i = 0; i < 64; i++) {
        ega[i][0] = (uint8_t)(0x2A * (i >> 2 & 1) + 0x15 * (i >> 5 & 1));
        ega[i][1] = (uint8_t)(0x2A * (i >> 1 & 1) + 0x15 * (i >> 4 & 1));
        ega[i][2] = (uint8_t)(0x2A * (i & 1) + 0x15 * (i >> 3 & 1));
    }
    memset(dac, 0, sizeof board.video.dac);
    if (!graphics) {
        memcpy(dac, ega, sizeof ega);
        return;
    }
    for (int i = 0; i < 16; i++) {
        memcpy(dac[i], ega[TEXT_COLOURS[i]], 3);
        memset(dac[16 + i], GREYS[i], 3);
    }
    for (int group = 0; group < 9; group++)
        load_hue_group(&dac[32 + group * 24], HUE_LEVELS[group]);
}

void vga_reset() {
    video_unit *v = &board.video;
    v->memory_size = board.settings.video_kib * 1024;
    v->window_base = 0;
    v->pixel_mask = 0xFF;
    v->misc_output = MISC_OUTPUT_COLOUR;
    v->retrace.seen = true;  // a first wait for the retrace's start waits for one, not two
    v->sequencer.count = SEQUENCER_REGISTERS;
    v->graphics.count = GRAPHICS_REGISTERS;
    v->crtc.count = CRTC_REGISTERS;
}
