// ZIP archives as read-only folders of the board. A regular file whose name
// ends in ".zip" (any letter case) stands where it is as a folder; its
// members are listed with the rules of any folder (short_names.h) and read
// through the pack reader into memory, never unpacked to disk.
//
// What a pack shows (read by pc/packs/zip_pack.h):
//   - regular files and folders; a folder a member's path implies is there
//     even when the archive holds no entry for it;
//   - names as UTF-8: a name the archive marks as UTF-8 as it stands, any
//     other in code page 437, bytes that are not valid UTF-8 and control
//     bytes as "_"; "\" separates folders as "/" does; empty and "." parts
//     are dropped;
//   - left out: absolute paths ("/x", "C:x"), paths with a ".." part, paths
//     deeper than ARCHIVE_DEPTH_MAX folders or longer than PATH_MAX bytes,
//     links and devices;
//   - of two entries at one path the first in the archive wins, and a path
//     below a file is left out; a .ZIP member is a file, never entered;
//   - at most ARCHIVE_ENTRIES_MAX entries, each path counted once (a
//     folder's however many members it holds), within
//     ARCHIVE_NAME_BYTES_MAX bytes of names: a listing cut there says so
//     on standard error and holds an empty folder CUT-OFF.!!! at the top;
//   - a damaged or truncated archive lists the entries read before the
//     damage; an archive that cannot be read at all is an empty folder.
// A member opens when it is a file, not encrypted, its data overlap no
// other member's, and its declared size is at most ARCHIVE_MEMBER_BYTES_MAX;
// its bytes go into one block of that size, and a member that inflates to
// more than it declares is refused. A member up to ARCHIVE_READ_AT_ONCE_MAX
// bytes is read when opened (so that a damaged one is refused then) while
// the archive's budget of ARCHIVE_TAIL_INFLATE_MAX inflated bytes lasts;
// any other member when first read. A read of a member's last 128 bytes
// alone (a SAUCE record, as a listing reads it) is served from the bytes
// kept from an earlier read, or from the pack's file for a stored member,
// or else by inflating the member while that budget lasts; past it, such a
// read fails, and the listing shows the member without title and author,
// while a read from its start still reads it whole. The budget is per
// state of the archive, so a listing inflates at most that much, once, and
// each member at most once; the memory an archive takes is its directory,
// the kept last bytes and the members open.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "pc/host/short_names.h"

enum {
    ARCHIVE_MEMBER_BYTES_MAX = 64 << 20,   // the largest member read
    ARCHIVE_ENTRIES_MAX = 16384,           // entries listed, implied folders included
    ARCHIVE_NAME_BYTES_MAX = 4 << 20,      // bytes of member paths kept
    ARCHIVE_DEPTH_MAX = 32,                // folders above a member
    ARCHIVE_READ_AT_ONCE_MAX = 256 << 10,  // the largest member read when opened
    ARCHIVE_TAIL_INFLATE_MAX = 64 << 20,  // bytes inflated by opens and last-bytes reads, per state
};

// Forgets every archive read so far (the board's reset).
void archive_folders_reset();

// Whether a name ends in ".zip" in any letter case.
bool archive_named(const char *name);

// Whether an absolute Linux path is an archive or lies inside one: some
// part of it, the last or an earlier one, names a regular file (through
// links) that archive_named takes.
bool archive_holds(const char *path);

// What a path at or inside an archive names.
struct archive_item {
    bool folder;
    uint32_t size;  // a file's declared size, cut to 4 GiB - 1
    time_t modified;
};

// Describes what stands at a path at or inside an archive; false (errno
// ENOENT or that of the archive file) when nothing does.
bool archive_stat(const char *path, archive_item *item);

// The listing of the folder at a path at or inside an archive, as
// folder_listings.h gives it, and in items (when not null) what each of its
// entries is, in the listing's order; null when there is none. Both hold
// until the next call of this module.
const folder_listing *archive_folder_read(const char *path, const archive_item **items);

// Opens the member at a path inside an archive for reading ("rb"), its
// bytes in memory. Null with errno: ENOENT (no such member), EACCES (a
// folder, as DOS refuses it, or an encrypted member), EFBIG (too large,
// declared or inflated), EIO (damaged, or overlapping another); for a
// member read when first read, a read fails with those instead.
FILE *archive_open(const char *path);
