// Linux paths of any length (see long_paths.h).
#include "pc/host/long_paths.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

// A path as a folder descriptor (AT_FDCWD for none) and the rest of the path
// relative to it, shorter than PATH_MAX.
struct path_at {
    int folder;
    const char *rest;
};

static void path_at_close(path_at *at) {
    if (at->folder != AT_FDCWD) close(at->folder);
}

// Opens the folders along a long path, each step the longest part that ends
// at a "/" and fits PATH_MAX, until the rest fits. "/a/b" first opens "/a"
// when only that fits, then goes on with "b" relative to it.
static bool path_at_open(const char *path, path_at *at) {
    at->folder = AT_FDCWD;
    at->rest = path;
    if (strlen(path) >= LONG_PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    while (strlen(at->rest) >= PATH_MAX) {
        const char *cut = (const char *)memrchr(at->rest, '/', PATH_MAX - 1);
        if (cut == nullptr) {
            path_at_close(at);
            errno = ENAMETOOLONG;
            return false;
        }
        char step[PATH_MAX];
        size_t length = cut == at->rest ? 1 : (size_t)(cut - at->rest);
        memcpy(step, at->rest, length);
        step[length] = '\0';
        int next = openat(at->folder, step, O_PATH | O_DIRECTORY | O_CLOEXEC);
        path_at_close(at);
        if (next < 0) return false;
        at->folder = next;
        at->rest = cut + 1;
    }
    if (at->rest[0] == '\0') at->rest = ".";
    return true;
}

int long_stat(const char *path, struct stat *info) {
    path_at at;
    if (!path_at_open(path, &at)) return -1;
    int result = fstatat(at.folder, at.rest, info, 0);
    path_at_close(&at);
    return result;
}

int long_lstat(const char *path, struct stat *info) {
    path_at at;
    if (!path_at_open(path, &at)) return -1;
    int result = fstatat(at.folder, at.rest, info, AT_SYMLINK_NOFOLLOW);
    path_at_close(&at);
    return result;
}

int long_access(const char *path, int mode) {
    path_at at;
    if (!path_at_open(path, &at)) return -1;
    int result = faccessat(at.folder, at.rest, mode, 0);
    path_at_close(&at);
    return result;
}

int long_open(const char *path, int flags) {
    path_at at;
    if (!path_at_open(path, &at)) return -1;
    int result = openat(at.folder, at.rest, flags & ~O_CREAT);
    path_at_close(&at);
    return result;
}

int long_chdir(const char *path) {
    int folder = long_open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return -1;
    int result = fchdir(folder);
    close(folder);
    return result;
}

// The C library finds a path longer than the system gives by walking up
// the folders itself when the buffer is large enough.
bool long_getcwd(char *buffer, size_t size) { return getcwd(buffer, size) != nullptr; }
