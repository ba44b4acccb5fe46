// The listings of Linux folders, with their short names (short_names.h),
// kept while their folders stay as they were: a program that opens every
// file of a list looks its folder up again and again.
#pragma once

#include "pc/host/short_names.h"

// The listing of an open folder, or of the folder at a path of any length
// (an archive or a folder in one too, archive_folders.h); null when it cannot
// be read. The listing is the module's own and holds until the next call.
const folder_listing *folder_read_at(int folder);
const folder_listing *folder_read(const char *path);

// The short name of the entry name of folder; when the folder cannot be read
// or holds no such entry, the name's short form as if it stood alone there.
void short_name_of(const char *folder, const char *name, char *out);

// Forgets every listing and the aliases they gave: a new program's run.
void folder_listings_reset();
