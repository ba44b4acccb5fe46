// Short names of a Linux folder's entries (the rules are in short_names.h).
#include "pc/host/short_names.h"

#include <ctype.h>
#include <dirent.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>

enum {
    SHORT_BASE = 8,
    SHORT_EXTENSION = 3,
    ALIAS_BASE_MAX = SHORT_BASE - 2,  // "~1" takes the rest
    ALIAS_NUMBER_MAX = 9999999,       // "~9999999" leaves no base
};

static const char NAME_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";

static bool is_name_char(char c) {
    return c != '\0' && strchr(NAME_CHARS, toupper((unsigned char)c)) != nullptr;
}

// The upper-case 8.3 form of a name, or false when it has none.
static bool fits_short(const char *name, char *out) {
    const char *dot = strchr(name, '.');
    size_t base = dot ? (size_t)(dot - name) : strlen(name);
    size_t extension = dot ? strlen(dot + 1) : 0;
    if (base == 0 || base > SHORT_BASE || (dot && (extension == 0 || extension > SHORT_EXTENSION)))
        return false;
    size_t i = 0;
    for (; name[i]; i++) {
        if (i != base && !is_name_char(name[i])) return false;
        out[i] = (char)toupper((unsigned char)name[i]);
    }
    out[i] = '\0';
    return true;
}

// Copies the characters of [from, end) as an alias holds them, at most limit:
// spaces and dots dropped, name characters upper-cased, others as "_".
static void alias_field(const char *from, const char *end, char *out, size_t limit) {
    size_t n = 0;
    for (; from < end && n < limit; from++) {
        if (*from == ' ' || *from == '.') continue;
        out[n++] = is_name_char(*from) ? (char)toupper((unsigned char)*from) : '_';
    }
    out[n] = '\0';
}

// The base and extension an alias is made of: the name without its leading
// dots, split at its last dot.
static void alias_parts(const char *name, char *base, char *extension) {
    while (*name == '.')
        name++;
    const char *end = name + strlen(name);
    const char *dot = strrchr(name, '.');
    alias_field(name, dot ? dot : end, base, ALIAS_BASE_MAX);
    alias_field(dot ? dot + 1 : end, end, extension, SHORT_EXTENSION);
}

// Candidate number n: "LONGFI~1.ANS"; the base gives way to longer numbers.
static void alias_candidate(const char *base, const char *extension, long n, char *out) {
    char number[16];
    int digits = snprintf(number, sizeof number, "~%ld", n);
    size_t base_length = strlen(base);
    if (base_length > (size_t)(SHORT_BASE - digits)) base_length = (size_t)(SHORT_BASE - digits);
    memcpy(out, base, base_length);
    strcpy(out + base_length, number);
    if (extension[0] != '\0') {
        strcat(out, ".");
        strcat(out, extension);
    }
}

// ---- Tables of names: open addressing, at most half full ---------------------------

struct name_table {
    const char **keys;  // null: a free slot
    long *values;
    uint32_t mask;
};

static uint32_t name_hash(const char *name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (; *name; name++)
        hash = (hash ^ (uint8_t)*name) * 16777619u;
    return hash;
}

static bool table_open(name_table *table, int entries) {
    uint32_t size = 16;
    while (size < 2u * (uint32_t)entries)
        size *= 2;
    table->keys = (const char **)calloc(size, sizeof *table->keys);
    table->values = (long *)calloc(size, sizeof *table->values);
    table->mask = size - 1;
    return table->keys && table->values;
}

static void table_close(name_table *table) {
    free(table->keys);
    free(table->values);
}

// The slot that holds key (which must outlive the table), put there when new.
static uint32_t table_slot(name_table *table, const char *key, bool *is_new) {
    uint32_t i = name_hash(key) & table->mask;
    while (table->keys[i] && strcmp(table->keys[i], key) != 0)
        i = (i + 1) & table->mask;
    *is_new = table->keys[i] == nullptr;
    if (*is_new) table->keys[i] = key;
    return i;
}

static bool take(name_table *taken, const char *short_name) {
    bool is_new;
    table_slot(taken, short_name, &is_new);
    return is_new;
}

// ---- Naming a folder -----------------------------------------------------------------

static int by_linux_name(const void *a, const void *b) {
    return strcmp(((const folder_entry *)a)->name, ((const folder_entry *)b)->name);
}

// The Linux names of a folder into one block, each followed by its zero.
static bool read_names(DIR *dir, char **names, int *count) {
    size_t used = 0, capacity = 0;
    *names = nullptr;
    *count = 0;
    while (dirent *d = readdir(dir)) {
        if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
        size_t n = strlen(d->d_name) + 1;
        if (used + n > capacity) {
            capacity = (used + n) * 2;
            char *grown = (char *)realloc(*names, capacity);
            if (grown == nullptr) return false;
            *names = grown;
        }
        memcpy(*names + used, d->d_name, n);
        used += n;
        (*count)++;
    }
    return true;
}

