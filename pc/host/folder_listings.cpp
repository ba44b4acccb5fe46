// The listings of Linux folders, kept per folder state.
//
// A folder is known by its device and inode, its state by its change and
// modification times at full resolution, its size and its link count. A
// listing is kept for the state it was read in and read again once the
// folder is seen in another state. The file system stamps a change with a
// clock that moves in ticks (a few milliseconds; whole seconds on some file
// systems), so a second change within the tick of the first can leave the
// state as it was. A listing read within that time of its folder's change
// is therefore used once only; the first one read after it is kept.
//
// A folder read again is named from its previous listing, so an alias keeps
// the name it was given (short_names.h) for as long as the folder is among
// those kept: a program never finds a listed alias naming another file.
#include "pc/host/folder_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "pc/host/archive_folders.h"
#include "pc/host/board.h"
#include "pc/host/long_paths.h"
#include "pc/host/short_names.h"

enum {
    KEPT_LISTINGS = 8,
    FINE_TICK_NS = 20000000,  // two ticks of a 100 Hz clock
    COARSE_TICK_S = 3,        // file systems that stamp whole (or even) seconds
};

struct folder_state {
    dev_t device;
    ino_t inode;
    struct timespec changed, modified;
    off_t size;
    nlink_t links;
};

struct kept_listing {
    folder_state state;
    bool settled;   // read after its folder's last change could no longer repeat its stamp
    uint64_t used;  // when it was last used: the least recently used gives way
    folder_listing listing;
};

static struct {
    kept_listing kept[KEPT_LISTINGS];
    uint64_t uses;
    long reads;
} listings;

static folder_state state_of(const struct stat *info) {
    return folder_state{info->st_dev,  info->st_ino,  info->st_ctim,
                        info->st_mtim, info->st_size, info->st_nlink};
}

static bool same_time(struct timespec a, struct timespec b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

static bool same_state(const folder_state *a, const folder_state *b) {
    return a->device == b->device && a->inode == b->inode && same_time(a->changed, b->changed) &&
           same_time(a->modified, b->modified) && a->size == b->size && a->links == b->links;
}

// Whether a change after now would get another stamp than the folder's last
// change: now is at least a tick past it. Stamps without nanoseconds come
// from a file system with a coarse clock.
static bool settled(const folder_state *state, struct timespec now) {
    struct timespec changed = state->changed;
    if (changed.tv_nsec == 0) return now.tv_sec >= changed.tv_sec + COARSE_TICK_S;
    int64_t since =
        (int64_t)(now.tv_sec - changed.tv_sec) * 1000000000 + (now.tv_nsec - changed.tv_nsec);
    return since >= FINE_TICK_NS;
}

// The Linux names of an open folder into one block, each followed by its
// zero; "." and ".." left out.
static bool read_names(int folder, char **names, int *count) {
    size_t used = 0, capacity = 0;
    *names = nullptr;
    *count = 0;
    int own = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = own >= 0 ? fdopendir(own) : nullptr;
    if (dir == nullptr) {
        if (own >= 0) close(own);
        return false;
    }
    bool room = true;
    while (dirent *d = room ? readdir(dir) : nullptr) {
        if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
        size_t n = strlen(d->d_name) + 1;
        if (used + n > capacity) {
            capacity = (used + n) * 2;
            char *grown = (char *)realloc(*names, capacity);
            room = grown != nullptr;
            if (!room) break;
            *names = grown;
        }
        memcpy(*names + used, d->d_name, n);
        used += n;
        (*count)++;
    }
    closedir(dir);
    if (!room) free(*names);
    return room;
}

// The kept listing of a folder, else the slot that has been unused longest.
static kept_listing *slot_for(const folder_state *state) {
    kept_listing *oldest = &listings.kept[0];
    for (kept_listing &kept : listings.kept) {
        if (kept.listing.entries && kept.state.device == state->device &&
            kept.state.inode == state->inode)
            return &kept;
        if (kept.used < oldest->used) oldest = &kept;
    }
    return oldest;
}

const folder_listing *folder_read_at(int folder) {
    struct stat info;
    struct timespec now;
    if (fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    clock_gettime(CLOCK_REALTIME, &now);
    folder_state state = state_of(&info);
    kept_listing *kept = slot_for(&state);
    kept->used = ++listings.uses;
    if (kept->listing.entries && kept->settled && same_state(&kept->state, &state))
        return &kept->listing;
    bool same_folder = kept->listing.entries && kept->state.device == state.device &&
                       kept->state.inode == state.inode;
    folder_listing listing;
    char *names;
    int count;
    listings.reads++;
    bool read =
        read_names(folder, &names, &count) &&
        folder_listing_remake(names, count, same_folder ? &kept->listing : nullptr, &listing);
    if (!read) return nullptr;  // the listing kept still holds the aliases given
    folder_listing_free(&kept->listing);
    kept->listing = listing;
    kept->state = state;
    kept->settled = settled(&state, now);
    return &kept->listing;
}

// A path that is no Linux folder may be an archive or a folder in one. That
// is asked of the path itself, not told from the error: a path through a
// file fails with ENOTDIR on Linux but EACCES in the page's file system.
const folder_listing *folder_read(const char *path) {
    int folder = long_open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return archive_holds(path) ? archive_folder_read(path, nullptr) : nullptr;
    const folder_listing *listing = folder_read_at(folder);
    close(folder);
    return listing;
}

void short_name_of(const char *folder, const char *name, char *out) {
    const folder_listing *listing = folder_read(folder);
    const folder_entry *entry = listing ? folder_entry_named(listing, name) : nullptr;
    if (entry && entry->short_name[0] != '\0')
        strcpy(out, entry->short_name);
    else
        short_name_alone(name, out);
}

void folder_listings_reset() {
    for (kept_listing &kept : listings.kept) {
        folder_listing_free(&kept.listing);
        kept = kept_listing{};
    }
}

long board_folder_reads() { return listings.reads; }
