// Mode setting: the six 256-colour modes, the chipset's own BIOS mode for
// each, the memory each needs, and the screen state they leave.
#include "adapter.h"
#include "graphics.h"
#include "pc/libc.h"

enum {
    MODE_320X200 = 0,
    MODE_1280X1024 = 5,
    MODE_FAILED = -1,
    MODE3_TALL_HEIGHT = 550,
    FILL_CHUNK = 0x8000,  // far_fill counts stay below 64 KiB
};

// ---- Chipset mode table ---------------------------------------------------------

// How a chipset's BIOS is asked for a mode.
enum call_form : uint8_t {
    CALL_BIOS,    // AX = number
    CALL_VESA,    // mode information, then VESA set mode
    CALL_EVEREX,  // AX = 0070h, BL = number
    CALL_VIDEO7,  // AX = 6F05h, BL = number
};

// One chipset's call for one mode; a width replaces width and pitch after the
// call (the chipset has no mode of that size), a pitch replaces the pitch.
struct mode_call {
    call_form form;
    uint16_t number;
    int16_t width;
    int16_t pitch;
};

struct chipset_modes {
    uint32_t flags;      // the row applies when one of these is set
    mode_call calls[4];  // modes 1 to 4
};

#define BIOS(n)                                                                                    \
    { CALL_BIOS, n, 0, 0 }
#define BIOS_WIDTH(n, w)                                                                           \
    { CALL_BIOS, n, w, 0 }
#define BIOS_PITCH(n, p)                                                                           \
    { CALL_BIOS, n, 0, p }

// Tried in order; the first chipset flagged by detection is used. The Trident
// 8900 row stands before the Trident row, as both flags are set together.
// clang-format off
static const chipset_modes mode_table[] = {
    {CHIP_VESA, {{CALL_VESA, VESA_MODE_640X400, 0, 0}, {CALL_VESA, VESA_MODE_640X480, 0, 0},
                 {CALL_VESA, VESA_MODE_800X600, 0, 0}, {CALL_VESA, VESA_MODE_1024X768, 0, 0}}},
    {CHIP_COMPAQ, {BIOS_PITCH(0x2E, 1024), BIOS_PITCH(0x2E, 1024),
                   {CALL_BIOS, 0x2E, 640, 1024}, {CALL_BIOS, 0x2E, 640, 1024}}},
    {CHIP_GENOA, {BIOS(0x7E), BIOS(0x5C), BIOS(0x5E), BIOS_WIDTH(0x5E, 800)}},
    {CHIP_NCR, {BIOS(0x5E), BIOS(0x5F), BIOS(0x5C), BIOS_WIDTH(0x5C, 800)}},
    {CHIP_OAK, {BIOS(0x53), BIOS(0x53), BIOS(0x54), BIOS_WIDTH(0x54, 800)}},
    {CHIP_AHEAD_A | CHIP_AHEAD_B,
     {BIOS(0x60), BIOS(0x61), BIOS(0x62), BIOS_WIDTH(0x62, 800)}},
    {CHIP_EVEREX, {{CALL_EVEREX, 0x14, 0, 0}, {CALL_EVEREX, 0x30, 0, 0},
                   {CALL_EVEREX, 0x31, 0, 0}, {CALL_EVEREX, 0x31, 800, 0}}},
    {CHIP_ATI, {BIOS(0x61), BIOS(0x62), BIOS(0x63), BIOS(0x64)}},
    {CHIP_TRIDENT_8900, {BIOS(0x5C), BIOS(0x5D), BIOS(0x5E), BIOS(0x62)}},
    {CHIP_TRIDENT, {BIOS(0x5C), BIOS(0x5D), BIOS(0x5E), BIOS_WIDTH(0x5E, 800)}},
    {CHIP_VIDEO7, {{CALL_VIDEO7, 0x66, 0, 0}, {CALL_VIDEO7, 0x67, 0, 0},
                   {CALL_VIDEO7, 0x69, 0, 0}, {CALL_VIDEO7, 0x6A, 0, 0}}},
    {CHIP_CHIPS_TECH, {BIOS(0x78), BIOS(0x79), BIOS(0x7B), BIOS_WIDTH(0x7B, 800)}},
    {CHIP_PARADISE, {BIOS(0x5E), BIOS(0x5F), BIOS_WIDTH(0x5F, 640), BIOS_WIDTH(0x5F, 640)}},
    {CHIP_TSENG, {BIOS(0x2D), BIOS(0x2E), BIOS(0x30), BIOS(0x38)}},
};
// clang-format on

