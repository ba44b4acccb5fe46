// The GIF decoder: draws a GIF87a or GIF89a picture, found by file name and
// byte offset, straight onto the current 256-colour graphics screen; or
// checks one, drawing nothing.
#pragma once

#include <stdint.h>

// Result codes of gif_decode, gif_probe and gif_check.
enum {
    GIF_OK = 0,            // the stream ended normally
    GIF_ERR_OPEN = -1,     // the file cannot be opened
    GIF_ERR_MEMORY = -2,   // the stream buffer or a table cannot be allocated
    GIF_ERR_DATA = -3,     // the stream breaks one of the format's rules (gif_fault)
    GIF_ERR_NOT_GIF = -4,  // the three bytes at the offset are not "GIF"
};

// Position value that centres the picture on that axis.
enum { GIF_CENTRE = -1 };

// Draws the picture whose signature starts at offset in the file at path.
// x, y: screen position of the logical screen's top-left corner, or
// GIF_CENTRE; autoscale non-zero enlarges by the largest whole factor that
// fits. A 256-colour graphics mode must be set.
int16_t gif_decode(const char *path, int16_t x, int16_t y, int32_t offset, int16_t autoscale);

// Reads the logical screen size of the picture at offset; returns GIF_OK,
// GIF_ERR_OPEN or GIF_ERR_NOT_GIF (the sizes are then left unwritten).
int16_t gif_probe(const char *path, uint16_t *width, uint16_t *height, int32_t offset);

// The rule of the format a stream breaks, where gif_decode answers
// GIF_ERR_DATA; the decode stops at the first.
enum gif_fault {
    GIF_FAULT_NONE = 0,
    GIF_FAULT_TRUNCATED,      // the file ends inside the stream
    GIF_FAULT_UNKNOWN_BLOCK,  // a byte that introduces no block, where a block is due
    GIF_FAULT_CODE_SIZE,      // an image's minimum code size outside 2..11
    GIF_FAULT_BAD_CODE,       // a code neither in the string table nor the one it adds next
    GIF_FAULT_NO_END_CODE,    // an image's data ends (a zero-length sub-block) before its end code
};

// The part of the stream a fault is in.
enum gif_place {
    GIF_IN_HEADER,      // the screen descriptor or the global colour table
    GIF_IN_BLOCKS,      // between images: a block introducer or an extension
    GIF_IN_DESCRIPTOR,  // an image's descriptor, local colour table or code size
    GIF_IN_DATA,        // an image's data
};

// What gif_check found.
struct gif_report {
    uint32_t images;  // image descriptors begun, a faulty one included
    gif_fault fault;
    gif_place place;
    int32_t at;              // the offset of the byte it shows at; a file that ends: its length
    uint16_t width, height;  // in an image's data: that image's size,
    uint32_t pixels;         // and the pixels decoded before the fault
};

// Reads the picture at the start of the file at path as gif_decode does, its
// image data decoded to the end, but draws nothing and loads no colours:
// needs no graphics mode. Returns as gif_decode and fills *report.
int16_t gif_check(const char *path, gif_report *report);
