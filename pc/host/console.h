// The programs' standard output (console.cpp; the web board's is left as
// it stands, pc/web/left_out.cpp). Board code only.
#pragma once

// A program starting: its standard output as the console= setting asks.
void console_start();
