// ZIP packs read member by member (the rules are in zip_pack.h).
//
// The central directory is read here, by its own records: the end record
// within the last 64 KiB of the file (its ZIP64 form when the counts do not
// fit), then one record per member, whose data are found through its own
// local header. A pack without a directory is walked as a stream of local
// headers once, when opened, which notes where each member's local header
// lies; a member is then read by a reader of its own from there. Reading
// local headers and inflating are the build's backend's (zip_inflate.h);
// every bound is kept here.
#include "pc/packs/zip_pack.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/packs/zip_inflate.h"
#include "pc/packs/zip_members.h"

enum {
    FIRST_BLOCK = 65536,      // a member's bytes: the block they start in, size unknown
    THROUGH_BLOCK = 65536,    // bytes read through at a time walking a stream
    END_RECORD_BYTES = 22,    // the end of central directory record, without comment
    END_SEARCH = 65535 + 22,  // the longest comment and the record
    ZIP64_LOCATOR_BYTES = 20,
    ZIP64_END_BYTES = 56,
    CENTRAL_BYTES = 46,  // a directory record before its name
    HOST_UNIX = 3,
    DOS_FOLDER = 0x10,
};

static const uint32_t CENTRAL_SIGNATURE = 0x02014b50, END_SIGNATURE = 0x06054b50,
                      ZIP64_LOCATOR_SIGNATURE = 0x07064b50, ZIP64_END_SIGNATURE = 0x06064b50;

