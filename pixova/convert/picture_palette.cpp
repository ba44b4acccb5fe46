// Choosing at most 256 colours for what the VGA DAC shows (6 bits a
// channel) and mapping a picture's pixels to them:
// - the pixels are counted in a histogram over the DAC's 262,144 colours
//   (finer than the DAC shows serves nothing), each cell keeping the sum of
//   its pixels' exact colours;
// - the palette comes from splitting the occupied cells: the box of largest
//   squared error is cut across its widest channel where the two halves'
//   errors sum least, until there are 256 boxes; a few k-means passes over
//   the cells then move each colour to the mean of the cells nearest it;
// - each colour is put at its DAC level, and the pixels are mapped through
//   a table over the DAC's colours filled as colours are met; dithering
//   (Floyd-Steinberg, serpentine, against the colours the DAC shows) only
//   inside the plateaus of one colour that the plain mapping leaves, where
//   a gradient would show as bands. Dithering everywhere measured far
//   worse: it turns flat and detailed parts into noise.
// Distances are plain sRGB ones, as the screen's values are compared.
#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "convert.h"

enum {
    DAC_BITS = 6,
    DAC_MAX = (1 << DAC_BITS) - 1,
    DAC_COLOURS = 1 << (3 * DAC_BITS),  // 262,144
    KMEANS_PASSES = 2,                  // a third changed SSIM by 0.0001 or less on photographs
    UNKNOWN = -1,
};

// Error diffusion passes on a pixel's error beyond half a DAC step (the
// DAC's own rounding, which no palette removes), at most DITHER_LIMIT of
// it per channel (a larger error, at an edge, would smear across it).
static const float DITHER_DEAD = 2;
static const float DITHER_LIMIT = 16;

// The 8-bit value the DAC shows for a level, as the program writes and
// the screen reads it (level << 2 with the top bits repeated below).
static uint8_t dac_value(int level) { return (uint8_t)(level << 2 | level >> (DAC_BITS - 2)); }

// The DAC level nearest to an 8-bit value.
static int dac_level(int value) { return (value * DAC_MAX + 127) / 255; }

static int dac_key(const uint8_t *levels) {
    return levels[0] << (2 * DAC_BITS) | levels[1] << DAC_BITS | levels[2];
}

// An occupied cell of the histogram: its pixels' mean colour and count.
struct cell {
    float colour[3];
    float weight;
};

// A box of cells (a range of the cell list) with the sums its squared
// error comes from.
struct box {
    int begin, end;
    double weight, sum[3], squares[3];
};

static double box_error(const box *b) {
    double error = 0;
    for (int c = 0; c < 3; c++)
        error += b->squares[c] - b->sum[c] * b->sum[c] / b->weight;
    return error;
}

// The colour list's nearest-colour search: colours sorted along the grey
// axis, the search walking out from the query's place until the distance
// along that axis alone exceeds the best distance found (a photograph's
// colours spread along grey more than along any one channel).
struct finder {
    int count;
    float colour[MAX_PALETTE][3];
    float along[MAX_PALETTE];  // each colour's place on the grey axis
    uint8_t entry[MAX_PALETTE];
};

// A colour's place on the grey axis (the unit vector (1, 1, 1) / sqrt 3).
static float along_grey(const float *c) { return (c[0] + c[1] + c[2]) * 0.57735027f; }

static void finder_build(finder *f, const float (*colours)[3], int count) {
    uint8_t order[MAX_PALETTE];
    for (int i = 0; i < count; i++)
        order[i] = (uint8_t)i;
    // Ties go by entry, so that the search finds the same entry on every
    // machine and on the page.
    float along[MAX_PALETTE];
    for (int i = 0; i < count; i++)
        along[i] = along_grey(colours[i]);
    std::sort(order, order + count, [&](uint8_t a, uint8_t b) {
        return along[a] < along[b] || (along[a] == along[b] && a < b);
    });
    f->count = count;
    for (int i = 0; i < count; i++) {
        memcpy(f->colour[i], colours[order[i]], sizeof f->colour[i]);
        f->along[i] = along[order[i]];
        f->entry[i] = order[i];
    }
}

static float distance(const float *a, const float *b) {
    float r = a[0] - b[0], g = a[1] - b[1], bl = a[2] - b[2];
    return r * r + g * g + bl * bl;
}

