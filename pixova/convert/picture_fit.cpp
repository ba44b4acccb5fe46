// Fitting a picture to its screen size: area averaging in linear light.
// Every output pixel is the mean of the input area it covers, each input
// pixel weighted by the part of it inside; colours are averaged as light
// (sRGB decoded to linear), and alpha composes them over black first.
// Rows may arrive in any order: each adds its share to the output rows it
// overlaps, so only the output is held.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "convert.h"

enum {
    CHANNELS = 3,
    LINEAR_STEPS = 4096,  // linear light back to sRGB through a table this fine
};

// The span of input pixels one output pixel covers, with each one's weight.
struct span {
    int first, count;
    float *weights;
};

static struct {
    int in_width, in_height, out_width, out_height;
    float *output;   // out_width x out_height x 3, linear light
    float *row;      // one input row, linear light
    float *hrow;     // that row averaged across
    span *columns;   // per output column
    float *weights;  // the columns' weights
    float scale_y;   // input rows per output row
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

// Output pixel j covers input [j*scale, (j+1)*scale); an input pixel i
// weighs its overlap with that, over scale, so the weights sum to 1.
static int overlaps(int j, float scale, int in_size, int *first, float *weights) {
    double start = j * (double)scale, end = (j + 1) * (double)scale;
    int i0 = (int)floor(start), i1 = (int)ceil(end);
    if (i1 > in_size) i1 = in_size;
    if (i1 <= i0) i1 = i0 + 1;
    *first = i0;
    for (int i = i0; i < i1; i++) {
        double lo = i > start ? i : start, hi = i + 1 < end ? i + 1 : end;
        weights[i - i0] = (float)((hi > lo ? hi - lo : 0) / scale);
    }
    return i1 - i0;
}

void fit_abandon() {
    free(fit.output);
    free(fit.row);
    free(fit.hrow);
    free(fit.columns);
    free(fit.weights);
    memset(&fit, 0, sizeof fit);
}

bool fit_begin(int in_width, int in_height, int out_width, int out_height) {
    build_tables();
    fit_abandon();
    fit.in_width = in_width;
    fit.in_height = in_height;
    fit.out_width = out_width;
    fit.out_height = out_height;
    fit.scale_y = (float)in_height / out_height;
    float scale_x = (float)in_width / out_width;
    int most = (int)ceil(scale_x) + 2;
    fit.output = (float *)calloc((size_t)out_width * out_height, CHANNELS * sizeof(float));
    fit.row = (float *)malloc((size_t)in_width * CHANNELS * sizeof(float));
    fit.hrow = (float *)malloc((size_t)out_width * CHANNELS * sizeof(float));
    fit.columns = (span *)malloc((size_t)out_width * sizeof(span));
    fit.weights = (float *)malloc((size_t)out_width * most * sizeof(float));
    if (!fit.output || !fit.row || !fit.hrow || !fit.columns || !fit.weights) {
        fit_abandon();
        return false;
    }
    for (int x = 0; x < out_width; x++) {
        span *s = &fit.columns[x];
        s->weights = fit.weights + (size_t)x * most;
        s->count = overlaps(x, scale_x, in_width, &s->first, s->weights);
    }
    return true;
}

// An input row to linear light over black, averaged across to the output
// width, then added to each output row it overlaps by its share.
void fit_row(int y, const uint8_t *rgba) {
    if (y < 0 || y >= fit.in_height) return;
    for (int x = 0; x < fit.in_width; x++, rgba += 4) {
        float alpha = rgba[3] / 255.0f;
        for (int c = 0; c < CHANNELS; c++)
            fit.row[x * CHANNELS + c] = to_linear[rgba[c]] * alpha;
    }
    for (int x = 0; x < fit.out_width; x++) {
        const span *s = &fit.columns[x];
        float sum[CHANNELS] = {0, 0, 0};
        const float *in = fit.row + (size_t)s->first * CHANNELS;
        for (int k = 0; k < s->count; k++, in += CHANNELS)
            for (int c = 0; c < CHANNELS; c++)
                sum[c] += s->weights[k] * in[c];
        memcpy(fit.hrow + (size_t)x * CHANNELS, sum, sizeof sum);
    }
    double top = y / (double)fit.scale_y, bottom = (y + 1) / (double)fit.scale_y;
    for (int j = (int)floor(top); j < bottom && j < fit.out_height; j++) {
        double lo = j > top ? j : top, hi = j + 1 < bottom ? j + 1 : bottom;
        float share = (float)(hi - lo);
        if (share <= 0) continue;
        float *out = fit.output + (size_t)j * fit.out_width * CHANNELS;
        for (int i = 0; i < fit.out_width * CHANNELS; i++)
            out[i] += share * fit.hrow[i];
    }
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
    int w = fit.out_width, h = fit.out_height;
    bool swaps = orientation_swaps(orientation);
    *width = swaps ? h : w;
    *height = swaps ? w : h;
    uint8_t *rgba = (uint8_t *)malloc((size_t)w * h * 4);
    if (rgba) {
        const float *in = fit.output;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++, in += CHANNELS) {
                int ux, uy;
                upright_position(orientation, x, y, w, h, &ux, &uy);
                uint8_t *out = rgba + ((size_t)uy * *width + ux) * 4;
                for (int c = 0; c < CHANNELS; c++)
                    out[c] = encode(in[c]);
                out[3] = 255;
            }
    }
    fit_abandon();
    return rgba;
}
