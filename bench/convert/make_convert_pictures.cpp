// The conversion benchmark's pictures, drawn from seeded formulas: smooth
// photographic-like scenes, grain and noise, and drawings with hard edges,
// 1600x1200 PNGs; and JPEGs of 4000x3000 and 8000x8000 for speed and memory.
//   make_convert_pictures FOLDER
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

enum { WIDTH = 1600, HEIGHT = 1200 };

typedef void (*painter)(double u, double v, unsigned *seed, double param, double rgb[3]);

static double noise(unsigned *seed) {
    *seed = *seed * 1103515245u + 12345u;
    return ((*seed >> 8) & 0xffff) / 65535.0;
}

static void sky(double u, double v, unsigned *, double p, double c[3]) {
    double hill = 0.6 + 0.1 * sin(u * 9 + p) + 0.05 * sin(u * 23 + 2 * p);
    if (v < hill)
        c[0] = 0.3 + 0.5 * v, c[1] = 0.5 + 0.4 * v, c[2] = 0.95 - 0.2 * v;
    else
        c[0] = 0.2 + 0.2 * (v - hill), c[1] = 0.45 - 0.2 * (v - hill), c[2] = 0.15;
    double sun = hypot(u - 0.7, v - 0.25);
    if (sun < 0.08) c[0] = 1, c[1] = 0.9, c[2] = 0.6;
}

static void plasma(double u, double v, unsigned *, double p, double c[3]) {
    double a = sin(u * 7 * p + v * 3) + sin(hypot(u - 0.5, v - 0.4) * 14 * p) + sin(v * 9 - u * 5);
    c[0] = 0.5 + 0.5 * sin(a * 1.3), c[1] = 0.5 + 0.5 * sin(a * 1.7 + 2),
    c[2] = 0.5 + 0.5 * sin(a + 4);
}

static void grain(double u, double v, unsigned *seed, double p, double c[3]) {
    sky(u, v, seed, p, c);
    for (int k = 0; k < 3; k++)
        c[k] += (noise(seed) - 0.5) * 0.12;
}

static void colour_noise(double, double, unsigned *seed, double p, double c[3]) {
    for (int k = 0; k < 3; k++)
        c[k] = noise(seed) * p;
}

static void portrait(double u, double v, unsigned *seed, double p, double c[3]) {
    double face = hypot((u - 0.5) * 1.3, v - 0.45);
    double light = 0.75 + 0.25 * cos(face * 6 + p);
    if (face < 0.3)
        c[0] = 0.93 * light, c[1] = 0.72 * light, c[2] = 0.6 * light;
    else
        c[0] = 0.25 + 0.3 * u, c[1] = 0.3 + 0.2 * v, c[2] = 0.35 + 0.1 * sin(u * 8);
    for (int k = 0; k < 3; k++)
        c[k] += (noise(seed) - 0.5) * 0.03;
}

static void drawing(double u, double v, unsigned *, double p, double c[3]) {
    c[0] = c[1] = c[2] = 0.97;
    for (int i = 0; i < 12; i++) {
        double cx = 0.1 + 0.08 * i, cy = 0.5 + 0.3 * sin(i * p), r = 0.04 + 0.01 * (i % 4);
        double d = fabs(hypot(u - cx, (v - cy) * 0.75) - r);
        if (d < 0.004) c[0] = 0.1 * (i % 3), c[1] = 0.2, c[2] = 0.6 - 0.05 * i;
    }
    if (fmod(u * 20 + v * 10 * p, 1.0) < 0.03) c[0] = 0.8, c[1] = 0.1, c[2] = 0.1;
}

static void bands(double u, double v, unsigned *, double p, double c[3]) {
    int band = (int)(u * 8 * p) + (int)(v * 6);
    static const double colours[6][3] = {{0.9, 0.1, 0.1},   {0.1, 0.7, 0.2}, {0.1, 0.2, 0.9},
                                         {0.95, 0.85, 0.1}, {0.5, 0.1, 0.6}, {0.05, 0.05, 0.05}};
    memcpy(c, colours[band % 6], sizeof colours[0]);
    double shade = 0.6 + 0.4 * v;
    for (int k = 0; k < 3; k++)
        c[k] *= shade;
}

static void radial(double u, double v, unsigned *, double p, double c[3]) {
    double r = hypot(u - 0.5, v - 0.5), a = atan2(v - 0.5, u - 0.5);
    c[0] = 0.5 + 0.5 * cos(a * p), c[1] = 0.5 + 0.5 * cos(a * p + 2.1),
    c[2] = 0.5 + 0.5 * cos(a * p + 4.2);
    for (int k = 0; k < 3; k++)
        c[k] *= 1 - r;
}

static const struct {
    const char *name;
    painter paint;
    double param;
} pictures[] = {
    {"sky1", sky, 0},
    {"sky2", sky, 2},
    {"sky3", sky, 4},
    {"plasma1", plasma, 0.7},
    {"plasma2", plasma, 1.3},
    {"plasma3", plasma, 2.1},
    {"grain1", grain, 1},
    {"grain2", grain, 3},
    {"noise1", colour_noise, 1},
    {"noise2", colour_noise, 0.5},
    {"portrait1", portrait, 0},
    {"portrait2", portrait, 2},
    {"portrait3", portrait, 5},
    {"drawing1", drawing, 1},
    {"drawing2", drawing, 2.5},
    {"drawing3", drawing, 4},
    {"bands1", bands, 1},
    {"bands2", bands, 2.5},
    {"radial1", radial, 3},
    {"radial2", radial, 7},
    {"radial3", radial, 12},
};

static void paint_rows(painter paint, double param, int w, int h, int y0, int rows, unsigned *seed,
                       unsigned char *out) {
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < w; x++) {
            double c[3];
            paint((x + 0.5) / w, (y0 + y + 0.5) / h, seed, param, c);
            for (int k = 0; k < 3; k++)
                out[(y * w + x) * 3 + k] = (unsigned char)lrint(255 * fmin(1, fmax(0, c[k])));
        }
}

static void write_png(const char *path, painter paint, double param) {
    unsigned char *pixels = (unsigned char *)malloc(WIDTH * HEIGHT * 3);
    unsigned seed = 12345;
    paint_rows(paint, param, WIDTH, HEIGHT, 0, HEIGHT, &seed, pixels);
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = WIDTH, image.height = HEIGHT, image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, path, 0, pixels, 0, 0);
    free(pixels);
}

// A JPEG written a row at a time, so that 8000x8000 needs no large memory.
static void write_jpeg(const char *path, int w, int h) {
    FILE *file = fopen(path, "wb");
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = w, jpeg.image_height = h, jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 90, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    unsigned char *row = (unsigned char *)malloc(w * 3);
    unsigned seed = 777;
    for (int y = 0; y < h; y++) {
        paint_rows(grain, 2, w, h, y, 1, &seed, row);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    fclose(file);
    free(row);
}

int main(int argc, char **argv) {
    if (argc != 2) return fprintf(stderr, "usage: make_convert_pictures FOLDER\n"), 2;
    char path[512];
    for (const auto &p : pictures) {
        snprintf(path, sizeof path, "%s/%s.png", argv[1], p.name);
        write_png(path, p.paint, p.param);
    }
    snprintf(path, sizeof path, "%s/photo4000.jpg", argv[1]);
    write_jpeg(path, 4000, 3000);
    snprintf(path, sizeof path, "%s/photo8000.jpg", argv[1]);
    write_jpeg(path, 8000, 8000);
    return 0;
}
