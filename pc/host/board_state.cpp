// The board's state record, every unit's part in one place that no unit
// owns (see board_state.h), and the stop any unit may call.
#include "pc/host/board_state.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

board_state board;

void board_stop(int exit_code, const char *format, ...) {
    va_list args;
    va_start(args, format);
    fputs("board: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    fflush(stdout);
    exit(exit_code);
}
