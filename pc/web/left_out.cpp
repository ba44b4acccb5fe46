// What the web board leaves out: it has no archive reader (its library has
// no web build here), so a ZIP file on the page is an ordinary file, never a
// folder; and no Linux console whose text would need converting.
#include <errno.h>

#include "pc/host/archive_folders.h"
#include "pc/host/console.h"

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

// The page shows the programs' console text as it stands.
void console_start() {}
