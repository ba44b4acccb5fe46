// The running program on the web: how the page starts it, and where its
// image begins.
#include <emscripten.h>
#include <stdlib.h>
#include <string.h>

enum { ARGS_MAX = 32, COMMAND_MAX = 4096 };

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

// A WebAssembly program's code lies outside its memory, so code positions
// (as run-time error reports give them) count from this mark, as on Linux
// they count from the start of the executable.
extern "C" {
extern const char __executable_start;
const char __executable_start = 0;
}
