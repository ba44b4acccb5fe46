// Local headers and members' bytes through zlib, the web page's backend of
// the pack reader (zip_inflate.h). A member's data, stored or deflated, are
// read from where they lie and inflated by zlib, and its CRC is checked
// when they end. Local headers are read here: a member whose sizes follow
// its data (a data descriptor) ends where its deflate stream ends, and the
// descriptor after it gives its CRC and where the next header lies.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include "pc/packs/zip_inflate.h"
#include "pc/packs/zip_members.h"

enum {
    RAW_DEFLATE = -MAX_WBITS,     // window bits for a deflate stream without a zlib header
    NAME_EXTRA_MAX = 2 * 65535,   // a local header's name and extra field, at most
    DESCRIPTOR_BYTES = 16,        // signature, CRC and two 32-bit sizes
    DESCRIPTOR_ZIP64_BYTES = 24,  // with 64-bit sizes
};
static const uint32_t DESCRIPTOR_SIGNATURE = 0x08074b50, CENTRAL_SIGNATURE = 0x02014b50,
                      END_SIGNATURE = 0x06054b50, ZIP64_END_SIGNATURE = 0x06064b50;

struct zip_reader {
    int fd;
    int64_t file_size;
    // The member the reader stands at: its data not read yet, up to end.
    bool standing;
    int64_t offset, end;
    uint16_t method;
    uint32_t crc, expected;
    bool described;  // its sizes and CRC follow its data
    bool zip64;      // its descriptor's sizes are 64-bit
    bool inflating;  // the z_stream is set up
    bool ended;      // its deflate stream reached its end
    bool finished;   // its data were read to their end and checked
    int64_t next;    // where the next local header lies; -1 while not known
    z_stream stream;
    uint8_t block[ZIP_READ_BLOCK];
    uint8_t name[NAME_EXTRA_MAX];
};

static uint16_t get16(const uint8_t *b) { return (uint16_t)(b[0] | b[1] << 8); }
static uint32_t get32(const uint8_t *b) { return get16(b) | (uint32_t)get16(b + 2) << 16; }
static uint64_t get64(const uint8_t *b) { return get32(b) | (uint64_t)get32(b + 4) << 32; }

static bool read_at(const zip_reader *r, int64_t offset, void *out, size_t n) {
    return offset >= 0 && offset <= r->file_size - (int64_t)n &&
           pread(r->fd, out, n, offset) == (ssize_t)n;
}

bool zip_reader_ready() { return true; }

static zip_reader *new_reader(const zip_pack *p) {
    zip_reader *r = (zip_reader *)calloc(1, sizeof(zip_reader));
    if (r == nullptr) return nullptr;
    r->fd = p->fd;
    r->file_size = p->file_size;
    return r;
}

// Stands the reader at a member's data: from offset to end, by its method,
// with the CRC expected (a described member's comes after its data). False
// for a method this build does not read, or without memory.
static bool stand_at(zip_reader *r, int64_t offset, int64_t end, uint16_t method,
                     uint32_t expected) {
    if (method != ZIP_METHOD_STORED && method != ZIP_METHOD_DEFLATED) return false;
    if (r->inflating) inflateEnd(&r->stream);
    r->inflating = false;
    r->standing = true;
    r->offset = offset;
    r->end = end;
    r->method = method;
    r->crc = crc32(0, nullptr, 0);
    r->expected = expected;
    r->ended = r->finished = false;
    r->stream = z_stream{};
    if (method == ZIP_METHOD_DEFLATED) r->inflating = inflateInit2(&r->stream, RAW_DEFLATE) == Z_OK;
    return method == ZIP_METHOD_STORED || r->inflating;
}

zip_reader *zip_reader_member(const zip_pack *p, const zip_member *m) {
    zip_reader *r = new_reader(p);
    if (r != nullptr &&
        !stand_at(r, m->data_offset, m->data_offset + m->packed, m->method, m->crc)) {
        zip_reader_end(r);
        return nullptr;
    }
    return r;
}

zip_reader *zip_reader_stream(const zip_pack *p, int64_t offset) {
    zip_reader *r = new_reader(p);
    if (r != nullptr) r->next = offset;
    return r;
}

// ---- Local headers --------------------------------------------------------------------

// The ZIP64 extra field's sizes for those the header sets to all ones;
// whether the header has one (its descriptor's sizes are then 64-bit).
static bool read_zip64(const uint8_t *extra, size_t length, uint64_t *size, uint64_t *packed) {
    for (size_t at = 0; at + 4 <= length;) {
        uint16_t id = get16(extra + at), n = get16(extra + at + 2);
        const uint8_t *field = extra + at + 4,
                      *end = field + (n < length - at - 4 ? n : length - at - 4);
        if (id == ZIP_EXTRA_ZIP64) {
            if (*size == ZIP_SIZE_IN_ZIP64 && field + 8 <= end) *size = get64(field), field += 8;
            if (*packed == ZIP_SIZE_IN_ZIP64 && field + 8 <= end) *packed = get64(field);
            return true;
        }
        at += 4 + n;
    }
    return false;
}

// Reads the member the reader stands at to its end (a described member's
// end is known no other way); false on damage.
static bool pass_over(zip_reader *r) {
    long n;
    while ((n = zip_reader_read(r, r->block, sizeof r->block)) > 0) {}
    return n == 0 && r->next >= 0;
}

