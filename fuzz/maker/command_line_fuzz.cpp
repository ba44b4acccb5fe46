// Fuzz target: a command line from bytes (words split at zero bytes and line
// ends; the first byte picks the role and the picture count) through the
// command-line parser, in a folder of its own.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "container.h"
#include "fuzz_exit.h"
#include "maker.h"
#include "options.h"
#include "pixova.h"

enum { MAX_WORDS = 9, WORD_BYTES = 300 };

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    freopen("/dev/null", "w", stdout);
    if (chdir(make_fuzz_folder("command_line_fuzz")) != 0) abort();
    FILE *f = ::fopen("LIST", "wb");
    fputs("A /MODE=2\nB /AUTOSCALE\n", f);
    ::fclose(f);
    return 0;
}

// Words stay inside this folder: no separator after an option's leading "/".
static int split_words(const uint8_t *data, size_t size, char words[][WORD_BYTES]) {
    int count = 1;
    strcpy(words[0], "PIXOVA");
    size_t length = 0;
    for (size_t i = 0; i < size && count < MAX_WORDS; i++) {
        char c = (char)data[i];
        if (c == 0 || c == '\n') {
            words[count++][length] = 0;
            length = 0;
            continue;
        }
        if ((c == '/' && length > 0) || c == '\\' || c == ':') c = '_';
        if (length < WORD_BYTES - 1) words[count][length++] = c;
    }
    if (count < MAX_WORDS) words[count++][length] = 0;
    return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static char words[MAX_WORDS][WORD_BYTES];
    char *argv[MAX_WORDS];
    int argc = split_words(data + 1, size - 1, words);
    for (int i = 0; i < argc; i++)
        argv[i] = words[i];
    role = data[0] & 1;
    tail = container_tail{};
    tail.count = (int16_t)(1 + (data[0] >> 1) % 5);
    picture_table = (picture_record *)calloc(tail.count, RECORD_SIZE);
    strcpy(picture_table[0].name, "TORVELUN.MKR");
    output_name[0] = 0;
    if (role == ROLE_PRODUCED)
        FUZZ_GUARDED(parse_produced_command_line(argc, argv));
    else
        FUZZ_GUARDED(parse_command_line(argc, argv));
    free(picture_table);
    picture_table = nullptr;
    return 0;
}
