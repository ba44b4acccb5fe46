// Short names of a Linux folder's entries (the rules are in short_names.h).
#include "pc/host/short_names.h"

#include <ctype.h>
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

// Whether an entry's short name is an alias rather than its own name.
static bool has_alias(const folder_entry *entry) {
    char own[SHORT_NAME_SIZE];
    return entry->short_name[0] != '\0' &&
           (!fits_short(entry->name, own) || strcmp(own, entry->short_name) != 0);
}

// The alias a previous listing gave a name, or null; its entries and its
// retired names are each in byte order.
static const char *alias_given(const folder_listing *previous, const char *name) {
    folder_entry key = {name, ""};
    const folder_entry *found = (const folder_entry *)bsearch(
        &key, previous->entries, (size_t)previous->count, sizeof key, by_linux_name);
    if (found == nullptr)
        found = (const folder_entry *)bsearch(&key, previous->entries + previous->count,
                                              (size_t)previous->retired, sizeof key, by_linux_name);
    return found && has_alias(found) ? found->short_name : nullptr;
}

// Keeps the aliases of the names a previous listing had that are gone: each
// stays taken, its name retired after the entries (in byte order, with a
// copy of the names). False when out of memory.
static bool retire_aliases(folder_listing *listing, const folder_listing *previous,
                           name_table *taken) {
    size_t names_size = 0;
    folder_entry *retired = listing->entries + listing->count;
    for (int i = 0; i < previous->count + previous->retired; i++) {
        const folder_entry *before = &previous->entries[i];
        if (has_alias(before) && folder_entry_named(listing, before->name) == nullptr &&
            take(taken, before->short_name)) {
            retired[listing->retired++] = *before;
            names_size += strlen(before->name) + 1;
        }
    }
    if (listing->retired == 0) return true;
    char *names = listing->retired_names = (char *)malloc(names_size);
    for (int i = 0; names && i < listing->retired; i++) {
        size_t n = strlen(retired[i].name) + 1;
        retired[i].name = (const char *)memcpy(names, retired[i].name, n);
        names += n;
    }
    qsort(retired, (size_t)listing->retired, sizeof *retired, by_linux_name);
    return listing->retired_names != nullptr;
}

// Gives each entry its short name. A name a previous listing (when there is
// one) gave an alias keeps it unless a name that fits 8.3 is that alias; the
// other names that fit 8.3 come first, in the entries' order; the aliases of
// names gone stay taken; then the rest get new aliases.
static bool assign_short_names(folder_listing *listing, const folder_listing *previous) {
    name_table taken, last_numbers;
    int remembered = previous ? previous->count + previous->retired : 0;
    char(*stems)[SHORT_NAME_SIZE] =
        (char(*)[SHORT_NAME_SIZE])calloc((size_t)listing->count + 1, SHORT_NAME_SIZE);
    bool *recalled = (bool *)calloc((size_t)listing->count + 1, sizeof(bool));
    bool taken_open = table_open(&taken, listing->count + remembered);
    bool numbers_open = table_open(&last_numbers, listing->count);  // both, to close both
    bool room = taken_open && numbers_open && stems && recalled;
    for (int i = 0; room && previous && i < listing->count; i++) {
        const char *alias = alias_given(previous, listing->entries[i].name);
        if (alias) strcpy(listing->entries[i].short_name, alias);
        recalled[i] = alias != nullptr;
    }
    for (int i = 0; room && i < listing->count; i++) {
        folder_entry *entry = &listing->entries[i];
        if (!recalled[i] &&
            (!fits_short(entry->name, entry->short_name) || !take(&taken, entry->short_name)))
            entry->short_name[0] = '\0';
    }
    for (int i = 0; room && i < listing->count; i++)
        if (recalled[i] && !take(&taken, listing->entries[i].short_name))
            listing->entries[i].short_name[0] = '\0';
    if (room && previous) room = retire_aliases(listing, previous, &taken);
    if (room) assign_aliases(listing, &taken, &last_numbers, stems);
    table_close(&taken);
    table_close(&last_numbers);
    free(stems);
    free(recalled);
    return room;
}

