// The C library's memcmp for the web programs, a machine word at a time: the
// one the runtime brings compares byte by byte, and the board compares whole
// blocks with it (a program clearing 2 MiB of video memory with zeros has each
// block checked for zeros; the display checks each screen for changes), which
// took the page a millisecond where the host's C library takes a few dozen
// microseconds. The result's sign is memcmp's: that of the first differing
// byte, taken as unsigned.
#include <stddef.h>
#include <stdint.h>

enum { WORD = sizeof(uint64_t) };

// The difference of the first bytes that differ in two words loaded
// little-endian (WebAssembly's order): the lowest bits that differ.
static int first_difference(uint64_t a, uint64_t b) {
    int shift = __builtin_ctzll(a ^ b) & ~7;
    return (int)(uint8_t)(a >> shift) - (int)(uint8_t)(b >> shift);
}

int word_compare(const void *left, const void *right, size_t count) {
    const uint8_t *a = left, *b = right;
    for (; count >= WORD; count -= WORD, a += WORD, b += WORD) {
        uint64_t x, y;
        __builtin_memcpy(&x, a, WORD);
        __builtin_memcpy(&y, b, WORD);
        if (x != y) return first_difference(x, y);
    }
    for (; count > 0; count--, a++, b++)
        if (*a != *b) return *a - *b;
    return 0;
}

#ifdef __EMSCRIPTEN__
int memcmp(const void *left, const void *right, size_t count) {
    return word_compare(left, right, count);
}
#endif
