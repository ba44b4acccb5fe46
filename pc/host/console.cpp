// The programs' console: their standard output as the Linux terminal shows
// it. A DOS program writes code page 437; in a UTF-8 terminal the board
// writes each byte from 80h up as the character it shows there (FEh as the
// filled square, box drawing as box drawing), and every byte below as it is
// (control codes act as controls). Pipes and files get the bytes as the
// program wrote them unless console=utf8 asks; console=raw keeps them
// everywhere.
#include "pc/host/console.h"

#include <ctype.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "pc/host/board_state.h"
#include "pc/host/image/code_pages.h"
#include "pc/host/image/cp437_font.h"

enum {
    CHUNK = 1024,  // bytes converted at a time
    UTF8_MAX = 3,  // code page 437 shows characters below U+10000
    FIRST_HIGH = 0x80,
};

// The locale's character set, as the C library would choose it: the first
// of LC_ALL, LC_CTYPE and LANG that is set names it.
static bool utf8_locale() {
    static const char *const VARIABLES[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char *variable : VARIABLES) {
        const char *value = getenv(variable);
        if (value == nullptr || value[0] == '\0') continue;
        const char *dot = strchr(value, '.');
        if (dot == nullptr) return false;
        char set[8] = {0};
        for (size_t i = 0; i + 1 < sizeof set && dot[1 + i] != '\0' && dot[1 + i] != '@'; i++)
            set[i] = (char)tolower((unsigned char)dot[1 + i]);
        return strcmp(set, "utf-8") == 0 || strcmp(set, "utf8") == 0;
    }
    return false;
}

static bool write_all(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

// The stream's writes: a chunk at a time, converted, to the descriptor.
static ssize_t write_converted(void *cookie, const char *data, size_t size) {
    int fd = (int)(intptr_t)cookie;
    char out[CHUNK * UTF8_MAX];
    for (size_t done = 0; done < size;) {
        size_t length = 0;
        for (size_t end = done + CHUNK < size ? done + CHUNK : size; done < end; done++) {
            uint8_t c = (uint8_t)data[done];
            length += c < FIRST_HIGH ? utf8_put(c, out + length)
                                     : utf8_put(CP437_UNICODE[c], out + length);
        }
        if (!write_all(fd, out, length)) return -1;
    }
    return (ssize_t)size;
}

// Standard output becomes a stream that converts, buffered as before (by
// lines for a terminal); what was written before goes out first.
void console_start() {
    int mode = board.settings.console;
    bool terminal = isatty(STDOUT_FILENO);
    if (mode == CONSOLE_RAW || (mode == CONSOLE_AUTO && !(terminal && utf8_locale()))) return;
    cookie_io_functions_t io = {nullptr, write_converted, nullptr, nullptr};
    FILE *converted = fopencookie((void *)(intptr_t)STDOUT_FILENO, "w", io);
    if (converted == nullptr) return;
    setvbuf(converted, nullptr, terminal ? _IOLBF : _IOFBF, BUFSIZ);
    fflush(stdout);
    stdout = converted;
}
