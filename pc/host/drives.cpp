// Drives and directories with DOS semantics on Linux. C: is the Linux root
// and its current directory the process's own; each drive= setting maps one
// more letter to a folder, with a current directory of its own that starts
// at the drive's root. A DOS name is resolved component by component: "."
// stays, ".." goes up but never above the drive's root, and any other
// component names the folder's entry spelled exactly so, else the one it
// names as a short name or a Linux name in any letter case (short_names.h),
// else it stays as written, so that a new file is made as named. An archive
// is a folder (archive_folders.h): C:'s current directory may lie in one,
// though the process's own cannot, and a drive may be mapped to one.
#include "pc/host/drives.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/archive_folders.h"
#include "pc/host/board_state.h"
#include "pc/host/folder_listings.h"
#include "pc/host/long_paths.h"
#include "pc/host/short_names.h"

static bool is_separator(char c) { return c == '\\' || c == '/'; }

// The Linux folder of a drive; empty when the drive does not exist.
static const char *drive_root(int drive) {
    if (drive < 0 || drive >= DRIVE_COUNT) return "";
    return drive == DRIVE_C ? "/" : board.settings.drive_roots[drive];
}

// Adds "/" and a name to a path of size bytes; false when it does not fit.
static bool path_append(char *path, size_t size, const char *name) {
    size_t length = strlen(path);
    const char *separator = length > 0 && path[length - 1] != '/' ? "/" : "";
    return snprintf(path + length, size - length, "%s%s", separator, name) < (int)(size - length);
}

// The part of a drive's path below its root, without a leading "/".
static const char *below_root(int drive, const char *path) {
    const char *below = path + strlen(drive_root(drive));
    return *below == '/' ? below + 1 : below;
}

// The Linux path of a drive's current directory. C:'s is the process's,
// whose path may be longer than the system gives (long_paths.h), unless it
// lies in an archive; one too long even for the board is named once on
// stderr.
static bool current_directory(int drive, char *path, size_t size) {
    if (drive == DRIVE_C && board.dos.directories[DRIVE_C][0] == '\0') {
        static bool told;
        if (long_getcwd(path, size)) return true;
        if (!told && (errno == ERANGE || errno == ENAMETOOLONG)) {
            fprintf(stderr,
                    "board: the current folder's path is longer than %d bytes: "
                    "C: cannot show it\n",
                    LONG_PATH_MAX - 1);
            told = true;
        }
        return false;
    }
    snprintf(path, size, "%s", drive_root(drive));
    return board.dos.directories[drive][0] == '\0' ||
           path_append(path, size, board.dos.directories[drive]);
}

static int depth_of(const char *below) {
    int depth = 0;
    for (const char *p = below; *p; p++)
        if (*p != '/' && (p == below || p[-1] == '/')) depth++;
    return depth;
}

// The Linux name of the entry of folder that a component names (see the top).
static void entry_name(const char *folder, const char *component, char *found) {
    char exact[LONG_PATH_MAX];
    struct stat info;
    strcpy(found, component);
    snprintf(exact, sizeof exact, "%s", folder);
    if (path_append(exact, sizeof exact, component) && long_lstat(exact, &info) == 0) return;
    const folder_listing *listing = folder_read(folder);
    const folder_entry *entry = nullptr;
    if (listing) entry = folder_entry_named(listing, component);
    if (listing && !entry) entry = folder_find(listing, component);
    if (entry) strcpy(found, entry->name);
}

// Applies one component to a resolved name.
static int step(resolved_name *out, const char *component) {
    if (strcmp(component, ".") == 0) return DOS_OK;
    if (strcmp(component, "..") == 0) {
        if (out->depth == 0) return DOS_ERR_PATH_NOT_FOUND;
        char *slash = strrchr(out->path, '/');
        slash[slash == out->path ? 1 : 0] = '\0';
        out->depth--;
        return DOS_OK;
    }
    char found[NAME_MAX + 1];
    entry_name(out->path, component, found);
    if (!path_append(out->path, sizeof out->path, found)) return DOS_ERR_PATH_NOT_FOUND;
    out->depth++;
    return DOS_OK;
}

