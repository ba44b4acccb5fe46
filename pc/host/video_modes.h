// The BIOS video modes and the mode set (video_modes.cpp), which the
// video BIOS, the VESA BIOS and the chipset BIOSes share. Board code only.
#pragma once

#include <stdint.h>

struct video_mode_info {
    uint8_t number;
    bool graphics;
    uint16_t width, height;  // pixels shown
    uint16_t pitch;          // graphics: bytes per row of video memory
    uint16_t columns;        // text columns (BIOS view)
    uint16_t segment;        // where the CPU sees the screen
    uint8_t char_height;     // BIOS font height
    uint8_t memory_mode;     // sequencer register 4
    uint8_t graphics_mode;   // graphics controller register 5
    uint8_t memory_map;      // graphics controller register 6
    uint8_t misc_output;
};

// A table of modes: the chipset's own, which a mode set looks in after the
// standard modes (the chipset unit hands them down; empty without one).
struct video_mode_list {
    const video_mode_info *modes;
    int count;
};

void video_set_mode(uint8_t mode, bool clear, video_mode_list chip_modes);
void video_enter_mode(const video_mode_info *mode, bool clear);
// The cursor's start and end scan lines (high and low byte), in the BIOS data
// area and the CRTC.
void video_set_cursor_shape(uint16_t shape);
// A text font of height scan lines: the rows that fit the scan lines.
void video_set_text_font(uint8_t height);
