// ZIP archives as read-only folders (the rules are in archive_folders.h).
//
// An archive is read once per state of its file (device, inode, times,
// size; a file rewritten in place to the same size within the clock tick
// of its last change keeps its state and so its old listing, until it
// changes again or the board is reset) through the pack reader
// (pc/packs/zip_pack.h). Its members become one table of entries sorted by
// path, so a folder's contents and a path's entry are found by binary
// search; a folder's listing is made once, when first asked for. While the
// table is made, a hash of the paths met counts each entry once, however
// many members lie below a folder.
#include "pc/host/archive_folders.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/long_paths.h"
#include "pc/host/short_names.h"
#include "pc/packs/zip_pack.h"

enum {
    KEPT_PACKS = 4,
    TOP = -1,  // the archive itself, as a folder
    NONE = -1,
    CUT_MARK = -2,                         // the header of the entry that marks a cut listing
    PATH_SLOTS = ARCHIVE_ENTRIES_MAX * 4,  // the hash of paths met: at most a quarter full
};

static const char EXTENSION[] = ".zip";
// The name of the entry that marks a cut listing, an empty folder at the
// archive's top: a DOS name, and a folder, so that a browser lists it among
// the first entries as it stands.
static const char CUT_NAME[] = "CUT-OFF.!!!";

struct pack_state {
    dev_t device;
    ino_t inode;
    struct timespec changed, modified;
    off_t size;
};

// A folder's listing and what each of its entries is, in the listing's order.
struct pack_folder {
    folder_listing listing;
    archive_item *items;
};

// A member, or a folder that members' paths imply.
struct pack_entry {
    uint32_t path, length;  // the path inside the archive: names + path, length bytes
    int32_t order;          // when it was met: the first of two at one path wins
    int32_t header;         // the member, 0 the first; NONE for an implied folder, or CUT_MARK
    int32_t parent;         // the entry of its folder; TOP for the archive's top
    bool folder;
    int64_t size;  // declared; -1 when the archive does not say
    time_t modified;
    pack_folder *contents;  // a folder's, once made
};

struct pack {
    bool in_use;
    pack_state state;
    int fd;  // the archive file, open while the slot is in use
    zip_pack zip;
    time_t modified;
    char *names;  // the members' paths, one after another, without zeros
    size_t names_used;
    pack_entry *entries;
    int count;
    bool cut;      // entries past ARCHIVE_ENTRIES_MAX were left out
    int32_t *met;  // while the table is made: the entry at each path met, by hash
    pack_folder *top;
    uint64_t tail_inflated;  // bytes inflated for members opened small or read for their last bytes
    uint64_t used;
};

static struct {
    pack packs[KEPT_PACKS];
    uint64_t uses;
} archives;

static void free_pack(pack *p);

void archive_folders_reset() {
    for (pack &p : archives.packs)
        free_pack(&p);
}

bool archive_named(const char *name) {
    size_t length = strlen(name), extension = sizeof EXTENSION - 1;
    return length > extension && strcasecmp(name + length - extension, EXTENSION) == 0;
}

// The length of the part of path that names an archive; 0 when none does.
static size_t archive_prefix(const char *path) {
    char prefix[LONG_PATH_MAX];
    for (size_t end = 1;; end++) {
        if (path[end] != '/' && path[end] != '\0') continue;
        if (end >= sizeof prefix) return 0;
        memcpy(prefix, path, end);
        prefix[end] = '\0';
        const char *name = strrchr(prefix, '/') + 1;
        struct stat info;
        if (archive_named(name) && long_stat(prefix, &info) == 0 && S_ISREG(info.st_mode))
            return end;
        if (path[end] == '\0') return 0;
    }
}

bool archive_holds(const char *path) { return path[0] == '/' && archive_prefix(path) > 0; }

// ---- The table of entries -----------------------------------------------------------

static const char *path_of(const pack *p, const pack_entry &e) { return p->names + e.path; }

static int compare_paths(const char *a, size_t a_length, const char *b, size_t b_length) {
    int order = memcmp(a, b, a_length < b_length ? a_length : b_length);
    if (order != 0) return order;
    return a_length < b_length ? -1 : a_length > b_length ? 1 : 0;
}