static int finder_nearest(const finder *f, const float *q) {
    float place = along_grey(q);
    int low = 0, high = f->count;
    while (low < high) {
        int middle = (low + high) / 2;
        if (f->along[middle] < place)
            low = middle + 1;
        else
            high = middle;
    }
    int best = low < f->count ? low : f->count - 1;
    float best_distance = distance(f->colour[best], q);
    for (int i = low; i < f->count; i++) {
        float apart = f->along[i] - place;
        if (apart * apart >= best_distance) break;
        float d = distance(f->colour[i], q);
        if (d < best_distance) best_distance = d, best = i;
    }
    for (int i = low - 1; i >= 0; i--) {
        float apart = place - f->along[i];
        if (apart * apart >= best_distance) break;
        float d = distance(f->colour[i], q);
        if (d < best_distance) best_distance = d, best = i;
    }
    return f->entry[best];
}

// The histogram's occupied cells, with their mean colours; 0 when memory
// runs short. *count is set to the number of cells.
static cell *count_cells(const uint8_t *rgba, size_t pixels, int *count) {
    uint32_t(*sums)[4] = (uint32_t(*)[4])calloc(DAC_COLOURS, sizeof *sums);
    if (!sums) return 0;
    for (size_t i = 0; i < pixels; i++, rgba += 4) {
        // The cell is the colour as the DAC shows it: each component
        // shifted right by 2.
        uint8_t levels[3] = {(uint8_t)(rgba[0] >> 2), (uint8_t)(rgba[1] >> 2),
                             (uint8_t)(rgba[2] >> 2)};
        uint32_t *s = sums[dac_key(levels)];
        s[0] += rgba[0], s[1] += rgba[1], s[2] += rgba[2], s[3]++;
    }
    int occupied = 0;
    for (int k = 0; k < DAC_COLOURS; k++)
        occupied += sums[k][3] != 0;
    cell *cells = (cell *)malloc((size_t)(occupied ? occupied : 1) * sizeof(cell));
    if (cells) {
        cell *out = cells;
        for (int k = 0; k < DAC_COLOURS; k++) {
            const uint32_t *s = sums[k];
            if (!s[3]) continue;
            float weight = (float)s[3];
            *out++ = cell{{s[0] / weight, s[1] / weight, s[2] / weight}, weight};
        }
    }
    free(sums);
    *count = occupied;
    return cells;
}

static void box_sums(box *b, const cell *cells) {
    b->weight = 0;
    for (int c = 0; c < 3; c++)
        b->sum[c] = b->squares[c] = 0;
    for (int i = b->begin; i < b->end; i++) {
        const cell *e = &cells[i];
        b->weight += e->weight;
        for (int c = 0; c < 3; c++) {
            double v = e->colour[c] * (double)e->weight;
            b->sum[c] += v;
            b->squares[c] += v * e->colour[c];
        }
    }
}

// A box's cells summed by their DAC level along one channel.
struct level_sums {
    double weight, sum[3], squares[3];
};

static void add_cell(level_sums *s, const cell *e) {
    s->weight += e->weight;
    for (int c = 0; c < 3; c++) {
        double v = e->colour[c] * (double)e->weight;
        s->sum[c] += v;
        s->squares[c] += v * e->colour[c];
    }
}

static double sums_error(const level_sums *s) {
    double error = 0;
    for (int c = 0; c < 3; c++)
        error += s->squares[c] - s->sum[c] * s->sum[c] / s->weight;
    return error;
}

// A cell's DAC level along a channel: its mean lies inside its cell.
static int cell_level(const cell *e, int axis) { return (int)e->colour[axis] >> 2; }

// The level along axis at and below which a box's cells go to its first
// half, where the halves' squared errors sum least; -1 when all its cells
// share one level. Sets the first half's sums.
static int best_cut(const box *b, const cell *cells, int axis, level_sums *first) {
    level_sums levels[DAC_MAX + 1];
    memset(levels, 0, sizeof levels);
    for (int i = b->begin; i < b->end; i++)
        add_cell(&levels[cell_level(&cells[i], axis)], &cells[i]);
    level_sums left, whole = {b->weight,
                              {b->sum[0], b->sum[1], b->sum[2]},
                              {b->squares[0], b->squares[1], b->squares[2]}};
    memset(&left, 0, sizeof left);
    double best = 0;
    int cut = -1;
    for (int level = 0; level < DAC_MAX; level++) {
        if (levels[level].weight == 0) continue;
        left.weight += levels[level].weight;
        level_sums right = whole;
        right.weight -= left.weight;
        for (int c = 0; c < 3; c++) {
            left.sum[c] += levels[level].sum[c];
            left.squares[c] += levels[level].squares[c];
            right.sum[c] -= left.sum[c];
            right.squares[c] -= left.squares[c];
        }
        if (right.weight <= 0) break;
        double error = sums_error(&left) + sums_error(&right);
        if (cut < 0 || error < best) best = error, cut = level, *first = left;
    }
    return cut;
}

