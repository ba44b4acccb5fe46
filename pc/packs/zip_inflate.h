// The step of reading a pack that the builds do differently: turning a
// member's data, as they lie in the pack, into its bytes. Reading the
// directory, the names and every bound is zip_pack.cpp's, shared by all.
//   - zip_archive.cpp (the host): libarchive, opened by name when the
//     first pack is read; it also walks packs without a directory.
//   - zip_zlib.cpp (the web page): zlib's inflate; a pack without a
//     directory that can be read has no members there.
// Only zip_pack.cpp and these two use this header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pc/packs/zip_pack.h"

// The ZIP format's numbers that the shared reader and a backend both use.
enum {
    ZIP_LOCAL_BYTES = 30,  // a local header before its name
    ZIP_FLAG_ENCRYPTED = 1 << 0,
    ZIP_FLAG_DESCRIPTOR = 1 << 3,  // sizes and CRC follow the data
    ZIP_FLAG_UTF8 = 1 << 11,
    ZIP_METHOD_STORED = 0,
    ZIP_METHOD_DEFLATED = 8,
    ZIP_READ_BLOCK = 16384,  // bytes read from the pack's file at a time
};
static const uint32_t ZIP_LOCAL_SIGNATURE = 0x04034b50;
static const uint32_t ZIP_SIZE_IN_ZIP64 = 0xFFFFFFFF;

struct zip_inflater;

// Makes inflating ready (the host loads its library, once); false when it
// cannot be.
bool zip_inflate_ready();

// Starts giving the bytes of a member of a pack read from its directory:
// its m->packed bytes of data at m->data_offset, by its method, its CRC
// checked at the end. Null when it cannot start (a method this build does
// not read, no memory).
zip_inflater *zip_inflate_start(const zip_pack *p, const zip_member *m);

// Starts giving the bytes of a member of a pack read as a stream, from its
// local header on; null when it cannot start.
zip_inflater *zip_inflate_start_streamed(const zip_pack *p, const zip_member *m);

// Up to n of the member's next bytes into out: how many, 0 at its end, -1
// on damage (a wrong CRC at the end included).
long zip_inflate_read(zip_inflater *z, uint8_t *out, size_t n);

void zip_inflate_end(zip_inflater *z);

// Walks a pack that has no directory that can be read, as a stream of
// local headers: adds its members (zip_members.h), notes
// where each lies and reads their data through while ZIP_STREAM_INFLATE_MAX
// lasts (zip_pack.h). offsets receives each member's name offset. False
// only without memory.
bool zip_stream_walk(zip_pack *p, int64_t **offsets);

// Closes what a stream walk left open.
void zip_stream_close(zip_pack *p);
