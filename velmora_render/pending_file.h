// An output file that takes its name only when it is complete: it is written
// under a temporary name in the same folder and renamed into place, so a
// failed or interrupted run leaves no half-written file and an existing file
// of that name untouched.
#pragma once

#include <stdio.h>

struct pending_file {
    char *path;    // the name the file takes when complete
    char *temp;    // the temporary name it is written under
    FILE *stream;  // open for binary writing while pending
};

// Creates the temporary file beside path, readable and writable as a new
// file would be (the umask applies). False, with errno set, when it cannot.
// From then on a write beyond the file size limit fails rather than ending
// the program.
bool pending_open(pending_file *file, const char *path);

// Closes the stream and renames the file into place, with the permission
// bits of the regular file it replaces, if any. False, with errno set
// and the temporary file removed, when a write, the close or the rename
// failed.
bool pending_commit(pending_file *file);

// Closes and removes the temporary file; the name keeps what it held.
void pending_discard(pending_file *file);