// The member path as the board lists it, "/" between its parts; false when
// it is left out (see archive_folders.h).
static bool clean_path(const char *name, char *out, int *parts) {
    if (name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':')) return false;
    size_t n = 0;
    *parts = 0;
    for (const char *p = name; *p;) {
        size_t length = strcspn(p, "/\\");
        bool dot = length == 1 && p[0] == '.';
        if (length == 2 && p[0] == '.' && p[1] == '.') return false;
        if (length > NAME_MAX || n + 1 + length >= PATH_MAX) return false;
        if (length > 0 && !dot) {
            if (n > 0) out[n++] = '/';
            memcpy(out + n, p, length);
            n += length;
            (*parts)++;
        }
        p += length;
        if (*p) p++;
    }
    out[n] = '\0';
    return n > 0 && *parts <= ARCHIVE_DEPTH_MAX + 1;
}

// The slot of the hash of paths met that holds the path, or the free slot
// where it goes (FNV-1a, then the next slots in turn).
static int32_t *met_slot(const pack *p, const char *path, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++)
        hash = (hash ^ (uint8_t)path[i]) * 16777619u;
    for (uint32_t slot = hash % PATH_SLOTS;; slot = (slot + 1) % PATH_SLOTS) {
        int32_t at = p->met[slot];
        if (at == NONE) return &p->met[slot];
        const pack_entry &e = p->entries[at];
        if (compare_paths(path_of(p, e), e.length, path, length) == 0) return &p->met[slot];
    }
}

// Adds an entry for the first length bytes of the path at names + path,
// unless one at that path was met before (the first met wins); false when
// the table is full.
static bool add_entry(pack *p, int *capacity, uint32_t path, uint32_t length, int header,
                      bool folder, int64_t size, time_t modified) {
    int32_t *slot = met_slot(p, p->names + path, length);
    if (*slot != NONE) return true;
    if (p->count == ARCHIVE_ENTRIES_MAX - 1) return false;  // the last is the cut's mark
    if (p->count == *capacity) {
        int grown = *capacity ? *capacity * 2 : 64;
        pack_entry *entries = (pack_entry *)realloc(p->entries, grown * sizeof(pack_entry));
        if (entries == nullptr) return false;
        p->entries = entries;
        *capacity = grown;
    }
    p->entries[p->count] =
        pack_entry{path, length, p->count, header, TOP, folder, size, modified, nullptr};
    *slot = p->count++;
    return true;
}

// Adds a member and the folders above it; false when the table is full.
static bool add_member(pack *p, int *capacity, size_t *names_capacity, int header) {
    const zip_member &m = p->zip.members[header];
    char path[PATH_MAX];
    int parts;
    if (m.kind == ZIP_OTHER || !clean_path(m.name, path, &parts)) return true;
    size_t length = strlen(path);
    if (p->names_used + length > ARCHIVE_NAME_BYTES_MAX) return false;
    if (p->names_used + length > *names_capacity) {
        size_t grown = (p->names_used + length) * 2;
        char *names = (char *)realloc(p->names, grown);
        if (names == nullptr) return false;
        p->names = names;
        *names_capacity = grown;
    }
    uint32_t at = (uint32_t)p->names_used;
    memcpy(p->names + at, path, length);
    p->names_used += length;
    for (size_t i = 0; i < length; i++)
        if (path[i] == '/' && !add_entry(p, capacity, at, (uint32_t)i, NONE, true, 0, p->modified))
            return false;
    return add_entry(p, capacity, at, (uint32_t)length, header, m.kind == ZIP_FOLDER, m.size,
                     m.modified);
}

