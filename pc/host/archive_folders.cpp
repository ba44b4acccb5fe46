// ZIP archives as read-only folders (the rules are in archive_folders.h).
//
// An archive is read once per state of its file (device, inode, times,
// size; a file rewritten in place to the same size within the clock tick
// of its last change keeps its state and so its old listing, until it
// changes again or the board is reset): every header through libarchive, from the archive's own directory
// when it can be read (each member then starts where the directory says),
// else as a stream from the first member on, which lists whatever comes
// before damage. The entries become one table sorted by path, so a folder's
// contents and a path's entry are found by binary search; a folder's
// listing is made once, when first asked for. A member's bytes are read by
// walking the headers again: one reader stays open per archive, so members
// read in archive order cost one pass.
#include "pc/host/archive_folders.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/long_paths.h"
#include "pc/host/short_names.h"

enum {
    KEPT_PACKS = 4,
    READ_BLOCK = 16384,
    FIRST_BLOCK = 65536,  // a member's bytes: the block they start in
    TOP = -1,             // the archive itself, as a folder
    NONE = -1,
};

static const char EXTENSION[] = ".zip";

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

// The bytes of a small member the reader went past on its way to another.
struct kept_member {
    int header;
    char *bytes;
    size_t size;
};

// A member, or a folder that members' paths imply.
struct pack_entry {
    uint32_t path, length;  // the path inside the archive: names + path, length bytes
    int32_t order;          // when it was met: the first of two at one path wins
    int32_t header;         // the member's header, 0 the first; NONE for an implied folder
    int32_t parent;         // the entry of its folder; TOP for the archive's top
    bool folder;
    int64_t size;  // declared; -1 when the archive does not say
    time_t modified;
    pack_folder *contents;  // a folder's, once made
};

// What libarchive reads from: the archive file by offset.
struct pack_source {
    int fd;
    int64_t offset, size;
    char block[READ_BLOCK];
};