// Cuts a box across its channel of largest variance (the next where all
// its cells share a level) at the level where the two halves' squared
// errors sum least; false when it cannot be cut. The cells are sorted
// into the halves by a partition of their own, the same on every machine.
static bool split_box(box *b, box *other, cell *cells) {
    if (b->end - b->begin < 2) return false;
    int axes[3] = {0, 1, 2};
    double variance[3];
    for (int c = 0; c < 3; c++)
        variance[c] = b->squares[c] - b->sum[c] * b->sum[c] / b->weight;
    std::sort(axes, axes + 3, [&](int x, int y) {
        return variance[x] > variance[y] || (variance[x] == variance[y] && x < y);
    });
    level_sums first;
    int axis = 0, cut = -1;
    for (int k = 0; k < 3 && cut < 0; k++)
        cut = best_cut(b, cells, axis = axes[k], &first);
    if (cut < 0) return false;
    int middle = b->begin;
    for (int i = b->begin; i < b->end; i++)
        if (cell_level(&cells[i], axis) <= cut) std::swap(cells[i], cells[middle++]);
    *other = box{middle, b->end, b->weight - first.weight, {0, 0, 0}, {0, 0, 0}};
    for (int c = 0; c < 3; c++) {
        other->sum[c] = b->sum[c] - first.sum[c];
        other->squares[c] = b->squares[c] - first.squares[c];
    }
    *b = box{b->begin,
             middle,
             first.weight,
             {first.sum[0], first.sum[1], first.sum[2]},
             {first.squares[0], first.squares[1], first.squares[2]}};
    return true;
}

// The first palette: boxes split, largest error first, until there are
// wanted of them; returns how many (fewer when the cells run out).
static int split_cells(cell *cells, int count, int wanted, float (*colours)[3]) {
    box *boxes = (box *)malloc((size_t)wanted * sizeof(box));
    double *errors = (double *)malloc((size_t)wanted * sizeof(double));
    if (!boxes || !errors) {
        free(boxes);
        free(errors);
        return 0;
    }
    int made = 1;
    boxes[0] = box{0, count, 0, {0, 0, 0}, {0, 0, 0}};
    box_sums(&boxes[0], cells);
    errors[0] = box_error(&boxes[0]);
    while (made < wanted) {
        int largest = -1;
        for (int i = 0; i < made; i++)
            if (boxes[i].end - boxes[i].begin > 1 && (largest < 0 || errors[i] > errors[largest]))
                largest = i;
        if (largest < 0 || !split_box(&boxes[largest], &boxes[made], cells)) break;
        errors[largest] = box_error(&boxes[largest]);
        errors[made] = box_error(&boxes[made]);
        made++;
    }
    for (int i = 0; i < made; i++)
        for (int c = 0; c < 3; c++)
            colours[i][c] = (float)(boxes[i].sum[c] / boxes[i].weight);
    free(boxes);
    free(errors);
    return made;
}

// K-means passes over the cells: each colour but the fixed ones (the first
// `fixed`) moves to the weighted mean of the cells nearest it.
static void refine(const cell *cells, int count, float (*colours)[3], int colour_count, int fixed) {
    finder f;
    for (int pass = 0; pass < KMEANS_PASSES; pass++) {
        finder_build(&f, colours, colour_count);
        double sums[MAX_PALETTE][4];
        memset(sums, 0, sizeof sums);
        for (int i = 0; i < count; i++) {
            const cell *e = &cells[i];
            double *s = sums[finder_nearest(&f, e->colour)];
            for (int c = 0; c < 3; c++)
                s[c] += e->colour[c] * (double)e->weight;
            s[3] += e->weight;
        }
        for (int j = fixed; j < colour_count; j++)
            if (sums[j][3] > 0)
                for (int c = 0; c < 3; c++)
                    colours[j][c] = (float)(sums[j][c] / sums[j][3]);
    }
}

