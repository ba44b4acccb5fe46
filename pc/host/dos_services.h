// DOS, INT 21h (dos_services.cpp), over the files of files.cpp. Board code
// only.
#pragma once

#include "pc/pc.h"

void dos_call(cpu_regs *r);
// Closes the directory searches a program left open (files.cpp).
void files_reset();
