// Text pictures as packed 4-bit PNGs: decoded to RGB they show exactly the
// pixels of the RGB drawing, for every character in every attribute.
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "pc/host/image/png_file.h"
#include "pc/host/image/text_picture.h"
#include "tests/support/png_strict.h"

namespace {

enum { COLUMNS = 80, CELL_HEIGHT = 16, ALL_CELLS = 256 * 256 };
const int ROWS = (ALL_CELLS + COLUMNS - 1) / COLUMNS;

// A font whose rows run through every bit pattern, so that each glyph row
// value meets every attribute.
cp437_font patterned_font() {
    cp437_font font;
    for (int code = 0; code < 256; code++)
        for (int y = 0; y < CELL_HEIGHT; y++)
            font.glyphs[code][y] = (uint8_t)(code * 7 + y * 29);
    return font;
}

// Every (character, attribute) pair once, row by row.
std::vector<uint8_t> every_cell() {
    std::vector<uint8_t> cells((size_t)ROWS * COLUMNS * 2, 0);
    for (int i = 0; i < ALL_CELLS; i++) {
        cells[i * 2] = (uint8_t)i;
        cells[i * 2 + 1] = (uint8_t)(i >> 8);
    }
    return cells;
}

// libpng's own reader, expanding the palette to RGB.
std::vector<uint8_t> decode_to_rgb(FILE *file, int *width, int *height) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (!png_image_begin_read_from_stdio(&image, file)) return rgb;
    image.format = PNG_FORMAT_RGB;
    *width = (int)image.width;
    *height = (int)image.height;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
    return rgb;
}

TEST(TextPicture, PackedPngDecodesToTheRgbDrawing) {
    cp437_font font = patterned_font();
    std::vector<uint8_t> cells = every_cell();
    int width = COLUMNS * TEXT_CELL_WIDTH, height = ROWS * CELL_HEIGHT;
    std::vector<uint8_t> rgb((size_t)width * height * 3);
    text_picture(cells.data(), COLUMNS, ROWS, CELL_HEIGHT, &font, rgb.data());
    std::vector<uint8_t> packed((size_t)width / 2 * height);
    text_picture_indexed(cells.data(), COLUMNS, ROWS, CELL_HEIGHT, &font, packed.data(), width / 2);

    FILE *file = tmpfile();
    ASSERT_NE(file, nullptr);
    png_packed_picture picture = {
        width, height, 4, packed.data(), width / 2, TEXT_COLOURS, 16, 4, CELL_HEIGHT, false, false,
        nullptr, 0};
    ASSERT_TRUE(png_write_packed(file, &picture));
    EXPECT_EQ(png_strict_problem(file), "");
    rewind(file);
    int decoded_width = 0, decoded_height = 0;
    std::vector<uint8_t> decoded = decode_to_rgb(file, &decoded_width, &decoded_height);
    fclose(file);
    EXPECT_EQ(decoded_width, width);
    EXPECT_EQ(decoded_height, height);
    ASSERT_EQ(decoded.size(), rgb.size());
    size_t first_difference = 0;
    while (first_difference < rgb.size() && decoded[first_difference] == rgb[first_difference])
        first_difference++;
    EXPECT_EQ(first_difference, rgb.size()) << "pixel " << first_difference / 3;
}

}  // namespace
