// Host-only options of VELMORA (see host_options.h).
#include "host_options.h"

#include "pc/libc.h"

static const char HELP[] =
    "usage: velmora\n"
    "Browses the current folder for text art (ANSI files, extension ANS, and\n"
    "plain text with @X colour codes) and shows the file picked.\n"
    "Browser: Up, Down, PgUp, PgDn, Home, End select; + and - choose the view\n"
    "(text, 320x200 or 640x480 graphics); Enter views a file or opens a folder;\n"
    "Esc ends the program.\n"
    "Views: Up, Down, PgUp, PgDn, Home, End scroll while held; Esc goes back.\n"
    "The board's settings come from PCBOARD (see velmora(1)).\n";

void take_host_options(int argc, char **argv) {
    if (argc < 2) return;
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
        printf("%s", HELP);
        exit(0);
    }
    if (strcmp(argv[1], "--version") == 0) {
        printf("velmora %s\n", PACKAGE_VERSION);
        exit(0);
    }
}