#undef BIOS
#undef BIOS_WIDTH
#undef BIOS_PITCH

// Width (and pitch) of modes 0 to 5 before any chipset adjusts them.
static const int16_t mode_widths[6] = {320, 640, 640, 800, 1024, 1280};

// The height a mode settles to: near when the BIOS height lies within
// tolerance of it, otherwise the fallback.
struct height_rule {
    int16_t near, tolerance, fallback;
};

// clang-format off
static const height_rule height_rules[6] = {
    {200, 0, 200}, {350, 30, 400}, {480, 0, 480},
    {600, 100, 480}, {768, 100, 480}, {1024, 100, 480},
};
// clang-format on

// ---- Setters ------------------------------------------------------------------

static void video_bios(uint16_t ax, uint16_t bx = 0) {
    cpu_regs r = {};
    r.ax = ax;
    r.bx = bx;
    call_interrupt(INT_VIDEO, &r);
}

// Reads the VESA mode information for the pitch and the window granularity,
// then sets the mode. A BIOS that leaves the pitch 0 keeps the width as pitch.
static void set_vesa_mode(uint16_t number) {
    static uint8_t info[VESA_INFO_SIZE];
    memset(info, 0, sizeof info);
    cpu_regs r = {};
    r.ax = VESA_MODE_INFO;
    r.cx = number;
    far_ptr buffer = far_address_of(info);
    r.es = buffer.seg;
    r.di = buffer.off;
    call_interrupt(INT_VIDEO, &r);
    vesa_granularity_kib =
        info[VESA_GRANULARITY_OFFSET] | (uint16_t)(info[VESA_GRANULARITY_OFFSET + 1] << 8);
    uint16_t pitch = info[VESA_PITCH_OFFSET] | (uint16_t)(info[VESA_PITCH_OFFSET + 1] << 8);
    if (pitch) screen.pitch = (int16_t)pitch;
    video_bios(VESA_SET_MODE, number);
}

static void issue_mode_call(const mode_call *call) {
    switch (call->form) {
    case CALL_BIOS: video_bios(call->number); break;
    case CALL_VESA: set_vesa_mode(call->number); break;
    case CALL_EVEREX: video_bios(EVEREX_SET_MODE, call->number); break;
    case CALL_VIDEO7: video_bios(VIDEO7_SET_MODE, call->number); break;
    }
    if (call->width) screen.width = screen.pitch = call->width;
    if (call->pitch) screen.pitch = call->pitch;
}

static void set_mode_320x200() {
    video_bios(BIOS_MODE_320X200);
    screen.width = screen.pitch = 320;
    screen.height = 200;
}

// Modes 1 to 4: the first flagged chipset's call, then the height the BIOS
// reports (text rows times character height). A chipset without a table
// entry gets no call and keeps the height it had.
static void set_mode_svga(int16_t mode) {
    screen.width = screen.pitch = mode_widths[mode];
    const chipset_modes *row = 0;
    for (const chipset_modes &candidate : mode_table) {
        if (adapter.flags & candidate.flags) {
            row = &candidate;
            break;
        }
    }
    if (!row) return;
    issue_mode_call(&row->calls[mode - 1]);
    int16_t rows = far_read_byte(BDA_SEG, BDA_ROWS_MINUS_ONE) + 1;
    screen.height = (int16_t)(rows * far_read_byte(BDA_SEG, BDA_CHAR_HEIGHT));
    if (mode == 3 && screen.height > MODE3_TALL_HEIGHT) screen.height = 600;
}

