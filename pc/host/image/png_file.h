// PNG files of pictures whose palette indices are packed several to a byte
// (or one, at 8 bits), with text chunks, still or animated (APNG: readers
// that know only PNG show the first frame). The board's snapshots have
// their own writer.
#pragma once

#include <stdint.h>
#include <stdio.h>

// A picture of palette indices of 1, 2, 4 or 8 bits, packed as PNG packs
// them (the leftmost pixel in the highest bits), or of RGB pixels (bits 24,
// no palette), rows pitch bytes apart,
// built of units cell_bytes wide and cell_rows high (a text cell), which its
// compression looks for repeats of. With rows_filtered, pixels starts with
// PNG's filter byte 0 (none) before each row (pitch is then the row's bytes
// plus one), so the data is compressed as it stands.
// A text chunk: one of PNG's keywords ("Title", "Author", ...) and its
// text in UTF-8 (a Latin-1 text goes as tEXt, any other as iTXt).
struct png_text_chunk {
    const char *keyword;
    const char *text;
};

struct png_packed_picture {
    int width, height, bits;
    const uint8_t *pixels;
    int pitch;
    const uint8_t (*palette)[3];
    int colours;
    int cell_bytes, cell_rows;
    bool rows_filtered;
    bool first_colour_transparent;  // palette entry 0 (RGB: black) fully transparent
    const png_text_chunk *texts;    // written before the pixels
    int text_count;
};

// The bytes of one row of a packed picture.
size_t png_row_bytes(int width, int bits);

// Writes the picture to an open stream, which stays open; false when memory
// runs out or the stream reports an error.
bool png_write_packed(FILE *file, const png_packed_picture *picture);

// An animation (APNG): the header of the first picture written (size,
// bits, palette, texts) and the frame count; then, when the picture that
// readers without animation show is none of the frames, that picture; then
// each frame of that size, bits and palette, shown for delay_numerator /
// delay_denominator seconds; then the end. It repeats without end. Each
// call is false when memory runs out or the stream reports an error.
struct png_animation {
    FILE *file;
    uint32_t sequence;  // the next number of the animation's chunks
    bool picture_written;
};
bool png_begin_animation(png_animation *a, FILE *file, const png_packed_picture *head,
                         uint32_t frames);
bool png_write_default_picture(png_animation *a, const png_packed_picture *picture);
bool png_write_frame(png_animation *a, const png_packed_picture *frame, uint16_t delay_numerator,
                     uint16_t delay_denominator);
bool png_end_animation(png_animation *a);

// Writes width x height RGB pixels (three bytes each, rows packed) as an
// 8-bit RGB PNG to an open stream, which stays open; false as above.
bool png_write_rgb_stream(FILE *file, int width, int height, const uint8_t *rgb);
