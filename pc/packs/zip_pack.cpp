// ZIP packs read member by member (the rules are in zip_pack.h).
//
// The central directory is read here, by its own records: the end record
// within the last 64 KiB of the file (its ZIP64 form when the counts do not
// fit), then one record per member. A member of such a pack is inflated by
// libarchive from a source of its own: a local header made from the
// directory's record (sizes and CRC as the directory says them, no data
// descriptor) followed by the member's data as they lie in the file, so
// that no member is read by walking past another. A pack without a
// directory is walked by libarchive as a stream once, when opened, which
// notes where each member's local header lies; a member is then read by a
// reader of its own from there.
#include "pc/packs/zip_pack.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <errno.h>
#include <locale.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/image/code_pages.h"

enum {
    READ_BLOCK = 16384,
    FIRST_BLOCK = 65536,      // a member's bytes: the block they start in, size unknown
    END_RECORD_BYTES = 22,    // the end of central directory record, without comment
    END_SEARCH = 65535 + 22,  // the longest comment and the record
    ZIP64_LOCATOR_BYTES = 20,
    ZIP64_END_BYTES = 56,
    CENTRAL_BYTES = 46,  // a directory record before its name
    LOCAL_BYTES = 30,    // a local header before its name
    FLAG_ENCRYPTED = 1 << 0,
    FLAG_DESCRIPTOR = 1 << 3,  // sizes and CRC follow the data
    FLAG_UTF8 = 1 << 11,
    HOST_UNIX = 3,
    DOS_FOLDER = 0x10,
    EXTRA_ZIP64 = 0x0001,
    METHOD_STORED = 0,
};

static const uint32_t LOCAL_SIGNATURE = 0x04034b50, CENTRAL_SIGNATURE = 0x02014b50,
                      END_SIGNATURE = 0x06054b50, ZIP64_LOCATOR_SIGNATURE = 0x07064b50,
                      ZIP64_END_SIGNATURE = 0x06064b50;
static const uint32_t SIZE_IN_ZIP64 = 0xFFFFFFFF;