// Only a VESA BIOS offers 1280x1024; without one the screen state stays.
static void set_mode_1280x1024() {
    if (!(adapter.flags & CHIP_VESA)) return;
    screen.width = screen.pitch = 1280;
    screen.height = 1024;
    set_vesa_mode(VESA_MODE_1280X1024);
}

static void run_setter(int16_t mode) {
    if (mode == MODE_320X200)
        set_mode_320x200();
    else if (mode == MODE_1280X1024)
        set_mode_1280x1024();
    else
        set_mode_svga(mode);
}

// ---- set_graphics_mode ----------------------------------------------------------

// Any VGA answers the display combination call with AL = 1Ah.
static bool vga_present() {
    cpu_regs r = {};
    r.ax = VIDEO_DISPLAY_COMBINATION << 8;
    disable_interrupts();
    call_interrupt(INT_VIDEO, &r);
    enable_interrupts();
    return r.al == VIDEO_DISPLAY_COMBINATION;
}

// Lowers a request to what the video memory holds.
static int16_t fit_to_memory(int16_t mode) {
    if (mode > 4 && adapter.memory_kib < 1280) mode = 4;
    if (mode > 3 && adapter.memory_kib < 1024) mode = 3;
    if (mode > 1 && adapter.memory_kib < 512) mode = 1;
    return mode;
}

static int16_t settle_height(int16_t mode, int16_t height) {
    const height_rule &rule = height_rules[mode];
    int16_t distance = height > rule.near ? height - rule.near : rule.near - height;
    return distance <= rule.tolerance ? rule.near : rule.fallback;
}

int16_t set_graphics_mode(int16_t mode) {
    if (detect_adapter() == 0) {
        if (!vga_present()) {
            screen.current_mode = MODE_FAILED;
            return MODE_FAILED;
        }
        mode = MODE_320X200;
    } else {
        mode = fit_to_memory(mode);
    }
    if (mode < MODE_320X200 || mode > MODE_1280X1024) {
        screen.current_mode = MODE_FAILED;
        return MODE_FAILED;
    }
    run_setter(mode);
    screen.height = settle_height(mode, screen.height);
    screen.max_colour = 255;
    screen.current_mode = mode;
    clear_video_memory(0);
    return mode;
}

int16_t get_max_x() { return screen.width - 1; }
int16_t get_max_y() { return screen.height - 1; }
int16_t get_max_colour() { return screen.max_colour; }
int16_t get_current_mode() { return screen.current_mode; }

// Fills every window step of video memory: memory / granularity steps of
// granularity KiB each, from A000:0000. Mode 0 (BIOS mode 13h) shows only
// the first 64 KiB and is not a banked mode: there only that stretch is
// filled, as moving the bank registers in it is not defined on every chip.
void clear_video_memory(uint8_t colour) {
    uint32_t memory_kib = adapter.memory_kib;
    if (screen.current_mode == MODE_320X200 && memory_kib > WINDOW_KIB) memory_kib = WINDOW_KIB;
    uint32_t steps = memory_kib / adapter.granularity_kib;
    uint32_t step_bytes = (uint32_t)adapter.granularity_kib * 1024;
    for (uint32_t i = 0; i < steps; i++) {
        select_window((uint16_t)i);
        for (uint32_t done = 0; done < step_bytes; done += FILL_CHUNK) {
            uint32_t chunk = step_bytes - done;
            if (chunk > FILL_CHUNK) chunk = FILL_CHUNK;
            far_fill(VIDEO_SEGMENT, (uint16_t)done, colour, (uint16_t)chunk);
        }
    }
}
