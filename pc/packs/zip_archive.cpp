// Local headers and members' bytes through libarchive, the host's backend
// of the pack reader (zip_inflate.h). libarchive is opened by name when the
// first pack is read: it brings a dozen libraries that programs reading no
// pack never load. It reads local headers, inflates, and checks each
// member's CRC.
//
// A member of a pack with a directory is inflated from a source of its
// own: a local header made from the directory's record (sizes and CRC as
// the directory says them, no data descriptor) followed by the member's
// data as they lie in the file, so that no member is read by walking past
// another. A stream's reader reads the file from where it starts on.
#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "pc/packs/zip_inflate.h"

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
bool zip_reader_ready() {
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

// ---- Readers ------------------------------------------------------------------------

struct zip_reader {
    archive *reader;
    zip_source source;
    int64_t start;  // where in the file the source starts (past the made header)
    uint8_t header[ZIP_LOCAL_BYTES + 1];  // a made local header, for a listed member
};

static void put16(uint8_t *b, uint32_t v) { b[0] = (uint8_t)v, b[1] = (uint8_t)(v >> 8); }
static void put32(uint8_t *b, uint32_t v) { put16(b, v), put16(b + 2, v >> 16); }

// Opens the reader's libarchive reader on its source; null (the reader
// freed) when it cannot start.
static zip_reader *start(zip_reader *r) {
    r->reader = open_reader(&r->source);
    if (r->reader != nullptr) return r;
    free(r);
    return nullptr;
}

zip_reader *zip_reader_member(const zip_pack *p, const zip_member *m) {
    if (m->packed > (int64_t)ZIP_SIZE_IN_ZIP64 - 1) return nullptr;
    zip_reader *r = (zip_reader *)calloc(1, sizeof(zip_reader));
    if (r == nullptr) return nullptr;
    uint8_t *h = r->header;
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
    r->source =
        zip_source{p->fd, h, sizeof r->header, m->data_offset, m->data_offset + m->packed, {}};
    zip_entry entry;
    if (start(r) == nullptr) return nullptr;
    if (zip_reader_next(r, &entry) == 1) return r;
    zip_reader_end(r);
    return nullptr;
}

zip_reader *zip_reader_stream(const zip_pack *p, int64_t offset) {
    zip_reader *r = (zip_reader *)calloc(1, sizeof(zip_reader));
    if (r == nullptr) return nullptr;
    r->source = zip_source{p->fd, nullptr, 0, offset, p->file_size, {}};
    r->start = offset;
    return start(r);
}

// libarchive gives the name in UTF-8 (the format option makes unmarked
// names code page 437), and where the header lies from where it began.
int zip_reader_next(zip_reader *r, zip_entry *e) {
    archive_entry *entry;
    locale_t previous = enter_utf8();
    int result = libarchive.read_next_header(r->reader, &entry);
    if (result == ARCHIVE_OK || result == ARCHIVE_WARN) {
        const char *raw = libarchive.entry_pathname(entry);
        mode_t type = libarchive.entry_filetype(entry);
        *e = zip_entry{(const uint8_t *)(raw ? raw : ""),
                       raw ? strlen(raw) : 0,
                       true,
                       type == AE_IFREG   ? ZIP_FILE
                       : type == AE_IFDIR ? ZIP_FOLDER
                                          : ZIP_OTHER,
                       libarchive.entry_is_encrypted(entry) != 0,
                       libarchive.entry_mtime(entry),
                       libarchive.entry_size_is_set(entry) ? libarchive.entry_size(entry) : -1,
                       libarchive.read_header_position(r->reader) + r->start};
    }
    leave_utf8(previous);
    if (result == ARCHIVE_OK || result == ARCHIVE_WARN) return 1;
    return result == ARCHIVE_EOF ? 0 : -1;
}

long zip_reader_read(zip_reader *r, uint8_t *out, size_t n) {
    la_ssize_t got = libarchive.read_data(r->reader, out, n);
    return got < 0 ? -1 : (long)got;
}

void zip_reader_end(zip_reader *r) {
    if (r != nullptr && r->reader != nullptr) libarchive.read_free(r->reader);
    free(r);
}
