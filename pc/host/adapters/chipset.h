// Super VGA chipset models of the simulated board: the extended registers,
// bank registers, BIOS functions and BIOS modes of each chipset that adapter
// detection knows. The chosen chipset sits on top of the board's plain VGA
// (and, for "vesa+CHIP", under its VESA BIOS); its bank registers move the
// A000h window over the board's video memory. Board code only.
#pragma once

#include <stdint.h>

#include "pc/host/board_state.h"
#include "pc/host/video_modes.h"
#include "pc/pc.h"

struct chip_register {
    chip_space space;
    uint8_t index;
    uint8_t writable;  // bits a write changes
    uint8_t value;     // power-on value
};

// A special rule for one register access (locks, identification reads),
// which may look at the VGA's registers; returns true when it decided the
// access, with *value read or written.
typedef bool (*chip_access)(chip_registers &regs, const video_unit &vga, chip_space space,
                            uint8_t index, bool write, uint8_t *value);

// A chipset model, written as a row of named fields; what a model leaves
// out is absent (no registers, modes, window or BIOS functions of its own).
struct chipset_model {
    const char *name = nullptr;
    const chip_register *registers = nullptr;
    int register_count = 0;
    const video_mode_info *modes = nullptr;  // its own BIOS modes
    int mode_count = 0;
    // The offset the banks select; some chipsets page with a VGA register too.
    uint32_t (*window_base)(const chip_registers &regs, const video_unit &vga) = nullptr;
    void (*configure)(chip_registers &regs, uint32_t kib) = nullptr;  // what tells the memory size
    // Its BIOS functions, which may tell the video memory; true when answered.
    bool (*bios_call)(cpu_regs *r, uint32_t kib) = nullptr;
    chip_access access = nullptr;
    bool banks_text = false;  // its banks also move the text window
};

// A plain port's register, kept under the port's low byte (SPACE_PORT).
constexpr uint8_t plain_port(uint16_t port) { return (uint8_t)port; }

// Graphics modes of the chipsets: 256 colours at A000h.
#define CHIP_MODE(number, width, height, pitch, char_height)                                       \
    {                                                                                              \
        number, true, width, height, pitch, (width) / 8, VIDEO_SEGMENT, char_height, 0x0E, 0x40,   \
            0x05, 0xE3                                                                             \
    }

// ---- The models (chipsets.cpp) ---------------------------------------------------
const chipset_model *chipset_model_named(const char *name, int length);
bool everex_bios_call(cpu_regs *r, uint32_t kib);

// ---- The VESA BIOS (vesa_bios.cpp): functions 4F00h to 4F05h ------------------------
// A BIOS mode number set through it is looked up in chip_modes too.
bool vesa_bios_call(cpu_regs *r, video_mode_list chip_modes);

// ---- The unit's operations (chipset_unit.cpp), called by the board -------------------
// Parses "[vesa+|everex+]CHIP[:KIB]" into the settings; false for a name
// that is no chipset model.
bool chipset_parse(const char *value, board_settings *s);
void chipset_reset();
bool chipset_port_in(uint16_t port, uint8_t *value);
bool chipset_port_out(uint16_t port, uint8_t value);
bool chipset_bios_call(cpu_regs *r);
// The chipset's own BIOS modes, for a mode set (none without a chipset).
video_mode_list chipset_modes();
// Recomputes the A000h window base from the bank registers.
void chipset_update_window();
