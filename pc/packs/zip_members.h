// The pack's table of members and its block of names, as the reader of the
// directory and of a stream (zip_pack.cpp) fills them; the date of a DOS
// record, which a backend (zip_inflate.h) also reads.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "pc/packs/zip_pack.h"

// A new member at the end of the pack's table, all unknown; null when the
// table is full (the pack is then cut) or memory is missing.
zip_member *zip_add_member(zip_pack *p, int *capacity);

// Adds a name to the pack's names as UTF-8: marked names as they stand,
// others from code page 437; invalid and control bytes become "_". Returns
// its offset, or -1 without memory.
int64_t zip_add_name(zip_pack *p, const uint8_t *raw, size_t length, bool utf8, bool *renamed);

// Keeps the last bytes of a member read whole, from its last size bytes.
void zip_keep_tail(zip_member *m, const uint8_t *bytes, size_t size);

// A DOS date and time as the local clock's.
time_t zip_dos_time(uint16_t date, uint16_t time);
