// make_logo: draws the maker's logo picture (320x200, 16 colours) and writes
// it as a GIF of exactly the size the maker's container needs, padding with
// comment extensions before the trailer.
//
//   make_logo OUT.GIF
#include <gif_lib.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

static const int WIDTH = 320, HEIGHT = 200;
static const size_t LOGO_SIZE = 4710;

// clang-format off
enum colour {
    INK = 0, NAVY_1, NAVY_2, NAVY_3, NAVY_4, NAVY_5, NAVY_6, GOLD, GOLD_DARK,
    SHADOW, WHITE, RED, ORANGE, GREEN, CYAN, VIOLET
};
// clang-format on

// clang-format off
static const GifColorType palette[16] = {
    {0, 0, 0},       {8, 10, 40},    {12, 16, 64},   {16, 24, 88},
    {20, 32, 112},   {28, 44, 136},  {36, 56, 160},  {252, 204, 64},
    {196, 140, 24},  {4, 4, 16},     {240, 240, 240}, {220, 52, 52},
    {236, 132, 36},  {72, 188, 88},  {64, 188, 220}, {160, 88, 216},
};
// clang-format on

// 5x7 letters, one row a byte, bit 4 the leftmost column.
struct glyph {
    char letter;
    uint8_t rows[7];
};

// clang-format off
static const glyph font[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};
// clang-format on

struct canvas {
    uint8_t pixels[HEIGHT][WIDTH];

    void fill(int x, int y, int w, int h, uint8_t c) {
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++)
                if (i >= 0 && i < WIDTH && j >= 0 && j < HEIGHT) pixels[j][i] = c;
    }

    // Text in the 5x7 letters, each dot scale x scale pixels, 6 dots apart.
    void text(int x, int y, const char *s, int scale, uint8_t c) {
        for (; *s; s++, x += 6 * scale) {
            for (const glyph &g : font) {
                if (g.letter != *s) continue;
                for (int row = 0; row < 7; row++)
                    for (int col = 0; col < 5; col++)
                        if (g.rows[row] & (0x10 >> col))
                            fill(x + col * scale, y + row * scale, scale, scale, c);
            }
        }
    }

    int text_width(const char *s, int scale) { return ((int)strlen(s) * 6 - 1) * scale; }
};

static void draw_logo(canvas *c) {
    // Night sky in six bands, darkest at the top.
    for (int band = 0; band < 6; band++)
        c->fill(0, band * 24, WIDTH, 24, (uint8_t)(NAVY_1 + band));
    c->fill(0, 144, WIDTH, 56, INK);

    const char *title = "PIXOVA";
    int x = (WIDTH - c->text_width(title, 8)) / 2;
    c->text(x + 5, 29, title, 8, SHADOW);
    c->text(x + 2, 26, title, 8, GOLD_DARK);
    c->text(x, 24, title, 8, GOLD);

    // A strip of colour swatches under the title.
    const uint8_t swatches[] = {RED, ORANGE, GOLD, GREEN, CYAN, VIOLET, WHITE};
    for (int i = 0; i < 7; i++)
        c->fill(48 + i * 32, 100, 24, 12, swatches[i]);

    const char *line = "GIF SHOW MAKER 4.4";
    c->text((WIDTH - c->text_width(line, 2)) / 2, 160, line, 2, WHITE);
}

static bool encode(const canvas &c, const char *path) {
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path, false, &error);
    if (!gif) return false;
    ColorMapObject *map = GifMakeMapObject(16, palette);
    bool ok = EGifPutScreenDesc(gif, WIDTH, HEIGHT, 4, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, WIDTH, HEIGHT, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < HEIGHT; y++)
        ok = EGifPutLine(gif, (GifPixelType *)c.pixels[y], WIDTH) == GIF_OK;
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// One comment extension that adds exactly `extra` bytes: 21 FE, sub-blocks
// of n data bytes (n + 1 bytes each), and the 00 terminator. Every size of 3
// or from 5 on can be made.
static bool padding(size_t extra, std::vector<uint8_t> *out) {
    if (extra == 0) return true;
    if (extra < 3 || extra == 4) return false;
    out->push_back(0x21);
    out->push_back(0xFE);
    size_t blocks = extra - 3;  // bytes of sub-blocks still to make
    while (blocks > 0) {
        size_t n = blocks - 1 > 255 ? 255 : blocks - 1;
        if (blocks - (n + 1) == 1) n--;  // never leave a single byte
        out->push_back((uint8_t)n);
        out->insert(out->end(), n, (uint8_t)' ');
        blocks -= n + 1;
    }
    out->push_back(0x00);
    return true;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_logo OUT.GIF\n");
        return 1;
    }
    static canvas c;
    draw_logo(&c);
    if (!encode(c, argv[1])) {
        fprintf(stderr, "make_logo: cannot write %s\n", argv[1]);
        return 1;
    }
    FILE *f = fopen(argv[1], "rb");
    std::vector<uint8_t> gif(LOGO_SIZE + 65536);
    gif.resize(fread(gif.data(), 1, gif.size(), f));
    fclose(f);
    std::vector<uint8_t> pad;
    if (gif.size() > LOGO_SIZE || gif.back() != 0x3B || !padding(LOGO_SIZE - gif.size(), &pad)) {
        fprintf(stderr, "make_logo: picture of %zu bytes does not fit %zu\n", gif.size(),
                LOGO_SIZE);
        remove(argv[1]);
        return 1;
    }
    gif.insert(gif.end() - 1, pad.begin(), pad.end());
    f = fopen(argv[1], "wb");
    bool ok = f && fwrite(gif.data(), 1, gif.size(), f) == gif.size();
    if (f) ok = fclose(f) == 0 && ok;
    if (!ok || gif.size() != LOGO_SIZE) {
        remove(argv[1]);
        return 1;
    }
    return 0;
}
