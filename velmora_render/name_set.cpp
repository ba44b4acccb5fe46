// Names in an open-addressed table kept at most half full, hashed with
// FNV-1a; the table doubles as it fills.
#include "name_set.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum { FIRST_CAPACITY = 64 };

static uint64_t name_hash(const char *name) {
    uint64_t h = 1469598103934665603ull;
    for (; *name; name++)
        h = (h ^ (uint8_t)*name) * 1099511628211ull;
    return h;
}

// The slot holding name, or the free slot where it would go.
static size_t find_slot(char *const *slots, size_t capacity, const char *name) {
    size_t i = name_hash(name) & (capacity - 1);
    while (slots[i] != nullptr && strcmp(slots[i], name) != 0)
        i = (i + 1) & (capacity - 1);
    return i;
}

static bool grow(name_set *s) {
    size_t capacity = s->capacity ? 2 * s->capacity : (size_t)FIRST_CAPACITY;
    char **slots = (char **)calloc(capacity, sizeof(char *));
    if (slots == nullptr) return false;
    for (size_t i = 0; i < s->capacity; i++)
        if (s->slots[i] != nullptr) slots[find_slot(slots, capacity, s->slots[i])] = s->slots[i];
    free(s->slots);
    s->slots = slots;
    s->capacity = capacity;
    return true;
}

name_add_result name_set_add(name_set *s, const char *name) {
    if (2 * (s->count + 1) > s->capacity && !grow(s)) return NAME_NO_MEMORY;
    size_t i = find_slot(s->slots, s->capacity, name);
    if (s->slots[i] != nullptr) return NAME_PRESENT;
    if ((s->slots[i] = strdup(name)) == nullptr) return NAME_NO_MEMORY;
    s->count++;
    return NAME_ADDED;
}

void name_set_free(name_set *s) {
    for (size_t i = 0; i < s->capacity; i++)
        free(s->slots[i]);
    free(s->slots);
    *s = name_set{};
}
