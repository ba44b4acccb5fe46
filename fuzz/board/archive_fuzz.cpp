// The archive drive: the input is a ZIP archive, written as F.ZIP in a
// folder of its own, mapped to drive D: (so that the process's own current
// folder stays where libFuzzer reads its inputs), and walked through the
// board's DOS services as a program would walk it: every folder searched
// and entered, every file opened, read to its end and sought in. A member may never give more bytes
// than it declares nor than the board's limit, nothing may be written at or
// in the archive, and the folder must hold nothing but the archive after.
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/host/archive_folders.h"
#include "pc/host/board.h"
#include "pc/libc.h"
#include "pc/pc.h"
#include "tests/support/scratch_folder.h"

enum { WALK_DEPTH_MAX = 6, WALK_ENTRIES_MAX = 48 };

struct found_entry {
    std::string name;
    uint8_t attributes;
    uint32_t size;
};

static std::vector<found_entry> search(const std::string &folder) {
    std::vector<found_entry> entries;
    dos_find found;
    for (int r = dos_find_first((folder + "\\*.*").c_str(), 0x3F, &found); r == DOS_OK;
         r = dos_find_next(&found))
        entries.push_back(found_entry{found.name, found.attributes, found.size});
    return entries;
}

static void read_member(const std::string &name, uint32_t declared) {
    FILE *f = fopen(name.c_str(), "rb");
    if (f == nullptr) return;
    static char buffer[65536];
    size_t total = 0;
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        total += n;
    if (total > declared || total > ARCHIVE_MEMBER_BYTES_MAX) abort();
    if (fseek(f, -1, SEEK_END) == 0 && total > 0 && (fgetc(f) == EOF || ftell(f) != (long)total))
        abort();
    fclose(f);
}

// Walks a folder; the first entry of each is also written over and removed,
// which must fail.
static void walk(const std::string &folder, int depth, int *budget) {
    bool tried = false;
    for (const found_entry &e : search(folder)) {
        if (--*budget < 0) return;
        if (e.name == "." || e.name == "..") continue;
        std::string name = folder + "\\" + e.name;
        if (!tried && (fopen(name.c_str(), "wb") != nullptr || remove(name.c_str()) == 0)) abort();
        tried = true;
        if (!(e.attributes & DOS_ATTR_DIRECTORY)) {
            read_member(name, e.size);
        } else if (depth < WALK_DEPTH_MAX) {
            if (dos_change_directory(name.c_str()) != DOS_OK) abort();
            walk(name, depth + 1, budget);
        }
    }
}

// The folder's entries other than the archive.
static int strangers(const char *folder) {
    DIR *dir = opendir(folder);
    int count = 0;
    while (dirent *d = readdir(dir))
        if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0 &&
            strcmp(d->d_name, "F.ZIP") != 0)
            count++;
    closedir(dir);
    return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static scratch_folder scratch("az");
    static bool ready = (board_reset(("drive=D:" + std::string(scratch.path())).c_str()), true);
    (void)ready;
    std::string archive = scratch.file("F.ZIP");
    int fd = open(archive.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || write(fd, data, size) != (ssize_t)size) abort();
    close(fd);
    archive_folders_reset();  // the file may keep its inode and times from the run before
    int budget = WALK_ENTRIES_MAX;
    walk("D:\\F.ZIP", 0, &budget);
    if (strangers(scratch.path()) != 0) abort();
    return 0;
}
