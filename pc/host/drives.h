// Drives and their current directories, and DOS names turned into Linux
// paths. Board code only: the programs reach drives through pc/pc.h.
#pragma once

#include "pc/host/long_paths.h"

// A DOS name as a Linux path on its drive.
struct resolved_name {
    int drive;                 // 0 = A:
    char path[LONG_PATH_MAX];  // absolute, of any length up to LONG_PATH_MAX - 1
    int depth;                 // folders below the drive's root: 0 at the root
};

// Resolves a DOS name ("X:" optional, "\" or "/" between folders, any letter
// case, short names); returns a DOS error number: 15 for a drive that does
// not exist, 3 for a path too long or one that climbs above its drive's root.
int drive_resolve(const char *name, resolved_name *out);
