// Inflating members through zlib, the web page's backend of the pack reader
// (zip_inflate.h): a member's data, stored or deflated, are read from where
// the directory says they lie, and its CRC is checked when they end. The
// page has no stream walker: a pack without a directory that can be read
// has no members there (it is damaged).
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include "pc/packs/zip_inflate.h"

enum {
    RAW_DEFLATE = -MAX_WBITS,  // window bits for a deflate stream without a zlib header
};

struct zip_inflater {
    int fd;
    int64_t offset, end;  // the member's data not read yet
    uint16_t method;
    uint32_t crc, expected;
    bool ended;  // the deflate stream reached its end
    z_stream stream;
    uint8_t block[ZIP_READ_BLOCK];
};

bool zip_inflate_ready() { return true; }

zip_inflater *zip_inflate_start(const zip_pack *p, const zip_member *m) {
    if (m->method != ZIP_METHOD_STORED && m->method != ZIP_METHOD_DEFLATED) return nullptr;
    zip_inflater *z = (zip_inflater *)calloc(1, sizeof(zip_inflater));
    if (z == nullptr) return nullptr;
    z->fd = p->fd;
    z->offset = m->data_offset;
    z->end = m->data_offset + m->packed;
    z->method = m->method;
    z->crc = crc32(0, nullptr, 0);
    z->expected = m->crc;
    if (z->method == ZIP_METHOD_DEFLATED && inflateInit2(&z->stream, RAW_DEFLATE) != Z_OK) {
        free(z);
        return nullptr;
    }
    return z;
}

zip_inflater *zip_inflate_start_streamed(const zip_pack *, const zip_member *) { return nullptr; }

// Reads the next stretch of the member's data from the pack's file; how
// many bytes, 0 at their end, -1 on a failed read.
static long read_packed(zip_inflater *z, uint8_t *out, size_t n) {
    int64_t left = z->end - z->offset;
    size_t want = left < (int64_t)n ? (size_t)left : n;
    if (want == 0) return 0;
    ssize_t got = pread(z->fd, out, want, z->offset);
    if (got <= 0) return -1;
    z->offset += got;
    return (long)got;
}

// Inflates into out until some bytes come or the stream ends; -1 when the
// data end or go wrong before the stream's end.
static long inflate_some(zip_inflater *z, uint8_t *out, size_t n) {
    z_stream &s = z->stream;
    s.next_out = out;
    s.avail_out = (uInt)n;
    while (!z->ended && s.avail_out == n) {
        if (s.avail_in == 0) {
            long got = read_packed(z, z->block, sizeof z->block);
            if (got <= 0) return -1;  // the data ended inside the stream
            s.next_in = z->block;
            s.avail_in = (uInt)got;
        }
        int result = inflate(&s, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            z->ended = true;
        else if (result != Z_OK)
            return -1;
    }
    return (long)(n - s.avail_out);
}

long zip_inflate_read(zip_inflater *z, uint8_t *out, size_t n) {
    long got = z->method == ZIP_METHOD_STORED ? read_packed(z, out, n) : inflate_some(z, out, n);
    if (got < 0) return -1;
    if (got == 0) return z->crc == z->expected ? 0 : -1;
    z->crc = crc32(z->crc, out, (uInt)got);
    return got;
}

void zip_inflate_end(zip_inflater *z) {
    if (z != nullptr && z->method == ZIP_METHOD_DEFLATED) inflateEnd(&z->stream);
    free(z);
}

bool zip_stream_walk(zip_pack *p, int64_t **) {
    p->damaged = true;
    return true;
}

void zip_stream_close(zip_pack *) {}