bool zip_file_ready(int fd) {
    struct stat info;
    struct pollfd probe = {fd, POLLIN, 0};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && poll(&probe, 1, 0) == 1 &&
           (probe.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

// ---- libarchive -----------------------------------------------------------------------

static const char ARCHIVE_LIBRARY[] = "libarchive.so.13";

// clang-format off
#define ARCHIVE_FUNCTIONS(F)                                                                   \
    F(read_new) F(read_free) F(read_support_format_zip_streamable)                           \
    F(read_set_format_option) F(read_set_read_callback) F(read_set_callback_data)             \
    F(read_open1) F(read_next_header) F(read_data) F(entry_filetype) F(entry_is_encrypted)    \
    F(entry_mtime) F(entry_pathname) F(entry_size) F(entry_size_is_set)                       \
    F(read_header_position)
// clang-format on

struct archive_library {
#define ARCHIVE_POINTER(name) decltype(&archive_##name) name;
    ARCHIVE_FUNCTIONS(ARCHIVE_POINTER)
#undef ARCHIVE_POINTER
};

static archive_library libarchive;

// Loads the library and every function of the table once; false when any
// is missing.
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

// libarchive gives a stream's names in the charset of the thread's locale:
// here UTF-8, whatever locale the program set (or none). Made on first use
// (the programs run on one thread).
static locale_t utf8_locale() {
    static locale_t locale;
    static bool made;
    if (!made) locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    made = true;
    return locale;
}

static locale_t enter_utf8() { return utf8_locale() ? uselocale(utf8_locale()) : (locale_t)0; }

static void leave_utf8(locale_t previous) {
    if (previous) uselocale(previous);
}

// What libarchive reads: head bytes from memory (a made local header, or
// none), then the file from offset on, up to end.
struct zip_source {
    int fd;
    const uint8_t *head;
    size_t head_size;
    int64_t offset, end;
    uint8_t block[READ_BLOCK];
};

static la_ssize_t source_read(archive *, void *data, const void **buffer) {
    zip_source *s = (zip_source *)data;
    if (s->head_size > 0) {
        *buffer = s->head;
        la_ssize_t n = (la_ssize_t)s->head_size;
        s->head_size = 0;
        return n;
    }
    int64_t left = s->end - s->offset;
    if (left <= 0) return 0;
    ssize_t n =
        pread(s->fd, s->block, left < READ_BLOCK ? (size_t)left : (size_t)READ_BLOCK, s->offset);
    if (n < 0) return ARCHIVE_FATAL;
    s->offset += n;
    *buffer = s->block;
    return n;
}

// A reader of the ZIP stream the source gives; null when it cannot start.
static archive *open_reader(zip_source *source) {
    archive *a = libarchive.read_new();
    if (a == nullptr) return nullptr;
    libarchive.read_support_format_zip_streamable(a);
    libarchive.read_set_format_option(a, "zip", "hdrcharset", "CP437");
    libarchive.read_set_read_callback(a, source_read);
    libarchive.read_set_callback_data(a, source);
    if (libarchive.read_open1(a) != ARCHIVE_OK) {
        libarchive.read_free(a);
        return nullptr;
    }
    return a;
}

// ---- Names --------------------------------------------------------------------------

// The length of the UTF-8 sequence at s (at most n bytes), 0 when it is not
// a valid one (overlong forms, surrogates and code points past 10FFFFh
// included).
static size_t utf8_sequence(const uint8_t *s, size_t n) {
    uint32_t first = s[0];
    size_t length = first < 0x80                    ? 1
                    : first >= 0xC2 && first < 0xE0 ? 2
                    : first >= 0xE0 && first < 0xF0 ? 3
                    : first >= 0xF0 && first < 0xF5 ? 4
                                                    : 0;
    if (length == 0 || length > n) return 0;
    uint32_t code = length == 1 ? first : first & (0x7F >> length);
    for (size_t i = 1; i < length; i++) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        code = code << 6 | (s[i] & 0x3F);
    }
    static const uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < LEAST[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
    return length;
}

// Adds a name to the pack's names as UTF-8: marked names as they stand,
// others from code page 437; invalid and control bytes become "_". Returns
// its offset, or -1 without memory.
static int64_t add_name(zip_pack *p, const uint8_t *raw, size_t length, bool utf8, bool *renamed) {
    size_t most = length * 3 + 1;
    if (p->names_used + most > p->names_capacity) {
        size_t grown = p->names_capacity ? p->names_capacity * 2 : 65536;
        while (grown < p->names_used + most)
            grown *= 2;
        char *names = (char *)realloc(p->names, grown);
        if (names == nullptr) return -1;
        p->names = names;
        p->names_capacity = grown;
    }
    char *out = p->names + p->names_used;
    size_t n = 0;
    *renamed = false;
    for (size_t i = 0; i < length;) {
        size_t sequence = utf8 ? utf8_sequence(raw + i, length - i) : 1;
        bool control = raw[i] < 0x20 || raw[i] == 0x7F;
        if (sequence == 0 || control) {
            out[n++] = '_';
            *renamed = true;
            i++;
        } else if (utf8 || raw[i] < CODE_PAGE_UPPER_HALF) {
            memcpy(out + n, raw + i, sequence);
            n += sequence;
            i += sequence;
        } else {
            n += utf8_put(CP437_UNICODE[raw[i++]], out + n);
        }
    }
    out[n] = '\0';
    int64_t at = (int64_t)p->names_used;
    p->names_used += n + 1;
    return at;
}

// ---- Members --------------------------------------------------------------------------

static zip_member *new_member(zip_pack *p, int *capacity) {
    if (p->count == ZIP_MEMBERS_MAX) {
        p->cut = true;
        return nullptr;
    }
    if (p->count == *capacity) {
        int grown = *capacity ? *capacity * 2 : 64;
        zip_member *members = (zip_member *)realloc(p->members, grown * sizeof(zip_member));
        if (members == nullptr) return nullptr;
        p->members = members;
        *capacity = grown;
    }
    zip_member *m = &p->members[p->count];
    *m = zip_member{};
    m->size = m->header_offset = m->data_offset = m->packed = -1;
    m->tail_length = -1;
    return m;
}

// Names are kept as offsets while the block grows, pointers once read.
static void settle_names(zip_pack *p, int64_t *offsets) {
    for (int i = 0; i < p->count; i++)
        p->members[i].name = p->names + offsets[i];
}

// Keeps the last bytes of a member read whole.
static void keep_tail(zip_member *m, const uint8_t *bytes, size_t size) {
    if (m->tail == nullptr) m->tail = (uint8_t *)malloc(ZIP_TAIL_BYTES);
    if (m->tail == nullptr) return;
    m->tail_length = size < ZIP_TAIL_BYTES ? (int)size : ZIP_TAIL_BYTES;
    memcpy(m->tail, bytes + size - m->tail_length, m->tail_length);
}

// A DOS date and time as the local clock's.
static time_t dos_time(uint16_t date, uint16_t time) {
    struct tm t = {};
    t.tm_year = (date >> 9) + 80;
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    t.tm_isdst = -1;
    return mktime(&t);
}

// ---- The central directory -----------------------------------------------------------

static uint16_t get16(const uint8_t *b) { return (uint16_t)(b[0] | b[1] << 8); }
static uint32_t get32(const uint8_t *b) { return get16(b) | (uint32_t)get16(b + 2) << 16; }
static uint64_t get64(const uint8_t *b) { return get32(b) | (uint64_t)get32(b + 4) << 32; }

// A ZIP64 size or offset as a signed one: past INT64_MAX is as large as
// anything (never a sign of "unknown").
static int64_t get_size64(const uint8_t *b) {
    uint64_t value = get64(b);
    return value > INT64_MAX ? INT64_MAX : (int64_t)value;
}

static bool read_at(const zip_pack *p, int64_t offset, void *out, size_t n) {
    return offset >= 0 && offset <= p->file_size - (int64_t)n &&
           pread(p->fd, out, n, offset) == (ssize_t)n;
}

struct directory {
    int64_t offset, size, count;
};

// Where the directory lies, from the end record (or its ZIP64 form); false
// when the pack has none that can be read.
static bool find_directory(const zip_pack *p, directory *d) {
    int64_t span = p->file_size < END_SEARCH ? p->file_size : (int64_t)END_SEARCH;
    if (span < END_RECORD_BYTES) return false;
    uint8_t *tail = (uint8_t *)malloc((size_t)span);
    if (tail == nullptr || !read_at(p, p->file_size - span, tail, (size_t)span)) {
        free(tail);
        return false;
    }
    int64_t at = span - END_RECORD_BYTES;
    while (at >= 0 && get32(tail + at) != END_SIGNATURE)
        at--;
    bool found = at >= 0;
    if (found) {
        const uint8_t *end = tail + at;
        *d = directory{get32(end + 16), get32(end + 12), get16(end + 10)};
        int64_t end_offset = p->file_size - span + at;
        uint8_t locator[ZIP64_LOCATOR_BYTES], end64[ZIP64_END_BYTES];
        if ((d->count == 0xFFFF || d->offset == SIZE_IN_ZIP64 || d->size == SIZE_IN_ZIP64) &&
            read_at(p, end_offset - ZIP64_LOCATOR_BYTES, locator, sizeof locator) &&
            get32(locator) == ZIP64_LOCATOR_SIGNATURE &&
            read_at(p, (int64_t)get64(locator + 8), end64, sizeof end64) &&
            get32(end64) == ZIP64_END_SIGNATURE)
            *d = directory{get_size64(end64 + 48), get_size64(end64 + 40), get_size64(end64 + 32)};
        found = d->offset >= 0 && d->size >= 0 && d->offset <= end_offset - d->size;
    }
    free(tail);
    return found;
}

// The ZIP64 extra field's values for the fields the record sets to all ones.
static void read_zip64(const uint8_t *extra, size_t length, zip_member *m, uint32_t size,
                       uint32_t packed, uint32_t offset) {
    for (size_t at = 0; at + 4 <= length;) {
        uint16_t id = get16(extra + at), n = get16(extra + at + 2);
        const uint8_t *field = extra + at + 4,
                      *end = field + (n < length - at - 4 ? n : length - at - 4);
        if (id == EXTRA_ZIP64) {
            if (size == SIZE_IN_ZIP64 && field + 8 <= end) m->size = get_size64(field), field += 8;
            if (packed == SIZE_IN_ZIP64 && field + 8 <= end)
                m->packed = get_size64(field), field += 8;
            if (offset == SIZE_IN_ZIP64 && field + 8 <= end) m->header_offset = get_size64(field);
            return;
        }
        at += 4 + n;
    }
}

// What a directory record says the member is.
static zip_kind kind_of(const uint8_t *record, const char *name) {
    uint32_t external = get32(record + 38);
    size_t length = strlen(name);
    bool slash = length > 0 && (name[length - 1] == '/' || name[length - 1] == '\\');
    if (record[5] == HOST_UNIX && (external >> 16 & S_IFMT) != 0) {
        mode_t type = external >> 16 & S_IFMT;
        return type == S_IFDIR   ? ZIP_FOLDER
               : type == S_IFREG ? (slash ? ZIP_FOLDER : ZIP_FILE)
                                 : ZIP_OTHER;
    }
    return slash || (external & DOS_FOLDER) ? ZIP_FOLDER : ZIP_FILE;
}

// Where a member's data begin, from its local header; -1 when the header is
// not there.
static int64_t data_offset(const zip_pack *p, const zip_member *m) {
    uint8_t local[LOCAL_BYTES];
    if (m->header_offset < 0 || !read_at(p, m->header_offset, local, sizeof local) ||
        get32(local) != LOCAL_SIGNATURE)
        return -1;
    int64_t start = m->header_offset + LOCAL_BYTES + get16(local + 26) + get16(local + 28);
    return m->packed >= 0 && start <= p->file_size - m->packed ? start : -1;
}

// Reads every directory record; a record that is not one ends the
// directory as damage.
static bool read_directory(zip_pack *p, const directory &d, int64_t **offsets) {
    uint8_t *bytes = (uint8_t *)malloc(d.size > 0 ? (size_t)d.size : 1);
    if (bytes == nullptr || !read_at(p, d.offset, bytes, (size_t)d.size)) {
        free(bytes);
        return false;
    }
    int capacity = 0, offsets_capacity = 0;
    int64_t at = 0;
    for (int64_t k = 0; k < d.count; k++) {
        const uint8_t *r = bytes + at;
        if (at + CENTRAL_BYTES > d.size || get32(r) != CENTRAL_SIGNATURE) {
            p->damaged = true;
            break;
        }
        size_t name_length = get16(r + 28), extra_length = get16(r + 30);
        int64_t next = at + CENTRAL_BYTES + name_length + extra_length + get16(r + 32);
        if (next > d.size) {
            p->damaged = true;
            break;
        }
        zip_member *m = new_member(p, &capacity);
        if (m == nullptr) break;
        if (p->count == offsets_capacity) {
            offsets_capacity = capacity;
            int64_t *grown = (int64_t *)realloc(*offsets, offsets_capacity * sizeof(int64_t));
            if (grown == nullptr) break;
            *offsets = grown;
        }
        m->flags = get16(r + 8);
        m->method = get16(r + 10);
        m->time = get16(r + 12);
        m->date = get16(r + 14);
        m->crc = get32(r + 16);
        m->packed = get32(r + 20);
        m->size = get32(r + 24);
        m->header_offset = get32(r + 42);
        read_zip64(r + CENTRAL_BYTES + name_length, extra_length, m, get32(r + 24), get32(r + 20),
                   get32(r + 42));
        int64_t name =
            add_name(p, r + CENTRAL_BYTES, name_length, m->flags & FLAG_UTF8, &m->renamed);
        if (name < 0) break;
        (*offsets)[p->count] = name;
        m->kind = kind_of(r, p->names + name);
        m->encrypted = m->flags & FLAG_ENCRYPTED;
        m->stored = m->method == METHOD_STORED;
        m->modified = dos_time(m->date, m->time);
        m->data_offset = data_offset(p, m);
        p->count++;
        at = next;
    }
    free(bytes);
    return true;
}

static const zip_pack *sorting;

static int by_offset(const void *a, const void *b) {
    int64_t x = sorting->members[*(const int *)a].header_offset;
    int64_t y = sorting->members[*(const int *)b].header_offset;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Marks the members whose stretch of the file (local header to the end of
// their data) overlaps another's: in offset order, a member that starts
// before the furthest end so far overlaps the member that reached it.
static void mark_overlaps(zip_pack *p) {
    int *order = (int *)malloc((p->count ? p->count : 1) * sizeof(int));
    if (order == nullptr) return;
    int n = 0;
    for (int i = 0; i < p->count; i++)
        if (p->members[i].data_offset >= 0) order[n++] = i;
    sorting = p;
    qsort(order, n, sizeof(int), by_offset);
    int64_t reach = -1;
    int reacher = -1;
    for (int k = 0; k < n; k++) {
        zip_member *m = &p->members[order[k]];
        int64_t end = m->data_offset + m->packed;
        if (m->header_offset < reach) {
            m->overlapping = true;
            p->members[reacher].overlapping = true;
        }
        if (end > reach) {
            reach = end;
            reacher = order[k];
        }
    }
    free(order);
}

// ---- Streams ------------------------------------------------------------------------

static void close_stream(zip_pack *p) {
    if (p->reader) libarchive.read_free(p->reader);
    free(p->source);
    p->reader = nullptr;
    p->source = nullptr;
}

static bool open_stream(zip_pack *p) {
    close_stream(p);
    p->source = (zip_source *)calloc(1, sizeof(zip_source));
    if (p->source == nullptr) return false;
    p->source->fd = p->fd;
    p->source->end = p->file_size;
    p->reader = open_reader(p->source);
    if (p->reader == nullptr) close_stream(p);
    return p->reader != nullptr;
}

// Reads the data of the entry the reader stands at through, counting them
// and keeping the last bytes, while the budget lasts; false on damage.
static bool read_through(zip_pack *p, zip_member *m) {
    static uint8_t block[FIRST_BLOCK];
    uint8_t last[ZIP_TAIL_BYTES];
    size_t held = 0;
    int64_t size = 0;
    for (la_ssize_t n; (n = libarchive.read_data(p->reader, block, sizeof block)) != 0;) {
        if (n < 0) return false;
        p->inflated += (uint64_t)n;
        size += n;
        if (p->inflated > (m->size < 0 ? ZIP_STREAM_WALK_MAX : ZIP_STREAM_INFLATE_MAX))
            return m->size >= 0;  // the rest is passed over; one of unknown size ends the walk
        size_t drop = held + (size_t)n > ZIP_TAIL_BYTES ? held + (size_t)n - ZIP_TAIL_BYTES : 0;
        if (drop > held) drop = held;
        memmove(last, last + drop, held - drop);
        held -= drop;
        size_t keep = (size_t)n < ZIP_TAIL_BYTES - held ? (size_t)n : ZIP_TAIL_BYTES - held;
        memcpy(last + held, block + n - keep, keep);
        held += keep;
    }
    if (m->size < 0) m->size = size;
    if (m->size == size) keep_tail(m, last, held);
    return true;
}

// Reads every header of a stream, and while the budget lasts every member's
// data through.
static bool read_stream(zip_pack *p, int64_t **offsets) {
    if (!open_stream(p)) {
        p->damaged = true;  // no ZIP stream at all
        return true;
    }
    int capacity = 0;
    archive_entry *entry;
    locale_t previous = enter_utf8();
    for (;;) {
        int result = libarchive.read_next_header(p->reader, &entry);
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            p->damaged = result != ARCHIVE_EOF;
            break;
        }
        zip_member *m = new_member(p, &capacity);
        int64_t *grown = m ? (int64_t *)realloc(*offsets, capacity * sizeof(int64_t)) : nullptr;
        if (grown == nullptr) break;
        *offsets = grown;
        const char *raw = libarchive.entry_pathname(entry);
        int64_t name = add_name(p, (const uint8_t *)(raw ? raw : ""), raw ? strlen(raw) : 0, true,
                                &m->renamed);
        if (name < 0) break;
        if (raw == nullptr || raw[0] == '\0') m->renamed = true;
        (*offsets)[p->count] = name;
        mode_t type = libarchive.entry_filetype(entry);
        m->kind = type == AE_IFREG ? ZIP_FILE : type == AE_IFDIR ? ZIP_FOLDER : ZIP_OTHER;
        m->encrypted = libarchive.entry_is_encrypted(entry);
        m->modified = libarchive.entry_mtime(entry);
        m->size = libarchive.entry_size_is_set(entry) ? libarchive.entry_size(entry) : -1;
        m->header_offset = libarchive.read_header_position(p->reader);
        p->count++;
        // Passing over a member of unknown size inflates it: past the walk's
        // bound the walk ends there.
        bool unknown = m->size < 0;
        if (unknown && p->inflated >= ZIP_STREAM_WALK_MAX) {
            p->damaged = true;
            break;
        }
        bool through = unknown || p->inflated < ZIP_STREAM_INFLATE_MAX;
        if (m->kind == ZIP_FILE && !m->encrypted && through && !read_through(p, m)) {
            p->damaged = true;
            break;
        }
    }
    leave_utf8(previous);
    close_stream(p);
    return true;
}

bool zip_pack_open(zip_pack *p, int fd, int64_t size) {
    *p = zip_pack{};
    p->fd = fd;
    p->file_size = size;
    if (!load_library()) return false;
    int64_t *offsets = nullptr;
    directory d;
    bool read;
    if (find_directory(p, &d) && read_directory(p, d, &offsets) && !p->damaged) {
        mark_overlaps(p);
        read = true;
    } else {
        // A damaged directory gives way to the stream, which lists every
        // member before the first damage of the local headers.
        free(offsets);
        offsets = nullptr;
        zip_pack_close(p);
        p->fd = fd;
        p->file_size = size;
        p->streamed = true;
        read = read_stream(p, &offsets);
    }
    settle_names(p, offsets);
    free(offsets);
    return read;
}

// ---- Reading a member ---------------------------------------------------------------

// Reads the data of the entry the reader stands at into a block of at most
// limit bytes and one more, which only a member larger than it declares
// fills. The block is that large at once when the size is declared, and
// grows as the data come when it is not.
static int read_data(zip_pack *p, archive *a, size_t limit, bool declared, uint8_t **bytes,
                     size_t *size) {
    size_t capacity = 0, most = limit + 1;
    *size = 0;
    while (*size < most) {
        if (*size == capacity) {
            size_t grown = capacity ? capacity * 2 : declared ? most : (size_t)FIRST_BLOCK;
            uint8_t *block = (uint8_t *)realloc(*bytes, grown < most ? grown : most);
            if (block == nullptr) return ENOMEM;
            *bytes = block;
            capacity = grown < most ? grown : most;
        }
        la_ssize_t n = libarchive.read_data(a, *bytes + *size, capacity - *size);
        if (n == 0) return 0;
        if (n < 0) return EIO;
        p->inflated += (uint64_t)n;
        *size += (size_t)n;
    }
    return EFBIG;
}

static void put16(uint8_t *b, uint32_t v) { b[0] = (uint8_t)v, b[1] = (uint8_t)(v >> 8); }
static void put32(uint8_t *b, uint32_t v) { put16(b, v), put16(b + 2, v >> 16); }

// A member of a pack with a directory, through a local header made from its
// record and its data where they lie.
static int read_listed(zip_pack *p, const zip_member *m, size_t limit, uint8_t **bytes,
                       size_t *size) {
    if (m->overlapping || m->data_offset < 0 || m->packed > (int64_t)SIZE_IN_ZIP64 - 1) return EIO;
    uint8_t header[LOCAL_BYTES + 1] = {};
    put32(header, LOCAL_SIGNATURE);
    put16(header + 4, 20);
    put16(header + 6, m->flags & ~(FLAG_DESCRIPTOR | FLAG_UTF8));
    put16(header + 8, m->method);
    put16(header + 10, m->time);
    put16(header + 12, m->date);
    put32(header + 14, m->crc);
    put32(header + 18, (uint32_t)m->packed);
    put32(header + 22, (uint32_t)m->size);
    put16(header + 26, 1);
    header[LOCAL_BYTES] = 'm';
    zip_source *source = (zip_source *)calloc(1, sizeof(zip_source));
    if (source == nullptr) return ENOMEM;
    *source =
        zip_source{p->fd, header, sizeof header, m->data_offset, m->data_offset + m->packed, {}};
    archive *a = open_reader(source);
    archive_entry *entry;
    int error = EIO;
    if (a != nullptr && libarchive.read_next_header(a, &entry) == ARCHIVE_OK)
        error = read_data(p, a, limit, true, bytes, size);
    if (a != nullptr) libarchive.read_free(a);
    free(source);
    return error;
}

// A member of a stream, by a reader of its own that starts at its local
// header (where the walk at open found it): no member is reached by
// walking past others.
static int read_streamed(zip_pack *p, const zip_member *m, size_t limit, uint8_t **bytes,
                         size_t *size) {
    if (m->header_offset < 0) return EIO;
    zip_source *source = (zip_source *)calloc(1, sizeof(zip_source));
    if (source == nullptr) return ENOMEM;
    *source = zip_source{p->fd, nullptr, 0, m->header_offset, p->file_size, {}};
    locale_t previous = enter_utf8();
    archive *a = open_reader(source);
    archive_entry *entry;
    int error = EIO;
    int found = a != nullptr ? libarchive.read_next_header(a, &entry) : ARCHIVE_FATAL;
    if (found == ARCHIVE_OK || found == ARCHIVE_WARN)
        error = read_data(p, a, limit, m->size >= 0, bytes, size);
    leave_utf8(previous);
    if (a != nullptr) libarchive.read_free(a);
    free(source);
    return error;
}

int zip_member_read(zip_pack *p, int member, size_t limit, uint8_t **bytes, size_t *size) {
    zip_member *m = &p->members[member];
    *bytes = nullptr;
    *size = 0;
    if (m->kind != ZIP_FILE || m->encrypted) return EACCES;
    if (m->size > (int64_t)limit) return EFBIG;
    if (m->size >= 0) limit = (size_t)m->size;
    int error = p->streamed ? read_streamed(p, m, limit, bytes, size)
                            : read_listed(p, m, limit, bytes, size);
    if (error == 0 && *size > 0) keep_tail(m, *bytes, *size);
    if (error == 0 && *size == 0) m->tail_length = 0;
    if (error != 0) {
        free(*bytes);
        *bytes = nullptr;
        *size = 0;
    }
    return error;
}

bool zip_member_tail(zip_pack *p, int member, const uint8_t **tail, int *length) {
    zip_member *m = &p->members[member];
    if (m->tail_length < 0 && !p->streamed && m->stored && !m->encrypted && !m->overlapping &&
        m->data_offset >= 0 && m->packed == m->size) {
        int n = m->size < ZIP_TAIL_BYTES ? (int)m->size : ZIP_TAIL_BYTES;
        uint8_t bytes[ZIP_TAIL_BYTES];
        if (read_at(p, m->data_offset + m->size - n, bytes, n)) keep_tail(m, bytes, n);
    }
    *tail = m->tail;
    *length = m->tail_length;
    return m->tail_length >= 0;
}

void zip_pack_close(zip_pack *p) {
    close_stream(p);
    for (int i = 0; i < p->count; i++)
        free(p->members[i].tail);
    free(p->members);
    free(p->names);
    *p = zip_pack{};
}
