// Test pictures for the maker's conversion, drawn here, and the check of a
// produced program's screen against the scene it should show.
//   make_test_pictures write FOLDER   the scene in every format the maker
//                                     reads, and a circle
//   make_test_pictures seeds FOLDER   the scene small (24x18) in every
//                                     format and in the variants of each the
//                                     readers tell apart (interlaced PNG,
//                                     BMPs of every depth), for fuzzing
//   make_test_pictures check SNAPSHOT.png SCENE PIXEL_ASPECT
//                                     the picture found on the screen (its
//                                     box of non-black pixels) has the
//                                     scene's proportions and colours
//   make_test_pictures circle SNAPSHOT.png PIXEL_ASPECT
//                                     prints the circle's width over its
//                                     height as shown on a 4:3 screen
// The scene: four coloured quadrants around a centre square that is white,
// half transparent (alpha PNG) or transparent (the GIF's first frame).
#include <errno.h>
#include <gif_lib.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webp/encode.h>

#include <jpeglib.h>

enum {
    SCENE_W = 400,
    SCENE_H = 300,
    SEED_W = 24,
    SEED_H = 18,
    CIRCLE_SIZE = 240,
    GRID = 8,
    TOLERANCE = 14
};

enum centre_kind { CENTRE_WHITE, CENTRE_HALF, CENTRE_CLEAR };

struct rgba {
    uint8_t r, g, b, a;
};

static const rgba quadrants[4] = {
    {220, 40, 40, 255}, {40, 200, 60, 255}, {50, 70, 220, 255}, {230, 210, 50, 255}};

static rgba scene_at(double u, double v, centre_kind centre) {
    if (u >= 0.375 && u < 0.625 && v >= 0.375 && v < 0.625) {
        if (centre == CENTRE_CLEAR) return {0, 0, 0, 0};
        return {240, 240, 240, (uint8_t)(centre == CENTRE_HALF ? 128 : 255)};
    }
    return quadrants[(v >= 0.5) * 2 + (u >= 0.5)];
}

// The steps a viewer takes to turn a stored picture upright, by EXIF
// orientation: M mirrors left to right, V top to bottom, R turns a quarter
// to the right (clockwise).
static const char *const upright_steps[9] = {"", "", "M", "RR", "V", "RM", "R", "RV", "RRR"};

// Where the stored pixel (x, y) of a w x h picture lands upright.
static void upright(int orientation, int x, int y, int w, int h, int *ux, int *uy) {
    for (const char *step = upright_steps[orientation]; *step; step++) {
        if (*step == 'M') x = w - 1 - x;
        if (*step == 'V') y = h - 1 - y;
        if (*step == 'R') {
            int turned_x = h - 1 - y;
            y = x, x = turned_x;
            int side = w;
            w = h, h = side;
        }
    }
    *ux = x, *uy = y;
}

// The scene as w x h RGBA (scene_w x scene_h upright), stored so that the
// orientation's steps make it upright (quarter turns store it on its side).
static rgba *draw_scene(centre_kind centre, int orientation, int scene_w, int scene_h, int *w,
                        int *h) {
    bool sideways = orientation >= 5;
    *w = sideways ? scene_h : scene_w;
    *h = sideways ? scene_w : scene_h;
    rgba *pixels = (rgba *)malloc(sizeof(rgba) * scene_w * scene_h);
    for (int y = 0; y < *h; y++)
        for (int x = 0; x < *w; x++) {
            int ux, uy;
            upright(orientation, x, y, *w, *h, &ux, &uy);
            pixels[y * *w + x] = scene_at((ux + 0.5) / scene_w, (uy + 0.5) / scene_h, centre);
        }
    return pixels;
}

// 8-bit RGBA through the simple interface; 16 bits a channel (RGB) or
// interlaced (Adam7, RGBA) row by row.
// Opens a picture to write, or ends the run naming the file and the cause
// (a folder that does not exist, no room, no right to write).
static FILE *open_output(const char *path) {
    FILE *file = fopen(path, "wb");
    if (file != nullptr) return file;
    fprintf(stderr, "make_test_pictures: cannot write %s: %s\n", path, strerror(errno));
    exit(1);
}

