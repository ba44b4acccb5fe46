// Showing the pictures of the picture table.
#pragma once

#include <stdint.h>

// The key code (0 to 255) that ended the picture, or NO_KEY when it left by
// itself after its delay.
enum { NO_KEY = 0xFFFF };
uint16_t show_picture(int16_t index);
// The mode a picture of this height is shown in when its record names none:
// the smallest whose screen is as high, above 1024 rows the largest.
int16_t mode_for_height(uint16_t height);
void run_slideshow();
