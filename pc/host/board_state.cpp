// The board's state record, every unit's part in one place that no unit
// owns (see board_state.h), and the stop any unit may call.
#include "pc/host/board_state.h"

#include "pc/host/board_poll.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "pc/host/message_text.h"

board_state board;

// The message is made whole first, so that the names in it are escaped
// (message_text.h); without memory for it the format alone is told.
void board_stop(int exit_code, const char *format, ...) {
    va_list args;
    va_start(args, format);
    char *message;
    if (vasprintf(&message, format, args) < 0) message = nullptr;
    va_end(args);
    fputs("board: ", stderr);
    put_message_text(message != nullptr ? message : format, stderr);
    fputc('\n', stderr);
    free(message);
    fflush(stdout);
    exit(exit_code);
}
