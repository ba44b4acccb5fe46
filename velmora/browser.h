// The file browser: twelve entries of the file list at a time inside the
// title screen's frame, the selection moved by the cursor and page keys, the
// display mode changed by "+" and "-"; Enter picks, Esc leaves.
#pragma once

#include <stdint.h>

#include "file_list.h"

enum {
    MODE_TEXT = 1,
    MODE_320X200 = 2,
    MODE_640X480 = 3,
    BROWSE_RESULT_MAX = LIST_NAME_LENGTH,
};

// Selected entry and first entry shown, both 1-based.
struct browser_position {
    int16_t selected, first;
};

// The display mode of every following view, 1..3; the browser changes it.
extern uint8_t display_mode;

// Runs until Enter or Esc and writes the result into result (zero-terminated):
// the selected file's name as listed (blank-padded to 12) for Enter on a
// file; "*" for Enter on a directory or drive, after changing to it (the
// position is then (1, 1)); the empty string for Esc. A directory or drive
// that cannot be entered ends the program with the run-time error report.
void browse(browser_position *position, char result[BROWSE_RESULT_MAX + 1]);

// Make the drive (letter "A".."Z") or the directory current; one that cannot
// be entered ends the program with the run-time error report.
void enter_drive(char letter);
void enter_directory(const char *path);