// Marks a cut listing: an empty folder at the top whose name says so, and a
// line on standard error.
static void mark_cut(pack *p, int *capacity, size_t *names_capacity, const char *archive_path) {
    size_t length = sizeof CUT_NAME - 1;
    fprintf(stderr,
            "board: %s: more than %d entries or %d MiB of names; those past them are left out\n",
            archive_path, ARCHIVE_ENTRIES_MAX, ARCHIVE_NAME_BYTES_MAX >> 20);
    p->cut = true;
    if (p->names_used + length > *names_capacity) {
        char *names = (char *)realloc(p->names, p->names_used + length);
        if (names == nullptr) return;
        p->names = names;
        *names_capacity = p->names_used + length;
    }
    memcpy(p->names + p->names_used, CUT_NAME, length);
    uint32_t at = (uint32_t)p->names_used;
    p->names_used += length;
    if (p->count == *capacity) {
        pack_entry *entries =
            (pack_entry *)realloc(p->entries, (p->count + 1) * sizeof(pack_entry));
        if (entries == nullptr) return;
        p->entries = entries;
        *capacity = p->count + 1;
    }
    p->entries[p->count] =
        pack_entry{at, (uint32_t)length, p->count, CUT_MARK, TOP, true, 0, p->modified, nullptr};
    p->count++;
}

static const pack *sorting;  // the pack whose entries qsort orders

// By path, then by when met.
static int entry_order(const void *a, const void *b) {
    const pack_entry *x = (const pack_entry *)a, *y = (const pack_entry *)b;
    int order = compare_paths(path_of(sorting, *x), x->length, path_of(sorting, *y), y->length);
    return order != 0 ? order : x->order - y->order;
}

