// The running program on the web: how the page starts it, how the page
// reads its console, and where its image begins.
#include <emscripten.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "pc/host/image/code_pages.h"

enum {
    ARGS_MAX = 32,
    COMMAND_MAX = 4096,
    UTF8_MAX = 3,  // code page 437 shows characters below U+10000
};

int main(int argc, char **argv);

// The page starts the program with its command line, one word a line: the
// program's own file first (which PIXOVA reads its container from), then
// the arguments. A program that returns from main ends through exit(), as
// one that calls it does, so that the page learns its exit code either way.
extern "C" EMSCRIPTEN_KEEPALIVE void web_start(const char *command) {
    static char text[COMMAND_MAX];
    static char *argv[ARGS_MAX + 1];
    int argc = 0;
    strncpy(text, command, sizeof text - 1);
    for (char *word = strtok(text, "\n"); word != nullptr && argc < ARGS_MAX;
         word = strtok(nullptr, "\n"))
        argv[argc++] = word;
    argv[argc] = nullptr;
    exit(main(argc, argv));
}

// The characters the console's codes 80h to FFh stand for, in order, as
// UTF-8: the programs write code page 437, and the page shows each byte as
// the character it is on the PC (FEh the filled square). Codes below 80h
// are ASCII in both.
extern "C" EMSCRIPTEN_KEEPALIVE const char *web_console_upper_half() {
    static char text[(int)CODE_PAGE_UPPER_HALF * (int)UTF8_MAX + 1];
    size_t used = 0;
    for (int code = CODE_PAGE_UPPER_HALF; code < 256; code++)
        used += utf8_put(CP437_UNICODE[code], text + used);
    text[used] = '\0';
    return text;
}

// A WebAssembly program's code lies outside its memory, so code positions
// (as run-time error reports give them) count from this mark, as on Linux
// they count from the start of the executable.
extern "C" {
extern const char __executable_start;
const char __executable_start = 0;
}