bool zip_file_ready(int fd) {
    struct stat info;
    struct pollfd probe = {fd, POLLIN, 0};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && poll(&probe, 1, 0) == 1 &&
           (probe.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

// Names are kept as offsets while the block grows, pointers once read.
static void settle_names(zip_pack *p, int64_t *offsets) {
    for (int i = 0; i < p->count; i++)
        p->members[i].name = p->names + offsets[i];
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
        if ((d->count == 0xFFFF || d->offset == ZIP_SIZE_IN_ZIP64 ||
             d->size == ZIP_SIZE_IN_ZIP64) &&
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
        if (id == ZIP_EXTRA_ZIP64) {
            if (size == ZIP_SIZE_IN_ZIP64 && field + 8 <= end)
                m->size = get_size64(field), field += 8;
            if (packed == ZIP_SIZE_IN_ZIP64 && field + 8 <= end)
                m->packed = get_size64(field), field += 8;
            if (offset == ZIP_SIZE_IN_ZIP64 && field + 8 <= end)
                m->header_offset = get_size64(field);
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
    uint8_t local[ZIP_LOCAL_BYTES];
    if (m->header_offset < 0 || !read_at(p, m->header_offset, local, sizeof local) ||
        get32(local) != ZIP_LOCAL_SIGNATURE)
        return -1;
    int64_t start = m->header_offset + ZIP_LOCAL_BYTES + get16(local + 26) + get16(local + 28);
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
        zip_member *m = zip_add_member(p, &capacity);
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
            zip_add_name(p, r + CENTRAL_BYTES, name_length, m->flags & ZIP_FLAG_UTF8, &m->renamed);
        if (name < 0) break;
        (*offsets)[p->count] = name;
        m->kind = kind_of(r, p->names + name);
        m->encrypted = m->flags & ZIP_FLAG_ENCRYPTED;
        m->stored = m->method == ZIP_METHOD_STORED;
        m->modified = zip_dos_time(m->date, m->time);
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

// Reads the data of the member the reader stands at through, counting them
// and keeping the last bytes, while the budget lasts; false on damage.
static bool read_through(zip_pack *p, zip_reader *r, zip_member *m) {
    static uint8_t block[THROUGH_BLOCK];
    uint8_t last[ZIP_TAIL_BYTES];
    size_t held = 0;
    int64_t size = 0;
    for (long n; (n = zip_reader_read(r, block, sizeof block)) != 0;) {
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
    if (m->size == size) zip_keep_tail(m, last, held);
    return true;
}

// Adds the member a local header describes; false without memory.
static bool add_entry(zip_pack *p, const zip_entry &e, zip_member *m, int64_t *name) {
    *name = zip_add_name(p, e.name, e.name_length, e.utf8, &m->renamed);
    if (*name < 0) return false;
    if (e.name_length == 0) m->renamed = true;
    m->kind = e.kind;
    m->encrypted = e.encrypted;
    m->modified = e.modified;
    m->size = e.size;
    m->header_offset = e.header_offset;
    return true;
}

// Reads every local header of a stream, and while the budget lasts every
// member's data through.
static bool read_stream(zip_pack *p, int64_t **offsets) {
    zip_reader *r = zip_reader_stream(p, 0);
    if (r == nullptr) {
        p->damaged = true;  // no ZIP stream at all
        return true;
    }
    int capacity = 0;
    for (;;) {
        zip_entry e;
        int result = zip_reader_next(r, &e);
        if (result != 1) {
            p->damaged = result < 0;
            break;
        }
        zip_member *m = zip_add_member(p, &capacity);
        int64_t *grown = m ? (int64_t *)realloc(*offsets, capacity * sizeof(int64_t)) : nullptr;
        if (grown == nullptr) break;
        *offsets = grown;
        if (!add_entry(p, e, m, &(*offsets)[p->count])) break;
        p->count++;
        // Passing over a member of unknown size inflates it: past the walk's
        // bound the walk ends there.
        bool unknown = m->size < 0;
        if (unknown && p->inflated >= ZIP_STREAM_WALK_MAX) {
            p->damaged = true;
            break;
        }
        bool through = unknown || p->inflated < ZIP_STREAM_INFLATE_MAX;
        if (m->kind == ZIP_FILE && !m->encrypted && through && !read_through(p, r, m)) {
            p->damaged = true;
            break;
        }
    }
    zip_reader_end(r);
    return true;
}

bool zip_pack_open(zip_pack *p, int fd, int64_t size) {
    *p = zip_pack{};
    p->fd = fd;
    p->file_size = size;
    if (!zip_reader_ready()) return false;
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

// Reads the member's bytes from the inflater into a block of at most limit
// bytes and one more, which only a member larger than it declares fills.
// The block is that large at once when the size is declared, and grows as
// the data come when it is not.
static int read_data(zip_pack *p, zip_reader *r, size_t limit, bool declared, uint8_t **bytes,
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
        long n = zip_reader_read(r, *bytes + *size, capacity - *size);
        if (n == 0) return 0;
        if (n < 0) return EIO;
        p->inflated += (uint64_t)n;
        *size += (size_t)n;
    }
    return EFBIG;
}

// A member's bytes: a listed member from its data where they lie (never an
// overlapping one), a stream's by a reader that starts at its local header,
// so that no member is reached by walking past others.
static int read_member(zip_pack *p, const zip_member *m, size_t limit, uint8_t **bytes,
                       size_t *size) {
    zip_reader *r = nullptr;
    zip_entry entry;
    if (!p->streamed && !m->overlapping && m->data_offset >= 0) {
        r = zip_reader_member(p, m);
    } else if (p->streamed && m->header_offset >= 0) {
        r = zip_reader_stream(p, m->header_offset);
        if (r != nullptr && zip_reader_next(r, &entry) != 1) {
            zip_reader_end(r);
            r = nullptr;
        }
    }
    if (r == nullptr) return EIO;
    int error = read_data(p, r, limit, p->streamed ? m->size >= 0 : true, bytes, size);
    zip_reader_end(r);
    return error;
}

int zip_member_read(zip_pack *p, int member, size_t limit, uint8_t **bytes, size_t *size) {
    zip_member *m = &p->members[member];
    *bytes = nullptr;
    *size = 0;
    if (m->kind != ZIP_FILE || m->encrypted) return EACCES;
    if (m->size > (int64_t)limit) return EFBIG;
    if (m->size >= 0) limit = (size_t)m->size;
    int error = read_member(p, m, limit, bytes, size);
    if (error == 0 && *size > 0) zip_keep_tail(m, *bytes, *size);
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
        if (read_at(p, m->data_offset + m->size - n, bytes, n)) zip_keep_tail(m, bytes, n);
    }
    *tail = m->tail;
    *length = m->tail_length;
    return m->tail_length >= 0;
}

void zip_pack_close(zip_pack *p) {
    for (int i = 0; i < p->count; i++)
        free(p->members[i].tail);
    free(p->members);
    free(p->names);
    *p = zip_pack{};
}