// The first of the first count entries whose path is not below the one
// given; count when none.
static int lower_bound(const pack *p, int count, const char *path, size_t length) {
    int low = 0, high = count;
    while (low < high) {
        int middle = (low + high) / 2;
        const pack_entry &e = p->entries[middle];
        if (compare_paths(path_of(p, e), e.length, path, length) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The entry at a path among the first count; NONE when there is none.
static int find_entry(const pack *p, int count, const char *path, size_t length) {
    int at = lower_bound(p, count, path, length);
    if (at == count) return NONE;
    const pack_entry &e = p->entries[at];
    return compare_paths(path_of(p, e), e.length, path, length) == 0 ? at : NONE;
}

// Sorts the entries and keeps, at each path, the first met, and only those
// whose folder is a kept folder. A folder sorts before what it holds, so it
// is settled first.
static void settle_entries(pack *p) {
    sorting = p;
    if (p->count > 0) qsort(p->entries, p->count, sizeof(pack_entry), entry_order);
    int kept = 0;
    for (int i = 0; i < p->count; i++) {
        pack_entry e = p->entries[i];
        const char *path = path_of(p, e);
        const pack_entry *last = kept > 0 ? &p->entries[kept - 1] : nullptr;
        if (last && compare_paths(path_of(p, *last), last->length, path, e.length) == 0) continue;
        const char *slash = (const char *)memrchr(path, '/', e.length);
        if (slash) {
            e.parent = find_entry(p, kept, path, (size_t)(slash - path));
            if (e.parent == NONE || !p->entries[e.parent].folder) continue;
        }
        p->entries[kept++] = e;
    }
    p->count = kept;
}

// Reads the pack and makes the table of its members.
static void read_headers(pack *p, const char *archive_path) {
    int capacity = 0;
    size_t names_capacity = 0;
    p->met = (int32_t *)malloc(PATH_SLOTS * sizeof(int32_t));
    if (p->met == nullptr || !zip_pack_open(&p->zip, p->fd, p->state.size)) {
        free(p->met);
        p->met = nullptr;
        return;
    }
    for (int i = 0; i < PATH_SLOTS; i++)
        p->met[i] = NONE;
    bool room = true;
    for (int i = 0; i < p->zip.count && room; i++)
        room = add_member(p, &capacity, &names_capacity, i);
    if (!room || p->zip.cut) mark_cut(p, &capacity, &names_capacity, archive_path);
    free(p->met);
    p->met = nullptr;
}

static void free_contents(pack_folder *contents) {
    if (contents == nullptr) return;
    folder_listing_free(&contents->listing);
    free(contents->items);
    free(contents);
}

static void free_pack(pack *p) {
    zip_pack_close(&p->zip);
    for (int i = 0; i < p->count; i++)
        free_contents(p->entries[i].contents);
    free_contents(p->top);
    free(p->entries);
    free(p->names);
    if (p->in_use) close(p->fd);
    *p = pack{};
}

// Fills a free slot with the archive open at fd.
static void read_pack(pack *p, int fd, const struct stat *info, const char *archive_path) {
    p->in_use = true;
    p->fd = fd;
    p->state = pack_state{info->st_dev, info->st_ino, info->st_ctim, info->st_mtim, info->st_size};
    p->modified = info->st_mtime;
    read_headers(p, archive_path);
    settle_entries(p);
}

static bool same_time(struct timespec a, struct timespec b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

static bool same_state(const pack_state &a, const pack_state &b) {
    return a.device == b.device && a.inode == b.inode && same_time(a.changed, b.changed) &&
           same_time(a.modified, b.modified) && a.size == b.size;
}

// The pack of the archive file at path, read anew when the file changed.
static pack *pack_of(const char *path) {
    int fd = long_open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0) return nullptr;
    if (fstat(fd, &info) != 0 || !zip_file_ready(fd)) {
        close(fd);
        errno = ENOTDIR;
        return nullptr;
    }
    pack_state state{info.st_dev, info.st_ino, info.st_ctim, info.st_mtim, info.st_size};
    pack *slot = &archives.packs[0];
    for (pack &p : archives.packs) {
        if (p.in_use && p.state.device == state.device && p.state.inode == state.inode) {
            slot = &p;
            break;
        }
        if (p.used < slot->used) slot = &p;
    }
    if (slot->in_use && same_state(slot->state, state)) {
        close(fd);
    } else {
        free_pack(slot);
        read_pack(slot, fd, &info, path);
    }
    slot->used = ++archives.uses;
    return slot;
}

// The pack and entry a path at or inside an archive names; null (errno
// set) when none.
static pack *place_of(const char *path, int *at) {
    size_t prefix = path[0] == '/' ? archive_prefix(path) : 0;
    char archive_path[LONG_PATH_MAX];
    if (prefix == 0) {
        errno = ENOENT;
        return nullptr;
    }
    memcpy(archive_path, path, prefix);
    archive_path[prefix] = '\0';
    pack *p = pack_of(archive_path);
    if (p == nullptr) return nullptr;
    const char *inside = path + prefix + (path[prefix] == '/');
    *at = *inside ? find_entry(p, p->count, inside, strlen(inside)) : TOP;
    if (*inside && *at == NONE) {
        errno = ENOENT;
        return nullptr;
    }
    return p;
}

// ---- Folders --------------------------------------------------------------------------

static archive_item item_of(const pack_entry &e) {
    uint32_t size = e.size < 0 ? 0 : e.size > UINT32_MAX ? UINT32_MAX : (uint32_t)e.size;
    return archive_item{e.folder, e.folder ? 0 : size, e.modified};
}

bool archive_stat(const char *path, archive_item *item) {
    int at;
    pack *p = place_of(path, &at);
    if (p == nullptr) return false;
    if (at == TOP) {
        *item = archive_item{true, 0, p->modified};
        return true;
    }
    *item = item_of(p->entries[at]);
    return true;
}

// The last parts of the paths of the entries a folder holds, each with its
// zero, into names (when not null); returns the bytes they take. They follow
// one another in the table from the first path that begins with the
// folder's and a "/".
static size_t held_names(const pack *p, int folder, char *names, int *count) {
    char key[PATH_MAX + 1];
    size_t start = 0, used = 0;
    if (folder != TOP) {
        const pack_entry &f = p->entries[folder];
        memcpy(key, path_of(p, f), f.length);
        key[f.length] = '/';
        start = f.length + 1;
    }
    *count = 0;
    for (int i = lower_bound(p, p->count, key, start); i < p->count; i++) {
        const pack_entry &e = p->entries[i];
        if (e.length < start || memcmp(path_of(p, e), key, start) != 0) break;
        if (e.parent != folder) continue;
        size_t length = e.length - start;
        if (names) {
            memcpy(names + used, path_of(p, e) + start, length);
            names[used + length] = '\0';
        }
        used += length + 1;
        (*count)++;
    }
    return used;
}

// A folder's listing and the items of its entries, found by their paths.
static pack_folder *make_contents(const pack *p, int folder) {
    int count;
    char *names = (char *)malloc(held_names(p, folder, nullptr, &count) + 1);
    pack_folder *contents = (pack_folder *)calloc(1, sizeof(pack_folder));
    if (names == nullptr || contents == nullptr) {
        free(names);
        free(contents);
        return nullptr;
    }
    held_names(p, folder, names, &count);
    if (!folder_listing_make(names, count, &contents->listing)) {
        free(contents);
        return nullptr;
    }
    contents->items = (archive_item *)calloc(count ? count : 1, sizeof(archive_item));
    if (contents->items == nullptr) {
        free_contents(contents);
        return nullptr;
    }
    char path[PATH_MAX * 2];
    size_t start = 0;
    if (folder != TOP) {
        const pack_entry &f = p->entries[folder];
        memcpy(path, path_of(p, f), f.length);
        path[f.length] = '/';
        start = f.length + 1;
    }
    for (int i = 0; i < count; i++) {
        size_t length = strlen(contents->listing.entries[i].name);
        memcpy(path + start, contents->listing.entries[i].name, length);
        contents->items[i] = item_of(p->entries[find_entry(p, p->count, path, start + length)]);
    }
    return contents;
}

const folder_listing *archive_folder_read(const char *path, const archive_item **items) {
    int at;
    pack *p = place_of(path, &at);
    if (p == nullptr) return nullptr;
    if (at != TOP && !p->entries[at].folder) {
        errno = ENOTDIR;
        return nullptr;
    }
    pack_folder *&contents = at == TOP ? p->top : p->entries[at].contents;
    if (contents == nullptr) contents = make_contents(p, at);
    if (contents == nullptr) return nullptr;
    if (items) *items = contents->items;
    return &contents->listing;
}

// ---- Members ------------------------------------------------------------------------

// A member's bytes, read as a stream of its own. A member opened before
// its bytes are read finds its pack again by the archive's path and state,
// since the pack's slot may have been taken meanwhile.
struct member_bytes {
    char *bytes;  // null until read
    size_t size;
    off64_t position;  // may lie past the end, where reads give nothing
    char *archive_path;
    pack_state state;
    int header;
    uint8_t tail[ZIP_TAIL_BYTES];
    int tail_length;  // -1 while not known
};

// The slot of the member's pack as it was when the member was opened;
// null (errno EIO) when the file has changed since.
static pack *pack_again(const member_bytes *m) {
    pack *p = pack_of(m->archive_path);
    if (p == nullptr || !same_state(p->state, m->state)) {
        errno = EIO;
        return nullptr;
    }
    return p;
}

// Reads the member's bytes whole: at most what it declares, and never
// more than ARCHIVE_MEMBER_BYTES_MAX; 0 or an errno value.
static int read_member(pack *p, member_bytes *m) {
    uint8_t *bytes;
    size_t size;
    int error = zip_member_read(&p->zip, m->header, ARCHIVE_MEMBER_BYTES_MAX, &bytes, &size);
    if (error != 0) return error;
    m->bytes = (char *)bytes;
    m->size = size;
    return 0;
}

// Copies the member's last bytes when the pack has them without
// inflating; false otherwise.
static bool copy_tail(pack *p, member_bytes *m) {
    const uint8_t *tail;
    int length;
    int64_t declared = p->zip.members[m->header].size;
    if (!zip_member_tail(&p->zip, m->header, &tail, &length) ||
        length != (declared < ZIP_TAIL_BYTES ? declared : (int64_t)ZIP_TAIL_BYTES))
        return false;
    memcpy(m->tail, tail, length);
    m->tail_length = length;
    return true;
}

// Whether a read at the position asks for the member's last bytes alone
// (as a listing reads a SAUCE record).
static bool tail_read(const member_bytes *m) {
    return m->position >= (off64_t)m->size - ZIP_TAIL_BYTES && m->position < (off64_t)m->size;
}

// Brings what a read needs: the last bytes, kept or read from the pack
// (inflating the member when the pack's budget allows), or the whole
// member. False (errno set) when it cannot.
static bool bring_bytes(member_bytes *m) {
    if (m->bytes != nullptr || (tail_read(m) && m->tail_length >= 0)) return true;
    pack *p = pack_again(m);
    if (p == nullptr) return false;
    if (tail_read(m)) {
        if (copy_tail(p, m)) return true;
        if (p->tail_inflated + m->size > ARCHIVE_TAIL_INFLATE_MAX) {
            errno = EIO;
            return false;
        }
        p->tail_inflated += m->size;
    }
    int error = read_member(p, m);
    errno = error;
    return error == 0;
}

static ssize_t member_read(void *cookie, char *buffer, size_t size) {
    member_bytes *m = (member_bytes *)cookie;
    if (m->position >= (off64_t)m->size) return 0;
    if (!bring_bytes(m)) return -1;
    size_t left = m->size - (size_t)m->position;
    size_t n = left < size ? left : size;
    if (m->bytes != nullptr)
        memcpy(buffer, m->bytes + m->position, n);
    else
        memcpy(buffer, m->tail + m->tail_length - left, n);
    m->position += (off64_t)n;
    return (ssize_t)n;
}

static int member_seek(void *cookie, off64_t *offset, int whence) {
    member_bytes *m = (member_bytes *)cookie;
    off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : (off64_t)m->size;
    if (*offset < -base || *offset > INT64_MAX - base) return -1;
    m->position = *offset += base;
    return 0;
}

static void free_member(member_bytes *m) {
    if (m == nullptr) return;
    free(m->bytes);
    free(m->archive_path);
    free(m);
}

static int member_close(void *cookie) {
    free_member((member_bytes *)cookie);
    return 0;
}

// Opens a member: its bytes are read at once when it is small, its last
// bytes are not known and the archive's budget allows (so that a damaged
// member is refused when opened); any other is read when first read, and
// a read of its last bytes alone needs no more than them.
static int open_member(pack *p, const pack_entry &e, const char *archive_path, member_bytes *m) {
    m->header = e.header;
    m->tail_length = -1;
    if (e.header == CUT_MARK) {
        m->bytes = (char *)malloc(1);
        return m->bytes ? 0 : ENOMEM;
    }
    const zip_member &z = p->zip.members[e.header];
    if (z.encrypted) return EACCES;
    if (z.size > ARCHIVE_MEMBER_BYTES_MAX) return EFBIG;
    m->state = p->state;
    m->archive_path = strdup(archive_path);
    if (m->archive_path == nullptr) return ENOMEM;
    bool budget_left = p->tail_inflated + z.size <= ARCHIVE_TAIL_INFLATE_MAX;
    if (z.size >= 0 && (copy_tail(p, m) || z.size > ARCHIVE_READ_AT_ONCE_MAX || !budget_left)) {
        m->size = (size_t)z.size;
        return 0;
    }
    if (z.size > 0) p->tail_inflated += (uint64_t)z.size;
    return read_member(p, m);
}

FILE *archive_open(const char *path) {
    int at;
    pack *p = place_of(path, &at);
    if (p == nullptr) return nullptr;
    if (at == TOP || p->entries[at].folder) {
        errno = EACCES;
        return nullptr;
    }
    char archive_path[LONG_PATH_MAX];
    size_t prefix = archive_prefix(path);
    memcpy(archive_path, path, prefix);
    archive_path[prefix] = '\0';
    member_bytes *m = (member_bytes *)calloc(1, sizeof(member_bytes));
    int error = m ? open_member(p, p->entries[at], archive_path, m) : ENOMEM;
    cookie_io_functions_t io = {member_read, nullptr, member_seek, member_close};
    FILE *stream = error == 0 ? fopencookie(m, "rb", io) : nullptr;
    if (stream == nullptr) {
        free_member(m);
        errno = error ? error : ENOMEM;
    }
    return stream;
}
