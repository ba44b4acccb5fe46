// Where the maker finds the conversion's steps. On Linux they are a library
// at PIXOVA_CONVERT_LIBRARY from the executable's folder (the same in the
// build tree and where installed), opened when the first picture needs them: a
// produced program, the same executable, then starts without the picture
// libraries. The page links them into its converting module.
#include <stdio.h>

#include "convert.h"

#ifdef PIXOVA_CONVERT_LIBRARY
#include <dlfcn.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

// The library's full path, from the folder of the running executable.
static bool library_path(char *path, size_t size) {
    char program[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return false;
    program[length] = 0;
    char *slash = strrchr(program, '/');
    if (!slash) return false;
    *slash = 0;
    return snprintf(path, size, "%s/%s", program, PIXOVA_CONVERT_LIBRARY) < (int)size;
}

const convert_steps *open_convert_steps(char *cause) {
    static const convert_steps *steps;
    if (steps) return steps;
    char path[PATH_MAX];
    if (!library_path(path, sizeof path)) {
        snprintf(cause, CAUSE_LENGTH, "the maker cannot find its own folder");
        return 0;
    }
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library) steps = (const convert_steps *)dlsym(library, CONVERT_STEPS_SYMBOL);
    if (!steps) {
        // The loader's message is "PATH: reason"; the path is said from the
        // maker's folder.
        const char *error = dlerror();
        size_t length = strlen(path);
        if (!error) error = "it holds no conversion";
        if (strncmp(error, path, length) == 0 && error[length] == ':') error += length + 2;
        snprintf(cause, CAUSE_LENGTH, "conversion library %s: %s", PIXOVA_CONVERT_LIBRARY, error);
    }
    return steps;
}
#else
const convert_steps *open_convert_steps(char *) { return &pixova_convert_steps; }
#endif
