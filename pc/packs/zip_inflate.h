// The step of reading a pack that the builds do differently: a reader of
// local headers and of the bytes of the member it stands at. Reading the
// directory, the names and every bound is zip_pack.cpp's, shared by all.
//   - zip_archive.cpp (the host): libarchive, opened by name when the
//     first pack is read.
//   - zip_zlib.cpp (the web page): the local headers read here, the data
//     inflated by zlib.
// Only zip_pack.cpp and these two use this header.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "pc/packs/zip_pack.h"

// The ZIP format's numbers that the shared reader and a backend both use.
enum {
    ZIP_LOCAL_BYTES = 30,  // a local header before its name
    ZIP_FLAG_ENCRYPTED = 1 << 0,
    ZIP_FLAG_DESCRIPTOR = 1 << 3,  // sizes and CRC follow the data
    ZIP_FLAG_UTF8 = 1 << 11,
    ZIP_METHOD_STORED = 0,
    ZIP_METHOD_DEFLATED = 8,
    ZIP_EXTRA_ZIP64 = 0x0001,
    ZIP_READ_BLOCK = 16384,  // bytes read from the pack's file at a time
};
static const uint32_t ZIP_LOCAL_SIGNATURE = 0x04034b50;
static const uint32_t ZIP_SIZE_IN_ZIP64 = 0xFFFFFFFF;

struct zip_reader;

// What a local header says of its member.
struct zip_entry {
    const uint8_t *name;  // valid until the reader moves on
    size_t name_length;
    bool utf8;  // the name is UTF-8 (else code page 437)
    zip_kind kind;
    bool encrypted;
    time_t modified;
    int64_t size;           // -1 when it follows the data
    int64_t header_offset;  // where the local header lies
};

// Makes reading ready (the host loads its library, once); false when it
// cannot be.
bool zip_reader_ready();

// A reader standing at the member of a pack read from its directory: its
// m->packed bytes of data at m->data_offset, by its method, its CRC checked
// at the end. Null when it cannot start (a method this build does not
// read, no memory).
zip_reader *zip_reader_member(const zip_pack *p, const zip_member *m);

// A reader of the local headers from offset on; null when it cannot start.
zip_reader *zip_reader_stream(const zip_pack *p, int64_t offset);

// Moves to the next local header: 1 (e filled), 0 at the stream's end, -1
// on damage.
int zip_reader_next(zip_reader *r, zip_entry *e);

// Up to n of the next bytes of the member the reader stands at into out:
// how many, 0 at its end, -1 on damage (a wrong CRC at the end included).
long zip_reader_read(zip_reader *r, uint8_t *out, size_t n);

void zip_reader_end(zip_reader *r);