// The colours put at their DAC levels, repeated ones dropped; the first
// stays first. Returns how many are left.
static int put_at_dac_levels(float (*colours)[3], int count, picture_palette *palette) {
    palette->count = 0;
    for (int i = 0; i < count; i++) {
        uint8_t shown[3];
        for (int c = 0; c < 3; c++) {
            float v = colours[i][c] < 0 ? 0 : colours[i][c] > 255 ? 255 : colours[i][c];
            shown[c] = dac_value(dac_level((int)(v + 0.5f)));
        }
        bool repeated = false;
        for (int j = 0; j < palette->count && !repeated; j++)
            repeated = memcmp(palette->colours[j], shown, 3) == 0;
        if (!repeated) memcpy(palette->colours[palette->count++], shown, 3);
    }
    return palette->count;
}

// The palette's lookup: a table over the DAC's colours, each cell's entry
// found when first met.
struct mapper {
    int16_t *table;
    finder f;
    float colours[MAX_PALETTE][3];
};

static bool mapper_begin(mapper *m, const picture_palette *palette) {
    m->table = (int16_t *)malloc(DAC_COLOURS * sizeof *m->table);
    if (!m->table) return false;
    memset(m->table, UNKNOWN, DAC_COLOURS * sizeof *m->table);
    for (int i = 0; i < palette->count; i++)
        for (int c = 0; c < 3; c++)
            m->colours[i][c] = palette->colours[i][c];
    finder_build(&m->f, m->colours, palette->count);
    return true;
}

static int mapper_entry(mapper *m, const uint8_t *levels) {
    int key = dac_key(levels);
    if (m->table[key] == UNKNOWN) {
        float centre[3] = {(float)dac_value(levels[0]), (float)dac_value(levels[1]),
                           (float)dac_value(levels[2])};
        m->table[key] = (int16_t)finder_nearest(&m->f, centre);
    }
    return m->table[key];
}

// Maps the pixels to the palette, each to the entry of its own DAC colour.
static void map_plain(mapper *m, const uint8_t *rgba, size_t count, uint8_t *pixels) {
    for (size_t i = 0; i < count; i++, rgba += 4) {
        uint8_t levels[3] = {(uint8_t)dac_level(rgba[0]), (uint8_t)dac_level(rgba[1]),
                             (uint8_t)dac_level(rgba[2])};
        pixels[i] = (uint8_t)mapper_entry(m, levels);
    }
}

// Where dithering helps: pixels inside a plateau of one entry in the plain
// mapping (its four neighbours the same), where a gradient would show as
// bands. Elsewhere the picture's own detail already mixes the colours,
// and dithering there adds only noise.
static uint8_t *find_plateaus(const uint8_t *pixels, int width, int height) {
    uint8_t *plateau = (uint8_t *)calloc((size_t)width * height, 1);
    if (!plateau) return 0;
    for (int y = 1; y < height - 1; y++)
        for (int x = 1; x < width - 1; x++) {
            size_t i = (size_t)y * width + x;
            uint8_t e = pixels[i];
            plateau[i] = pixels[i - 1] == e && pixels[i + 1] == e && pixels[i - width] == e &&
                         pixels[i + width] == e;
        }
    return plateau;
}

