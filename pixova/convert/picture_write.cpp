// The fitted picture as a GIF of at most 256 colours (picture_palette.cpp
// chooses them for the DAC): one plain (never interlaced) image written
// by giflib.
#include <gif_lib.h>
#include <stdlib.h>

#include "convert.h"

// Converts an RGBA picture into a GIF written to an open FILE. write_picture_gif allocates one
// index byte per pixel and has quantize_picture fill those bytes and a palette. encode_gif then
// writes the palette as the global colour map, one non-interlaced image covering the whole screen,
// and each row through a giflib callback. It returns the palette's colour count, or 0 when any
// step fails.
enum { GIF_COLOUR_BITS = 8 };

// giflib sends every output chunk here; UserData is the FILE given to EGifOpen, and the bytes
// written are reported back.
static int write_to_file(GifFileType *gif, const GifByteType *bytes, int length) {
    return (int)fwrite(bytes, 1, (size_t)length, (FILE *)gif->UserData);
}

// The smallest power of two that holds count colours, at least 2 (GIF).
static int table_size(int count) {
    // Example: count 5 gives 2, then 4, then 8; a count of 0 or 1 stays at 2.
    int size = 2;
    while (size < count)
        size *= 2;
    return size;
}

static bool encode_gif(const uint8_t *pixels, int width, int height, const picture_palette *palette,
                       FILE *out) {
    int error = 0;
    GifFileType *gif = EGifOpen(out, write_to_file, &error);
    if (!gif) return false;
    ColorMapObject *map = GifMakeMapObject(table_size(palette->count), 0);
    bool written = map != 0;
    for (int i = 0; written && i < palette->count; i++) {
        map->Colors[i].Red = palette->colours[i][0];
        map->Colors[i].Green = palette->colours[i][1];
        map->Colors[i].Blue = palette->colours[i][2];
    }
    written = written && EGifPutScreenDesc(gif, width, height, GIF_COLOUR_BITS, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, 0) == GIF_OK;
    for (int y = 0; written && y < height; y++)
        written = EGifPutLine(gif, (GifPixelType *)pixels + (size_t)y * width, width) == GIF_OK;
    GifFreeMapObject(map);
    // The file is closed even after a failed step, and success needs both the close and every
    // earlier write.
    return EGifCloseFile(gif, &error) == GIF_OK && written;
}

int write_picture_gif(const uint8_t *rgba, int width, int height, bool dither, bool black_first,
                      FILE *out) {
    uint8_t *pixels = (uint8_t *)malloc((size_t)width * height);
    picture_palette palette;
    int colours = 0;
    if (pixels && quantize_picture(rgba, width, height, dither, black_first, pixels, &palette) &&
        encode_gif(pixels, width, height, &palette, out))
        colours = palette.count;
    free(pixels);
    return colours;
}
