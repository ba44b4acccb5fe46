// The page's memcmp, built for the host, against the host C library's: the
// same sign for every length and alignment, wherever the first difference
// lies (inside a word, at a word's edge, in the bytes after the last whole
// word), with bytes above 7Fh counting as large.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

extern "C" int word_compare(const void *left, const void *right, size_t count);

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

TEST(WordCompare, SignsAsTheCLibraryDoes) {
    std::mt19937 random(7);
    std::vector<uint8_t> a(64 + 8), b(64 + 8);
    for (size_t count = 0; count <= 64; count++) {
        for (size_t offset = 0; offset < 8; offset++) {
            for (size_t i = 0; i < a.size(); i++)
                a[i] = b[i] = (uint8_t)random();
            const uint8_t *left = a.data() + offset, *right = b.data() + (7 - offset);
            memcpy(b.data() + (7 - offset), left, count);
            EXPECT_EQ(word_compare(left, right, count), 0) << count << " at " << offset;
            for (size_t at = 0; at < count; at++) {
                uint8_t kept = b[7 - offset + at];
                for (uint8_t other :
                     {(uint8_t)(a[offset + at] ^ 0x80), (uint8_t)(a[offset + at] + 1)}) {
                    b[7 - offset + at] = other;
                    EXPECT_EQ(sign(word_compare(left, right, count)),
                              sign(memcmp(left, right, count)))
                        << count << " bytes at " << offset << ", differing at " << at;
                }
                b[7 - offset + at] = kept;
            }
        }
    }
}

TEST(WordCompare, FirstDifferenceDecides) {
    // Later bytes that differ the other way, in the same word or after it,
    // change nothing.
    const uint8_t left[] = {1, 2, 3, 0xFF, 5, 6, 7, 8, 9, 0xFF, 0xFF};
    const uint8_t right[] = {1, 2, 4, 0, 5, 6, 7, 8, 10, 0, 0};
    EXPECT_LT(word_compare(left, right, sizeof left), 0);
    EXPECT_GT(word_compare(right, left, sizeof left), 0);
    EXPECT_EQ(word_compare(left + 4, right + 4, 4), 0);
    EXPECT_GT(word_compare(left + 3, right + 3, 8), 0);
}

}  // namespace
