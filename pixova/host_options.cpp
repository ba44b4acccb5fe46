// Host-only options of the maker (see host_options.h).
#include "host_options.h"

#include "information.h"
#include "pc/libc.h"
#include "pixova.h"

void take_host_options(int argc, char **argv) {
    if (argc < 2) return;
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) show_information();
    if (strcmp(argv[1], "--version") == 0) {
        printf("pixova %s\n", PACKAGE_VERSION);
        exit(EXIT_OK);
    }
}
