// The sort that libimagequant orders its palette with on the page, made to
// give what the C library's qsort gives on the host (Debian's glibc sorts
// by merging): halves split at count / 2, each sorted the same way, then
// merged taking from the first half while the comparison gives 0 or less.
// The library's comparison of colours never gives 0, so equally popular
// colours end up where this very sequence of comparisons puts them; a
// sort of another kind orders them otherwise, and the palette differs.
#include <stdlib.h>
#include <string.h>

typedef int (*comparison)(const void *, const void *);

static void merge_sort(char *base, size_t count, size_t size, comparison compare, char *spare) {
    if (count <= 1) return;
    size_t first = count / 2, second = count - first;
    char *a = base, *b = base + first * size, *out = spare;
    merge_sort(a, first, size, compare, spare);
    merge_sort(b, second, size, compare, spare);
    while (first > 0 && second > 0) {
        char **taken = compare(a, b) <= 0 ? &a : &b;
        memcpy(out, *taken, size);
        *taken += size;
        out += size;
        if (taken == &a)
            first--;
        else
            second--;
    }
    // What is left of the second half already lies at the end.
    memcpy(out, a, first * size);
    memcpy(base, spare, (count - second) * size);
}

// Moves the element at b down to a, the elements from a on one place up,
// by swapping it with each in turn.
static void move_down(char *a, char *b, size_t size) {
    for (; b > a; b -= size)
        for (size_t i = 0; i < size; i++) {
            char byte = b[i];
            b[i] = b[i - size];
            b[i - size] = byte;
        }
}

// The same sort without a spare block: each merge takes the same steps in
// place, an element taken from the second half moved down before what is
// left of the first, so that the comparisons, and thus the order, are the
// same. Slower (the moves grow with the square of the count), for when no
// spare block can be had.
void merge_qsort_in_place(void *base, size_t count, size_t size, comparison compare) {
    if (count <= 1) return;
    size_t first = count / 2, second = count - first;
    char *a = (char *)base, *b = a + first * size;
    merge_qsort_in_place(a, first, size, compare);
    merge_qsort_in_place(b, second, size, compare);
    while (first > 0 && second > 0) {
        if (compare(a, b) > 0) {
            move_down(a, b, size);
            b += size;
            second--;
        } else {
            first--;
        }
        a += size;
    }
}

// Called as qsort (the library is compiled with qsort naming this).
void merge_qsort(void *base, size_t count, size_t size, comparison compare) {
    char *spare = count > 1 ? malloc(count * size) : NULL;
    if (spare)
        merge_sort(base, count, size, compare, spare);
    else
        merge_qsort_in_place(base, count, size, compare);
    free(spare);
}