// ---- Finding an entry by a name in any letter case -------------------------------------
// Two indexes of entry numbers (number + 1; 0 is a free slot), hashed on the
// upper-case form: one by short name, one by Linux name, where of names that
// differ only in case the first in the entries' order is indexed.

static uint32_t folded_hash(const char *name) {
    uint32_t hash = 2166136261u;  // FNV-1a of the upper-case bytes
    for (; *name; name++)
        hash = (hash ^ (uint8_t)toupper((unsigned char)*name)) * 16777619u;
    return hash;
}

typedef const char *(*entry_key)(const folder_entry *entry);
static const char *short_key(const folder_entry *entry) { return entry->short_name; }
static const char *linux_key(const folder_entry *entry) { return entry->name; }

// The slot that holds name, or the free slot where it would go.
static uint32_t index_slot(const folder_listing *listing, const uint32_t *index, entry_key key,
                           const char *name) {
    uint32_t i = folded_hash(name) & listing->index_mask;
    while (index[i] != 0 && strcasecmp(key(&listing->entries[index[i] - 1]), name) != 0)
        i = (i + 1) & listing->index_mask;
    return i;
}

static bool build_indexes(folder_listing *listing) {
    uint32_t size = 16;
    while (size < 2u * (uint32_t)listing->count)
        size *= 2;
    listing->index_mask = size - 1;
    listing->by_short = (uint32_t *)calloc(size, sizeof(uint32_t));
    listing->by_name = (uint32_t *)calloc(size, sizeof(uint32_t));
    if (listing->by_short == nullptr || listing->by_name == nullptr) return false;
    for (int i = 0; i < listing->count; i++) {
        const folder_entry *entry = &listing->entries[i];
        uint32_t slot = index_slot(listing, listing->by_name, linux_key, entry->name);
        if (listing->by_name[slot] == 0) listing->by_name[slot] = (uint32_t)i + 1;
        if (entry->short_name[0] == '\0') continue;
        slot = index_slot(listing, listing->by_short, short_key, entry->short_name);
        listing->by_short[slot] = (uint32_t)i + 1;
    }
    return true;
}

// ---- Listings -------------------------------------------------------------------------

void folder_listing_free(folder_listing *listing) {
    free(listing->entries);
    free(listing->names);
    free(listing->retired_names);
    free(listing->by_short);
    free(listing->by_name);
    *listing = folder_listing{};
}

bool folder_listing_make(char *names, int count, folder_listing *listing) {
    return folder_listing_remake(names, count, nullptr, listing);
}

bool folder_listing_remake(char *names, int count, const folder_listing *previous,
                           folder_listing *listing) {
    int remembered = previous ? previous->count + previous->retired : 0;
    *listing = folder_listing{};
    listing->names = names;
    listing->entries =
        (folder_entry *)calloc((size_t)count + (size_t)remembered + 1, sizeof(folder_entry));
    if (listing->entries == nullptr) {
        folder_listing_free(listing);
        return false;
    }
    listing->count = count;
    const char *name = names;
    for (int i = 0; i < count; i++, name += strlen(name) + 1)
        listing->entries[i].name = name;
    qsort(listing->entries, (size_t)count, sizeof(folder_entry), by_linux_name);
    if (!assign_short_names(listing, previous) || !build_indexes(listing)) {
        folder_listing_free(listing);
        return false;
    }
    return true;
}

const folder_entry *folder_find(const folder_listing *listing, const char *component) {
    if (listing->count == 0) return nullptr;
    uint32_t number =
        listing->by_short[index_slot(listing, listing->by_short, short_key, component)];
    if (number == 0)
        number = listing->by_name[index_slot(listing, listing->by_name, linux_key, component)];
    return number ? &listing->entries[number - 1] : nullptr;
}

const folder_entry *folder_entry_named(const folder_listing *listing, const char *name) {
    folder_entry key = {name, ""};
    return (const folder_entry *)bsearch(&key, listing->entries, (size_t)listing->count,
                                         sizeof(folder_entry), by_linux_name);
}

void short_name_alone(const char *name, char *out) {
    if (fits_short(name, out)) return;
    char base[ALIAS_BASE_MAX + 1], extension[SHORT_EXTENSION + 1];
    alias_parts(name, base, extension);
    alias_candidate(base, extension, 1, out);
}
