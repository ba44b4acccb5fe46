// The board of PIXOVA's programs on the page: without ZIP folders (only
// VELMORA's browser opens packs), so a ZIP file there is an ordinary file,
// and the pack reader and its inflater stay out of the program the page
// fetches at its start.
#include <errno.h>

#include "pc/host/archive_folders.h"

void archive_folders_reset() {}

bool archive_named(const char *) { return false; }

bool archive_holds(const char *) { return false; }

bool archive_stat(const char *, archive_item *) {
    errno = ENOENT;
    return false;
}

const folder_listing *archive_folder_read(const char *, const archive_item **) { return nullptr; }

FILE *archive_open(const char *) {
    errno = ENOENT;
    return nullptr;
}
