// Walking the inputs: a file is itself, a folder is walked in name order,
// a ZIP pack is read member by member with libarchive, keeping only what
// a careful unpacker keeps (no absolute or ".." paths, no links, members
// up to the largest file the loaders read).
#include "art_inputs.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "art_load.h"

static const char *const ART_EXTENSIONS[] = {"ANS", "ICE", "ASC", "BIN", "XB",  "ADF",
                                             "IDF", "TND", "PCB", "NFO", "DIZ", "TXT"};
static const char ZIP_EXTENSION[] = ".zip";
enum { READ_BLOCK = 10240 };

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

// Whether a folder's entry is walked, its kind in *info: a link is followed
// to a file only, never to a folder, so that the walk stays below the
// folder it was given (and so do the pictures written beside the pieces)
// and no loop of links makes it run away.
static bool entry_walked(const char *path, struct stat *info) {
    if (lstat(path, info) != 0) return false;
    return !S_ISLNK(info->st_mode) || (stat(path, info) == 0 && !S_ISDIR(info->st_mode));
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
        if (name[0] != '.' && asprintf(&child, "%s/%s", path, name) >= 0 &&
            asprintf(&child_relative, "%s%s%s", relative, *relative ? "/" : "", name) >= 0 &&
            entry_walked(child, &info)) {
            if (S_ISDIR(info.st_mode) && depth < INPUT_DEPTH_MAX) {
                handed += walk_folder(child, child_relative, depth + 1, handle, context);
            } else if (S_ISREG(info.st_mode) && is_art_name(name)) {
                art_piece piece = {child, child, nullptr, 0, child_relative, nullptr};
                handle(&piece, context);
                handed++;
            }
        }
        free(child);
        free(child_relative);
        free(entries[i]);
    }
    free(entries);
    return handed;
}

// ---- Packs ----------------------------------------------------------------------------

// libarchive is opened when a pack is first read, not at every start: it
// brings a dozen libraries of its own, whose loading would cost a one-line
// piece more than drawing it.
static const char LIBARCHIVE[] = "libarchive.so.13";

struct archive_calls {
    decltype(&archive_read_new) read_new;
    decltype(&archive_read_support_format_zip) support_zip;
    decltype(&archive_read_support_filter_all) support_filters;
    decltype(&archive_read_open_filename) open_filename;
    decltype(&archive_read_next_header) next_header;
    decltype(&archive_read_data) read_data;
    decltype(&archive_read_free) read_free;
    decltype(&archive_entry_filetype) filetype;
    decltype(&archive_entry_pathname) pathname;
    decltype(&archive_entry_is_encrypted) is_encrypted;
    decltype(&archive_entry_size_is_set) size_is_set;
    decltype(&archive_entry_size) size;
};
static archive_calls lib;

// Finds every call once; false when the library or one of them is missing.
static bool open_libarchive() {
    static void *handle;
    if (lib.size != nullptr) return true;
    if (handle == nullptr) handle = dlopen(LIBARCHIVE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    struct named {
        void **slot;
        const char *name;
    } calls[] = {
        {(void **)&lib.read_new, "archive_read_new"},
        {(void **)&lib.support_zip, "archive_read_support_format_zip"},
        {(void **)&lib.support_filters, "archive_read_support_filter_all"},
        {(void **)&lib.open_filename, "archive_read_open_filename"},
        {(void **)&lib.next_header, "archive_read_next_header"},
        {(void **)&lib.read_data, "archive_read_data"},
        {(void **)&lib.read_free, "archive_read_free"},
        {(void **)&lib.filetype, "archive_entry_filetype"},
        {(void **)&lib.pathname, "archive_entry_pathname"},
        {(void **)&lib.is_encrypted, "archive_entry_is_encrypted"},
        {(void **)&lib.size_is_set, "archive_entry_size_is_set"},
        {(void **)&lib.size, "archive_entry_size"},  // last: it marks the table found
    };
    for (named &call : calls)
        if ((*call.slot = dlsym(handle, call.name)) == nullptr) return false;
    return true;
}

// A member's path as a relative path with "/" between parts, or false for
// one a careful unpacker refuses (absolute, a drive, a ".." part).
static bool clean_member_path(const char *raw, char *path, size_t size) {
    if (raw == nullptr || raw[0] == '/' || raw[0] == '\\' || strchr(raw, ':') != nullptr ||
        strlen(raw) >= size)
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

// Reads the current member whole, at most ART_FILE_MAX bytes; a reason
// when it cannot.
static const char *read_member(struct archive *a, struct archive_entry *entry, uint8_t **data,
                               size_t *size) {
    if (lib.is_encrypted(entry)) return "member is encrypted";
    if (lib.size_is_set(entry) && lib.size(entry) > ART_FILE_MAX) return "file larger than 64 MiB";
    size_t capacity = lib.size_is_set(entry) ? (size_t)lib.size(entry) : 0;
    *data = (uint8_t *)malloc(capacity + READ_BLOCK);
    *size = 0;
    capacity += READ_BLOCK;
    for (;;) {
        if (*data == nullptr) return "not enough memory";
        if (*size == capacity) {
            if (capacity > ART_FILE_MAX) return "file larger than 64 MiB";
            capacity *= 2;
            uint8_t *grown = (uint8_t *)realloc(*data, capacity);
            if (grown == nullptr) return "not enough memory";
            *data = grown;
        }
        la_ssize_t n = lib.read_data(a, *data + *size, capacity - *size);
        if (n < 0) return "damaged member";
        if (n == 0) return *size > ART_FILE_MAX ? "file larger than 64 MiB" : nullptr;
        *size += (size_t)n;
    }
}

// The pack's members named in the word, in the archive's order.
static int walk_pack(const char *word, const char *pack, piece_handler handle, void *context) {
    const char *wanted = word + strlen(pack) + (word[strlen(pack)] == '/');
    if (!open_libarchive()) {
        art_piece piece = {pack, nullptr, nullptr, 0, "", "ZIP packs need libarchive13"};
        handle(&piece, context);
        return 1;
    }
    struct archive *a = lib.read_new();
    lib.support_zip(a);
    lib.support_filters(a);
    int handed = 0;
    const char *failure = nullptr;
    if (lib.open_filename(a, pack, READ_BLOCK) != ARCHIVE_OK) {
        failure = "not a ZIP archive that can be read";
    } else {
        struct archive_entry *entry;
        int status;
        while ((status = lib.next_header(a, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
            char member[4096];
            const char *relative;
            if (lib.filetype(entry) != AE_IFREG ||
                !clean_member_path(lib.pathname(entry), member, sizeof member) ||
                !member_wanted(member, wanted, &relative) || !is_art_name(member))
                continue;
            uint8_t *data = nullptr;
            size_t size = 0;
            char *name = nullptr;
            if (asprintf(&name, "%s/%s", pack, member) < 0) name = nullptr;
            art_piece piece = {name ? name : pack, nullptr, nullptr, 0, relative, nullptr};
            piece.error = read_member(a, entry, &data, &size);
            piece.bytes = data, piece.size = size;
            handle(&piece, context);
            handed++;
            free(data);
            free(name);
        }
        if (status == ARCHIVE_FATAL)
            failure = "damaged archive; the members before the damage were read";
    }
    lib.read_free(a);
    if (failure != nullptr) {
        art_piece piece = {pack, nullptr, nullptr, 0, "", failure};
        handle(&piece, context);
        handed++;  // reported: not also a pack without art
    }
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
