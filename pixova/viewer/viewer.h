// Showing the pictures of the picture table.
#pragma once

#include <stdint.h>

uint16_t show_picture(int16_t index);
void run_slideshow();
