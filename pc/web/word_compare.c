// The C library's memcmp for the web programs, a machine word at a time: the
// one the runtime brings compares byte by byte, and the board compares whole
// blocks with it (a program clearing 2 MiB of video memory with zeros has each
// block checked for zeros; the display checks each screen for changes), which
// took the page a millisecond where the host's C library takes a few dozen
// microseconds. The result's sign is memcmp's: that of the first differing
// byte, taken as unsigned.
#include <stddef.h>
#include <stdint.h>

enum { WORD = sizeof(uint64_t), BLOCK_WORDS = 4, BLOCK = BLOCK_WORDS * WORD };

// The difference of the first bytes that differ in two words loaded
// little-endian (WebAssembly's order): the lowest bits that differ.
static int first_difference(uint64_t a, uint64_t b) {
    int shift = __builtin_ctzll(a ^ b) & ~7;
    return (int)(uint8_t)(a >> shift) - (int)(uint8_t)(b >> shift);
}

// Four words' differences taken together: whether they are all equal.
static int block_equal(const uint8_t *a, const uint8_t *b) {
    uint64_t x[BLOCK_WORDS], y[BLOCK_WORDS], differ = 0;
    __builtin_memcpy(x, a, sizeof x);
    __builtin_memcpy(y, b, sizeof y);
    for (int i = 0; i < BLOCK_WORDS; i++)
        differ |= x[i] ^ y[i];
    return differ == 0;
}

// Equal blocks of four words are passed over; the words of the first block
// that differs, or after the last whole block, are compared one by one, then
// the bytes after the last whole word.
int word_compare(const void *left, const void *right, size_t count) {
    const uint8_t *a = left, *b = right;
    for (; count >= BLOCK && block_equal(a, b); count -= BLOCK, a += BLOCK, b += BLOCK) {}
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
