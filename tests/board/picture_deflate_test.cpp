// The picture compressor against zlib's own inflate: every stream it writes
// inflates to exactly its input, over data that exercises literals, short
// and long matches, runs, block boundaries and the window's far end (and
// zlib checks the stream's checksum).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "pc/host/image/picture_deflate.h"

namespace {

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed, int alphabet) {
    std::vector<uint8_t> data(size);
    for (auto &byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = (uint8_t)((seed >> 16) % alphabet);
    }
    return data;
}

// Rows of random cells, each repeated with small changes below, as text
// pictures are; rows far enough apart that matches reach the window's end.
std::vector<uint8_t> banded(size_t row, size_t rows) {
    std::vector<uint8_t> data = random_bytes(row * rows, 7, 16);
    for (size_t i = row; i < data.size(); i++) {
        size_t window = DEFLATE_WINDOW, from = i / row % 16 || i < window ? row : window;
        if (i % 97 != 0) data[i] = data[i - from];
    }
    return data;
}

struct deflate_case {
    std::string name;
    std::vector<uint8_t> data;
};

TEST(PictureDeflate, InflatesToItsInput) {
    const deflate_case cases[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"three bytes", {1, 1, 1}},
        {"zeros", std::vector<uint8_t>(300000, 0)},
        {"bytes FFh, an odd length (the checksum's largest sums)",
         std::vector<uint8_t>(300001, 0xFF)},
        {"random bytes", random_bytes(200003, 1, 256)},
        {"four symbols", random_bytes(200000, 2, 4)},
        {"banded rows", banded(321, 600)},
        {"window's end", banded(DEFLATE_WINDOW / 16, 64)},
    };
    const deflate_hints hints = {{1, 4, 321, 642, 5136, DEFLATE_WINDOW}, 6};
    for (const deflate_case &c : cases) {
        size_t size = 0;
        uint8_t *stream = picture_deflate(c.data.data(), c.data.size(), &hints, &size);
        ASSERT_NE(stream, nullptr) << c.name;
        std::vector<uint8_t> back(c.data.size() + 1);
        uLongf back_size = back.size();
        EXPECT_EQ(uncompress(back.data(), &back_size, stream, size), Z_OK) << c.name;
        back.resize(back_size);
        EXPECT_TRUE(back == c.data) << c.name;
        free(stream);
    }
}

}  // namespace
