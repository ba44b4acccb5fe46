// Shared helpers of the graphics tests: a fresh board with a chosen adapter
// and fresh graphics state, and readers of what the program asked the BIOS.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>

#include "adapter.h"
#include "graphics.h"
#include "pc/host/board.h"

// Rebuilds the board from settings and forgets what the graphics layer
// learnt, as a new run of the program would.
inline void start_board(const std::string &settings) {
    board_reset(settings.c_str());
    reset_graphics_state();
}

// The last mode set the program asked the BIOS for, in the form the mode
// table writes it ("13h", "VESA 105h", "Everex 31h", "Video7 6Ah"), or ""
// when there was none.
inline std::string last_mode_call() {
    std::string found;
    char text[32];
    for (int i = 0; i < board_interrupt_count(); i++) {
        board_interrupt call = board_interrupt_at(i);
        if (call.vector != INT_VIDEO) continue;
        const cpu_regs &r = call.in;
        if (r.ax == 0x0070)
            snprintf(text, sizeof text, "Everex %02Xh", r.bl);
        else if (r.ah == 0x00)
            snprintf(text, sizeof text, "%02Xh", r.al);
        else if (r.ax == 0x4F02)
            snprintf(text, sizeof text, "VESA %03Xh", r.bx);
        else if (r.ax == 0x6F05)
            snprintf(text, sizeof text, "Video7 %02Xh", r.bl);
        else
            continue;
        found = text;
    }
    return found;
}

// A pattern byte, never 0, that differs between neighbouring bytes and banks.
inline uint8_t pattern_byte(uint32_t address) {
    return (uint8_t)(1 + (address * 7 + (address >> 16) * 13) % 255);
}
