// The fitted picture as a 256-colour GIF: the palette chosen by
// libimagequant and each entry put at the VGA DAC level nearest to it (6
// bits a channel, where the program would cut the lowest two bits off),
// Floyd-Steinberg dithering unless asked not to, and one plain (never
// interlaced) image written by giflib. Choosing among the DAC's levels
// only (posterizing) measured worse: its dithering grains smooth skies. A
// picture that shows as 256 DAC colours or fewer keeps its own.
#include <gif_lib.h>
#include <libimagequant.h>
#include <stdlib.h>
#include <string.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include "convert.h"

enum {
    MAX_COLOURS = 256,
    DAC_LOST_BITS = 2,  // 8-bit components shown by a 6-bit DAC
    DAC_MAX = 63,
    DAC_BITS = 6,
    DAC_COLOURS = 1 << (3 * DAC_BITS),  // 262,144
    GIF_COLOUR_BITS = 8,
};

static int write_to_file(GifFileType *gif, const GifByteType *bytes, int length) {
    return (int)fwrite(bytes, 1, (size_t)length, (FILE *)gif->UserData);
}

// The palette's black moved to entry 0, where the screen outside the
// picture shows it (setting a mode clears video memory to 0).
static void put_black_first(liq_palette *palette, uint8_t *pixels, size_t count) {
    int black = -1;
    for (unsigned i = 0; i < palette->count && black < 0; i++) {
        const liq_color *c = &palette->entries[i];
        if (c->r == 0 && c->g == 0 && c->b == 0) black = (int)i;
    }
    if (black <= 0) return;
    liq_color swapped = palette->entries[0];
    palette->entries[0] = palette->entries[black];
    palette->entries[black] = swapped;
    for (size_t i = 0; i < count; i++)
        pixels[i] = pixels[i] == black ? 0 : pixels[i] == 0 ? (uint8_t)black : pixels[i];
}

// Each entry at the DAC level nearest to it, written so that the program's
// conversion (the component shifted right by 2) gives that level exactly.
static void round_to_dac(liq_palette *palette) {
    for (unsigned i = 0; i < palette->count; i++) {
        uint8_t *c = &palette->entries[i].r;
        for (int k = 0; k < 3; k++) {
            int level = (c[k] * DAC_MAX + 127) / 255;
            c[k] = (uint8_t)(level << DAC_LOST_BITS | level >> (DAC_BITS - DAC_LOST_BITS));
        }
    }
}

// Quantizes into pixels and palette; false when the library fails. The
// library runs on one thread: its sums then come in one order, so a
// picture gives the same palette on every machine and on the page, and
// no thread spins waiting for work (a picture takes a tenth of a second).
static bool choose_palette(const uint8_t *rgba, int width, int height, bool dither,
                           bool black_first, uint8_t *pixels, liq_palette *palette) {
#ifdef _OPENMP
    omp_set_num_threads(1);
#endif
    liq_attr *attr = liq_attr_create();
    liq_image *image = attr ? liq_image_create_rgba(attr, rgba, width, height, 0) : 0;
    liq_result *result = 0;
    bool done = false;
    if (image) {
        liq_set_max_colors(attr, MAX_COLOURS);
        if (black_first) liq_image_add_fixed_color(image, liq_color{0, 0, 0, 255});
        if (liq_image_quantize(image, attr, &result) == LIQ_OK) {
            liq_set_dithering_level(result, dither ? 1.0f : 0.0f);
            size_t count = (size_t)width * height;
            if (liq_write_remapped_image(result, image, pixels, count) == LIQ_OK) {
                *palette = *liq_get_palette(result);
                round_to_dac(palette);
                if (black_first) put_black_first(palette, pixels, count);
                done = true;
            }
            liq_result_destroy(result);
        }
        liq_image_destroy(image);
    }
    if (attr) liq_attr_destroy(attr);
    return done;
}

// A picture that shows as MAX_COLOURS DAC colours or fewer (black first
// among them when black_first) keeps them all, each pixel the entry of its
// own: no quantizing, nothing dithered. The entries are found through a
// table over the DAC's colours; false as soon as one more turns up.
static bool own_colours(const uint8_t *rgba, size_t count, bool black_first, uint8_t *pixels,
                        liq_palette *palette) {
    int16_t *entries = (int16_t *)malloc(DAC_COLOURS * sizeof *entries);
    if (!entries) return false;
    memset(entries, -1, DAC_COLOURS * sizeof *entries);
    palette->count = 0;
    bool kept = true;
    for (size_t i = black_first ? 0 : 1; kept && i <= count; i++) {
        // Entry 0 is black when asked for (i 0), then the pixels' colours.
        const uint8_t *p = i ? rgba + (i - 1) * 4 : (const uint8_t *)"\0\0\0";
        int level[3], key = 0;
        for (int k = 0; k < 3; k++) {
            level[k] = (p[k] * DAC_MAX + 127) / 255;
            key = key << DAC_BITS | level[k];
        }
        if (entries[key] < 0 && palette->count < MAX_COLOURS) {
            entries[key] = (int16_t)palette->count;
            uint8_t *c = &palette->entries[palette->count++].r;
            for (int k = 0; k < 3; k++)
                c[k] =
                    (uint8_t)(level[k] << DAC_LOST_BITS | level[k] >> (DAC_BITS - DAC_LOST_BITS));
            c[3] = 255;
        }
        kept = entries[key] >= 0;
        if (i && kept) pixels[i - 1] = (uint8_t)entries[key];
    }
    free(entries);
    return kept;
}

// The smallest power of two that holds count colours, at least 2 (GIF).
static int table_size(int count) {
    int size = 2;
    while (size < count)
        size *= 2;
    return size;
}

static bool encode_gif(const uint8_t *pixels, int width, int height, const liq_palette *palette,
                       FILE *out) {
    int error = 0;
    GifFileType *gif = EGifOpen(out, write_to_file, &error);
    if (!gif) return false;
    ColorMapObject *map = GifMakeMapObject(table_size((int)palette->count), 0);
    bool written = map != 0;
    for (unsigned i = 0; written && i < palette->count; i++) {
        map->Colors[i].Red = palette->entries[i].r;
        map->Colors[i].Green = palette->entries[i].g;
        map->Colors[i].Blue = palette->entries[i].b;
    }
    written = written && EGifPutScreenDesc(gif, width, height, GIF_COLOUR_BITS, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, 0) == GIF_OK;
    for (int y = 0; written && y < height; y++)
        written = EGifPutLine(gif, (GifPixelType *)pixels + (size_t)y * width, width) == GIF_OK;
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && written;
}

int write_picture_gif(const uint8_t *rgba, int width, int height, bool dither, bool black_first,
                      FILE *out) {
    uint8_t *pixels = (uint8_t *)malloc((size_t)width * height);
    liq_palette palette;
    int colours = 0;
    size_t count = (size_t)width * height;
    bool chosen =
        pixels && (own_colours(rgba, count, black_first, pixels, &palette) ||
                   choose_palette(rgba, width, height, dither, black_first, pixels, &palette));
    if (chosen && encode_gif(pixels, width, height, &palette, out)) colours = (int)palette.count;
    free(pixels);
    return colours;
}
