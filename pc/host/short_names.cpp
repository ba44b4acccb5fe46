// Short names of a Linux folder's entries (the rules are in short_names.h).
#include "pc/host/short_names.h"

#include <ctype.h>
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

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
        if (i != base && !is_name_char(name[i]))
            return false;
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
        if (*from == ' ' || *from == '.')
            continue;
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
    if (base_length > (size_t)(SHORT_BASE - digits))
        base_length = (size_t)(SHORT_BASE - digits);
    memcpy(out, base, base_length);
    strcpy(out + base_length, number);
    if (extension[0] != '\0') {
        strcat(out, ".");
        strcat(out, extension);
    }
}

// ---- The short names taken so far: an open-addressing hash set -------------------

struct name_set {
    const char **slots;
    uint32_t mask;
};

static uint32_t name_hash(const char *name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (; *name; name++)
        hash = (hash ^ (uint8_t)*name) * 16777619u;
    return hash;
}

// Room for every entry with the set at most half full.
static bool set_open(name_set *set, int entries) {
    uint32_t size = 16;
    while (size < 2u * (uint32_t)entries)
        size *= 2;
    set->slots = (const char **)calloc(size, sizeof *set->slots);
    set->mask = size - 1;
    return set->slots != nullptr;
}

// The slot that holds name, or the empty slot where it would go.
static const char **set_slot(const name_set *set, const char *name) {
    uint32_t i = name_hash(name) & set->mask;
    while (set->slots[i] && strcmp(set->slots[i], name) != 0)
        i = (i + 1) & set->mask;
    return &set->slots[i];
}

// Takes name (which must outlive the set) unless it is taken already.
static bool set_take(name_set *set, const char *name) {
    const char **slot = set_slot(set, name);
    if (*slot)
        return false;
    *slot = name;
    return true;
}

// ---- Naming a folder -----------------------------------------------------------------

static int by_linux_name(const void *a, const void *b) {
    return strcmp(((const folder_entry *)a)->name, ((const folder_entry *)b)->name);
}

// The Linux names of a folder into one block, each followed by its zero.
static bool read_names(DIR *dir, char **names, size_t *used, int *count) {
    size_t capacity = 0;
    *names = nullptr;
    *used = 0;
    *count = 0;
    while (dirent *d = readdir(dir)) {
        if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0)
            continue;
        size_t n = strlen(d->d_name) + 1;
        if (*used + n > capacity) {
            capacity = (*used + n) * 2;
            char *grown = (char *)realloc(*names, capacity);
            if (grown == nullptr)
                return false;
            *names = grown;
        }
        memcpy(*names + *used, d->d_name, n);
        *used += n;
        (*count)++;
    }
    return true;
}

// Gives each entry its short name: 8.3 names first, then aliases, each pass
// in the entries' order. Entries with the same alias parts follow one another
// in most folders, so each such run goes on from the last number it used.
static void assign_short_names(folder_listing *listing, name_set *taken) {
    for (int i = 0; i < listing->count; i++) {
        folder_entry *entry = &listing->entries[i];
        if (!fits_short(entry->name, entry->short_name) || !set_take(taken, entry->short_name))
            entry->short_name[0] = '\0';
    }
    char base[ALIAS_BASE_MAX + 1], extension[SHORT_EXTENSION + 1];
    char last_base[ALIAS_BASE_MAX + 1] = "", last_extension[SHORT_EXTENSION + 1] = "";
    long n = 0;
    for (int i = 0; i < listing->count; i++) {
        folder_entry *entry = &listing->entries[i];
        if (entry->short_name[0] != '\0')
            continue;
        alias_parts(entry->name, base, extension);
        if (strcmp(base, last_base) != 0 || strcmp(extension, last_extension) != 0)
            n = 0;
        strcpy(last_base, base);
        strcpy(last_extension, extension);
        while (++n <= ALIAS_NUMBER_MAX) {
            alias_candidate(base, extension, n, entry->short_name);
            if (set_take(taken, entry->short_name))
                break;
        }
        if (n > ALIAS_NUMBER_MAX)
            entry->short_name[0] = '\0';
    }
}

bool folder_read(const char *folder, folder_listing *listing) {
    *listing = folder_listing{nullptr, 0, nullptr};
    DIR *dir = opendir(folder);
    if (dir == nullptr)
        return false;
    size_t used;
    bool read = read_names(dir, &listing->names, &used, &listing->count);
    closedir(dir);
    name_set taken = {nullptr, 0};
    if (read && listing->count > 0) {
        listing->entries = (folder_entry *)calloc((size_t)listing->count, sizeof(folder_entry));
        read = listing->entries != nullptr && set_open(&taken, listing->count);
    }
    if (!read) {
        folder_free(listing);
        return false;
    }
    const char *name = listing->names;
    for (int i = 0; i < listing->count; i++, name += strlen(name) + 1)
        listing->entries[i].name = name;
    qsort(listing->entries, (size_t)listing->count, sizeof(folder_entry), by_linux_name);
    assign_short_names(listing, &taken);
    free(taken.slots);
    return true;
}

void folder_free(folder_listing *listing) {
    free(listing->entries);
    free(listing->names);
    *listing = folder_listing{nullptr, 0, nullptr};
}

const folder_entry *folder_find(const folder_listing *listing, const char *component) {
    for (int i = 0; i < listing->count; i++)
        if (strcasecmp(listing->entries[i].short_name, component) == 0)
            return &listing->entries[i];
    for (int i = 0; i < listing->count; i++)
        if (strcasecmp(listing->entries[i].name, component) == 0)
            return &listing->entries[i];
    return nullptr;
}

void short_name_of(const char *folder, const char *name, char *out) {
    folder_listing listing;
    out[0] = '\0';
    if (folder_read(folder, &listing)) {
        for (int i = 0; i < listing.count; i++)
            if (strcmp(listing.entries[i].name, name) == 0)
                strcpy(out, listing.entries[i].short_name);
        folder_free(&listing);
    }
    if (out[0] != '\0' || fits_short(name, out))
        return;
    char base[ALIAS_BASE_MAX + 1], extension[SHORT_EXTENSION + 1];
    alias_parts(name, base, extension);
    alias_candidate(base, extension, 1, out);
}