// Gives the entries without a short name their aliases, in the entries'
// order. Numbers below the last one a base and extension took are all
// taken, so each goes on from there (stems: one "BASE.EXT" per entry).
static void assign_aliases(folder_listing *listing, name_table *taken, name_table *last_numbers,
                           char (*stems)[SHORT_NAME_SIZE]) {
    for (int i = 0; i < listing->count; i++) {
        folder_entry *entry = &listing->entries[i];
        char base[ALIAS_BASE_MAX + 1], extension[SHORT_EXTENSION + 1];
        if (entry->short_name[0] != '\0') continue;
        alias_parts(entry->name, base, extension);
        snprintf(stems[i], SHORT_NAME_SIZE, "%s.%s", base, extension);
        bool is_new;
        long *n = &last_numbers->values[table_slot(last_numbers, stems[i], &is_new)];
        while (++*n <= ALIAS_NUMBER_MAX) {
            alias_candidate(base, extension, *n, entry->short_name);
            if (take(taken, entry->short_name)) break;
        }
        if (*n > ALIAS_NUMBER_MAX) entry->short_name[0] = '\0';
    }
}

// Gives each entry its short name: first the names that fit 8.3, in the
// entries' order, then the aliases.
static bool assign_short_names(folder_listing *listing) {
    name_table taken, last_numbers;
    char(*stems)[SHORT_NAME_SIZE] =
        (char(*)[SHORT_NAME_SIZE])calloc((size_t)listing->count + 1, SHORT_NAME_SIZE);
    bool room = table_open(&taken, listing->count) & table_open(&last_numbers, listing->count) &&
                stems != nullptr;
    for (int i = 0; room && i < listing->count; i++) {
        folder_entry *entry = &listing->entries[i];
        if (!fits_short(entry->name, entry->short_name) || !take(&taken, entry->short_name))
            entry->short_name[0] = '\0';
    }
    if (room) assign_aliases(listing, &taken, &last_numbers, stems);
    table_close(&taken);
    table_close(&last_numbers);
    free(stems);
    return room;
}

bool folder_name_entries(folder_listing *listing) {
    qsort(listing->entries, (size_t)listing->count, sizeof(folder_entry), by_linux_name);
    return assign_short_names(listing);
}

static void free_listing(folder_listing *listing) {
    free(listing->entries);
    free(listing->names);
    *listing = folder_listing{nullptr, 0, nullptr};
}

static bool read_listing(const char *folder, folder_listing *listing) {
    DIR *dir = opendir(folder);
    if (dir == nullptr) return false;
    bool read = read_names(dir, &listing->names, &listing->count);
    closedir(dir);
    if (read)
        listing->entries = (folder_entry *)calloc((size_t)listing->count + 1, sizeof(folder_entry));
    if (!read || listing->entries == nullptr) {
        free_listing(listing);
        return false;
    }
    const char *name = listing->names;
    for (int i = 0; i < listing->count; i++, name += strlen(name) + 1)
        listing->entries[i].name = name;
    if (!folder_name_entries(listing)) {
        free_listing(listing);
        return false;
    }
    return true;
}

// ---- The folders read last ------------------------------------------------------------

// Opening every file of a list looks its folder (and the folders above it) up
// again and again, so the last few listings are kept while their folder's
// change time stays the same. A folder changed in the last seconds before it
// was read is read again every time: a second change within the file
// system's timestamp granularity could leave its change time as it was.
enum { KEPT_LISTINGS = 4, SETTLED_SECONDS = 3 };

struct kept_listing {
    char path[PATH_MAX];
    dev_t device;
    ino_t inode;
    struct timespec changed;
    bool reusable;
    folder_listing listing;
};

static struct {
    kept_listing kept[KEPT_LISTINGS];
    int next;  // the slot a new listing replaces
} listings;

static bool unchanged(const kept_listing *kept, const char *folder, const struct stat *info) {
    return kept->reusable && strcmp(kept->path, folder) == 0 && kept->device == info->st_dev &&
           kept->inode == info->st_ino && kept->changed.tv_sec == info->st_ctim.tv_sec &&
           kept->changed.tv_nsec == info->st_ctim.tv_nsec;
}

const folder_listing *folder_read(const char *folder) {
    struct stat info;
    if (stat(folder, &info) != 0) return nullptr;
    for (kept_listing &kept : listings.kept)
        if (unchanged(&kept, folder, &info)) return &kept.listing;
    kept_listing *kept = &listings.kept[listings.next];
    listings.next = (listings.next + 1) % KEPT_LISTINGS;
    free_listing(&kept->listing);
    kept->reusable = false;
    if (!read_listing(folder, &kept->listing)) return nullptr;
    kept->device = info.st_dev;
    kept->inode = info.st_ino;
    kept->changed = info.st_ctim;
    kept->reusable =
        snprintf(kept->path, sizeof kept->path, "%s", folder) < (int)sizeof kept->path &&
        info.st_ctim.tv_sec + SETTLED_SECONDS < time(nullptr);
    return &kept->listing;
}

const folder_entry *folder_find(const folder_listing *listing, const char *component) {
    for (int i = 0; i < listing->count; i++)
        if (strcasecmp(listing->entries[i].short_name, component) == 0) return &listing->entries[i];
    for (int i = 0; i < listing->count; i++)
        if (strcasecmp(listing->entries[i].name, component) == 0) return &listing->entries[i];
    return nullptr;
}

void short_name_of(const char *folder, const char *name, char *out) {
    const folder_listing *listing = folder_read(folder);
    out[0] = '\0';
    for (int i = 0; listing && i < listing->count; i++)
        if (strcmp(listing->entries[i].name, name) == 0)
            strcpy(out, listing->entries[i].short_name);
    if (out[0] != '\0' || fits_short(name, out)) return;
    char base[ALIAS_BASE_MAX + 1], extension[SHORT_EXTENSION + 1];
    alias_parts(name, base, extension);
    alias_candidate(base, extension, 1, out);
}
