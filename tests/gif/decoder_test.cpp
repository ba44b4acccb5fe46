// The stream and LZW side of the decoder: hand-written code sequences, broken
// and cut streams, offsets and the probe, and the progressive first image.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>

#include "gif.h"
#include "gif_board.h"
#include "gif_fixtures.h"
#include "gif_oracle.h"
#include "gif_state.h"
#include "pc/host/board.h"

namespace {

// A picture whose only image is the given codes, drawn at the top-left.
gif_spec coded_picture(std::vector<int> codes, int min_code_size, int width, int height) {
    gif_spec spec = noise_picture(width, height, min_code_size > 8 ? 8 : min_code_size, 1);
    spec.images[0].codes = std::move(codes);
    spec.images[0].min_code_size = min_code_size;
    return spec;
}

// The top-left width x height block of the screen, row by row.
bytes screen_block(const board_screen &screen, int width, int height) {
    bytes block;
    for (int y = 0; y < height; y++) {
        bytes row = screen_row(screen, y, 0, width);
        block.insert(block.end(), row.begin(), row.end());
    }
    return block;
}

struct code_case {
    const char *name;
    int min_code_size, width, height;
    std::vector<int> codes;
    gif_fault fault;  // the decode answers GIF_ERR_DATA for one, GIF_OK for none
    bytes drawn;      // the width x height block after the decode
};

std::vector<int> roots_then_end(int clear, int count) {
    std::vector<int> codes{clear};
    for (int i = 0; i < count; i++)
        codes.push_back((i * 7) % clear);
    codes.push_back(clear + 1);
    return codes;
}

bytes roots(int clear, int count) {
    bytes pixels;
    for (int i = 0; i < count; i++)
        pixels.push_back((uint8_t)((i * 7) % clear));
    return pixels;
}

// Code size 2: roots 0-3, clear 4, end 5, first free code 6.
// The first case, worked through (rows of 4 pixels; width 3 bits at first):
//   4  clear: width 3, next free 6
//   1  a root: pixels 1; the decoder's registers add a dummy entry at 5
//   6  equal to the next free code: 1 and its own first pixel, entry 6 = 1 1
//   7  equal again: entry 7 = 1 1 1; next free 8 reaches 2^3, width 4. The
//      string ends row 0 (1 1 1 1) and starts row 1 (1 1)
//   2  entry 8 = 1 1 1 2; pixels 2
//   0  entry 9 = 2 0; pixels 0: row 1 is 1 1 2 0
//   0  entry 10 = 0 0; then 3: entry 11 = 0 3
//   9  in the table: 2 0; entry 12 = 3 2. Row 2 is 0 3 2 0
//   5  end.
// clang-format off
const code_case code_cases[] = {
    {"code_equal_to_next_free_repeats_previous_string_and_its_first_pixel", 2, 4, 3,
     {4, 1, 6, 7, 2, 0, 0, 3, 9, 5}, GIF_FAULT_NONE, {1, 1, 1, 1, 1, 1, 2, 0, 0, 3, 2, 0}},
    {"end_code_right_after_clear_draws_nothing", 2, 4, 1, {4, 5}, GIF_FAULT_NONE, {0, 0, 0, 0}},
    {"clear_code_in_the_middle_restarts_table_and_width", 2, 4, 3,
     {4, 3, 6, 7, 4, 2, 2, 6, 1, 0, 5}, GIF_FAULT_NONE, {3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 0}},
    {"run_copied_from_the_previous_string_completes_the_last_row", 2, 3, 1, {4, 1, 6, 5},
     GIF_FAULT_NONE, {1, 1, 1}},
    {"first_code_after_clear_not_a_root", 2, 4, 1, {4, 6, 1, 5}, GIF_FAULT_BAD_CODE, {0, 0, 0, 0}},
    {"code_above_next_free_keeps_rows_drawn", 2, 4, 2, {4, 1, 2, 3, 0, 10, 5}, GIF_FAULT_BAD_CODE,
     {1, 2, 3, 0, 0, 0, 0, 0}},
    {"data_ending_before_the_end_code_keeps_rows_drawn", 2, 4, 2, {4, 1, 2, 3, 0, 1, 2},
     GIF_FAULT_NO_END_CODE, {1, 2, 3, 0, 0, 0, 0, 0}},
    {"width_9_up_to_entry_511_then_10", 8, 300, 1, roots_then_end(256, 300), GIF_FAULT_NONE,
     roots(256, 300)},
    {"code_size_11_starts_at_12_bits", 11, 20, 1, roots_then_end(2048, 20), GIF_FAULT_NONE,
     roots(2048, 20)},
};
// clang-format on

// A case prints as its name, so that test listings stay the same from run to
// run (the default prints the bytes of the record, pointers included).
void PrintTo(const code_case &c, std::ostream *out) { *out << c.name; }

class Codes : public testing::TestWithParam<code_case> {};

int16_t result_of(gif_fault fault) { return fault == GIF_FAULT_NONE ? GIF_OK : GIF_ERR_DATA; }

// The decode's result and screen, and the fault a check names.
TEST_P(Codes, DrawResultAndFault) {
    const code_case &c = GetParam();
    start_board(MODE_320x200);
    bytes data = encode_gif(coded_picture(c.codes, c.min_code_size, c.width, c.height));
    EXPECT_EQ(decode_bytes(data, 0, 0), result_of(c.fault));
    EXPECT_EQ(screen_block(read_screen(), c.width, c.height), c.drawn);
    gif_report report;
    EXPECT_EQ(check_bytes(data, &report), result_of(c.fault));
    EXPECT_EQ(report.fault, c.fault);
}

INSTANTIATE_TEST_SUITE_P(Lzw, Codes, testing::ValuesIn(code_cases),
                         [](const testing::TestParamInfo<code_case> &info) {
                             return info.param.name;
                         });

// A first image that decodes, then a second with a code size outside 2..11:
// the decode fails and the first image stays.
TEST(CodeSize, OutsideTwoToElevenIsADataErrorKeepingEarlierImages) {
    for (int size : {0, 1, 12, 255}) {
        start_board(MODE_320x200);
        gif_spec spec = noise_picture(8, 2, 2, 5);
        gif_image_spec bad = spec.images[0];
        bad.codes = {4, 1, 5};
        bad.min_code_size = size;
        bad.left = 4;
        spec.images.push_back(bad);
        bytes data = encode_gif(spec);
        EXPECT_EQ(decode_bytes(data, 0, 0), GIF_ERR_DATA) << "code size " << size;
        EXPECT_EQ(screen_block(read_screen(), 8, 2), spec.images[0].pixels) << "code size " << size;
        gif_report report;
        check_bytes(data, &report);
        EXPECT_EQ(report.fault, GIF_FAULT_CODE_SIZE) << "code size " << size;
    }
}

// ---- Broken streams -----------------------------------------------------------

bytes small_picture() { return encode_gif(noise_picture(16, 4, 4, 2)); }

bytes with_tail(bytes data, std::initializer_list<uint8_t> tail) {
    data.pop_back();  // the trailer
    data.insert(data.end(), tail);
    return data;
}

bytes cut(bytes data, size_t keep) {
    data.resize(keep);
    return data;
}

// Offset of the first image's code size byte (its data follows).
size_t code_size_offset(const bytes &data) {
    size_t table = (data[10] & 0x80) ? 3u << ((data[10] & 7) + 1) : 0;
    return 13 + table + 10;
}

struct stream_case {
    const char *name;
    std::function<bytes()> make;
    gif_fault fault;
    bool image_drawn;
};

// clang-format off
const stream_case stream_cases[] = {
    {"zero_byte_as_block_introducer", [] { return with_tail(small_picture(), {0x00}); }, GIF_FAULT_UNKNOWN_BLOCK, true},
    {"unknown_block_introducer", [] { return with_tail(small_picture(), {'X', 0x3B}); }, GIF_FAULT_UNKNOWN_BLOCK, true},
    {"end_of_file_between_blocks", [] { return with_tail(small_picture(), {}); }, GIF_FAULT_NONE, true},
    {"end_of_file_inside_an_extension", [] { return with_tail(small_picture(), {0x21, 0xFE, 5, 'a', 'b'}); },
     GIF_FAULT_TRUNCATED, true},
    {"end_of_file_inside_an_extension_label", [] { return with_tail(small_picture(), {0x21}); },
     GIF_FAULT_TRUNCATED, true},
    {"end_of_file_inside_a_second_image_descriptor",
     [] { return with_tail(small_picture(), {0x2C, 0, 0, 0}); }, GIF_FAULT_TRUNCATED, true},
    {"end_of_file_after_the_end_code_before_the_terminator",
     [] { bytes d = small_picture(); return cut(d, d.size() - 2); }, GIF_FAULT_TRUNCATED, true},
    {"end_of_file_inside_the_screen_descriptor", [] { return cut(small_picture(), 9); }, GIF_FAULT_TRUNCATED, false},
    {"end_of_file_inside_the_global_table", [] { return cut(small_picture(), 20); }, GIF_FAULT_TRUNCATED, false},
    {"end_of_file_before_the_code_size", [] {
         bytes d = small_picture();
         return cut(d, code_size_offset(d));
     }, GIF_FAULT_TRUNCATED, false},
    {"zero_length_sub_block_where_a_code_is_expected", [] {
         gif_spec spec = noise_picture(16, 4, 4, 2);
         spec.images[0].stop_after = 40;
         return encode_gif(spec);
     }, GIF_FAULT_NO_END_CODE, false},
};
// clang-format on

void PrintTo(const stream_case &c, std::ostream *out) { *out << c.name; }

class Streams : public testing::TestWithParam<stream_case> {};

TEST_P(Streams, ResultFaultAndWhatStaysDrawn) {
    const stream_case &c = GetParam();
    gif_report report;
    check_bytes(c.make(), &report);
    EXPECT_EQ(report.fault, c.fault);
    start_board(MODE_320x200);
    EXPECT_EQ(decode_bytes(c.make(), 0, 0), result_of(c.fault));
    bytes image = noise_picture(16, 4, 4, 2).images[0].pixels;
    bytes block = screen_block(read_screen(), 16, 4);
    if (c.image_drawn)
        EXPECT_EQ(block, image);
    else
        EXPECT_NE(block, image);
}

INSTANTIATE_TEST_SUITE_P(Broken, Streams, testing::ValuesIn(stream_cases),
                         [](const testing::TestParamInfo<stream_case> &info) {
                             return info.param.name;
                         });

// A picture cut off inside a sub-block draws as if the sub-block's missing
// bytes were 0xFF and the data then ended. At 12 bits with a full table,
// 0xFF bytes are valid codes (4095), so the completion shows on the screen.
TEST(CutSubBlock, IsCompletedWithFFBytesThenFails) {
    gif_spec spec = noise_picture(320, 200, 8, 21);
    spec.images[0].when_full = table_full::defer;
    bytes whole = encode_gif(spec);
    size_t block_start = code_size_offset(whole) + 1;
    while (block_start < whole.size() * 3 / 4)
        block_start += 256;  // full sub-blocks
    size_t keep = block_start + 100, missing = 256 - 100;

    bytes completed = cut(whole, keep);
    completed.insert(completed.end(), missing, 0xFF);
    completed.push_back(0);
    bytes stopped = cut(whole, keep);
    stopped.push_back(0);
    stopped[block_start] = (uint8_t)(keep - block_start - 1);

    start_board(MODE_320x200);
    ASSERT_EQ(decode_bytes(completed, 0, 0), GIF_ERR_DATA);
    bytes expected = read_screen().pixels;
    start_board(MODE_320x200);
    ASSERT_EQ(decode_bytes(stopped, 0, 0), GIF_ERR_DATA);
    ASSERT_NE(read_screen().pixels, expected) << "the fixture must show the 0xFF codes";

    start_board(MODE_320x200);
    EXPECT_EQ(decode_bytes(cut(whole, keep), 0, 0), GIF_ERR_DATA);
    EXPECT_EQ(read_screen().pixels, expected);

    // Whatever the 0xFF codes do, the fault is the end of the file.
    gif_report report;
    check_bytes(completed, &report);
    EXPECT_EQ(report.fault, GIF_FAULT_NO_END_CODE);
    check_bytes(cut(whole, keep), &report);
    EXPECT_EQ(report.fault, GIF_FAULT_TRUNCATED);
    EXPECT_EQ(report.at, (int32_t)keep);
}

// Where a check finds a fault. The first two are code_cases' pictures, 4x2
// in 4 colours: 13 bytes of header, 12 of colour table, 10 of image
// descriptor; the code size byte at 35, the sub-block's length at 36, its
// data from 37. Codes 4 1 2 3 take 3 bits each, and adding entry 7 widens
// the codes to 4 bits; so 0 fills bits 12 to 15, and 10 (above the next free
// code, 9) bits 16 to 19, in byte 39, after 4 pixels. Without the end code,
// 4 1 2 3 0 1 2 fill the sub-block's 3 bytes, 6 pixels, and the block
// terminator at 40 ends the data.
TEST(Check, SaysWhereTheFaultIs) {
    bytes bad_code = encode_gif(coded_picture({4, 1, 2, 3, 0, 10, 5}, 2, 4, 2));
    bytes no_end = encode_gif(coded_picture({4, 1, 2, 3, 0, 1, 2}, 2, 4, 2));
    bytes two_images = [] {
        gif_spec spec = noise_picture(8, 2, 2, 5);
        spec.images.push_back(spec.images[0]);
        spec.images[1].min_code_size = 12;
        return encode_gif(spec);
    }();
    size_t second_code_size = two_images.size() - 1;
    while (two_images[second_code_size] != 12)
        second_code_size--;
    bytes picture = small_picture();
    const struct {
        const char *name;
        bytes data;
        gif_fault fault;
        gif_place place;
        size_t at;
        uint16_t images;
        uint32_t pixels;  // decoded before the fault; 0: not looked at
    } cases[] = {
        {"bad_code", bad_code, GIF_FAULT_BAD_CODE, GIF_IN_DATA, 39, 1, 4},
        {"no_end_code", no_end, GIF_FAULT_NO_END_CODE, GIF_IN_DATA, 40, 1, 6},
        {"cut_in_the_data", cut(picture, picture.size() - 5), GIF_FAULT_TRUNCATED, GIF_IN_DATA,
         picture.size() - 5, 1, 0},
        {"code_size_of_the_second_image", two_images, GIF_FAULT_CODE_SIZE, GIF_IN_DESCRIPTOR,
         second_code_size, 2, 0},
        {"unknown_block", with_tail(picture, {'X', 0x3B}), GIF_FAULT_UNKNOWN_BLOCK, GIF_IN_BLOCKS,
         picture.size() - 1, 1, 0},
        {"cut_in_the_header", cut(picture, 9), GIF_FAULT_TRUNCATED, GIF_IN_HEADER, 9, 0, 0},
    };
    for (const auto &c : cases) {
        gif_report report;
        EXPECT_EQ(check_bytes(c.data, &report), GIF_ERR_DATA) << c.name;
        EXPECT_EQ(report.fault, c.fault) << c.name;
        EXPECT_EQ(report.place, c.place) << c.name;
        EXPECT_EQ(report.at, (int32_t)c.at) << c.name;
        EXPECT_EQ(report.images, c.images) << c.name;
        if (c.pixels != 0) {
            EXPECT_EQ(report.pixels, c.pixels) << c.name;
        }
    }
}

// A check draws nothing, loads no colours and leaves the first-image flag as
// it was; it counts the images and decodes them to their end codes.
TEST(Check, DrawsNothingAndCountsImages) {
    gif_spec spec = noise_picture(16, 4, 4, 2);
    spec.background = 3;
    spec.images.push_back(spec.images[0]);
    spec.images[1].local_bits = 2;
    spec.images[1].local_table = make_colour_table(2, 9);
    bytes data = encode_gif(spec);
    start_board(MODE_320x200);
    board_screen before = read_screen();
    for (int16_t flag : {0, 1}) {
        gifd.first_image_done = flag;
        gif_report report;
        EXPECT_EQ(check_bytes(data, &report), GIF_OK);
        EXPECT_EQ(report.fault, GIF_FAULT_NONE);
        EXPECT_EQ(report.images, 2);
        EXPECT_EQ(gifd.first_image_done, flag);
    }
    board_screen after = read_screen();
    EXPECT_EQ(after.pixels, before.pixels);
    EXPECT_EQ(after.dac, before.dac);

    // More images than 16 bits count: a picture of one pixel whose image (from
    // byte 19, after a table of 2 colours) comes 70000 times.
    bytes one = encode_gif(noise_picture(1, 1, 1, 3));
    bytes many(one.begin(), one.begin() + 19);
    for (int i = 0; i < 70000; i++)
        many.insert(many.end(), one.begin() + 19, one.end() - 1);
    many.push_back(0x3B);
    gif_report report;
    EXPECT_EQ(check_bytes(many, &report), GIF_OK);
    EXPECT_EQ(report.images, 70000u);
}

// A comment extension before the image, long enough that its sub-blocks cross
// a refill of the 10240-byte stream buffer at every byte of a sub-block.
TEST(Extensions, SkippedWholeAcrossAStreamBufferRefill) {
    gif_spec spec = noise_picture(16, 4, 4, 2);
    bytes plain = encode_gif(spec);
    size_t image_start = 13 + 3 * 16;  // header, screen descriptor, 16-colour table
    ASSERT_EQ(plain[image_start], 0x2C);
    for (int size = 248; size <= 255; size++) {
        bytes data(plain.begin(), plain.begin() + image_start);
        data.insert(data.end(), {0x21, 0xFE});
        for (int block = 0; block < 45; block++) {
            data.push_back((uint8_t)size);
            data.insert(data.end(), (size_t)size, (uint8_t)'c');
        }
        data.push_back(0);
        data.insert(data.end(), plain.begin() + image_start, plain.end());
        start_board(MODE_320x200);
        EXPECT_EQ(decode_bytes(data, 0, 0), GIF_OK) << "sub-blocks of " << size;
        EXPECT_EQ(screen_block(read_screen(), 16, 4), spec.images[0].pixels)
            << "sub-blocks of " << size;
    }
}

// ---- Work bounded by the file and the screen ----------------------------------

// Rows handed to the screen since the board started: on the VESA adapter each
// moves the window once (BIOS function 4F05h; the board logs 1024 calls).
int rows_handed_over() {
    int rows = 0;
    for (int i = 0; i < board_interrupt_count(); i++) {
        board_interrupt call = board_interrupt_at(i);
        if (call.vector == 0x10 && call.in.ax == 0x4F05) rows++;
    }
    return rows;
}

// A 1x1 image whose data goes on for millions of pixels: only its pixel is
// drawn (as giflib shows it), once per screen row it covers, and the rest of
// the data is read to its end. Interlaced, later rows would land below it.
TEST(BoundedWork, PixelsPastTheImageAreNotDrawn) {
    const struct {
        int extra_codes;  // 0: 5.7 KB, 8 million pixels; 700000: 1 MB, 2.9 billion
        bool interlaced;
        int16_t autoscale;
        int rows;
    } cases[] = {
        {0, false, 1, 200}, {700000, false, 1, 200}, {0, true, 0, 1}, {700000, true, 1, 200}};
    for (const auto &c : cases) {
        gif_spec spec = overlong_pixel_picture(c.extra_codes);
        spec.images[0].interlaced = c.interlaced;
        bytes data = encode_gif(spec);
        start_board(MODE_320x200);
        board_screen before = read_screen();
        expected_screen expected =
            giflib_screen(data, before.width, before.height, -1, -1, c.autoscale, before.dac);
        ASSERT_TRUE(expected.decoded) << expected.error;
        board_interrupt_clear();
        EXPECT_EQ(decode_bytes(data, -1, -1, c.autoscale), GIF_OK)
            << c.extra_codes << " more codes";
        EXPECT_EQ(rows_handed_over(), c.rows) << c.extra_codes << " more codes";
        EXPECT_EQ(read_screen().pixels, expected.pixels) << c.extra_codes << " more codes";
    }
}

// A megabyte of clear codes before the picture's own codes changes nothing.
TEST(BoundedWork, ClearCodeFloodBeforeThePicture) {
    for (int bits : {2, 8}) {
        int clears = 8 * 1024 * 1024 / (bits + 1);
        start_board(MODE_320x200);
        ASSERT_EQ(decode_bytes(encode_gif(clear_flood_picture(0, bits))), GIF_OK);
        bytes expected = read_screen().pixels;
        start_board(MODE_320x200);
        EXPECT_EQ(decode_bytes(encode_gif(clear_flood_picture(clears, bits))), GIF_OK)
            << bits << " bits";
        EXPECT_EQ(read_screen().pixels, expected) << bits << " bits";
    }
}

// How long a string the decoder walked through the decode stack since it was
// filled with a mark: each such walk writes the string back from where the
// stack's strings end to its first pixel, in whole blocks.
int longest_walk() {
    const uint8_t *first = gifd.decode_stack;
    const uint8_t *end = gifd.decode_stack + GIFD_WALK_SLACK + GIFD_DECODE_STACK_SIZE;
    while (first < end && *first == 0xAA)
        first++;
    return (int)(end - first);
}

// Pixels that no screen row shows are not walked. Around a window of noise
// (colours 0 to 2, short strings) a little larger than what the screen shows,
// the picture is colour 3 in strings hundreds of pixels long, which cross
// every row end. Only short strings go through the decode stack, and the
// screen is giflib's.
TEST(BoundedWork, HiddenPixelsAreNotWalked) {
    const struct {
        const char *name;
        int width, height, left, top, right, bottom;  // the noise window
        int logical_w, logical_h;                     // 0: the image's size
        int16_t x, y, autoscale;
        bool interlaced, progressive;
    } cases[] = {
        // Centred on 320x200: rows 200 to 399 show, each row block-copied.
        {"rows_above_and_below", 300, 600, 0, 190, 300, 410, 0, 0, -1, -1, 0, false, false},
        // As the first image of a run: rows 192 to 199 of pass 0 cover screen
        // rows 0 to 7.
        {"interlaced_rows_shown_progressively", 300, 600, 0, 190, 300, 410, 0, 0, -1, -1, 0, true,
         true},
        {"interlaced_rows", 300, 600, 0, 190, 300, 410, 0, 0, -1, -1, 0, true, false},
        // Rows wider than the row buffer: columns 1140 to 1459 show.
        {"columns_left_and_right", 2600, 150, 1130, 0, 1470, 150, 0, 0, -1, -1, 0, false, false},
        // Scale 3 with the image at -700, -400: columns 233 to 339, rows 133
        // to 199.
        {"scaled_rows_and_columns", 400, 300, 225, 125, 345, 205, 100, 60, -700, -400, 1, false,
         false},
        {"scaled_interlaced_rows_shown_progressively", 400, 300, 225, 125, 345, 205, 100, 60, -700,
         -400, 1, true, true},
    };
    for (const auto &c : cases) {
        gif_spec spec = noise_window_picture(c.width, c.height, c.left, c.top, c.right, c.bottom);
        spec.images[0].interlaced = c.interlaced;
        if (c.logical_w) spec.width = (uint16_t)c.logical_w;
        if (c.logical_h) spec.height = (uint16_t)c.logical_h;
        bytes data = encode_gif(spec);
        start_board(MODE_320x200);
        board_screen before = read_screen();
        expected_screen expected =
            giflib_screen(data, before.width, before.height, c.x, c.y, c.autoscale, before.dac);
        ASSERT_TRUE(expected.decoded) << expected.error;
        memset(gifd.decode_stack, 0xAA, sizeof gifd.decode_stack);
        gifd.first_image_done = !c.progressive;
        EXPECT_EQ(decode_bytes(data, c.x, c.y, c.autoscale), GIF_OK) << c.name;
        EXPECT_LE(longest_walk(), 32 + GIFD_BLOCK) << c.name;
        EXPECT_EQ(read_screen().pixels, expected.pixels) << c.name;
    }
}

// Three images of 65535 x 65535 in strings of 4091 pixels: 4.7 MB that
// decode to 12.9 billion pixels, nearly all of them off the screen. Each
// image hands the screen's rows over once.
TEST(BoundedWork, LargestImagesInTheLongestStrings) {
    bytes data = encode_gif(longest_string_picture(65535, 65535, 3));
    start_board(MODE_320x200);
    board_interrupt_clear();
    EXPECT_EQ(decode_bytes(data), GIF_OK);
    EXPECT_EQ(rows_handed_over(), 3 * 200);
    bytes pixels = read_screen().pixels;
    EXPECT_EQ(pixels, bytes(pixels.size(), 1));
}

// Ten thousand images of one column 65535 rows high, 4.7 MB, whose strings
// cross a row end at every pixel: the column in the screen's middle is drawn
// and nothing else, and the 327 million rows above and below the screen cost
// a few steps per image.
TEST(BoundedWork, NarrowImagesOfManyRows) {
    bytes data = encode_gif(growing_string_picture(10000));
    start_board(MODE_320x200);
    EXPECT_EQ(decode_bytes(data), GIF_OK);
    board_screen screen = read_screen();
    bytes expected(screen.pixels.size(), 0);
    for (int y = 0; y < screen.height; y++)
        expected[(size_t)y * screen.width + (screen.width - 1) / 2] = 1;
    EXPECT_EQ(screen.pixels, expected);
}

// ---- Files, offsets and the probe ---------------------------------------------

// The data after count bytes of filler. (Inserted in front rather than
// appended to a vector of the filler, which GCC 12 at -O2 takes for a copy
// out of bounds.)
bytes after_filler(size_t count, uint8_t filler, const bytes &data) {
    bytes file = data;
    file.insert(file.begin(), count, filler);
    return file;
}

TEST(Files, MissingFileAndMissingSignature) {
    start_board(MODE_320x200);
    board_screen before = read_screen();
    EXPECT_EQ(gif_decode(scratch_path("NOFILE.GIF").c_str(), -1, -1, 0, 0), GIF_ERR_OPEN);
    bytes not_gif = small_picture();
    not_gif[2] = 'X';
    not_gif[11] = 5;  // a background that would show if anything were drawn
    EXPECT_EQ(decode_bytes(not_gif), GIF_ERR_NOT_GIF);
    board_screen after = read_screen();
    EXPECT_EQ(after.pixels, before.pixels);
    EXPECT_EQ(after.dac, before.dac);
}

TEST(Files, DecodesAtAnOffsetAndRefusesAWrongOne) {
    bytes picture = encode_gif(noise_picture(64, 48, 8, 3));
    bytes file = after_filler(1000, 'G', picture);
    std::string path = scratch_path("OFFSET.GIF");
    write_file(path, file);

    start_board(MODE_320x200);
    ASSERT_EQ(decode_bytes(picture), GIF_OK);
    board_screen at_start = read_screen();
    start_board(MODE_320x200);
    EXPECT_EQ(gif_decode(path.c_str(), -1, -1, 1000, 0), GIF_OK);
    EXPECT_EQ(read_screen().pixels, at_start.pixels);
    EXPECT_EQ(gif_decode(path.c_str(), -1, -1, 999, 0), GIF_ERR_NOT_GIF);
    EXPECT_EQ(gif_decode(path.c_str(), -1, -1, 5000, 0), GIF_ERR_NOT_GIF);
}

TEST(Probe, ReadsTheLogicalScreenSize) {
    bytes picture = encode_gif(noise_picture(477, 3, 1, 3));
    picture[8] = 0x6B;  // height 363, stored only in the header
    picture[9] = 0x01;
    bytes file = after_filler(77, 0, picture);
    std::string at_zero = scratch_path("PROBE0.GIF"), at_offset = scratch_path("PROBE77.GIF");
    write_file(at_zero, picture);
    write_file(at_offset, file);

    uint16_t w = 1, h = 1;
    EXPECT_EQ(gif_probe(at_zero.c_str(), &w, &h, 0), GIF_OK);
    EXPECT_EQ(w, 477);
    EXPECT_EQ(h, 363);
    w = h = 1;
    EXPECT_EQ(gif_probe(at_offset.c_str(), &w, &h, 77), GIF_OK);
    EXPECT_EQ(w, 477);
    EXPECT_EQ(h, 363);

    w = h = 1;
    EXPECT_EQ(gif_probe(at_offset.c_str(), &w, &h, 0), GIF_ERR_NOT_GIF);
    EXPECT_EQ(gif_probe(scratch_path("NOFILE.GIF").c_str(), &w, &h, 0), GIF_ERR_OPEN);
    std::string short_file = scratch_path("SHORT.GIF");
    write_file(short_file, bytes{'G', 'I', 'F', '8', '9', 'a', 1});
    EXPECT_EQ(gif_probe(short_file.c_str(), &w, &h, 0), GIF_ERR_NOT_GIF);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

// ---- Progressive display ------------------------------------------------------

// An interlaced 20-row image of one colour per row (row + 1), cut after its
// first rows decoded: 3 ends pass 0 (image rows 0, 8, 16), 5 pass 1 (4, 12),
// 10 pass 2 (2, 6, 10, 14, 18).
bytes interlaced_rows_cut_after(int rows) {
    gif_spec spec = noise_picture(5, 20, 5, 1);
    for (int row = 0; row < 20; row++)
        for (int x = 0; x < 5; x++)
            spec.images[0].pixels[(size_t)row * 5 + x] = (uint8_t)(row + 1);
    spec.images[0].interlaced = true;
    spec.images[0].stop_after = rows * 5;
    return encode_gif(spec);
}

// The first image covers the rows below each decoded row down to the next
// of its pass (8, 4, 2); a later image draws its decoded rows only.
TEST(Progressive, FirstImageFillsBandsLaterImagesOnlyTheirRows) {
    const struct {
        int rows;
        int16_t first_image_done;
        uint8_t column[20];
        // clang-format off
    } cases[] = {
        {3, 0, {1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 17, 17, 17, 17}},
        {3, 1, {1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0}},
        {5, 0, {1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 9, 13, 13, 13, 13, 17, 17, 17, 17}},
        {5, 1, {1, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 13, 0, 0, 0, 17, 0, 0, 0}},
        {10, 0, {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15, 17, 17, 19, 19}},
        {10, 1, {1, 0, 3, 0, 5, 0, 7, 0, 9, 0, 11, 0, 13, 0, 15, 0, 17, 0, 19, 0}},
    };
    // clang-format on
    for (const auto &c : cases) {
        start_board(MODE_320x200);
        gifd.first_image_done = c.first_image_done;
        EXPECT_EQ(decode_bytes(interlaced_rows_cut_after(c.rows), 0, 0), GIF_ERR_DATA);
        board_screen screen = read_screen();
        for (int row = 0; row < 20; row++)
            EXPECT_EQ(screen_row(screen, row, 0, 5), bytes(5, c.column[row]))
                << "row " << row << " of a cut after " << c.rows << " rows, first image done "
                << c.first_image_done;
    }
}

TEST(Progressive, OnlyAnImageDecodedWithoutErrorEndsTheFirstImage) {
    start_board(MODE_320x200);
    gifd.first_image_done = 0;
    decode_bytes(interlaced_rows_cut_after(3), 0, 0);
    EXPECT_EQ(gifd.first_image_done, 0);
    decode_bytes(small_picture());
    EXPECT_EQ(gifd.first_image_done, 1);
}

}  // namespace
