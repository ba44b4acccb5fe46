// Showing the pictures of the picture table.
#pragma once

#include <stdint.h>

// The key code (0 to 255) that ended the picture, or NO_KEY when it left by
// itself after its delay.
enum { NO_KEY = 0xFFFF };
uint16_t show_picture(int16_t index);
void run_slideshow();
