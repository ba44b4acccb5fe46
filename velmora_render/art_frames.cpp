// The frame list grows by doubling; each frame holds its own cells.
#include "art_frames.h"

#include <stdlib.h>
#include <string.h>

enum { FIRST_FRAMES = 16 };

bool art_frames_add(art_frames *f, const canvas *c, size_t offset) {
    uint64_t cells = (uint64_t)c->lines * c->columns;
    f->too_many_frames = f->too_many_frames || f->count == ANIMATION_MAX_FRAMES;
    f->too_many_cells = f->too_many_cells || f->cells + cells > ANIMATION_MAX_CELLS;
    if (f->too_many_frames || f->too_many_cells || f->out_of_memory) return false;
    if (f->count == f->capacity) {
        uint32_t capacity = f->capacity ? f->capacity * 2 : (uint32_t)FIRST_FRAMES;
        art_frame *grown = (art_frame *)realloc(f->list, capacity * sizeof(art_frame));
        f->out_of_memory = grown == nullptr;
        if (f->out_of_memory) return false;
        f->list = grown, f->capacity = capacity;
    }
    art_frame *frame = &f->list[f->count];
    f->out_of_memory = !canvas_copy(c, &frame->screen);
    if (f->out_of_memory) return false;
    frame->offset = offset;
    f->count++;
    f->cells += cells;
    return true;
}

void art_frames_free(art_frames *f) {
    for (uint32_t i = 0; i < f->count; i++)
        canvas_free(&f->list[i].screen);
    free(f->list);
    memset(f, 0, sizeof *f);
}
