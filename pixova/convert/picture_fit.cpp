// Fitting a picture to its screen size: Lanczos resampling (three lobes) in
// linear light, one side after the other. Colours are mixed as light (sRGB
// decoded to linear); alpha composes them over black first, in sRGB as
// viewers compose it. Rows may
// arrive in any order: each adds its weighted share to the output rows whose
// kernel reaches it, so only the output is held. A picture more than four
// times its fitted size is first averaged in blocks of whole pixels down to
// at least twice that size (as a JPEG is decoded at M/8), so the kernel's
// work follows the output and each input pixel costs one addition.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "convert.h"

enum {
    CHANNELS = 3,
    LOBES = 3,
    LINEAR_STEPS = 4096,  // linear light back to sRGB through a table this fine
    BLOCK_MARGIN = 2,     // blocks keep the picture at least twice its fitted size
};

// A pixel in linear light: its three channels and one unused, so that the
// compiler sums all of them in one vector operation (each lane is rounded
// as a lone float would be, so the result is the same as channel by
// channel).
typedef float light __attribute__((vector_size(4 * sizeof(float)), aligned(sizeof(float))));

// The span of input pixels one output pixel covers, with each one's weight.
struct span {
    int first, count;
    float *weights;
};

static struct {
    int in_width, in_height, out_width, out_height;
    light *output;                    // out_width x out_height
    light *row;                       // one input row
    light *hrow;                      // that row averaged across
    int source_width, source_height;  // the picture's own size
    int block_x, block_y;             // its pixels a block averages, across and down
    light *block;                     // the block row being summed
    int block_row, block_rows;        // its index (-1 none), rows summed so far
    span *columns;                    // per output column
    span *rows;                       // per output row
    float *column_weights, *row_weights;
    float scale_y;  // input rows per output row
    int reach;      // output rows an input row can reach, either side
} fit;

static float to_linear[256];
static uint8_t to_srgb[LINEAR_STEPS + 1];

static float srgb_decode(float c) {
    return c <= 0.04045f ? c / 12.92f : powf((c + 0.055f) / 1.055f, 2.4f);
}

static float srgb_encode(float l) {
    return l <= 0.0031308f ? l * 12.92f : 1.055f * powf(l, 1 / 2.4f) - 0.055f;
}

static void build_tables() {
    if (to_linear[255] != 0) return;
    for (int i = 0; i < 256; i++)
        to_linear[i] = srgb_decode(i / 255.0f);
    for (int i = 0; i <= LINEAR_STEPS; i++)
        to_srgb[i] = (uint8_t)lrintf(srgb_encode((float)i / LINEAR_STEPS) * 255);
}

// Lanczos with three lobes: sinc(x) sinc(x/3) within |x| < 3.
static double lanczos(double x) {
    if (x == 0) return 1;
    if (x <= -LOBES || x >= LOBES) return 0;
    double px = M_PI * x;
    return LOBES * sin(px) * sin(px / LOBES) / (px * px);
}

// The inputs output pixel j draws on: the kernel centred on j's centre in
// input coordinates, widened by the scale when reducing, its weights
// summing to 1 (so the edges renormalize instead of darkening).
static void make_span(int j, double scale, int in_size, int most, span *s) {
    if (scale == 1) {  // kept at its size: the kernel is 0 at whole pixels
        s->first = j, s->count = 1, s->weights[0] = 1;
        return;
    }
    double centre = (j + 0.5) * scale, width = scale > 1 ? scale : 1, support = LOBES * width;
    int first = (int)floor(centre - support), last = (int)ceil(centre + support);
    if (first < 0) first = 0;
    if (last > in_size - 1) last = in_size - 1;
    if (last - first + 1 > most) last = first + most - 1;
    double sum = 0;
    for (int i = first; i <= last; i++)
        sum += s->weights[i - first] = (float)lanczos((i + 0.5 - centre) / width);
    for (int i = first; i <= last; i++)
        s->weights[i - first] = (float)(s->weights[i - first] / sum);
    s->first = first;
    s->count = last - first + 1;
}

