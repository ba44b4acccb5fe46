// The page's qsort for the palette quantizer gives the order the host C
// library's qsort gives, with and without a spare block, for the kind of
// comparison the quantizer makes: more popular first, and never 0 (of two
// equally popular colours the second counts as first).
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <random>
#include <vector>

extern "C" {
typedef int (*comparison)(const void *, const void *);
void merge_qsort(void *base, size_t count, size_t size, comparison compare);
void merge_qsort_in_place(void *base, size_t count, size_t size, comparison compare);
}

namespace {

// Padded past 32 bytes, where the C library sorts pointers to the
// elements instead of the elements.
template <size_t Padding> struct colour {
    uint32_t popularity;
    uint32_t id;
    uint8_t padding[Padding];
};

template <typename Colour> int by_popularity(const void *a, const void *b) {
    return ((const Colour *)a)->popularity > ((const Colour *)b)->popularity ? -1 : 1;
}

template <typename Colour>
std::vector<uint32_t> sorted_ids(std::vector<Colour> colours,
                                 void (*sort)(void *, size_t, size_t, comparison)) {
    sort(colours.data(), colours.size(), sizeof(Colour), by_popularity<Colour>);
    std::vector<uint32_t> ids;
    for (const Colour &c : colours)
        ids.push_back(c.id);
    return ids;
}

template <typename Colour> void expect_same_order() {
    std::mt19937 random(7);
    for (size_t count : {0, 1, 2, 3, 7, 64, 256, 1000}) {
        for (uint32_t kinds : {2u, 16u, 100000u}) {  // few popularities: many ties
            std::vector<Colour> colours(count);
            for (size_t i = 0; i < count; i++)
                colours[i] = {(uint32_t)(random() % kinds), (uint32_t)i, {}};
            std::vector<uint32_t> expected = sorted_ids(colours, qsort);
            EXPECT_EQ(sorted_ids(colours, merge_qsort), expected) << count << " of " << kinds;
            EXPECT_EQ(sorted_ids(colours, merge_qsort_in_place), expected)
                << count << " of " << kinds;
        }
    }
}

TEST(MergeSort, OrdersAsTheCLibraryDoes) { expect_same_order<colour<0>>(); }

TEST(MergeSort, OrdersLargeElementsAsTheCLibraryDoes) { expect_same_order<colour<40>>(); }

}  // namespace
