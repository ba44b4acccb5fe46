// ZIP packs read member by member, for the board's archive folders and for
// velmora-render alike. Nothing here knows the board.
//
// A pack is read from its central directory when it has one that can be
// read whole, else as a stream of local headers from the first member on
// (which lists whatever comes before damage). With a directory:
//   - each member's data are found through its own local header, so any
//     member is read without going past the others;
//   - members whose data overlap another member's (local header offsets
//     and compressed sizes from the directory) are marked overlapping and
//     never read, so that one stretch of the file is never inflated twice;
//   - names are the directory's bytes: UTF-8 when the member is marked so
//     (flag bit 11), code page 437 otherwise; a byte that is not valid UTF-8
//     in a marked name, and any control byte, becomes "_" (renamed is set).
// As a stream, names come the same way, with the same replacement; the
// walk when the pack is opened notes where each member's local header lies
// (a member is read later from there alone) and reads the members' data
// through, so that their sizes and last bytes are known without walking
// the stream again: a member whose sizes stand in its header while
// ZIP_STREAM_INFLATE_MAX bytes last (past them it is passed over without
// inflating), a member whose sizes follow its data always (passing over it
// inflates it as much); the stream is read to ZIP_STREAM_WALK_MAX inflated
// bytes at most, and one that needs more ends there as a damaged one.
//
// Inflating, and checking each member's CRC, is the build's backend's
// (zip_inflate.h): libarchive on the host, zlib on the web page.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

enum {
    ZIP_MEMBERS_MAX = 65536,             // members read from one pack
    ZIP_TAIL_BYTES = 128,                // a member's last bytes kept (a SAUCE record)
    ZIP_STREAM_INFLATE_MAX = 256 << 20,  // bytes inflated reading a stream's members at open
    ZIP_STREAM_WALK_MAX = 1 << 30,       // bytes inflated walking a stream at open, at most
};

enum zip_kind { ZIP_FILE, ZIP_FOLDER, ZIP_OTHER };  // other: links and devices

struct zip_member {
    const char *name;  // UTF-8, parts separated by "/" or "\" as written
    zip_kind kind;
    bool encrypted;
    bool overlapping;  // its data overlap another member's: never read
    bool renamed;      // bytes of its name were replaced by "_"
    bool stored;       // its data stand in the pack as they are
    int64_t size;      // declared (a stream's: as read through); -1 when unknown
    time_t modified;
    // Where the local header lies (a stream's too) and, with a directory,
    // where the data lie and how long they are; -1 when not known.
    int64_t header_offset, data_offset, packed;
    uint16_t flags, method;
    uint32_t crc;
    uint16_t time, date;
    // The last bytes, once known (tail_length -1 until then).
    int tail_length;
    uint8_t *tail;
};

struct zip_pack {
    int fd;  // not owned
    int64_t file_size;
    bool streamed;  // no directory could be read
    bool cut;       // members past ZIP_MEMBERS_MAX were left out
    bool damaged;   // the stream or directory ended in damage
    zip_member *members;
    int count;
    char *names;
    size_t names_used, names_capacity;
    uint64_t inflated;  // bytes inflated so far
};

// Whether the file open at fd is a regular file that can be read now (a
// file of a pseudo file system with nothing to read yet would make a reader
// wait). fd should be open O_NONBLOCK.
bool zip_file_ready(int fd);

// Opens the pack in the file at fd (size bytes): its members, in the order
// of the directory (or the stream). False only when the backend's library
// or memory is missing; a file that is no pack has no members.
bool zip_pack_open(zip_pack *p, int fd, int64_t size);

// A member's bytes, read whole into a malloc'd block: 0, or an errno value:
// EACCES (not a file, or encrypted), EFBIG (it declares or inflates to more
// than limit), EIO (damaged, overlapping), ENOMEM. Its last bytes become
// known.
int zip_member_read(zip_pack *p, int member, size_t limit, uint8_t **bytes, size_t *size);

// A member's last bytes (at most ZIP_TAIL_BYTES) without inflating: when
// known, or when its data stand in the pack as they are; false otherwise.
bool zip_member_tail(zip_pack *p, int member, const uint8_t **tail, int *length);

void zip_pack_close(zip_pack *p);
