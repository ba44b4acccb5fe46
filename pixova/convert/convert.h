// Turning a picture of today (PNG, JPEG, WebP, BMP, GIF) into a GIF that a
// VGA mode shows at its best, on Linux and the page: read the picture row by row,
// fit it to the mode's screen in linear light, choose its palette for the
// 6-bit DAC and write the GIF. The files of this folder are the steps, in
// the order they run: picture_read, picture_fit, picture_write.
#pragma once

#include <stdint.h>
#include <stdio.h>

enum picture_format { FORMAT_PNG, FORMAT_JPEG, FORMAT_WEBP, FORMAT_BMP, FORMAT_GIF, FORMAT_COUNT };
// What a refusal says of a file of no format the maker reads.
#define NOT_A_PICTURE_READ "not a picture the maker reads (GIF, PNG, JPEG, WebP, BMP)"

enum {
    CAUSE_LENGTH = 160,
    MAX_PICTURE_BYTES = 256 << 20,        // files beyond are refused unread
    MAX_PICTURE_SIDE = 65535,             // the widest or tallest, GIF's own limit
    MAX_PICTURE_PIXELS = 100000000,       // 100 million, 10000x10000
    MAX_WHOLE_PICTURE_PIXELS = 40000000,  // formats decoded whole at once
    MAX_KEPT_PIXELS = 4 << 20,            // /size=keep: 2048x2048
    MAX_DECODER_MEMORY = 160 << 20,       // a progressive JPEG's own tables
};

// One picture's header as the reader found it: size in the file's own
// orientation, and the EXIF orientation (1 to 8) that turns it upright.
struct picture_info {
    int format;
    int width, height;
    int orientation;
    bool whole;  // decoded whole at once (interlaced PNG, progressive JPEG)
};

// Whether an orientation turns the picture by a quarter, swapping its sides.
inline bool orientation_swaps(int orientation) { return orientation >= 5 && orientation <= 8; }

// --- picture_kind.cpp
// The format the first bytes show, FORMAT_COUNT for none the maker reads;
// found then names what they are ("a TIFF picture", ...) where known, or 0.
int picture_format_of(const uint8_t *head, size_t length, const char **found);
const char *format_name(int format);

// --- picture_read.cpp
// Reads the picture's header from the file's start; false with cause
// filled when it cannot. The file is the one open the picture is read
// through from its probe to its decode, so what was checked is what is
// decoded.
bool probe_picture(FILE *file, picture_info *info, char *cause);
// Decodes the picture row by row into the fit (picture_fit.cpp), which it
// begins for out_width x out_height in the file's orientation. A picture
// read in part (damaged data) succeeds with a notice in cause.
bool decode_picture(FILE *file, const picture_info *info, int out_width, int out_height,
                    char *cause);

// --- picture_fit.cpp
// Lanczos resampling in linear light from in_width x in_height to out_width x
// out_height; rows come in any order, 8-bit sRGB with alpha, composed over
// black in sRGB. False when memory runs short.
bool fit_begin(int in_width, int in_height, int out_width, int out_height);
void fit_row(int y, const uint8_t *rgba);
// The fitted picture turned upright, as 8-bit sRGB with opaque alpha; the
// caller frees it. Sets width and height to its upright size.
uint8_t *fit_finish(int orientation, int *width, int *height);
void fit_abandon();

// --- picture_palette.cpp
enum { MAX_PALETTE = 256 };
// A palette as the DAC shows it: each component an 8-bit value that the
// program's conversion (shifted right by 2) turns into its level exactly.
struct picture_palette {
    int count;
    uint8_t colours[MAX_PALETTE][3];
};
// Chooses at most MAX_PALETTE colours for the picture (black first when
// black_first) and maps each pixel to one, dithered or not. Returns the
// colours chosen, 0 when memory runs short.
int quantize_picture(const uint8_t *rgba, int width, int height, bool dither, bool black_first,
                     uint8_t *pixels, picture_palette *palette);

// --- picture_write.cpp
// Chooses at most 256 colours for what the DAC shows (6 bits a channel),
// dithered or not, keeps colour 0 black when black_first, and writes the
// GIF (never interlaced) to out. Returns the colours used, 0 on failure.
int write_picture_gif(const uint8_t *rgba, int width, int height, bool dither, bool black_first,
                      FILE *out);

// --- convert_steps.cpp
// The steps the maker calls, as one table: on Linux they live in a library
// of their own (the picture libraries with them) that the maker opens only
// when a picture needs converting, so a produced program loads none of them.
struct convert_steps {
    bool (*probe_picture)(FILE *file, picture_info *info, char *cause);
    bool (*decode_picture)(FILE *file, const picture_info *info, int out_width, int out_height,
                           char *cause);
    uint8_t *(*fit_finish)(int orientation, int *width, int *height);
    int (*write_picture_gif)(const uint8_t *rgba, int width, int height, bool dither,
                             bool black_first, FILE *out);
};

// The table's symbol in the library.
#define CONVERT_STEPS_SYMBOL "pixova_convert_steps"
extern "C" const convert_steps pixova_convert_steps;

// --- convert_library.cpp
// The steps, opened on first use; 0 with cause filled when the library
// cannot be loaded.
const convert_steps *open_convert_steps(char *cause);
