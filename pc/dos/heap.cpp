// The heap between the end of bss and the stack: a chain of blocks, each led
// by a 16-bit word holding its size in bytes (header included, even) and a
// used bit. Allocation is first fit, joining free neighbours while it walks.
#include <stdlib.h>
#include <string.h>

#include "runtime.h"  // the heap's bounds from the linker script

typedef uint16_t block_word;

enum : uint16_t {
    BLOCK_USED = 1,
    HEADER = sizeof(block_word),
    MIN_SPLIT = 8,
    END_MARK = 0,  // a zero size ends the chain
};

static struct { block_word *first; } heap;

static uint16_t block_size(const block_word *b) { return *b & ~BLOCK_USED; }
static block_word *next_block(block_word *b) { return (block_word *)((char *)b + block_size(b)); }

// The chain starts as one free block over the whole heap and an end mark.
static void init_heap() {
    heap.first = (block_word *)(((uintptr_t)__heap_start + 1) & ~1u);
    block_word *end = (block_word *)((uintptr_t)__heap_end - HEADER);
    *heap.first = (uint16_t)((char *)end - (char *)heap.first);
    *end = END_MARK;
}

// Joins every free block that follows the free block b into it.
static void join_free(block_word *b) {
    for (block_word *n = next_block(b); *n != END_MARK && !(*n & BLOCK_USED); n = next_block(b))
        *b += *n;
}

void *malloc(size_t size) {
    if (!heap.first) init_heap();
    if (size == 0 || size > 0xFFF0u) return nullptr;
    uint16_t need = (uint16_t)((size + HEADER + 1) & ~1u);
    for (block_word *b = heap.first; *b != END_MARK; b = next_block(b)) {
        if (*b & BLOCK_USED) continue;
        join_free(b);
        if (*b < need) continue;
        if (*b - need >= MIN_SPLIT) {
            *(block_word *)((char *)b + need) = *b - need;
            *b = need;
        }
        *b |= BLOCK_USED;
        return b + 1;
    }
    return nullptr;
}

void free(void *block) {
    if (block) ((block_word *)block)[-1] &= ~BLOCK_USED;
}

void *calloc(size_t count, size_t size) {
    size_t total = count * size;
    if (size && total / size != count) return nullptr;
    void *block = malloc(total);
    if (block) memset(block, 0, total);
    return block;
}

void *realloc(void *block, size_t size) {
    if (!block) return malloc(size);
    uint16_t old = block_size((block_word *)block - 1) - HEADER;
    void *moved = malloc(size);
    if (moved) {
        memcpy(moved, block, old < size ? old : size);
        free(block);
    }
    return moved;
}