// Spans for every output pixel of a side, their weights in one block.
static span *make_spans(int out_size, int in_size, float **weights) {
    double scale = (double)in_size / out_size;
    int most = (int)ceil(2 * LOBES * (scale > 1 ? scale : 1)) + 2;
    span *spans = (span *)malloc((size_t)out_size * sizeof(span));
    *weights = (float *)malloc((size_t)out_size * most * sizeof(float));
    if (!spans || !*weights) return spans;
    for (int j = 0; j < out_size; j++) {
        spans[j].weights = *weights + (size_t)j * most;
        make_span(j, scale, in_size, most, &spans[j]);
    }
    return spans;
}

void fit_abandon() {
    free(fit.output);
    free(fit.row);
    free(fit.hrow);
    free(fit.block);
    free(fit.columns);
    free(fit.rows);
    free(fit.column_weights);
    free(fit.row_weights);
    memset(&fit, 0, sizeof fit);
}

// The pixels a block averages along a side: as many as keep the averaged
// picture at least DECODE_MARGIN times its fitted size.
static int block_size(int in_size, int out_size) {
    int size = in_size / (BLOCK_MARGIN * out_size);
    return size > 1 ? size : 1;
}

bool fit_begin(int in_width, int in_height, int out_width, int out_height) {
    build_tables();
    fit_abandon();
    fit.block_x = block_size(in_width, out_width);
    fit.block_y = block_size(in_height, out_height);
    fit.block_row = -1;
    fit.source_width = in_width;
    fit.source_height = in_height;
    in_width = (in_width + fit.block_x - 1) / fit.block_x;
    in_height = (in_height + fit.block_y - 1) / fit.block_y;
    fit.in_width = in_width;
    fit.in_height = in_height;
    fit.out_width = out_width;
    fit.out_height = out_height;
    fit.scale_y = (float)in_height / out_height;
    fit.reach = (int)ceil(LOBES * (fit.scale_y > 1 ? 1 : 1 / fit.scale_y)) + 2;
    fit.output = (light *)calloc((size_t)out_width * out_height, sizeof(light));
    fit.row = (light *)calloc((size_t)in_width, sizeof(light));
    fit.hrow = (light *)malloc((size_t)out_width * sizeof(light));
    fit.block = (light *)calloc((size_t)in_width, sizeof(light));
    fit.columns = make_spans(out_width, in_width, &fit.column_weights);
    fit.rows = make_spans(out_height, in_height, &fit.row_weights);
    if (!fit.output || !fit.row || !fit.hrow || !fit.block || !fit.columns || !fit.rows ||
        !fit.column_weights || !fit.row_weights) {
        fit_abandon();
        return false;
    }
    return true;
}

// A component over black as viewers compose it: in 8-bit sRGB, so that a
// half-transparent white shows as sRGB 128, not as half its light (which
// would look far brighter).
static uint8_t over_black(uint8_t component, uint8_t alpha) {
    return (uint8_t)((component * alpha + 127) / 255);
}

// A row (of blocks) in linear light, resampled across to the output width,
// then added to each output row whose kernel reaches it.
static void resample_row(int y) {
    for (int x = 0; x < fit.out_width; x++) {
        const span *s = &fit.columns[x];
        light sum = {0, 0, 0, 0};
        const light *in = fit.row + s->first;
        for (int k = 0; k < s->count; k++)
            sum += s->weights[k] * in[k];
        fit.hrow[x] = sum;
    }
    int nearest = (int)(y / fit.scale_y);
    for (int j = nearest - fit.reach; j <= nearest + fit.reach; j++) {
        if (j < 0 || j >= fit.out_height) continue;
        const span *s = &fit.rows[j];
        if (y < s->first || y >= s->first + s->count) continue;
        float share = s->weights[y - s->first];
        light *out = fit.output + (size_t)j * fit.out_width;
        for (int x = 0; x < fit.out_width; x++)
            out[x] += share * fit.hrow[x];
    }
}

