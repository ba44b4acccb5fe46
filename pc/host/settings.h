// The PCBOARD settings (settings.cpp): the record they fill is the board's
// (board_settings in board_state.h). Board code only.
#pragma once

#include <stddef.h>

#include "pc/host/board_state.h"

// Parses a settings string into a record of zeros; on failure writes a
// one-line reason to error.
bool settings_parse(const char *text, board_settings *settings, char *error, size_t error_size);
