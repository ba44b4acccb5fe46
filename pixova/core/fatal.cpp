// Program-wide state and the failure exits.
#include "pixova.h"

#include "graphics.h"

const char *own_path = "";
FILE *self_file;
int16_t role;
int16_t graphics_active;

// The DOS maker takes GIF pictures; Linux's and the page's take today's too.
#ifdef PC_DOS
const char banner[] = "\nPIXOVA 4.4  GIF pictures that show themselves on VGA and Super VGA\n\n";
#else
const char banner[] = "\nPIXOVA 4.4  Pictures that show themselves on VGA and Super VGA\n\n";
#endif

// Leaving through exit() flushes and closes every open stream.
[[noreturn]] static void stop_with(const char *message, bool with_banner) {
    if (graphics_active) restore_text_mode();
    if (with_banner) printf("%s", banner);
    printf("%s\n", message);
    exit(EXIT_FAILURE_CODE);
}

void fatal_error(const char *message) { stop_with(message, true); }

void fatal_error_plain(const char *message) { stop_with(message, false); }