// An input pixel over black in linear light.
static light linear_pixel(const uint8_t *p) {
    uint8_t a = p[3];
    if (a == 255) return light{to_linear[p[0]], to_linear[p[1]], to_linear[p[2]], 0};
    return light{to_linear[over_black(p[0], a)], to_linear[over_black(p[1], a)],
                 to_linear[over_black(p[2], a)], 0};
}

// Pixels of a block along a side: block_size of them, fewer in the last.
static int block_count(int index, int block_size, int size) {
    int left = size - index * block_size;
    return left < block_size ? left : block_size;
}

// The block row summed so far, averaged and resampled; its sums cleared.
static void finish_block_row() {
    if (fit.block_row < 0) return;
    for (int x = 0; x < fit.in_width; x++) {
        int pixels = block_count(x, fit.block_x, fit.source_width) * fit.block_rows;
        fit.row[x] = fit.block[x] * (1.0f / (float)pixels);
        fit.block[x] = light{0, 0, 0, 0};
    }
    resample_row(fit.block_row);
    fit.block_row = -1;
    fit.block_rows = 0;
}

// An input row over black in linear light, added to its block row, which
// is resampled once all its rows are in (rows come in order, either way;
// a row of another block row resamples what there is).
void fit_row(int y, const uint8_t *rgba) {
    int row = y / fit.block_y;
    if (y < 0 || row >= fit.in_height) return;
    if (row != fit.block_row) finish_block_row();
    fit.block_row = row;
    light *block = fit.block;
    for (int x = 0; x < fit.source_width; block++) {
        int end = x + block_count(0, fit.block_x, fit.source_width - x);
        light sum = {0, 0, 0, 0};
        for (; x < end; x++, rgba += 4)
            sum += linear_pixel(rgba);
        *block += sum;
    }
    if (++fit.block_rows == block_count(row, fit.block_y, fit.source_height)) finish_block_row();
}

// Where the stored pixel (x, y) of a w x h picture lands upright, by the
// eight EXIF orientations (mirrors and quarter turns).
static void upright_position(int orientation, int x, int y, int w, int h, int *ux, int *uy) {
    switch (orientation) {
    case 2: *ux = w - 1 - x, *uy = y; break;
    case 3: *ux = w - 1 - x, *uy = h - 1 - y; break;
    case 4: *ux = x, *uy = h - 1 - y; break;
    case 5: *ux = y, *uy = x; break;
    case 6: *ux = h - 1 - y, *uy = x; break;
    case 7: *ux = h - 1 - y, *uy = w - 1 - x; break;
    case 8: *ux = y, *uy = w - 1 - x; break;
    default: *ux = x, *uy = y; break;
    }
}

static uint8_t encode(float linear) {
    if (!(linear > 0)) return 0;
    if (linear >= 1) return 255;
    return to_srgb[(int)lrintf(linear * LINEAR_STEPS)];
}

uint8_t *fit_finish(int orientation, int *width, int *height) {
    finish_block_row();
    int w = fit.out_width, h = fit.out_height;
    bool swaps = orientation_swaps(orientation);
    *width = swaps ? h : w;
    *height = swaps ? w : h;
    uint8_t *rgba = (uint8_t *)malloc((size_t)w * h * 4);
    if (rgba) {
        const light *in = fit.output;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++, in++) {
                int ux, uy;
                upright_position(orientation, x, y, w, h, &ux, &uy);
                uint8_t *out = rgba + ((size_t)uy * *width + ux) * 4;
                for (int c = 0; c < CHANNELS; c++)
                    out[c] = encode((*in)[c]);
                out[3] = 255;
            }
    }
    fit_abandon();
    return rgba;
}