static void write_png(const char *path, const rgba *pixels, int w, int h, bool deep,
                      bool interlaced = false) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    if (!deep && !interlaced) {
        image.format = PNG_FORMAT_RGBA;
        fclose(open_output(path));
        png_image_write_to_file(&image, path, 0, pixels, 0, 0);
        return;
    }
    FILE *file = open_output(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, deep ? 16 : 8, deep ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int passes = png_set_interlace_handling(png);
    uint8_t *row = (uint8_t *)malloc(6 * w);
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < h; y++) {
            if (!deep) {
                png_write_row(png, (png_const_bytep)(pixels + y * w));
                continue;
            }
            // 16 bits a channel, sRGB as 8-bit pictures are, the low byte
            // not a copy of the high one.
            for (int x = 0; x < w; x++)
                for (int k = 0; k < 3; k++) {
                    unsigned v = (&pixels[y * w + x].r)[k] * 256u + (x * 7 + y * 3) % 256;
                    row[x * 6 + k * 2] = v >> 8, row[x * 6 + k * 2 + 1] = v & 255;
                }
            png_write_row(png, row);
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(file);
    free(row);
}

static void write_jpeg(const char *path, const rgba *pixels, int w, int h, bool progressive,
                       bool cmyk, int orientation) {
    FILE *file = open_output(path);
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = w;
    jpeg.image_height = h;
    jpeg.input_components = cmyk ? 4 : 3;
    jpeg.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 92, TRUE);
    if (progressive) jpeg_simple_progression(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    if (orientation != 1) {
        // Exif header, a big-endian TIFF header and one directory entry.
        uint8_t exif[] = {'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
                          8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, (uint8_t)orientation,
                          0,   0,   0,   0,    0,    0};
        jpeg_write_marker(&jpeg, JPEG_APP0 + 1, exif, sizeof exif);
    }
    uint8_t *row = (uint8_t *)malloc(4 * w);
    while (jpeg.next_scanline < jpeg.image_height) {
        const rgba *in = pixels + jpeg.next_scanline * w;
        for (int x = 0; x < w; x++) {
            // Adobe's inverted CMYK: with no black, C M Y hold R G B.
            uint8_t c[4] = {in[x].r, in[x].g, in[x].b, 255};
            memcpy(row + x * (cmyk ? 4 : 3), c, cmyk ? 4 : 3);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    fclose(file);
    free(row);
}

static void write_webp(const char *path, const rgba *pixels, int w, int h) {
    uint8_t *data = 0;
    size_t size = WebPEncodeRGBA((const uint8_t *)pixels, w, h, w * 4, 90, &data);
    FILE *file = open_output(path);
    fwrite(data, 1, size, file);
    fclose(file);
    WebPFree(data);
}

static void put16(FILE *f, unsigned v) { fputc(v & 255, f), fputc(v >> 8 & 255, f); }
static void put32(FILE *f, unsigned v) { put16(f, v & 0xffff), put16(f, v >> 16); }

// The scene's colour as an index of the BMP palette: the quadrants, then
// white and black.
static int palette_index(const rgba &c) {
    for (int i = 0; i < 4; i++)
        if (c.r == quadrants[i].r && c.g == quadrants[i].g) return i;
    return c.r > 128 ? 4 : 5;
}

// A BMP of 1, 4 or 8 bits (a palette), 16 (5-6-5 bit fields), 24, or 32
// bits a pixel (bit fields with alpha in a 56-byte header); rows bottom up
// unless top_down.
static void write_bmp(const char *path, const rgba *pixels, int w, int h, int bits = 24,
                      bool top_down = false) {
    static const unsigned masks16[3] = {0xf800, 0x07e0, 0x001f};
    static const unsigned masks32[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xff000000u};
    int info = bits == 32 ? 56 : 40, mask_bytes = bits == 16 ? 12 : 0;
    int colours = bits <= 8 ? 1 << bits : 0, stride = (w * bits + 31) / 32 * 4;
    int data = 14 + info + mask_bytes + 4 * colours;
    FILE *f = open_output(path);
    fputs("BM", f);
    put32(f, data + stride * h), put32(f, 0), put32(f, data);
    put32(f, info), put32(f, w), put32(f, top_down ? -h : h), put16(f, 1), put16(f, bits);
    put32(f, bits == 16 || bits == 32 ? 3 : 0), put32(f, stride * h), put32(f, 2835),
        put32(f, 2835), put32(f, 0), put32(f, 0);
    for (int i = 0; i < 3 && bits == 16; i++)
        put32(f, masks16[i]);
    for (int i = 0; i < 4 && bits == 32; i++)
        put32(f, masks32[i]);
    for (int i = 0; i < colours; i++) {
        rgba c = i < 4 ? quadrants[i] : i == 4 ? rgba{240, 240, 240, 255} : rgba{0, 0, 0, 255};
        fputc(c.b, f), fputc(c.g, f), fputc(c.r, f), fputc(0, f);
    }
    uint8_t *row = (uint8_t *)malloc(stride);
    for (int i = 0; i < h; i++) {
        const rgba *in = pixels + (top_down ? i : h - 1 - i) * w;
        memset(row, 0, stride);
        for (int x = 0; x < w; x++) {
            const rgba &c = in[x];
            if (bits <= 8) {
                int index = palette_index(c) & (colours - 1);
                row[x * bits / 8] |= index << (8 - bits - x * bits % 8);
            } else if (bits == 16) {
                unsigned v = (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3;
                row[2 * x] = v & 255, row[2 * x + 1] = v >> 8;
            } else {
                uint8_t *out = row + x * bits / 8;
                out[0] = c.b, out[1] = c.g, out[2] = c.r;
                if (bits == 32) out[3] = c.a;
            }
        }
        fwrite(row, 1, stride, f);
    }
    free(row);
    fclose(f);
}

// Two frames: the scene with its centre transparent, then a white frame
// that a first-frame reading never shows.
static void write_animation(const char *path, const rgba *pixels, int w, int h) {
    int error;
    GifFileType *gif = EGifOpenFileName(path, false, &error);
    GifColorType colours[8] = {};
    for (int i = 0; i < 4; i++)
        colours[i] = {quadrants[i].r, quadrants[i].g, quadrants[i].b};
    colours[4] = {255, 255, 255};
    ColorMapObject *map = GifMakeMapObject(8, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, w, h, 8, 0, map);
    GraphicsControlBlock control = {2, false, 10, 5};
    GifByteType extension[4];
    uint8_t *line = (uint8_t *)malloc(w);
    for (int frame = 0; frame < 2; frame++) {
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        EGifPutImageDesc(gif, 0, 0, w, h, frame == 0, 0);
        // Interlaced rows go in pass order.
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (frame == 0 ? 4 : 1); pass++)
            for (int y = frame == 0 ? start[pass] : 0; y < h; y += frame == 0 ? step[pass] : 1) {
                for (int x = 0; x < w; x++) {
                    const rgba &c = pixels[y * w + x];
                    int index = 4;
                    for (int i = 0; i < 4; i++)
                        if (c.r == quadrants[i].r && c.g == quadrants[i].g) index = i;
                    line[x] = frame == 1 ? 4 : c.a == 0 ? 5 : index;
                }
                EGifPutLine(gif, line, w);
            }
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    free(line);
}

static void write_circle(const char *path) {
    int s = CIRCLE_SIZE;
    rgba *pixels = (rgba *)calloc(s * s, sizeof(rgba));
    for (int y = 0; y < s; y++)
        for (int x = 0; x < s; x++) {
            double dx = x + 0.5 - s / 2.0, dy = y + 0.5 - s / 2.0;
            bool in = dx * dx + dy * dy <= (s / 2.0 - 2) * (s / 2.0 - 2);
            pixels[y * s + x] = in ? rgba{255, 255, 255, 255} : rgba{0, 0, 0, 255};
        }
    write_png(path, pixels, s, s, false);
    free(pixels);
}

// The scene at scene_w x scene_h in every format; with variants, also in
// the kinds of each format that the maker's readers take apart.
static int write_all(const char *folder, int scene_w, int scene_h, bool variants) {
    char path[512];
    int w, h;
#define PATH(name) (snprintf(path, sizeof path, "%s/%s", folder, name), path)
    rgba *plain = draw_scene(CENTRE_WHITE, 1, scene_w, scene_h, &w, &h);
    rgba *half = draw_scene(CENTRE_HALF, 1, scene_w, scene_h, &w, &h);
    rgba *clear = draw_scene(CENTRE_CLEAR, 1, scene_w, scene_h, &w, &h);
    // turned2.jpg to turned8.jpg: every EXIF orientation but the upright one.
    for (int orientation = 2; orientation <= 8; orientation++) {
        int tw, th;
        rgba *turned = draw_scene(CENTRE_WHITE, orientation, scene_w, scene_h, &tw, &th);
        char name[16];
        snprintf(name, sizeof name, "turned%d.jpg", orientation);
        write_jpeg(PATH(name), turned, tw, th, true, false, orientation);
        free(turned);
    }
    write_png(PATH("alpha.png"), half, w, h, false);
    write_png(PATH("deep.png"), plain, w, h, true);
    write_jpeg(PATH("cmyk.jpg"), plain, w, h, false, true, 1);
    write_webp(PATH("scene.webp"), plain, w, h);
    write_bmp(PATH("scene.bmp"), plain, w, h);
    write_animation(PATH("animation.gif"), clear, w, h);
    if (!variants) write_circle(PATH("circle.png"));
    if (variants) {
        write_png(PATH("interlaced.png"), half, w, h, false, true);
        write_jpeg(PATH("plain.jpg"), plain, w, h, false, false, 1);
        static const int bmp_bits[] = {1, 4, 8, 16, 32};
        for (int bits : bmp_bits) {
            char name[16];
            snprintf(name, sizeof name, "bits%d.bmp", bits);
            write_bmp(PATH(name), half, w, h, bits, bits == 8);
        }
    }
    free(plain), free(half), free(clear);
    return 0;
}

// --- Reading a snapshot.

static rgba *read_snapshot(const char *path, int *w, int *h) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return 0;
    image.format = PNG_FORMAT_RGBA;
    rgba *pixels = (rgba *)malloc(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, 0, pixels, 0, 0);
    *w = image.width, *h = image.height;
    return pixels;
}

// The box of pixels brighter than near-black.
static void lit_box(const rgba *p, int w, int h, int box[4]) {
    box[0] = w, box[1] = h, box[2] = -1, box[3] = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const rgba &c = p[y * w + x];
            if (c.r + c.g + c.b < 60) continue;
            if (x < box[0]) box[0] = x;
            if (y < box[1]) box[1] = y;
            if (x > box[2]) box[2] = x;
            if (y > box[3]) box[3] = y;
        }
}

static double to_linear(double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}
static double to_srgb(double l) {
    return 255 * (l <= 0.0031308 ? l * 12.92 : 1.055 * pow(l, 1 / 2.4) - 0.055);
}

static int check(const char *snapshot, const char *scene, double aspect) {
    int w, h, box[4];
    rgba *p = read_snapshot(snapshot, &w, &h);
    if (!p) return fprintf(stderr, "cannot read %s\n", snapshot), 2;
    lit_box(p, w, h, box);
    double bw = box[2] - box[0] + 1, bh = box[3] - box[1] + 1;
    double shown = bw / (bh * aspect), wanted = (double)SCENE_W / SCENE_H;
    int faults = 0;
    if (fabs(shown / wanted - 1) > 0.03) {
        printf("%s: proportions %.3f shown, %.3f wanted (box %gx%g)\n", snapshot, shown, wanted, bw,
               bh);
        faults++;
    }
    centre_kind centre = strcmp(scene, "half") == 0    ? CENTRE_HALF
                         : strcmp(scene, "clear") == 0 ? CENTRE_CLEAR
                                                       : CENTRE_WHITE;
    for (int gy = 0; gy < GRID; gy++)
        for (int gx = 0; gx < GRID; gx++) {
            rgba want = scene_at((gx + 0.5) / GRID, (gy + 0.5) / GRID, centre);
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = (int)(box[1] + bh * (gy + 0.25) / GRID);
                 y < box[1] + bh * (gy + 0.75) / GRID; y++)
                for (int x = (int)(box[0] + bw * (gx + 0.25) / GRID);
                     x < box[0] + bw * (gx + 0.75) / GRID; x++, n++)
                    for (int k = 0; k < 3; k++)
                        sum[k] += to_linear((&p[y * w + x].r)[k]);
            for (int k = 0; k < 3; k++) {
                double got = to_srgb(sum[k] / n);
                // Alpha composes over black in sRGB, as viewers show it.
                double expected = (&want.r)[k] * want.a / 255.0;
                if (fabs(got - expected) > TOLERANCE) {
                    printf("%s: cell %d,%d channel %d: %.0f shown, %.0f wanted\n", snapshot, gx, gy,
                           k, got, expected);
                    faults++;
                }
            }
        }
    free(p);
    return faults ? 1 : 0;
}

static int circle(const char *snapshot, double aspect) {
    int w, h, box[4];
    rgba *p = read_snapshot(snapshot, &w, &h);
    if (!p) return 2;
    lit_box(p, w, h, box);
    printf("%.3f\n", (box[2] - box[0] + 1) / ((box[3] - box[1] + 1) * aspect));
    free(p);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "write") == 0)
        return write_all(argv[2], SCENE_W, SCENE_H, false);
    if (argc == 3 && strcmp(argv[1], "seeds") == 0) return write_all(argv[2], SEED_W, SEED_H, true);
    if (argc == 5 && strcmp(argv[1], "check") == 0) return check(argv[2], argv[3], atof(argv[4]));
    if (argc == 4 && strcmp(argv[1], "circle") == 0) return circle(argv[2], atof(argv[3]));
    fprintf(stderr,
            "usage: make_test_pictures write FOLDER | seeds FOLDER | check SNAPSHOT SCENE ASPECT | "
            "circle SNAPSHOT ASPECT\n");
    return 2;
}
