// Files with DOS semantics on Linux, on the drives of drives.cpp: opening
// and removing by DOS name, and directory search. A search lists each entry
// of a folder by its short name (short_names.h), matched as DOS matches
// wildcards (an 11-character name/extension template), in upper case, with
// "." and ".." below a drive's root. Only regular files open for reading.
// An archive is a read-only folder (archive_folders.h): its members are
// read from memory, and nothing at or in it is written, made or removed,
// as on a write-protected disk.
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "pc/host/archive_folders.h"
#include "pc/host/board_state.h"
#include "pc/host/dos_services.h"
#include "pc/host/drives.h"
#include "pc/host/folder_listings.h"
#include "pc/host/long_paths.h"
#include "pc/libc.h"

#undef fopen
#undef fread
#undef remove

enum {
    FCB_NAME = 8,
    FCB_EXTENSION = 3,
    TEMPLATE_SIZE = FCB_NAME + FCB_EXTENSION,
    FILE_ATTRIBUTES = DOS_ATTR_ARCHIVE,
    MEMBER_ATTRIBUTES = DOS_ATTR_ARCHIVE | DOS_ATTR_READ_ONLY,
    SELECTABLE = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY,
    DOS_EPOCH_YEAR = 1980,
};

struct search_entry {
    char name[SHORT_NAME_SIZE];
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
};

static bool is_separator(char c) { return c == '\\' || c == '/'; }

// The Linux path of a DOS name; a DOS error number when its drive or path
// is invalid.
static int resolve(const char *name, char *path, size_t size) {
    resolved_name resolved;
    int error = drive_resolve(name, &resolved);
    if (error == DOS_OK && snprintf(path, size, "%s", resolved.path) >= (int)size)
        error = DOS_ERR_PATH_NOT_FOUND;
    return error;
}

// ---- Opening files ----------------------------------------------------------------

enum { DOS_END_OF_FILE = 0x1A };

// A file opened for reading in text mode reads as DOS reads it: carriage
// returns are dropped and a Ctrl-Z ends the file for good. Only a rewind
// seeks (and reads from the start again).
struct text_file {
    FILE *file;
    bool ended;  // a Ctrl-Z was read
    text_file *prev, *next;
};

// The records of the open text streams: a program that ends with a file
// still open (as DOS programs may) leaves them reachable, not lost.
static text_file *open_text_files;

static void link_text_file(text_file *text) {
    text->next = open_text_files;
    if (open_text_files) open_text_files->prev = text;
    open_text_files = text;
}

static void unlink_text_file(text_file *text) {
    if (text->prev)
        text->prev->next = text->next;
    else
        open_text_files = text->next;
    if (text->next) text->next->prev = text->prev;
}

// A failed read of the file fails the stream too, once what came before it
// has been delivered.
static ssize_t text_read(void *cookie, char *buffer, size_t size) {
    text_file *text = (text_file *)cookie;
    size_t n = 0;
    while (n < size && !text->ended) {
        int c = fgetc(text->file);
        if (c == EOF) return n == 0 && ferror(text->file) ? -1 : (ssize_t)n;
        text->ended = c == DOS_END_OF_FILE;
        if (c != '\r' && !text->ended) buffer[n++] = (char)c;
    }
    board.polls.poll(POLL_WORK);
    return (ssize_t)n;
}

static int text_seek(void *cookie, off64_t *offset, int whence) {
    text_file *text = (text_file *)cookie;
    if (whence != SEEK_SET || *offset != 0) return -1;
    text->ended = false;
    return fseek(text->file, 0, SEEK_SET);
}

static int text_close(void *cookie) {
    text_file *text = (text_file *)cookie;
    int result = fclose(text->file);
    unlink_text_file(text);
    free(text);
    return result;
}

