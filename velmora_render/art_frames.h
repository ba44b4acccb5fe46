// The screens of an animation, as the text reader passes them: a copy of
// the canvas as it stood when a clear, or a return to the top left, ended
// it (and drawing went on), with the byte offset just past that sequence. Bounded in
// frames and cells, so that no input can ask for unbounded memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "canvas.h"

enum : uint32_t {
    ANIMATION_MAX_FRAMES = 4096,
    ANIMATION_MAX_CELLS = 16 * 1024 * 1024,  // all frames' cells together (32 MiB)
};

struct art_frame {
    canvas screen;
    size_t offset;  // where in the art the screen was complete: past what ended it
};

struct art_frames {
    art_frame *list;
    uint32_t count, capacity;
    uint64_t cells;  // in the frames kept
    // A frame was left out (the animation is incomplete): one frame too
    // many, too many cells, or memory ran out.
    bool too_many_frames, too_many_cells, out_of_memory;
};

// Keeps a copy of c as the next frame; false (and nothing kept) past the
// bounds or out of memory.
bool art_frames_add(art_frames *f, const canvas *c, size_t offset);
void art_frames_free(art_frames *f);
