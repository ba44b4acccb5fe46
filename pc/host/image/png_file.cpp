// PNG writing: packed pictures chunk by chunk around their own compression.
#include "pc/host/image/png_file.h"

#include <stdlib.h>
#include <string.h>

#include <png.h>
#include <stdio.h>
#include <zlib.h>

#include "pc/host/image/picture_deflate.h"

static const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
enum { PNG_FILTER_BYTES = 1, ROWS_ABOVE_HINTED = 4, RGB_BITS = 24, CHANNEL_BITS = 8 };

static void put_be32(uint8_t *at, uint32_t value) {
    for (int i = 0; i < 4; i++)
        at[i] = (uint8_t)(value >> (24 - 8 * i));
}

// A chunk: length, type, data, and the CRC of type and data. The data's part
// is added only when there is data: zlib's crc32 of a null buffer is its
// initial value 0, not the running CRC, which left IEND's CRC 0.
static void write_chunk(FILE *file, const char *type, const uint8_t *data, size_t size) {
    uint8_t word[4];
    put_be32(word, (uint32_t)size);
    fwrite(word, 1, 4, file);
    fwrite(type, 1, 4, file);
    uLong crc = crc32(0, (const Bytef *)type, 4);
    if (size > 0) {
        fwrite(data, 1, size, file);
        crc = crc32(crc, data, (uInt)size);
    }
    put_be32(word, (uint32_t)crc);
    fwrite(word, 1, 4, file);
}

// The rows as PNG compresses them: each after a filter-type byte 0 (none).
static uint8_t *filtered_rows(const png_packed_picture *p, size_t row_bytes) {
    uint8_t *rows = (uint8_t *)malloc((row_bytes + PNG_FILTER_BYTES) * p->height);
    for (int y = 0; rows != nullptr && y < p->height; y++) {
        uint8_t *row = rows + (row_bytes + PNG_FILTER_BYTES) * y;
        row[0] = 0;
        memcpy(row + PNG_FILTER_BYTES, p->pixels + (size_t)y * p->pitch, row_bytes);
    }
    return rows;
}

// Where the rows repeat: a run of bytes (of pixels in RGB), the cell to the
// left, the glyph rows just above, the row of the cell above.
static deflate_hints picture_hints(const png_packed_picture *p, size_t row_bytes) {
    uint32_t row = (uint32_t)(row_bytes + PNG_FILTER_BYTES);
    uint32_t run = p->bits == RGB_BITS ? RGB_BITS / CHANNEL_BITS : 1;
    deflate_hints hints = {{run, (uint32_t)p->cell_bytes}, 2};
    for (int k = 1; k <= ROWS_ABOVE_HINTED && k < p->cell_rows; k++)
        hints.distances[hints.count++] = row * k;
    hints.distances[hints.count++] = row * p->cell_rows;
    int kept = 0;
    for (int i = 0; i < hints.count; i++)
        if (hints.distances[i] <= DEFLATE_WINDOW) hints.distances[kept++] = hints.distances[i];
    hints.count = kept;
    return hints;
}

size_t png_row_bytes(int width, int bits) { return ((size_t)width * bits + 7) / 8; }

// The picture's rows compressed as PNG's image data; null when memory runs out.
static uint8_t *compress_rows(const png_packed_picture *p, size_t *compressed_size) {
    size_t row_bytes = png_row_bytes(p->width, p->bits);
    uint8_t *copy = p->rows_filtered ? nullptr : filtered_rows(p, row_bytes), *compressed = nullptr;
    const uint8_t *rows = p->rows_filtered ? p->pixels : copy;
    if (rows != nullptr) {
        deflate_hints hints = picture_hints(p, row_bytes);
        compressed = picture_deflate(rows, (row_bytes + PNG_FILTER_BYTES) * p->height, &hints,
                                     compressed_size);
    }
    free(copy);
    return compressed;
}

