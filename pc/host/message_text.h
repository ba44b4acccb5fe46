// Names from outside (file, folder and member names, settings) as the
// host's messages show them on a terminal: a byte a terminal could take for
// a command (a control byte, DEL, a C1 control, a byte outside well-formed
// UTF-8) is shown as \xNN, so that no name can set a window title, clear
// the screen or write the clipboard.
#pragma once

#include <stddef.h>
#include <stdio.h>

enum { MESSAGE_ESCAPE_WIDTH = 4 };  // "\x1b": the columns an escaped byte takes

// Copies text into out (size bytes, always ended) as a message shows it,
// at most columns characters (a UTF-8 sequence is one, an escaped byte
// MESSAGE_ESCAPE_WIDTH), whole characters only. Returns the columns taken.
size_t message_text(char *out, size_t size, const char *text, size_t columns);
// Writes text to stream as a message shows it, whole.
void put_message_text(const char *text, FILE *stream);
