// Inflating members through libarchive, the host's backend of the pack
// reader (zip_inflate.h). libarchive is opened by name when the first pack
// is read: it brings a dozen libraries that programs reading no pack never
// load. It inflates, and checks each member's CRC.
//
// A member of a pack with a directory is inflated from a source of its
// own: a local header made from the directory's record (sizes and CRC as
// the directory says them, no data descriptor) followed by the member's
// data as they lie in the file, so that no member is read by walking past
// another. A pack without a directory is walked by libarchive as a stream
// once, when opened, which notes where each member's local header lies; a
// member is then read by a reader of its own from there.
#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "pc/packs/zip_inflate.h"
#include "pc/packs/zip_members.h"

enum {
    FIRST_BLOCK = 65536,  // bytes read through at a time while walking a stream
};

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
bool zip_inflate_ready() {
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
    uint8_t block[ZIP_READ_BLOCK];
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
    ssize_t n = pread(s->fd, s->block,
                      left < ZIP_READ_BLOCK ? (size_t)left : (size_t)ZIP_READ_BLOCK, s->offset);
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

// ---- One member's bytes ------------------------------------------------------------

struct zip_inflater {
    archive *reader;
    zip_source source;
    uint8_t header[ZIP_LOCAL_BYTES + 1];  // a made local header, for a listed member
};

static void put16(uint8_t *b, uint32_t v) { b[0] = (uint8_t)v, b[1] = (uint8_t)(v >> 8); }
static void put32(uint8_t *b, uint32_t v) { put16(b, v), put16(b + 2, v >> 16); }

// Opens the inflater's reader on its source and moves it to the first
// entry; null (the inflater freed) when there is none.
static zip_inflater *first_entry(zip_inflater *z) {
    locale_t previous = enter_utf8();
    z->reader = open_reader(&z->source);
    archive_entry *entry;
    int found = z->reader ? libarchive.read_next_header(z->reader, &entry) : ARCHIVE_FATAL;
    leave_utf8(previous);
    if (found != ARCHIVE_OK && found != ARCHIVE_WARN) {
        zip_inflate_end(z);
        return nullptr;
    }
    return z;
}

zip_inflater *zip_inflate_start(const zip_pack *p, const zip_member *m) {
    if (m->packed > (int64_t)ZIP_SIZE_IN_ZIP64 - 1) return nullptr;
    zip_inflater *z = (zip_inflater *)calloc(1, sizeof(zip_inflater));
    if (z == nullptr) return nullptr;
    uint8_t *h = z->header;
    put32(h, ZIP_LOCAL_SIGNATURE);
    put16(h + 4, 20);
    put16(h + 6, m->flags & ~(ZIP_FLAG_DESCRIPTOR | ZIP_FLAG_UTF8));
    put16(h + 8, m->method);
    put16(h + 10, m->time);
    put16(h + 12, m->date);
    put32(h + 14, m->crc);
    put32(h + 18, (uint32_t)m->packed);
    put32(h + 22, (uint32_t)m->size);
    put16(h + 26, 1);
    h[ZIP_LOCAL_BYTES] = 'm';
    z->source =
        zip_source{p->fd, h, sizeof z->header, m->data_offset, m->data_offset + m->packed, {}};
    return first_entry(z);
}

zip_inflater *zip_inflate_start_streamed(const zip_pack *p, const zip_member *m) {
    zip_inflater *z = (zip_inflater *)calloc(1, sizeof(zip_inflater));
    if (z == nullptr) return nullptr;
    z->source = zip_source{p->fd, nullptr, 0, m->header_offset, p->file_size, {}};
    return first_entry(z);
}

long zip_inflate_read(zip_inflater *z, uint8_t *out, size_t n) {
    la_ssize_t got = libarchive.read_data(z->reader, out, n);
    return got < 0 ? -1 : (long)got;
}

void zip_inflate_end(zip_inflater *z) {
    if (z != nullptr && z->reader != nullptr) libarchive.read_free(z->reader);
    free(z);
}

// ---- Streams ------------------------------------------------------------------------

void zip_stream_close(zip_pack *p) {
    if (p->reader) libarchive.read_free(p->reader);
    free(p->source);
    p->reader = nullptr;
    p->source = nullptr;
}

static bool open_stream(zip_pack *p) {
    zip_stream_close(p);
    p->source = (zip_source *)calloc(1, sizeof(zip_source));
    if (p->source == nullptr) return false;
    p->source->fd = p->fd;
    p->source->end = p->file_size;
    p->reader = open_reader(p->source);
    if (p->reader == nullptr) zip_stream_close(p);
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
    if (m->size == size) zip_keep_tail(m, last, held);
    return true;
}

// Reads every header of a stream, and while the budget lasts every member's
// data through.
bool zip_stream_walk(zip_pack *p, int64_t **offsets) {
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
        zip_member *m = zip_add_member(p, &capacity);
        int64_t *grown = m ? (int64_t *)realloc(*offsets, capacity * sizeof(int64_t)) : nullptr;
        if (grown == nullptr) break;
        *offsets = grown;
        const char *raw = libarchive.entry_pathname(entry);
        int64_t name = zip_add_name(p, (const uint8_t *)(raw ? raw : ""), raw ? strlen(raw) : 0,
                                    true, &m->renamed);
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
    zip_stream_close(p);
    return true;
}
