// Output checks and the staged writing of a piece's outputs.
#include "output_files.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "pending_file.h"

bool outputs_named(const output_set *s, bool thumbnail, bool cells) {
    return s->names[OUTPUT_PICTURE] != nullptr &&
           (!thumbnail || s->names[OUTPUT_THUMBNAIL] != nullptr) &&
           (!cells || s->names[OUTPUT_CELLS] != nullptr);
}

// The folder a name's file is put in by a rename: its identity, found by
// the name's folder part ("." when there is none).
static bool folder_of(const char *name, struct stat *folder) {
    const char *slash = strrchr(name, '/');
    if (slash == nullptr) return stat(".", folder) == 0;
    if (slash == name) return stat("/", folder) == 0;
    char *path = strndup(name, (size_t)(slash - name));
    bool found = path != nullptr && stat(path, folder) == 0;
    free(path);
    return found;
}

static const char *last_part(const char *name) {
    const char *slash = strrchr(name, '/');
    return slash ? slash + 1 : name;
}

static bool same_file(const char *a, const char *b) {
    struct stat one, two;
    return stat(a, &one) == 0 && stat(b, &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// Whether two names put their files at one place: the same last part in
// the same folder, however the folder is spelt ("P.PNG", "./P.PNG",
// "dir/../P.PNG"), compared by compare, or two names of one existing file.
static bool same_place(const char *a, const char *b, int (*compare)(const char *, const char *)) {
    struct stat one, two;
    if (folder_of(a, &one) && folder_of(b, &two) && one.st_dev == two.st_dev &&
        one.st_ino == two.st_ino && compare(last_part(a), last_part(b)) == 0)
        return true;
    return same_file(a, b);
}

// An output named like the art file in another letter case is refused too:
// on a disk that ignores case it is the art file.
const char *outputs_refused(const output_set *s, const char *input_path, const char **name) {
    for (int k = 0; k < OUTPUT_KINDS; k++) {
        const char *output = s->names[k];
        if (output == nullptr) continue;
        *name = output;
        struct stat info;
        if (stat(output, &info) == 0 && !S_ISREG(info.st_mode)) return "is not a regular file";
        if (input_path != nullptr && same_place(output, input_path, strcasecmp))
            return "is the art file itself";
        for (int other = 0; other < k; other++)
            if (s->names[other] != nullptr && same_place(output, s->names[other], strcmp))
                return "is named twice as an output";
    }
    return nullptr;
}

// Each folder part of name after the root is looked at without following
// it; one not made yet is made later as a real folder.
bool output_leaves_folder(const char *name, size_t root_length) {
    char *path = strlen(name) > root_length ? strdup(name) : nullptr;
    bool leaves = false;
    for (char *c = path ? path + root_length + 1 : nullptr; c && *c && !leaves; c++) {
        if (*c != '/') continue;
        *c = '\0';
        struct stat info;
        leaves = lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
        *c = '/';
    }
    free(path);
    return leaves;
}

// mkdir -p of the folder part of path.
static bool make_parents(const char *path) {
    char *folder = strdup(path);
    if (folder == nullptr) return false;
    bool made = true;
    for (char *c = folder + 1; made && *c; c++) {
        if (*c != '/') continue;
        *c = '\0';
        made = mkdir(folder, 0777) == 0 || errno == EEXIST;
        *c = '/';
    }
    free(folder);
    return made;
}

bool outputs_make_folders(const output_set *s) {
    for (char *name : s->names)
        if (name != nullptr && !make_parents(name)) return false;
    return true;
}

const char *outputs_write(const output_set *s, const output_writer writers[OUTPUT_KINDS],
                          const void *what) {
    pending_file files[OUTPUT_KINDS];
    int staged = 0;
    const char *failed = nullptr;
    for (; staged < OUTPUT_KINDS && failed == nullptr; staged++) {
        if (s->names[staged] == nullptr) continue;
        pending_file *file = &files[staged];
        if (!pending_open(file, s->names[staged])) {
            failed = s->names[staged];
        } else if (!writers[staged](file->stream, what) || fflush(file->stream) != 0) {
            int error = errno;
            pending_discard(file);
            errno = error ? error : EIO;
            failed = s->names[staged];
        }
    }
    if (failed != nullptr) staged--;  // the failed one is no longer pending
    for (int k = 0; k < staged; k++) {
        if (s->names[k] == nullptr) continue;
        if (failed != nullptr) {
            int error = errno;
            pending_discard(&files[k]);
            errno = error;
        } else if (!pending_commit(&files[k])) {
            failed = s->names[k];
        }
    }
    return failed;
}

void outputs_free(output_set *s) {
    for (char *&name : s->names) {
        free(name);
        name = nullptr;
    }
}