int drive_resolve(const char *name, resolved_name *out) {
    out->drive = dos_get_drive();
    if (name[0] != '\0' && name[1] == ':') {
        if (!dos_drive_exists(name[0])) return DOS_ERR_INVALID_DRIVE;
        out->drive = toupper((unsigned char)name[0]) - 'A';
        name += 2;
    }
    if (is_separator(*name))
        snprintf(out->path, sizeof out->path, "%s", drive_root(out->drive));
    else if (!current_directory(out->drive, out->path, sizeof out->path))
        return DOS_ERR_PATH_NOT_FOUND;
    out->depth = depth_of(below_root(out->drive, out->path));
    while (*name) {
        char component[NAME_MAX + 1];
        size_t n = 0;
        while (is_separator(*name))
            name++;
        while (name[n] && !is_separator(name[n]))
            n++;
        if (n == 0) break;
        if (n > NAME_MAX) return DOS_ERR_PATH_NOT_FOUND;
        memcpy(component, name, n);
        component[n] = '\0';
        name += n;
        int error = step(out, component);
        if (error != DOS_OK) return error;
    }
    return DOS_OK;
}

// ---- The drive services of pc.h ----------------------------------------------------

int dos_get_drive() { return board.dos.chosen_drive ? board.dos.chosen_drive - 1 : DRIVE_C; }

// As under DOS, a drive that does not exist leaves the current one.
void dos_set_drive(int drive) {
    if (drive_root(drive)[0] != '\0') board.dos.chosen_drive = drive + 1;
}

bool dos_drive_exists(char letter) {
    return isalpha((unsigned char)letter) &&
           drive_root(toupper((unsigned char)letter) - 'A')[0] != '\0';
}

// The current directory as DOS gives it: no drive, no leading "\", each
// folder by its short name.
int dos_get_directory(int drive, char *buffer, int size) {
    char path[LONG_PATH_MAX], parent[LONG_PATH_MAX];
    drive = drive == 0 ? dos_get_drive() : drive - 1;
    if (drive_root(drive)[0] == '\0') return DOS_ERR_INVALID_DRIVE;
    if (size <= 0 || !current_directory(drive, path, sizeof path)) return DOS_ERR_PATH_NOT_FOUND;
    snprintf(parent, sizeof parent, "%s", drive_root(drive));
    buffer[0] = '\0';
    int length = 0;
    for (const char *p = below_root(drive, path); *p;) {
        char name[NAME_MAX + 1], short_name[SHORT_NAME_SIZE];
        size_t n = strcspn(p, "/");
        snprintf(name, sizeof name, "%.*s", (int)n, p);
        p += p[n] ? n + 1 : n;
        short_name_of(parent, name, short_name);
        path_append(parent, sizeof parent, name);
        int added = snprintf(buffer + length, (size_t)(size - length), "%s%s", length ? "\\" : "",
                             short_name);
        if (added >= size - length) {
            buffer[0] = '\0';
            return DOS_ERR_PATH_NOT_FOUND;
        }
        length += added;
    }
    return DOS_OK;
}

// Whether a path is a folder the user may enter: a Linux folder, an archive
// that may be read, or a folder in one.
static bool enterable_folder(const char *path) {
    struct stat info;
    archive_item item;
    if (archive_holds(path)) return archive_stat(path, &item) && item.folder;
    return long_stat(path, &info) == 0 && S_ISDIR(info.st_mode) && long_access(path, X_OK) == 0;
}

// Changes the current directory of the name's drive. C:'s is the process's,
// or a folder of an archive, held by the board.
int dos_change_directory(const char *path) {
    resolved_name target;
    int error = drive_resolve(path, &target);
    if (error != DOS_OK) return error;
    if (!enterable_folder(target.path)) return DOS_ERR_PATH_NOT_FOUND;
    if (target.drive == DRIVE_C && !archive_holds(target.path)) {
        if (long_chdir(target.path) != 0) return DOS_ERR_PATH_NOT_FOUND;
        board.dos.directories[DRIVE_C][0] = '\0';
        return DOS_OK;
    }
    strcpy(board.dos.directories[target.drive], below_root(target.drive, target.path));
    return DOS_OK;
}