struct pack {
    bool in_use;
    pack_state state;
    int fd;          // the archive file, open while the slot is in use
    bool streaming;  // its directory could not be read
    time_t modified;
    char *names;  // the members' paths, one after another, without zeros
    size_t names_used;
    pack_entry *entries;
    int count;
    pack_folder *top;
    archive *reader;  // the reader kept for member reads
    pack_source *source;
    int position;  // headers the reader has read
    kept_member *kept;
    int kept_count, kept_capacity;
    size_t kept_bytes;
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

// ---- Reading through libarchive -----------------------------------------------------

// The library is loaded when the first archive is read, so that programs
// that read none start without it and the many libraries it brings: its
// functions are looked up by name into the table below.
static const char ARCHIVE_LIBRARY[] = "libarchive.so.13";

// clang-format off
#define ARCHIVE_FUNCTIONS(F)                                                                   \
    F(read_new) F(read_free) F(read_support_format_zip) F(read_support_format_zip_streamable) \
    F(read_set_format_option) F(read_set_read_callback) F(read_set_seek_callback)             \
    F(read_set_skip_callback) F(read_set_callback_data) F(read_open1) F(read_next_header)     \
    F(read_data) F(entry_filetype) F(entry_is_encrypted) F(entry_mtime) F(entry_pathname)     \
    F(entry_size) F(entry_size_is_set)
// clang-format on

struct archive_library {
#define ARCHIVE_POINTER(name) decltype(&archive_##name) name;
    ARCHIVE_FUNCTIONS(ARCHIVE_POINTER)
#undef ARCHIVE_POINTER
};

static archive_library libarchive;

// Loads the library and every function of the table once; false when any
// is missing (an archive then reads as one that cannot be read).
static bool load_library() {
    static void *library;
    static bool complete;
    if (library != nullptr) return complete;
    library = dlopen(ARCHIVE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    complete = true;
#define ARCHIVE_LOOKUP(name)                                                                       \
    libarchive.name = (decltype(libarchive.name))dlsym(library, "archive_" #name);                 \
    complete = complete && libarchive.name != nullptr;
    ARCHIVE_FUNCTIONS(ARCHIVE_LOOKUP)
#undef ARCHIVE_LOOKUP
    return complete;
}

// libarchive turns names into the charset of the thread's locale: here
// UTF-8, from UTF-8 for a name the archive marks so, else from code page 437.
// Made on first use (the programs run on one thread).
static locale_t utf8_locale() {
    static locale_t locale;
    static bool made;
    if (!made) locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    made = true;
    return locale;
}

// Makes the UTF-8 locale the thread's; returns the one to put back.
static locale_t enter_utf8() { return utf8_locale() ? uselocale(utf8_locale()) : (locale_t)0; }

static void leave_utf8(locale_t previous) {
    if (previous) uselocale(previous);
}

static la_ssize_t source_read(archive *, void *data, const void **buffer) {
    pack_source *source = (pack_source *)data;
    ssize_t n = pread(source->fd, source->block, READ_BLOCK, source->offset);
    if (n < 0) return ARCHIVE_FATAL;
    source->offset += n;
    *buffer = source->block;
    return n;
}

static la_int64_t source_seek(archive *, void *data, la_int64_t offset, int whence) {
    pack_source *source = (pack_source *)data;
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->offset : source->size;
    if (offset < -base || offset > INT64_MAX - base) return ARCHIVE_FATAL;
    source->offset = base + offset;
    return source->offset;
}

static la_int64_t source_skip(archive *, void *data, la_int64_t request) {
    pack_source *source = (pack_source *)data;
    int64_t room = source->size > source->offset ? source->size - source->offset : 0;
    int64_t n = request < room ? request : room;
    source->offset += n;
    return n;
}

static void close_reader(pack *p) {
    if (p->reader) libarchive.read_free(p->reader);
    free(p->source);
    p->reader = nullptr;
    p->source = nullptr;
    p->position = 0;
}

// A reader at the start of the pack's archive: the directory's order, or
// the stream's.
static bool open_reader(pack *p) {
    close_reader(p);
    if (!load_library()) return false;
    p->source = (pack_source *)malloc(sizeof(pack_source));
    p->reader = p->source ? libarchive.read_new() : nullptr;
    if (p->reader == nullptr) {
        close_reader(p);
        return false;
    }
    *p->source = pack_source{p->fd, 0, p->state.size, {}};
    archive *a = p->reader;
    if (p->streaming)
        libarchive.read_support_format_zip_streamable(a);
    else
        libarchive.read_support_format_zip(a);
    libarchive.read_set_format_option(a, "zip", "hdrcharset", "CP437");
    libarchive.read_set_read_callback(a, source_read);
    libarchive.read_set_seek_callback(a, source_seek);
    libarchive.read_set_skip_callback(a, source_skip);
    libarchive.read_set_callback_data(a, p->source);
    if (libarchive.read_open1(a) != ARCHIVE_OK) {
        close_reader(p);
        return false;
    }
    return true;
}

// The next header of the kept reader; false at the end or at damage.
static bool next_header(pack *p, archive_entry **entry) {
    int result = libarchive.read_next_header(p->reader, entry);
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return false;
    p->position++;
    return true;
}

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

// Adds an entry for the first length bytes of the path at names + path;
// false when the table is full.
static bool add_entry(pack *p, int *capacity, uint32_t path, uint32_t length, int header,
                      bool folder, int64_t size, time_t modified) {
    if (p->count == ARCHIVE_ENTRIES_MAX) return false;
    if (p->count == *capacity) {
        int grown = *capacity ? *capacity * 2 : 64;
        pack_entry *entries = (pack_entry *)realloc(p->entries, grown * sizeof(pack_entry));
        if (entries == nullptr) return false;
        p->entries = entries;
        *capacity = grown;
    }
    p->entries[p->count] =
        pack_entry{path, length, p->count, header, TOP, folder, size, modified, nullptr};
    p->count++;
    return true;
}

// Adds a member and the folders above it; false when the table is full.
static bool add_member(pack *p, int *capacity, size_t *names_capacity, archive_entry *entry,
                       int header) {
    mode_t type = libarchive.entry_filetype(entry);
    const char *name = libarchive.entry_pathname(entry);
    char path[PATH_MAX];
    int parts;
    if ((type != AE_IFREG && type != AE_IFDIR) || name == nullptr ||
        !clean_path(name, path, &parts))
        return true;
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
    int64_t size = libarchive.entry_size_is_set(entry) ? libarchive.entry_size(entry) : -1;
    if (size < 0) size = -1;
    return add_entry(p, capacity, at, (uint32_t)length, header, type == AE_IFDIR, size,
                     libarchive.entry_mtime(entry));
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

// Reads every header into the table; false when the archive yields none.
static bool read_headers(pack *p) {
    locale_t previous = enter_utf8();
    int capacity = 0, header = 0;
    size_t names_capacity = 0;
    archive_entry *entry;
    bool room = open_reader(p);
    while (room && next_header(p, &entry))
        room = add_member(p, &capacity, &names_capacity, entry, header++);
    close_reader(p);
    leave_utf8(previous);
    return header > 0;
}

static void free_contents(pack_folder *contents) {
    if (contents == nullptr) return;
    folder_listing_free(&contents->listing);
    free(contents->items);
    free(contents);
}

static void free_pack(pack *p) {
    close_reader(p);
    for (int i = 0; i < p->count; i++)
        free_contents(p->entries[i].contents);
    free_contents(p->top);
    for (int i = 0; i < p->kept_count; i++)
        free(p->kept[i].bytes);
    free(p->kept);
    free(p->entries);
    free(p->names);
    if (p->in_use) close(p->fd);
    *p = pack{};
}

// Fills a free slot with the archive open at fd: its directory's entries,
// else those read as a stream.
static void read_pack(pack *p, int fd, const struct stat *info) {
    p->in_use = true;
    p->fd = fd;
    p->state = pack_state{info->st_dev, info->st_ino, info->st_ctim, info->st_mtim, info->st_size};
    p->modified = info->st_mtime;
    p->streaming = false;
    if (!read_headers(p)) {
        p->streaming = true;
        p->count = 0;
        p->names_used = 0;
        read_headers(p);
    }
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
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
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
        read_pack(slot, fd, &info);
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

// A member's bytes, read as a stream of its own.
struct member_bytes {
    char *bytes;
    size_t size;
    off64_t position;  // may lie past the end, where reads give nothing
};

static ssize_t member_read(void *cookie, char *buffer, size_t size) {
    member_bytes *m = (member_bytes *)cookie;
    size_t left = m->position < (off64_t)m->size ? m->size - (size_t)m->position : 0;
    size_t n = left < size ? left : size;
    memcpy(buffer, m->bytes + m->position, n);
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

static int member_close(void *cookie) {
    member_bytes *m = (member_bytes *)cookie;
    free(m->bytes);
    free(m);
    return 0;
}

static int read_data(pack *p, int64_t limit, bool declared, member_bytes *m);

// Keeps the bytes of the member the reader stands at when it is small and
// there is room; false when its data cannot be read.
static bool keep_member(pack *p, archive_entry *entry) {
    int64_t size = libarchive.entry_size_is_set(entry) ? libarchive.entry_size(entry) : -1;
    if (libarchive.entry_filetype(entry) != AE_IFREG || libarchive.entry_is_encrypted(entry) ||
        size < 0 || size > ARCHIVE_KEPT_MEMBER_MAX ||
        p->kept_bytes + (size_t)size > ARCHIVE_KEPT_BYTES_MAX)
        return true;
    if (p->kept_count == p->kept_capacity) {
        int grown = p->kept_capacity ? p->kept_capacity * 2 : 64;
        kept_member *kept = (kept_member *)realloc(p->kept, grown * sizeof(kept_member));
        if (kept == nullptr) return true;
        p->kept = kept;
        p->kept_capacity = grown;
    }
    member_bytes m = {nullptr, 0, 0};
    if (read_data(p, size, true, &m) != 0) {
        free(m.bytes);
        return false;
    }
    p->kept[p->kept_count++] = kept_member{p->position - 1, m.bytes, m.size};
    p->kept_bytes += m.size;
    return true;
}

// Brings the kept reader to a header; a reader past it starts again. With
// keep, the small members it goes past are kept on the way, so that a
// program that reads every member in another order than the archive's
// walks the archive about once.
static bool walk_to(pack *p, int header, bool keep, archive_entry **entry) {
    if ((p->reader == nullptr || p->position > header) && !open_reader(p)) return false;
    while (p->position <= header)
        if (!next_header(p, entry) || (keep && p->position <= header && !keep_member(p, *entry))) {
            close_reader(p);
            return false;
        }
    return true;
}

// A copy of a kept member's bytes; false when it is not kept.
static bool copy_kept(const pack *p, int header, member_bytes *m) {
    for (int i = 0; i < p->kept_count; i++) {
        if (p->kept[i].header != header) continue;
        m->bytes = (char *)malloc(p->kept[i].size + 1);
        if (m->bytes == nullptr) return false;
        memcpy(m->bytes, p->kept[i].bytes, p->kept[i].size);
        m->size = p->kept[i].size;
        return true;
    }
    return false;
}

// Reads the data of the entry the reader stands at into a block of at most
// limit bytes and one more, which only a member larger than it declares
// fills. The block is that large at once when the size is declared, and
// grows as the data comes when it is not, taking only what it needs.
static int read_data(pack *p, int64_t limit, bool declared, member_bytes *m) {
    size_t capacity = 0, most = (size_t)limit + 1;
    m->size = 0;
    while (m->size < most) {
        if (m->size == capacity) {
            size_t grown = capacity ? capacity * 2 : declared ? most : (size_t)FIRST_BLOCK;
            char *bytes = (char *)realloc(m->bytes, grown < most ? grown : most);
            if (bytes == nullptr) return ENOMEM;
            m->bytes = bytes;
            capacity = grown < most ? grown : most;
        }
        la_ssize_t n = libarchive.read_data(p->reader, m->bytes + m->size, capacity - m->size);
        if (n == 0) return 0;
        if (n < 0) return EIO;
        m->size += (size_t)n;
    }
    return EFBIG;
}

// The bytes of a member: at most what it declares, and never more than
// ARCHIVE_MEMBER_BYTES_MAX; 0 or an errno value.
static int read_member(pack *p, const pack_entry &e, member_bytes *m) {
    int64_t limit = ARCHIVE_MEMBER_BYTES_MAX;
    bool declared = e.size >= 0;
    if (declared && e.size < limit) limit = e.size;
    archive_entry *entry;
    if (e.size > ARCHIVE_MEMBER_BYTES_MAX) return EFBIG;
    if (copy_kept(p, e.header, m)) return 0;
    locale_t previous = enter_utf8();
    bool found = walk_to(p, e.header, true, &entry) || walk_to(p, e.header, false, &entry);
    leave_utf8(previous);
    if (!found) return EIO;
    if (libarchive.entry_is_encrypted(entry)) return EACCES;
    int64_t size = libarchive.entry_size_is_set(entry) ? libarchive.entry_size(entry) : -1;
    if (size >= 0 && size < limit) {
        limit = size;
        declared = true;
    }
    int error = read_data(p, limit, declared, m);
    // A refused member's rest is never inflated to skip it.
    if (error != 0) close_reader(p);
    return error;
}

FILE *archive_open(const char *path) {
    int at;
    pack *p = place_of(path, &at);
    if (p == nullptr) return nullptr;
    if (at == TOP || p->entries[at].folder) {
        errno = EACCES;
        return nullptr;
    }
    member_bytes *m = (member_bytes *)calloc(1, sizeof(member_bytes));
    int error = m ? read_member(p, p->entries[at], m) : ENOMEM;
    cookie_io_functions_t io = {member_read, nullptr, member_seek, member_close};
    FILE *stream = error == 0 ? fopencookie(m, "rb", io) : nullptr;
    if (stream == nullptr) {
        if (m) free(m->bytes);
        free(m);
        errno = error ? error : ENOMEM;
    }
    return stream;
}