// Whether a UTF-8 text is all Latin-1 (tEXt's character set); its bytes
// in Latin-1 go to latin1 (as long as the text, or shorter).
static bool utf8_to_latin1(const char *text, char *latin1) {
    const uint8_t *p = (const uint8_t *)text;
    while (*p != '\0') {
        if (*p < 0x80) {
            *latin1++ = (char)*p++;
        } else if ((*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
            *latin1++ = (char)((p[0] & 0x03) << 6 | (p[1] & 0x3F));
            p += 2;
        } else {
            return false;
        }
    }
    *latin1 = '\0';
    return true;
}

// tEXt: keyword, zero, Latin-1 text; iTXt: keyword, zero, no compression,
// empty language and translated keyword, UTF-8 text.
static bool write_text_chunk(FILE *file, const png_text_chunk *t) {
    size_t keyword = strlen(t->keyword), text = strlen(t->text);
    uint8_t *data = (uint8_t *)malloc(keyword + text + 5);
    if (data == nullptr) return false;
    memcpy(data, t->keyword, keyword + 1);
    if (utf8_to_latin1(t->text, (char *)data + keyword + 1)) {
        write_chunk(file, "tEXt", data, keyword + 1 + strlen((char *)data + keyword + 1));
    } else {
        memset(data + keyword + 1, 0, 4);  // flag, method, language, translated keyword
        memcpy(data + keyword + 5, t->text, text);
        write_chunk(file, "iTXt", data, keyword + 5 + text);
    }
    free(data);
    return true;
}

// Signature, header, palette, transparency and texts: all before the pixels.
static bool write_head(FILE *file, const png_packed_picture *p) {
    uint8_t header[13] = {};
    put_be32(header, (uint32_t)p->width);
    put_be32(header + 4, (uint32_t)p->height);
    bool rgb = p->bits == RGB_BITS;
    header[8] = (uint8_t)(rgb ? CHANNEL_BITS : p->bits);
    header[9] = rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE;  // methods 0
    fwrite(PNG_SIGNATURE, 1, sizeof PNG_SIGNATURE, file);
    write_chunk(file, "IHDR", header, sizeof header);
    if (!rgb) write_chunk(file, "PLTE", p->palette[0], (size_t)p->colours * 3);
    // tRNS: palette entry 0's alpha 0, or the RGB sample values of black.
    static const uint8_t transparent[6] = {};
    if (p->first_colour_transparent) write_chunk(file, "tRNS", transparent, rgb ? 6 : 1);
    for (int i = 0; i < p->text_count; i++)
        if (!write_text_chunk(file, &p->texts[i])) return false;
    return true;
}

static bool write_end(FILE *file) {
    write_chunk(file, "IEND", nullptr, 0);
    return fflush(file) == 0 && !ferror(file);
}

bool png_write_packed(FILE *file, const png_packed_picture *p) {
    size_t compressed_size = 0;
    uint8_t *compressed = compress_rows(p, &compressed_size);
    bool ok = compressed != nullptr && write_head(file, p);
    if (ok) write_chunk(file, "IDAT", compressed, compressed_size);
    free(compressed);
    return ok && write_end(file);
}

// acTL: the frame count and 0 plays (without end).
bool png_begin_animation(png_animation *a, FILE *file, const png_packed_picture *head,
                         uint32_t frames) {
    *a = png_animation{file, 0, false};
    if (!write_head(file, head)) return false;
    uint8_t control[8] = {};
    put_be32(control, frames);
    write_chunk(file, "acTL", control, sizeof control);
    return !ferror(file);
}

// IDAT before any fcTL: shown by readers without animation, no frame.
bool png_write_default_picture(png_animation *a, const png_packed_picture *picture) {
    size_t compressed_size = 0;
    uint8_t *compressed = compress_rows(picture, &compressed_size);
    if (compressed == nullptr) return false;
    write_chunk(a->file, "IDAT", compressed, compressed_size);
    free(compressed);
    a->picture_written = true;
    return !ferror(a->file);
}

// fcTL, then the pixels: as IDAT for a first frame that is also the default
// picture, else as fdAT. fcTL and fdAT are numbered in one sequence from 0.
// Each frame covers the whole picture and replaces what was there.
bool png_write_frame(png_animation *a, const png_packed_picture *frame, uint16_t delay_numerator,
                     uint16_t delay_denominator) {
    size_t compressed_size = 0;
    uint8_t *compressed = compress_rows(frame, &compressed_size);
    uint8_t *data = (uint8_t *)malloc(compressed_size + 4);
    bool ok = compressed != nullptr && data != nullptr;
    if (ok) {
        uint8_t control[26] = {};  // offsets 0, dispose and blend 0 (none, source)
        put_be32(control, a->sequence++);
        put_be32(control + 4, (uint32_t)frame->width);
        put_be32(control + 8, (uint32_t)frame->height);
        control[20] = (uint8_t)(delay_numerator >> 8), control[21] = (uint8_t)delay_numerator;
        control[22] = (uint8_t)(delay_denominator >> 8), control[23] = (uint8_t)delay_denominator;
        write_chunk(a->file, "fcTL", control, sizeof control);
        if (!a->picture_written) {
            write_chunk(a->file, "IDAT", compressed, compressed_size);
            a->picture_written = true;
        } else {
            put_be32(data, a->sequence++);
            memcpy(data + 4, compressed, compressed_size);
            write_chunk(a->file, "fdAT", data, compressed_size + 4);
        }
    }
    free(data);
    free(compressed);
    return ok && !ferror(a->file);
}

bool png_end_animation(png_animation *a) { return write_end(a->file); }

// RGB rows compress as packed ones do: each after its filter byte 0, the
// hints a pixel to the left and the row above.
bool png_write_rgb_stream(FILE *file, int width, int height, const uint8_t *rgb) {
    size_t row_bytes = (size_t)width * 3, pitch = row_bytes + PNG_FILTER_BYTES;
    uint8_t *rows = (uint8_t *)malloc(pitch * height), *compressed = nullptr;
    size_t compressed_size = 0;
    if (rows != nullptr) {
        for (int y = 0; y < height; y++) {
            rows[pitch * y] = 0;
            memcpy(rows + pitch * y + PNG_FILTER_BYTES, rgb + row_bytes * y, row_bytes);
        }
        deflate_hints hints = {{3, (uint32_t)pitch}, pitch <= DEFLATE_WINDOW ? 2 : 1};
        compressed = picture_deflate(rows, pitch * height, &hints, &compressed_size);
    }
    free(rows);
    png_packed_picture head = {};
    head.width = width, head.height = height, head.bits = RGB_BITS;
    bool ok = compressed != nullptr && write_head(file, &head);
    if (ok) write_chunk(file, "IDAT", compressed, compressed_size);
    free(compressed);
    return ok && write_end(file);
}
