// A set of names (the pictures a run has named), so that two pieces whose
// pictures would take one name (a/X.ANS and b/X.ANS into one -o DIR) are
// caught rather than the later silently replacing the earlier.
#pragma once

#include <stddef.h>

struct name_set {
    char **slots;  // open addressing; null for a free slot
    size_t capacity, count;
};

enum name_add_result { NAME_ADDED, NAME_PRESENT, NAME_NO_MEMORY };

name_add_result name_set_add(name_set *s, const char *name);
void name_set_free(name_set *s);