int zip_reader_next(zip_reader *r, zip_entry *e) {
    if (r->standing && r->next < 0 && !pass_over(r)) return -1;
    int64_t at = r->next;
    uint8_t h[ZIP_LOCAL_BYTES];
    if (at == r->file_size) return 0;
    if (!read_at(r, at, h, 4)) return -1;
    uint32_t signature = get32(h);
    if (signature == CENTRAL_SIGNATURE || signature == END_SIGNATURE ||
        signature == ZIP64_END_SIGNATURE)
        return 0;
    if (signature != ZIP_LOCAL_SIGNATURE || !read_at(r, at, h, sizeof h)) return -1;
    uint16_t flags = get16(h + 6), method = get16(h + 8);
    size_t name_length = get16(h + 26), extra_length = get16(h + 28);
    if (!read_at(r, at + ZIP_LOCAL_BYTES, r->name, name_length + extra_length)) return -1;
    uint64_t size = get32(h + 22), packed = get32(h + 18);
    bool zip64 = read_zip64(r->name + name_length, extra_length, &size, &packed);
    bool described = flags & ZIP_FLAG_DESCRIPTOR;
    int64_t data = at + ZIP_LOCAL_BYTES + (int64_t)(name_length + extra_length);
    // Data said to run past the file's end are damage when read, not here
    // (the member is listed, as any whose header is whole).
    int64_t room = r->file_size - data;
    int64_t length = packed > (uint64_t)room ? room + 1 : (int64_t)packed;
    bool slash =
        name_length > 0 && (r->name[name_length - 1] == '/' || r->name[name_length - 1] == '\\');
    *e = zip_entry{r->name,
                   name_length,
                   (flags & ZIP_FLAG_UTF8) != 0,
                   slash ? ZIP_FOLDER : ZIP_FILE,
                   (flags & ZIP_FLAG_ENCRYPTED) != 0,
                   zip_dos_time(get16(h + 12), get16(h + 10)),
                   described          ? -1
                   : size > INT64_MAX ? INT64_MAX
                                      : (int64_t)size,
                   at};
    // A member read later stands at its data; one this build cannot read
    // is passed over by its size, when it states it.
    bool readable = !e->encrypted && stand_at(r, data, described ? r->file_size : data + length,
                                              method, get32(h + 14));
    r->standing = readable;
    r->described = described;
    r->zip64 = zip64;
    r->next = described ? -1 : data + length;
    if (!readable && described) return -1;  // where it ends cannot be known
    return 1;
}

// ---- Members' bytes -----------------------------------------------------------------

// Reads the next stretch of the member's data from the pack's file; how
// many bytes, 0 at their end, -1 on a failed read.
static long read_packed(zip_reader *r, uint8_t *out, size_t n) {
    int64_t left = r->end - r->offset;
    size_t want = left < (int64_t)n ? (size_t)left : n;
    if (want == 0) return 0;
    ssize_t got = pread(r->fd, out, want, r->offset);
    if (got <= 0) return -1;
    r->offset += got;
    return (long)got;
}

// Inflates into out until some bytes come or the stream ends; -1 when the
// data end or go wrong before the stream's end.
static long inflate_some(zip_reader *r, uint8_t *out, size_t n) {
    z_stream &s = r->stream;
    s.next_out = out;
    s.avail_out = (uInt)n;
    while (!r->ended && s.avail_out == n) {
        if (s.avail_in == 0) {
            long got = read_packed(r, r->block, sizeof r->block);
            if (got <= 0) return -1;  // the data ended inside the stream
            s.next_in = r->block;
            s.avail_in = (uInt)got;
        }
        int result = inflate(&s, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            r->ended = true;
        else if (result != Z_OK)
            return -1;
    }
    return (long)(n - s.avail_out);
}

// Reads a described member's descriptor, where its data ended: its CRC,
// and where the next header lies. False when it is not there.
static bool read_descriptor(zip_reader *r) {
    int64_t at = r->offset - (int64_t)r->stream.avail_in;
    uint8_t d[DESCRIPTOR_ZIP64_BYTES];
    size_t length = r->zip64 ? DESCRIPTOR_ZIP64_BYTES : DESCRIPTOR_BYTES;
    if (!read_at(r, at, d, 4)) return false;
    bool marked = get32(d) == DESCRIPTOR_SIGNATURE;
    if (!marked) length -= 4;
    if (!read_at(r, at, d, length)) return false;
    r->expected = get32(d + (marked ? 4 : 0));
    r->next = at + (int64_t)length;
    return true;
}

long zip_reader_read(zip_reader *r, uint8_t *out, size_t n) {
    if (!r->standing) return -1;
    if (r->finished) return 0;
    bool stored = r->method == ZIP_METHOD_STORED;
    if (stored && r->described) return -1;  // where its data end cannot be known
    long got = stored ? read_packed(r, out, n) : inflate_some(r, out, n);
    if (got < 0) return -1;
    if (got > 0) {
        r->crc = crc32(r->crc, out, (uInt)got);
        return got;
    }
    if (r->described && !read_descriptor(r)) return -1;
    r->finished = true;
    return r->crc == r->expected ? 0 : -1;
}

void zip_reader_end(zip_reader *r) {
    if (r != nullptr && r->inflating) inflateEnd(&r->stream);
    free(r);
}
