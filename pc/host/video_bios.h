// The video BIOS, INT 10h (video_bios.cpp); its modes are video_modes.h's.
// Board code only.
#pragma once

#include "pc/pc.h"

void video_bios_reset();
void video_bios_call(cpu_regs *r);
