// The VGA: its registers and DAC (vga_ports.cpp), the four planes, latches
// and chain-4 behind the A000h window (vga_memory.cpp). Board code only.
#pragma once

#include <stdint.h>

#include "pc/host/video_modes.h"

void vga_reset();
void vga_window_read(uint32_t offset, uint8_t *dst, uint32_t count);
void vga_window_write(uint32_t offset, const uint8_t *src, uint32_t count);
bool vga_port_in(uint16_t port, uint8_t *value);
bool vga_port_out(uint16_t port, uint8_t value);
void vga_load_default_dac(bool graphics);
// Whether the sequencer addresses the four planes one CPU byte per plane
// byte (neither chain-4 nor odd/even), as mode 12h and font access do.
bool vga_planar();
// A planar mode's screen as DAC indices, width bytes a row: each pixel's
// four plane bits through the attribute controller's palette.
void vga_planar_pixels(const video_mode_info *mode, uint8_t *pixels);
// The planar registers and palette a mode set leaves (text: planes 0 and 1).
void vga_program_planar_defaults(bool text);
// The 8x16 font into plane 2, 32 bytes a character, as the BIOS loads it
// for the text modes: written when video memory is next looked at
// (vga_settle_font), so a program that sets a graphics mode, which clears
// it, never pays for it.
void vga_load_text_font();
// Writes a font that is due; called before anything reads or writes video
// memory other than through the window.
void vga_settle_font();
// Zeros all of video memory, as a graphics mode set does.
void vga_clear_memory();
