// Walking the inputs: a file is itself, a folder is walked in name order,
// a ZIP pack is read member by member (pc/packs/zip_pack.h), keeping only
// what a careful unpacker keeps (no absolute or ".." paths, no links,
// members up to the largest file the loaders read) and naming each piece
// of art it leaves out.
#include "art_inputs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "art_load.h"
#include "pc/packs/zip_pack.h"

static const char *const ART_EXTENSIONS[] = {"ANS", "ICE", "ASC", "BIN", "XB",  "ADF",
                                             "IDF", "TND", "PCB", "NFO", "DIZ", "TXT"};
static const char ZIP_EXTENSION[] = ".zip";

bool is_art_name(const char *name) {
    const char *slash = strrchr(name, '/'), *dot = strrchr(name, '.');
    if (dot == nullptr || (slash != nullptr && dot < slash)) return false;
    for (const char *extension : ART_EXTENSIONS)
        if (strcasecmp(dot + 1, extension) == 0) return true;
    return false;
}

static bool zip_named(const char *name, size_t length) {
    size_t n = sizeof ZIP_EXTENSION - 1;
    return length > n && strncasecmp(name + length - n, ZIP_EXTENSION, n) == 0;
}

static bool is_regular(const char *path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The first part of the word, the whole word or a leading run of its
// folders, that is a regular file named .zip.
char *pack_path_of(const char *word) {
    for (const char *end = word;; end++) {
        if ((*end == '/' || *end == '\0') && zip_named(word, (size_t)(end - word))) {
            char *path = strndup(word, (size_t)(end - word));
            if (path != nullptr && is_regular(path)) return path;
            free(path);
        }
        if (*end == '\0') return nullptr;
    }
}

input_kind input_kind_of(const char *word) {
    struct stat info;
    if (stat(word, &info) == 0 && S_ISDIR(info.st_mode)) return INPUT_FOLDER;
    char *pack = pack_path_of(word);
    free(pack);
    return pack != nullptr ? INPUT_PACK : INPUT_FILE;
}

// ---- Folders --------------------------------------------------------------------------

// How a folder's entry is walked, its kind in *info: a link is followed to
// a file only, never to a folder, so that the walk stays below the folder
// it was given (and so do the pictures written beside the pieces) and no
// loop of links makes it run away. A link that leads to nothing is broken.
enum entry_walk { ENTRY_WALKED, ENTRY_PASSED, ENTRY_BROKEN_LINK };

static entry_walk entry_walked(const char *path, struct stat *info) {
    if (lstat(path, info) != 0) return ENTRY_PASSED;
    if (!S_ISLNK(info->st_mode)) return ENTRY_WALKED;
    if (stat(path, info) != 0) return ENTRY_BROKEN_LINK;
    return S_ISDIR(info->st_mode) ? ENTRY_PASSED : ENTRY_WALKED;
}

// Why a link could not be followed, from stat's errno value.
static const char *broken_link(int error) {
    if (error == ENOENT) return "a link to nothing (its target does not exist); not drawn";
    if (error == ELOOP) return "a link in a loop of links; not drawn";
    return "a link whose target cannot be reached; not drawn";
}

static int walk_folder(const char *path, const char *relative, int depth, piece_handler handle,
                       void *context) {
    struct dirent **entries;
    int count = scandir(path, &entries, nullptr, alphasort), handed = 0;
    if (count < 0) {
        art_piece piece = {path, nullptr, nullptr, 0, relative, "cannot read the folder"};
        handle(&piece, context);
        return 1;
    }
    for (int i = 0; i < count; i++) {
        const char *name = entries[i]->d_name;
        char *child = nullptr, *child_relative = nullptr;
        struct stat info;
        entry_walk walk = ENTRY_PASSED;
        int error = 0;
        if (name[0] != '.' && asprintf(&child, "%s/%s", path, name) >= 0 &&
            asprintf(&child_relative, "%s%s%s", relative, *relative ? "/" : "", name) >= 0)
            walk = entry_walked(child, &info), error = errno;
        if (walk == ENTRY_BROKEN_LINK && is_art_name(name)) {
            art_piece piece = {child, nullptr, nullptr, 0, child_relative, broken_link(error)};
            handle(&piece, context);
            handed++;
        } else if (walk == ENTRY_WALKED && S_ISDIR(info.st_mode) && depth < INPUT_DEPTH_MAX) {
            handed += walk_folder(child, child_relative, depth + 1, handle, context);
        } else if (walk == ENTRY_WALKED && S_ISREG(info.st_mode) && is_art_name(name)) {
            art_piece piece = {child, child, nullptr, 0, child_relative, nullptr};
            handle(&piece, context);
            handed++;
        }
        free(child);
        free(child_relative);
        free(entries[i]);
    }
    free(entries);
    return handed;
}

// ---- Packs ----------------------------------------------------------------------------

bool names_pack_piece(const char *word) {
    char *pack = pack_path_of(word);
    bool piece = pack != nullptr && strlen(pack) < strlen(word) && is_art_name(word);
    free(pack);
    return piece;
}

// What the pack being walked has cost so far (pixels counted by the caller
// through count_pack_pixels); null outside a pack.
struct pack_work {
    uint64_t pixels;
};
static pack_work *walking;

void count_pack_pixels(uint64_t pixels) {
    if (walking != nullptr) walking->pixels += pixels;
}

// A member's path as a relative path with "/" between parts, or false for
// one a careful unpacker refuses (absolute, a drive, a ".." part).
static bool clean_member_path(const char *raw, char *path, size_t size) {
    if (raw[0] == '/' || raw[0] == '\\' || strchr(raw, ':') != nullptr || strlen(raw) >= size)
        return false;
    strcpy(path, raw);
    for (char *c = path; *c; c++)
        if (*c == '\\') *c = '/';
    for (char *part = path; *part;) {
        size_t length = strcspn(part, "/");
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        part += length + (part[length] == '/');
    }
    return path[0] != '\0';
}

// Whether member lies at or below the wanted path ("" wants every member);
// its path below the wanted one's folder goes to *relative.
static bool member_wanted(const char *member, const char *wanted, const char **relative) {
    size_t n = strlen(wanted);
    if (n == 0) {
        *relative = member;
        return true;
    }
    if (strncasecmp(member, wanted, n) != 0) return false;
    if (member[n] == '\0') {
        const char *slash = strrchr(member, '/');
        *relative = slash ? slash + 1 : member;
        return true;
    }
    *relative = member + n + 1;
    return member[n] == '/';
}

// Why a member could not be read, from the pack reader's errno value.
static const char *read_failure(const zip_member *m, int error) {
    switch (error) {
    case EACCES: return "member is encrypted";
    case EFBIG:
        return m->size > ART_FILE_MAX ? "file larger than 64 MiB"
                                      : "member inflates to more than it declares";
    case ENOMEM: return "not enough memory";
    default:
        return m->overlapping ? "member's data overlap another member's; not read"
                              : "damaged member";
    }
}

// Hands one member over, read whole, or with the reason it was not.
static void hand_member(zip_pack *z, int i, const char *pack, const char *member,
                        const char *relative, piece_handler handle, void *context) {
    char *name = nullptr;
    if (asprintf(&name, "%s/%s", pack, member) < 0) name = nullptr;
    art_piece piece = {name ? name : pack, nullptr, nullptr, 0, relative, nullptr};
    uint8_t *data = nullptr;
    size_t size = 0;
    int error = zip_member_read(z, i, ART_FILE_MAX, &data, &size);
    if (error != 0) piece.error = read_failure(&z->members[i], error);
    piece.bytes = data, piece.size = size;
    handle(&piece, context);
    free(data);
    free(name);
}

// The file of a pack, opened as the board opens files: never one that
// would make the reader wait (a pseudo file with nothing to read yet).
static int open_pack_file(const char *pack, int64_t *size) {
    int fd = open(pack, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && zip_file_ready(fd) && fstat(fd, &info) == 0) {
        *size = info.st_size;
        return fd;
    }
    if (fd >= 0) close(fd);
    return -1;
}

// Why a pack's walk ends before a member, or null: the member would
// inflate the pack past its bound (by the size it declares, which it may
// not pass), or the pictures drawn so far have passed theirs.
static const char *walk_limit(const zip_pack *z, const zip_member *m, const pack_work *work) {
    uint64_t most =
        m->size >= 0 && m->size < ART_FILE_MAX ? (uint64_t)m->size : (uint64_t)ART_FILE_MAX;
    if (z->inflated + most > PACK_INFLATED_MAX)
        return "its members inflate to more than 1 GiB; the rest are not read";
    if (work->pixels > PACK_PIXELS_MAX)
        return "its pictures hold more than 1 Gi pixels; the rest are not drawn";
    return nullptr;
}

// The pack's members named in the word, in the archive's order; the pack
// itself is named in a message when it cannot be read, is damaged, or its
// work passes the bounds.
static int walk_pack(const char *word, const char *pack, piece_handler handle, void *context) {
    const char *wanted = word + strlen(pack) + (word[strlen(pack)] == '/');
    int64_t file_size;
    int fd = open_pack_file(pack, &file_size);
    zip_pack z;
    const char *failure = nullptr;
    if (fd < 0)
        failure = "not a regular file that can be read now";
    else if (!zip_pack_open(&z, fd, file_size))
        failure = "ZIP packs need libarchive13";
    if (failure != nullptr) {
        art_piece piece = {pack, nullptr, nullptr, 0, "", failure};
        handle(&piece, context);
        if (fd >= 0) close(fd);
        return 1;
    }
    pack_work work = {};
    walking = &work;
    int handed = 0;
    for (int i = 0; i < z.count; i++) {
        const zip_member *m = &z.members[i];
        char member[4096];
        const char *relative;
        if (m->kind == ZIP_FOLDER || !is_art_name(m->name)) continue;
        if (m->kind == ZIP_OTHER || !clean_member_path(m->name, member, sizeof member)) {
            if (!member_wanted(m->name, wanted, &relative)) continue;
            char *name = nullptr;
            if (asprintf(&name, "%s/%s", pack, m->name) < 0) name = nullptr;
            art_piece piece = {name ? name : pack,
                               nullptr,
                               nullptr,
                               0,
                               "",
                               m->kind == ZIP_OTHER ? "member is a link or device; left out"
                                                    : "member's path leaves the pack; left out"};
            handle(&piece, context);
            free(name);
            handed++;
            continue;
        }
        if (!member_wanted(member, wanted, &relative)) continue;
        failure = walk_limit(&z, m, &work);
        if (failure != nullptr) break;
        hand_member(&z, i, pack, member, relative, handle, context);
        handed++;
    }
    walking = nullptr;
    if (failure == nullptr && z.damaged)
        failure = z.count == 0 ? "not a ZIP archive that can be read"
                               : "damaged archive; the members before the damage were read";
    if (failure == nullptr && z.cut) failure = "more than 65536 members; the rest are not read";
    if (failure != nullptr) {
        art_piece piece = {pack, nullptr, nullptr, 0, "", failure};
        handle(&piece, context);
        handed++;  // reported: not also a pack without art
    }
    zip_pack_close(&z);
    close(fd);
    return handed;
}

int each_art_piece(const char *word, piece_handler handle, void *context) {
    switch (input_kind_of(word)) {
    case INPUT_FOLDER: return walk_folder(word, "", 0, handle, context);
    case INPUT_PACK: {
        char *pack = pack_path_of(word);
        int handed = pack ? walk_pack(word, pack, handle, context) : 0;
        free(pack);
        return handed;
    }
    case INPUT_FILE: break;
    }
    const char *slash = strrchr(word, '/');
    art_piece piece = {word, word, nullptr, 0, slash ? slash + 1 : word, nullptr};
    handle(&piece, context);
    return 1;
}