static FILE *text_stream(FILE *file) {
    text_file *text = (text_file *)calloc(1, sizeof(text_file));
    cookie_io_functions_t io = {text_read, nullptr, text_seek, text_close};
    FILE *stream = text ? fopencookie(text, "r", io) : nullptr;
    if (stream == nullptr) {
        free(text);
        fclose(file);
        return nullptr;
    }
    text->file = file;
    link_text_file(text);
    return stream;
}

// Whether a read of the open file would return at once. A disk file always
// would; a file of the kernel that waits for news (/proc/kmsg) would not
// while it has none.
static bool ready_to_read(int fd) {
    struct pollfd probe = {fd, POLLIN, 0};
    return poll(&probe, 1, 0) == 1 && (probe.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

// Opens an existing file for reading ("r", "rb", "rt", "r+b") when it is a
// regular file, through symbolic links too. A folder, FIFO or device is
// refused (EACCES), as DOS refuses a folder, and is not even opened when it
// is one already; the opened file is checked again, so that one put in its
// place meanwhile cannot slip through. The file stays non-blocking: a
// regular file that would make the reader wait is refused when it has
// nothing to read yet, and a later read that would wait fails (EAGAIN), so
// no read ever holds the program.
static FILE *open_for_reading(const char *name, const char *mode) {
    bool update = strchr(mode, '+') != nullptr;
    bool text = !update && strchr(mode, 'b') == nullptr;
    resolved_name resolved;
    struct stat info;
    if (drive_resolve(name, &resolved) != DOS_OK) {
        errno = ENOENT;
        return nullptr;
    }
    if (archive_holds(resolved.path)) {
        FILE *member = update ? nullptr : archive_open(resolved.path);
        if (update) errno = EROFS;
        return member && text ? text_stream(member) : member;
    }
    if (long_stat(resolved.path, &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    int fd = long_open(resolved.path, (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ready_to_read(fd)) {
        close(fd);
        errno = EACCES;
        return nullptr;
    }
    FILE *file = fdopen(fd, update ? "r+b" : "rb");
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    return text ? text_stream(file) : file;
}

// The identity of the file the program created new last.
static struct stat last_created;

static void hold_break_signals(sigset_t *before);
static void arm_deletion(const char *path);

// A new file for writing ("wbx"): O_EXCL never opens a name that is taken,
// not even a symbolic link to nothing. The lock marks the file as being
// written until it is closed, so that dos_remove_abandoned leaves it alone;
// should someone else hold a lock already, the file is written unmarked
// rather than waited for. The break signals wait while it is created, so
// that it is deleted on a break from the moment it exists.
static FILE *create_new(const char *path) {
    sigset_t before;
    hold_break_signals(&before);
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) arm_deletion(path);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) return nullptr;
    flock(fd, LOCK_EX | LOCK_NB);
    FILE *file = fstat(fd, &last_created) == 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        int error = errno;
        delete_on_break(nullptr);
        unlink(path);
        close(fd);
        errno = error;
    }
    return file;
}

// DOS refuses to open a folder as a file (access denied); Linux would open it
// for reading and fail only at the first read. "r" and "rt" read as text.
FILE *board_fopen(const char *name, const char *mode) {
    char path[PATH_MAX];
    struct stat info;
    if (mode[0] == 'r') return open_for_reading(name, mode);
    if (resolve(name, path, sizeof path) != DOS_OK) {
        errno = ENOENT;
        return nullptr;
    }
    if (archive_holds(path)) {
        errno = EROFS;
        return nullptr;
    }
    if (strchr(mode, 'x')) return create_new(path);
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    return fopen(path, mode);
}

// A block read by the program: long loads read block after block, and the
// board keeps the display polled meanwhile.
size_t board_fread(void *buffer, size_t size, size_t count, FILE *file) {
    size_t got = fread(buffer, size, count, file);
    board.polls.poll(POLL_WORK);
    return got;
}

// Two names are the same file when both exist and share device and inode;
// in an archive, when they lead to the same member.
bool dos_same_file(const char *a, const char *b) {
    char first[PATH_MAX], second[PATH_MAX];
    struct stat one, two;
    archive_item item;
    if (resolve(a, first, sizeof first) != DOS_OK || resolve(b, second, sizeof second) != DOS_OK)
        return false;
    if (archive_holds(first) || archive_holds(second))
        return strcmp(first, second) == 0 && archive_stat(first, &item);
    return stat(first, &one) == 0 && stat(second, &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// Two names are one when they resolve to one path, as DOS's canonical forms
// compare; a link at the end is not followed.
bool dos_same_name(const char *a, const char *b) {
    char first[PATH_MAX], second[PATH_MAX];
    return resolve(a, first, sizeof first) == DOS_OK &&
           resolve(b, second, sizeof second) == DOS_OK && strcmp(first, second) == 0;
}

int board_remove(const char *name) {
    char path[PATH_MAX];
    if (resolve(name, path, sizeof path) != DOS_OK) {
        errno = ENOENT;
        return -1;
    }
    if (archive_holds(path)) {
        errno = EROFS;
        return -1;
    }
    return remove(path);
}

// ---- Directory search -------------------------------------------------------------

// Spreads "NAME.EXT" over 8 + 3 blank-padded characters; in a pattern "*"
// fills the rest of its field with "?". "." and ".." are names of their own.
static void fcb_template(const char *name, char *out) {
    memset(out, ' ', TEMPLATE_SIZE);
    bool dots = strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
    const char *p = name;
    for (int field = 0, start = 0, width = FCB_NAME; field < 2; field++) {
        for (int n = 0; *p && (dots || *p != '.'); p++) {
            if (*p == '*')
                for (; n < width; n++)
                    out[start + n] = '?';
            else if (n < width)
                out[start + n++] = (char)toupper((unsigned char)*p);
        }
        if (*p == '.') p++;
        start = FCB_NAME;
        width = FCB_EXTENSION;
    }
}

static bool template_match(const char *pattern, const char *name) {
    for (int i = 0; i < TEMPLATE_SIZE; i++)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

static void dos_date_time(time_t when, uint16_t *date, uint16_t *time_of_day) {
    struct tm local;
    localtime_r(&when, &local);
    if (local.tm_year + 1900 < DOS_EPOCH_YEAR) {
        *date = 1 << 5 | 1;
        *time_of_day = 0;
        return;
    }
    *date = (uint16_t)((local.tm_year + 1900 - DOS_EPOCH_YEAR) << 9 | (local.tm_mon + 1) << 5 |
                       local.tm_mday);
    *time_of_day = (uint16_t)(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

// Describes an entry of an open folder as DOS would; false when it is
// neither a file nor a folder, or the board's snapshot folder. A folder the user may list and enter is a
// plain directory (16); one that cannot be entered is hidden as well, so
// that a list of directories leaves it out. An archive is a folder. A file
// is archived, and read-only when it may not be written.
static bool describe(int folder, const char *name, search_entry *entry) {
    struct stat info;
    if (fstatat(folder, name, &info, 0) != 0 || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
        return false;
    const snapshot_unit &snapshots = board.snapshots;
    if (snapshots.folder_known && info.st_dev == snapshots.folder_device &&
        info.st_ino == snapshots.folder_inode)
        return false;
    bool archive = S_ISREG(info.st_mode) && archive_named(name);
    if (S_ISDIR(info.st_mode) || archive) {
        bool enterable = faccessat(folder, name, archive ? R_OK : R_OK | X_OK, 0) == 0;
        entry->attributes = DOS_ATTR_DIRECTORY | (enterable ? 0 : DOS_ATTR_HIDDEN);
        entry->size = 0;
    } else {
        bool writable = faccessat(folder, name, W_OK, 0) == 0;
        entry->attributes = FILE_ATTRIBUTES | (writable ? 0 : DOS_ATTR_READ_ONLY);
        entry->size = info.st_size > UINT32_MAX ? UINT32_MAX : (uint32_t)info.st_size;
    }
    dos_date_time(info.st_mtime, &entry->date, &entry->time);
    return true;
}

// "." and ".." first, then by name.
static int entry_order(const void *a, const void *b) {
    const char *x = ((const search_entry *)a)->name, *y = ((const search_entry *)b)->name;
    bool x_dots = x[0] == '.', y_dots = y[0] == '.';
    if (x_dots != y_dots) return x_dots ? -1 : 1;
    return strcmp(x, y);
}

// Describes an entry of a folder in an archive: a folder is a plain
// directory, a file archived and read-only.
static search_entry member_entry(const archive_item &item) {
    search_entry entry = {"",
                          item.folder ? (uint8_t)DOS_ATTR_DIRECTORY : (uint8_t)MEMBER_ATTRIBUTES, 0,
                          0, item.size};
    dos_date_time(item.modified, &entry.date, &entry.time);
    return entry;
}

// Whether a pattern's template selects a name.
static bool name_selected(const char *pattern_template, const char *dos_name) {
    char name_template[TEMPLATE_SIZE];
    fcb_template(dos_name, name_template);
    return template_match(pattern_template, name_template);
}

// Adds the entry described, named dos_name, to slot when the attribute mask
// selects it.
static void add_found(search_slot *slot, int *capacity, uint8_t attributes, const char *dos_name,
                      search_entry entry) {
    if ((entry.attributes & SELECTABLE & ~attributes) != 0) return;
    strcpy(entry.name, dos_name);
    if (slot->count == *capacity) {
        *capacity = *capacity ? *capacity * 2 : 32;
        slot->entries = (search_entry *)realloc(slot->entries, *capacity * sizeof(search_entry));
    }
    slot->entries[slot->count++] = entry;
}

// Adds the entry named dos_name, name in the open folder, to slot when the
// pattern and the attribute mask select it.
static void consider(search_slot *slot, int *capacity, const char *pattern_template,
                     uint8_t attributes, const char *dos_name, int folder, const char *name) {
    search_entry entry;
    if (name_selected(pattern_template, dos_name) && describe(folder, name, &entry))
        add_found(slot, capacity, attributes, dos_name, entry);
}

// Lists the matching entries of a folder in an archive into slot; "." and
// ".." are folders dated as the folder is.
static int collect_members(search_slot *slot, const resolved_name *folder,
                           const char *pattern_template, uint8_t attributes) {
    archive_item here;
    const archive_item *items;
    int capacity = 0;
    if (!archive_stat(folder->path, &here)) return DOS_ERR_PATH_NOT_FOUND;
    const folder_listing *listing = archive_folder_read(folder->path, &items);
    if (listing == nullptr) return DOS_ERR_PATH_NOT_FOUND;
    static const char *const DOTS[] = {".", ".."};
    for (const char *dos_name : DOTS)
        if (folder->depth > 0 && name_selected(pattern_template, dos_name))
            add_found(slot, &capacity, attributes, dos_name, member_entry(here));
    for (int i = 0; i < listing->count; i++) {
        const folder_entry &entry = listing->entries[i];
        if (entry.short_name[0] != '\0' && name_selected(pattern_template, entry.short_name))
            add_found(slot, &capacity, attributes, entry.short_name, member_entry(items[i]));
    }
    return DOS_OK;
}

// Lists the matching entries of a folder into slot; "." and ".." only below
// the drive's root.
// The folder is opened once and its entries described relative to it, so
// that a folder of any depth is listed.
static int collect(search_slot *slot, const resolved_name *folder, const char *pattern,
                   uint8_t attributes) {
    char pattern_template[TEMPLATE_SIZE];
    fcb_template(pattern, pattern_template);
    if (archive_holds(folder->path)) {
        int error = collect_members(slot, folder, pattern_template, attributes);
        if (slot->count > 0) qsort(slot->entries, slot->count, sizeof(search_entry), entry_order);
        return error;
    }
    int fd = long_open(folder->path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    const folder_listing *listing = fd >= 0 ? folder_read_at(fd) : nullptr;
    if (listing == nullptr) {
        if (fd >= 0) close(fd);
        return DOS_ERR_PATH_NOT_FOUND;
    }
    int capacity = 0;
    if (folder->depth > 0) {
        consider(slot, &capacity, pattern_template, attributes, ".", fd, ".");
        consider(slot, &capacity, pattern_template, attributes, "..", fd, "..");
    }
    for (int i = 0; i < listing->count; i++) {
        const folder_entry &entry = listing->entries[i];
        if (entry.short_name[0] != '\0')
            consider(slot, &capacity, pattern_template, attributes, entry.short_name, fd,
                     entry.name);
    }
    close(fd);
    if (slot->count > 0) qsort(slot->entries, slot->count, sizeof(search_entry), entry_order);
    return DOS_OK;
}

// The slot of a search kept in the DTA's reserved bytes: its id, then the
// index of the next entry.
static search_slot *slot_of(const dos_find *found) {
    uint32_t id;
    memcpy(&id, found->reserved, 4);
    for (search_slot &slot : board.dos.searches)
        if (slot.id == id && id != 0) return &slot;
    return nullptr;
}

static search_slot *new_slot() {
    dos_unit *d = &board.dos;
    search_slot *slot = &d->searches[d->next_search_id % SEARCH_SLOTS];
    free(slot->entries);
    *slot = search_slot{++d->next_search_id, nullptr, 0};
    return slot;
}

int dos_find_next(dos_find *found) {
    search_slot *slot = slot_of(found);
    uint32_t next;
    memcpy(&next, found->reserved + 4, 4);
    if (slot == nullptr || next >= (uint32_t)slot->count) return DOS_ERR_NO_MORE_FILES;
    const search_entry &entry = slot->entries[next++];
    memcpy(found->reserved + 4, &next, 4);
    found->attributes = entry.attributes;
    found->time = entry.time;
    found->date = entry.date;
    found->size = entry.size;
    strcpy(found->name, entry.name);
    return DOS_OK;
}

// Splits the pattern into its folder (resolved) and its last component.
int dos_find_first(const char *pattern, uint8_t attributes, dos_find *found) {
    char folder_name[PATH_MAX];
    resolved_name folder;
    const char *name = pattern;
    for (const char *p = pattern; *p; p++)
        if (is_separator(*p) || (p == pattern + 1 && *p == ':')) name = p + 1;
    size_t length = (size_t)(name - pattern);
    if (length >= sizeof folder_name) return DOS_ERR_PATH_NOT_FOUND;
    memcpy(folder_name, pattern, length);
    folder_name[length] = '\0';
    int error = drive_resolve(folder_name, &folder);
    if (error != DOS_OK) return error;
    search_slot *slot = new_slot();
    memset(found, 0, sizeof *found);
    memcpy(found->reserved, &slot->id, 4);
    if (attributes == DOS_ATTR_VOLUME) return DOS_ERR_NO_MORE_FILES;
    error = collect(slot, &folder, name, attributes);
    return error != DOS_OK ? error : dos_find_next(found);
}

void files_reset() {
    for (search_slot &slot : board.dos.searches) {
        free(slot.entries);
        slot = search_slot{0, nullptr, 0};
    }
    archive_folders_reset();
    folder_listings_reset();
}

// ---- The running program ------------------------------------------------------------

// Appends text to out (size bytes), cutting it short when full.
static void append(char *out, size_t size, const char *text) {
    size_t used = strlen(out), n = strlen(text);
    if (n > size - used - 1) n = size - used - 1;
    memcpy(out + used, text, n);
    out[used + n] = '\0';
}

// The path of to relative to the folder from (both absolute): up from the
// folders they do not share, then down.
static void relative_path(const char *from, const char *to, char *out, size_t size) {
    size_t common = 0;
    while (from[common] && from[common] == to[common])
        common++;
    if (!(from[common] == '\0' && to[common] == '/'))
        while (common > 0 && from[common - 1] != '/')
            common--;
    out[0] = '\0';
    for (const char *p = from + common; *p; p++)
        if (*p != '/' && (p == from + common || p[-1] == '/')) append(out, size, "../");
    const char *rest = to + common;
    append(out, size, *rest == '/' ? rest + 1 : rest);
}

// The executable as /proc/self/exe names it: the shorter of its absolute path
// and its path from the current directory, either up to the system's length.
const char *program_path(const char *argv0) {
    static char absolute[PATH_MAX], relative[PATH_MAX];
    char cwd[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", absolute, sizeof absolute - 1);
    if (n <= 0) return argv0;
    absolute[n] = '\0';
    if (getcwd(cwd, sizeof cwd) == nullptr) return absolute;
    relative_path(cwd, absolute, relative, sizeof relative);
    return strlen(relative) < strlen(absolute) ? relative : absolute;
}

// A word beginning with "/" is a Linux path when it goes on past a folder or
// names something that exists; otherwise it stays an option word.
bool argument_names_path(const char *word) {
    if (word[0] != '/') return false;
    if (strchr(word + 1, '/')) return true;
    char path[PATH_MAX];
    struct stat info;
    return resolve(word, path, sizeof path) == DOS_OK && stat(path, &info) == 0;
}

bool file_names_keep_case() { return true; }

// ---- Writing a file in place --------------------------------------------------------

// In an archive a member is a file and the archive a folder.
int dos_name_kind(const char *name) {
    char path[PATH_MAX];
    struct stat info;
    archive_item item;
    if (resolve(name, path, sizeof path) != DOS_OK) return DOS_NAME_FREE;
    if (archive_holds(path)) {
        if (!archive_stat(path, &item)) return DOS_NAME_FREE;
        return item.folder ? DOS_NAME_OTHER : DOS_NAME_FILE;
    }
    if (stat(path, &info) != 0) return DOS_NAME_FREE;
    return S_ISREG(info.st_mode) ? DOS_NAME_FILE : DOS_NAME_OTHER;
}

// The folder part is found as DOS finds it; the last part stays as written.
static int resolve_new_name(const char *name, char *path, size_t size) {
    const char *last = name;
    for (const char *p = name; *p; p++)
        if (is_separator(*p) || (p == name + 1 && *p == ':')) last = p + 1;
    char folder[PATH_MAX];
    size_t length = (size_t)(last - name);
    if (length >= sizeof folder || *last == '\0') return DOS_ERR_PATH_NOT_FOUND;
    memcpy(folder, name, length);
    folder[length] = '\0';
    int error = resolve(length ? folder : ".", path, size);
    if (error != DOS_OK) return error;
    size_t used = strlen(path);
    bool slash = used > 0 && path[used - 1] != '/';
    if (used + slash + strlen(last) >= size) return DOS_ERR_PATH_NOT_FOUND;
    strcpy(path + used, slash ? "/" : "");
    strcat(path, last);
    return DOS_OK;
}

// Whether a file is the one the program created new last.
static bool created_new(const struct stat *info) {
    return S_ISREG(info->st_mode) && info->st_dev == last_created.st_dev &&
           info->st_ino == last_created.st_ino;
}

// The new file's permission bits: those of the regular file it replaces (a
// link is replaced, not followed), else its own; a program can be run by
// each class that may read it.
static mode_t new_permissions(const struct stat *own, const char *target, bool program) {
    struct stat old;
    mode_t mode = own->st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    if (lstat(target, &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    if (program) mode |= (mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
    return mode;
}

// rename(2) replaces the target in one step. Whatever else stands at the
// source's name by then (someone removed the file and put a link there) is
// neither changed nor moved; and should the name be swapped between the
// check and the rename, the rename is reported as failed, since the program
// is not what then stands at the target.
int dos_replace_file(const char *from, const char *to, bool program) {
    char source[PATH_MAX], target[PATH_MAX];
    int error = resolve(from, source, sizeof source);
    if (error == DOS_OK) error = resolve_new_name(to, target, sizeof target);
    if (error != DOS_OK) return error;
    if (archive_holds(source) || archive_holds(target)) return DOS_ERR_ACCESS_DENIED;
    struct stat own, placed;
    int fd = open(source, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return DOS_ERR_ACCESS_DENIED;
    bool ours = fstat(fd, &own) == 0 && created_new(&own) &&
                fchmod(fd, new_permissions(&own, target, program)) == 0;
    close(fd);
    if (!ours || rename(source, target) != 0) return DOS_ERR_ACCESS_DENIED;
    return lstat(target, &placed) == 0 && created_new(&placed) ? DOS_OK : DOS_ERR_ACCESS_DENIED;
}

enum { ABANDONED_AFTER_SECONDS = 60 };

// The file is taken as abandoned only while this holds its lock (a writer
// holds it from creation to close) and only if the name still leads to the
// very file locked, so that a file created meanwhile in its place stays.
bool dos_remove_abandoned(const char *name) {
    char path[PATH_MAX];
    struct stat held, named;
    if (resolve(name, path, sizeof path) != DOS_OK) return false;
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
                     S_ISREG(held.st_mode) && held.st_uid == geteuid() && held.st_nlink == 1 &&
                     time(nullptr) - held.st_mtime >= ABANDONED_AFTER_SECONDS &&
                     lstat(path, &named) == 0 && named.st_dev == held.st_dev &&
                     named.st_ino == held.st_ino;
    bool removed = abandoned && unlink(path) == 0;
    close(fd);
    return removed;
}

// The Linux path of the unfinished file, and the actions the break signals
// had before; the handler deletes the file and passes the signal on. A signal
// the program was started to ignore stays ignored.
enum { BREAK_SIGNAL_COUNT = 4 };
static const int BREAK_SIGNALS[BREAK_SIGNAL_COUNT] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static struct sigaction previous_actions[BREAK_SIGNAL_COUNT];
static char unfinished_path[PATH_MAX];
static volatile sig_atomic_t unfinished_armed;

static void delete_unfinished(int signal_number) {
    if (unfinished_armed) unlink(unfinished_path);
    for (int i = 0; i < BREAK_SIGNAL_COUNT; i++)
        if (BREAK_SIGNALS[i] == signal_number)
            sigaction(signal_number, &previous_actions[i], nullptr);
    raise(signal_number);
}

// A write beyond the file size limit (SIGXFSZ) fails instead of ending the
// program, so that the writer's own error path removes the file.
static void hook_break_signals() {
    signal(SIGXFSZ, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = delete_unfinished;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < BREAK_SIGNAL_COUNT; i++) {
        sigaction(BREAK_SIGNALS[i], nullptr, &previous_actions[i]);
        if (previous_actions[i].sa_handler != SIG_IGN)
            sigaction(BREAK_SIGNALS[i], &action, nullptr);
    }
}

// Blocks the break signals, keeping the mask they had in *before.
static void hold_break_signals(sigset_t *before) {
    sigset_t breaks;
    sigemptyset(&breaks);
    for (int signal_number : BREAK_SIGNALS)
        sigaddset(&breaks, signal_number);
    sigprocmask(SIG_BLOCK, &breaks, before);
}

// Deletes the file at this Linux path on a break, from now on.
static void arm_deletion(const char *path) {
    static bool hooked = false;
    unfinished_armed = 0;
    if (snprintf(unfinished_path, sizeof unfinished_path, "%s", path) >=
        (int)sizeof unfinished_path)
        return;
    if (!hooked) hook_break_signals();
    hooked = true;
    unfinished_armed = 1;
}

void delete_on_break(const char *name) {
    char path[PATH_MAX];
    unfinished_armed = 0;
    if (name != nullptr && resolve(name, path, sizeof path) == DOS_OK) arm_deletion(path);
}
