// The board's VESA BIOS (version 1.2): controller information, mode
// information, mode set and query, state buffer size, and window A control
// in 64 KiB steps. It offers the 256-colour modes that fit in video memory.
#include <string.h>

#include "pc/host/adapters/chipset.h"
#include "pc/host/board_state.h"
#include "pc/host/memory_map.h"
#include "pc/host/video_modes.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum : uint16_t {
    VESA_VERSION = 0x0102,
    VESA_NO_CLEAR = 0x8000,
    VESA_MODE_MASK = 0x01FF,
    GRANULARITY_KIB = 64,
    MODE_ATTRIBUTES = 0x1B,    // supported, extended information, colour, graphics
    WINDOW_ATTRIBUTES = 0x07,  // exists, readable, writable
    PACKED_PIXEL = 4,
    ROM_OEM_OFFSET = 0x7E00,  // the OEM string and mode list in the ROM image
    ROM_MODES_OFFSET = 0x7E20,
    STATE_BLOCKS = 1,  // 64-byte blocks of a saved state
};

static const char OEM_NAME[] = "PC BOARD VESA";

struct vesa_mode {
    uint16_t number;
    video_mode_info info;
};

// BIOS mode bytes are the numbers the BIOS data area shows for each.
static const vesa_mode VESA_MODES[] = {
    {VESA_MODE_640X400, CHIP_MODE(0x68, 640, 400, 640, 16)},
    {VESA_MODE_640X480, CHIP_MODE(0x69, 640, 480, 640, 16)},
    {VESA_MODE_800X600, CHIP_MODE(0x6B, 800, 600, 800, 16)},
    {VESA_MODE_1024X768, CHIP_MODE(0x6D, 1024, 768, 1024, 16)},
    {VESA_MODE_1280X1024, CHIP_MODE(0x6F, 1280, 1024, 1280, 16)},
};

static void put_word(uint8_t *block, int offset, uint16_t value) {
    block[offset] = (uint8_t)value;
    block[offset + 1] = (uint8_t)(value >> 8);
}

// A mode exists when its screen fits in video memory.
static const vesa_mode *find_vesa_mode(uint16_t number) {
    for (const vesa_mode &mode : VESA_MODES)
        if (mode.number == (number & VESA_MODE_MASK) &&
            (uint32_t)mode.info.pitch * mode.info.height <= board.video.memory_size)
            return &mode;
    return nullptr;
}

// 4F00h: signature, version, OEM string and mode list (both in the ROM
// image), and memory in 64 KiB blocks.
static void controller_information(cpu_regs *r) {
    uint8_t *rom = memory_linear(ROM_START);
    memcpy(rom + ROM_OEM_OFFSET, OEM_NAME, sizeof OEM_NAME);
    int count = 0;
    for (const vesa_mode &mode : VESA_MODES)
        if (find_vesa_mode(mode.number)) put_word(rom, ROM_MODES_OFFSET + 2 * count++, mode.number);
    put_word(rom, ROM_MODES_OFFSET + 2 * count, 0xFFFF);

    uint8_t block[VESA_INFO_SIZE] = {};
    memcpy(block, "VESA", 4);
    put_word(block, 0x04, VESA_VERSION);
    put_word(block, 0x06, ROM_OEM_OFFSET);
    put_word(block, 0x08, ROM_START >> 4);
    put_word(block, 0x0E, ROM_MODES_OFFSET);
    put_word(block, 0x10, ROM_START >> 4);
    put_word(block, VESA_BLOCKS_OFFSET, (uint16_t)(board.video.memory_size / 0x10000));
    far_write(r->es, r->di, block, VESA_INFO_SIZE);
    r->ax = VESA_OK;
}

// 4F01h: the mode information block of CX.
static void mode_information(cpu_regs *r) {
    const vesa_mode *mode = find_vesa_mode(r->cx);
    if (mode == nullptr) {
        r->ax = VESA_FAILED;
        return;
    }
    const video_mode_info &info = mode->info;
    uint8_t block[VESA_INFO_SIZE] = {};
    put_word(block, 0x00, MODE_ATTRIBUTES);
    block[0x02] = WINDOW_ATTRIBUTES;
    put_word(block, VESA_GRANULARITY_OFFSET, GRANULARITY_KIB);
    put_word(block, 0x06, GRANULARITY_KIB);
    put_word(block, 0x08, VIDEO_SEGMENT);
    put_word(block, VESA_PITCH_OFFSET, info.pitch);
    put_word(block, 0x12, info.width);
    put_word(block, 0x14, info.height);
    block[0x16] = 8;
    block[0x17] = info.char_height;
    block[0x18] = 1;  // planes
    block[0x19] = 8;  // bits per pixel
    block[0x1A] = 1;  // banks
    block[0x1B] = PACKED_PIXEL;
    block[0x1E] = 1;
    far_write(r->es, r->di, block, VESA_INFO_SIZE);
    r->ax = VESA_OK;
}

// 4F02h: a VESA mode from BX, or a BIOS mode number below 100h.
static void set_mode(cpu_regs *r, video_mode_list chip_modes) {
    bool clear = !(r->bx & VESA_NO_CLEAR);
    uint16_t number = r->bx & VESA_MODE_MASK;
    if (number < 0x100) {
        video_set_mode((uint8_t)number, clear, chip_modes);
        r->ax = VESA_OK;
        return;
    }
    const vesa_mode *mode = find_vesa_mode(number);
    if (mode == nullptr) {
        r->ax = VESA_FAILED;
        return;
    }
    video_enter_mode(&mode->info, clear);
    r->ax = VESA_OK;
}

// 4F03h: the VESA number of the mode in force, or its BIOS mode number.
static void query_mode(cpu_regs *r) {
    r->bx = board.video.mode->number;
    for (const vesa_mode &mode : VESA_MODES)
        if (board.video.mode == &mode.info) r->bx = mode.number;
    r->ax = VESA_OK;
}

// 4F05h: window A only; BH = 0 sets it, BH = 1 reads it back.
static void window_control(cpu_regs *r) {
    if (r->bl != 0 || r->bh > 1) {
        r->ax = VESA_FAILED;
        return;
    }
    uint32_t step = GRANULARITY_KIB * 1024u;
    if (r->bh == 0)
        board.video.window_base = ((uint32_t)r->dx * step) % board.video.memory_size;
    else
        r->dx = (uint16_t)(board.video.window_base / step);
    r->ax = VESA_OK;
}

bool vesa_bios_call(cpu_regs *r, video_mode_list chip_modes) {
    if (r->ah != VESA_FUNCTION) return false;
    switch (r->ax) {
    case VESA_CONTROLLER_INFO: controller_information(r); break;
    case VESA_MODE_INFO: mode_information(r); break;
    case VESA_SET_MODE: set_mode(r, chip_modes); break;
    case VESA_GET_MODE: query_mode(r); break;
    case VESA_SAVE_STATE:
        if (r->dl == 0) r->bx = STATE_BLOCKS;
        r->ax = VESA_OK;
        break;
    case VESA_WINDOW_CONTROL: window_control(r); break;
    default: r->ax = VESA_FAILED; break;
    }
    return true;
}
