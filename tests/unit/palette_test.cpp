// The conversion's palette for the DAC: what the screen shows of a
// picture of many colours stays close to it, in every part.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "pixova/convert/convert.h"

namespace {

struct picture {
    int width, height;
    std::vector<uint8_t> rgba;
    void set(int x, int y, int r, int g, int b) {
        uint8_t *p = &rgba[((size_t)y * width + x) * 4];
        p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b, p[3] = 255;
    }
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
};

// A smooth field of thousands of colours.
picture gradient() {
    picture p{320, 200, std::vector<uint8_t>(320 * 200 * 4)};
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            p.set(x, y, x * 255 / 319, y * 255 / 199, (x + y) * 255 / 518);
    return p;
}

// Thin grey lines on black beside a patch of colour noise: the lines are
// few pixels, far from every other colour.
picture lines_beside_noise() {
    picture p{256, 160, std::vector<uint8_t>(256 * 160 * 4)};
    srand(7);
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            if (x >= 128)
                p.set(x, y, 60 + rand() % 160, 40 + rand() % 180, 30 + rand() % 200);
            else
                p.set(x, y, 0, 0, 0);
            if (x < 128 && (x % 16 == 3 || y % 20 == 5)) p.set(x, y, 150, 150, 150);
        }
    return p;
}

struct shown {
    picture screen;
    picture_palette palette;
};

shown quantize(const picture &p, bool dither) {
    shown s{{p.width, p.height, p.rgba}, {}};
    std::vector<uint8_t> pixels((size_t)p.width * p.height);
    int colours =
        quantize_picture(p.rgba.data(), p.width, p.height, dither, true, pixels.data(), &s.palette);
    EXPECT_EQ(colours, s.palette.count);
    for (size_t i = 0; i < pixels.size(); i++) {
        const uint8_t *c = s.palette.colours[pixels[i]];
        s.screen.set((int)(i % p.width), (int)(i / p.width), c[0], c[1], c[2]);
    }
    return s;
}

// The largest difference of a channel between the two, over the pixels of
// a w x h box at (x, y), averaged over the box when mean is set.
int largest_error(const picture &a, const picture &b, int x0, int y0, int w, int h, bool mean) {
    int most = 0;
    for (int c = 0; c < 3; c++) {
        int sum = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) {
                int d = a.at(x, y)[c] - b.at(x, y)[c];
                if (!mean && abs(d) > most) most = abs(d);
                sum += d;
            }
        if (mean && abs(sum) / (w * h) > most) most = abs(sum) / (w * h);
    }
    return most;
}

TEST(ConvertPalette, EntriesAreDacColoursWithBlackFirst) {
    for (bool dither : {false, true}) {
        shown s = quantize(gradient(), dither);
        ASSERT_GT(s.palette.count, 200);
        ASSERT_LE(s.palette.count, MAX_PALETTE);
        EXPECT_EQ(s.palette.colours[0][0] + s.palette.colours[0][1] + s.palette.colours[0][2], 0);
        for (int i = 0; i < s.palette.count; i++)
            for (int c = 0; c < 3; c++) {
                int value = s.palette.colours[i][c], level = value >> 2;
                EXPECT_EQ(value, level << 2 | level >> 4) << "entry " << i;
            }
    }
}

// Plain, every pixel lies near its colour; dithered, every 8x8 block keeps
// the picture's mean (the plain mapping's bands are off by up to 6). The
// picture's edge, where no plateau is found, is left out.
TEST(ConvertPalette, GradientShownCloseInEveryPart) {
    picture p = gradient();
    shown plain = quantize(p, false), dithered = quantize(p, true);
    EXPECT_LE(largest_error(p, plain.screen, 0, 0, p.width, p.height, false), 16);
    for (int y = 8; y + 16 <= p.height; y += 8)
        for (int x = 8; x + 16 <= p.width; x += 8)
            ASSERT_LE(largest_error(p, dithered.screen, x, y, 8, 8, true), 3)
                << "block at " << x << "," << y;
}

// A few pixels far from the rest keep a colour of their own.
TEST(ConvertPalette, ThinLinesKeepTheirColour) {
    picture p = lines_beside_noise();
    for (bool dither : {false, true}) {
        shown s = quantize(p, dither);
        EXPECT_LE(largest_error(p, s.screen, 0, 0, 128, p.height, false), 4) << dither;
    }
}

}  // namespace
