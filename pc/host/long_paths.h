// Linux paths of any length. The system refuses a path of PATH_MAX bytes or
// more, though folders go deeper: such a path is followed in steps, each
// folder on the way opened relative to the one before, and the call made
// relative to the last. Paths shorter than PATH_MAX go to the system as
// they are.
#pragma once

#include <limits.h>
#include <stddef.h>
#include <sys/stat.h>

// The longest path, with its zero, that the board follows (8 x PATH_MAX).
enum { LONG_PATH_MAX = 8 * PATH_MAX };

// As stat(2), lstat(2), access(2), open(2) without O_CREAT and chdir(2); a path of LONG_PATH_MAX bytes or more fails with ENAMETOOLONG.
int long_stat(const char *path, struct stat *info);
int long_lstat(const char *path, struct stat *info);
int long_access(const char *path, int mode);
int long_open(const char *path, int flags);
int long_chdir(const char *path);

// The absolute path of the process's current folder, of any length that
// fits size; false when it does not fit or cannot be found (errno says).
bool long_getcwd(char *buffer, size_t size);