// Maps the pixels with Floyd-Steinberg error diffusion (serpentine) against
// the colours the DAC shows, diffusing only from pixels of a plateau. False
// when memory runs short.
static bool map_dithered(mapper *m, const uint8_t *rgba, int width, int height,
                         const uint8_t *plateau, uint8_t *pixels) {
    float *errors = (float *)calloc((size_t)(width + 2) * 2 * 3, sizeof(float));
    if (!errors) return false;
    for (int y = 0; y < height; y++) {
        bool backwards = y & 1;
        int step = backwards ? -1 : 1;
        // Error rows with a pixel of margin either side: this row's, the next's.
        float *here = errors + (size_t)(y & 1) * (width + 2) * 3 + 3;
        float *next = errors + (size_t)(~y & 1) * (width + 2) * 3 + 3;
        memset(next - 3, 0, (size_t)(width + 2) * 3 * sizeof(float));
        for (int i = 0; i < width; i++) {
            int x = backwards ? width - 1 - i : i;
            size_t at = (size_t)y * width + x;
            const uint8_t *p = rgba + at * 4;
            float want[3];
            uint8_t levels[3];
            for (int c = 0; c < 3; c++) {
                float v = p[c] + here[x * 3 + c];
                want[c] = v < 0 ? 0 : v > 255 ? 255 : v;
                levels[c] = (uint8_t)dac_level((int)(want[c] + 0.5f));
            }
            int entry = mapper_entry(m, levels);
            pixels[at] = (uint8_t)entry;
            if (!plateau[at]) continue;
            for (int c = 0; c < 3; c++) {
                float e = want[c] - m->colours[entry][c];
                e = e > DITHER_DEAD ? e - DITHER_DEAD : e < -DITHER_DEAD ? e + DITHER_DEAD : 0;
                e = e < -DITHER_LIMIT ? -DITHER_LIMIT : e > DITHER_LIMIT ? DITHER_LIMIT : e;
                here[(x + step) * 3 + c] += e * (7.0f / 16);
                next[(x - step) * 3 + c] += e * (3.0f / 16);
                next[x * 3 + c] += e * (5.0f / 16);
                next[(x + step) * 3 + c] += e * (1.0f / 16);
            }
        }
    }
    free(errors);
    return true;
}

// Maps the pixels to the palette, dithered in the plain mapping's plateaus
// when dither is set. False when memory runs short.
static bool map_pixels(const uint8_t *rgba, int width, int height, bool dither,
                       const picture_palette *palette, uint8_t *pixels) {
    mapper m;
    if (!mapper_begin(&m, palette)) return false;
    map_plain(&m, rgba, (size_t)width * height, pixels);
    bool done = true;
    if (dither) {
        uint8_t *plateau = find_plateaus(pixels, width, height);
        done = plateau && map_dithered(&m, rgba, width, height, plateau, pixels);
        free(plateau);
    }
    free(m.table);
    return done;
}

// A picture that shows as MAX_PALETTE DAC colours or fewer (black first
// among them when black_first) keeps them all, each pixel the entry of its
// own: nothing to choose, nothing dithered. The entries are found through
// a table over the DAC's colours; false as soon as one more turns up.
static bool own_colours(const uint8_t *rgba, size_t count, bool black_first, uint8_t *pixels,
                        picture_palette *palette) {
    int16_t *entries = (int16_t *)malloc(DAC_COLOURS * sizeof *entries);
    if (!entries) return false;
    memset(entries, UNKNOWN, DAC_COLOURS * sizeof *entries);
    palette->count = 0;
    bool kept = true;
    for (size_t i = black_first ? 0 : 1; kept && i <= count; i++) {
        // Entry 0 is black when asked for (i 0), then the pixels' colours.
        const uint8_t *p = i ? rgba + (i - 1) * 4 : (const uint8_t *)"\0\0\0";
        uint8_t levels[3];
        for (int c = 0; c < 3; c++)
            levels[c] = (uint8_t)dac_level(p[c]);
        int key = dac_key(levels);
        if (entries[key] == UNKNOWN && palette->count < MAX_PALETTE) {
            entries[key] = (int16_t)palette->count;
            for (int c = 0; c < 3; c++)
                palette->colours[palette->count][c] = dac_value(levels[c]);
            palette->count++;
        }
        kept = entries[key] != UNKNOWN;
        if (i && kept) pixels[i - 1] = (uint8_t)entries[key];
    }
    free(entries);
    return kept;
}

int quantize_picture(const uint8_t *rgba, int width, int height, bool dither, bool black_first,
                     uint8_t *pixels, picture_palette *palette) {
    if (own_colours(rgba, (size_t)width * height, black_first, pixels, palette))
        return palette->count;
    int count = 0;
    cell *cells = count_cells(rgba, (size_t)width * height, &count);
    if (!cells) return 0;
    float colours[MAX_PALETTE][3];
    int fixed = black_first ? 1 : 0;
    if (black_first) colours[0][0] = colours[0][1] = colours[0][2] = 0;
    int made = split_cells(cells, count, MAX_PALETTE - fixed, colours + fixed) + fixed;
    if (made > fixed) refine(cells, count, colours, made, fixed);
    free(cells);
    if (made == fixed) return 0;
    put_at_dac_levels(colours, made, palette);
    return map_pixels(rgba, width, height, dither, palette, pixels) ? palette->count : 0;
}
