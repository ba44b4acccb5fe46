// The displays' parts that need no terminal or window: keys decoded from
// terminal bytes, colours and cells of the terminal picture, the BIOS's
// translation of make codes with Shift and Ctrl, and the display setting.
#include <gtest/gtest.h>
#include <string.h>

#include "pc/host/board.h"
#include "pc/host/display/display.h"
#include "pc/host/display/term.h"
#include "pc/pc.h"

namespace {

struct key_case {
    const char *bytes;
    bool timed_out;
    int used;
    uint8_t ascii, scan;
};

TEST(TermKeys, DecodesCharactersControlsAndSequences) {
    const key_case cases[] = {
        {"a", false, 1, 'a', 0x1E},       {"A", false, 1, 'A', 0x1E},
        {" ", false, 1, ' ', 0x39},       {"\r", false, 1, 0x0D, 0x1C},
        {"\x7f", false, 1, 0x08, 0x0E},   {"\t", false, 1, 0x09, 0x0F},
        {"\x03", false, 1, 0x03, 0x2E},   {"\x1b[A", false, 3, 0, 0x48},
        {"\x1b[B", false, 3, 0, 0x50},    {"\x1bOD", false, 3, 0, 0x4B},
        {"\x1b[1;5C", false, 6, 0, 0x4D}, {"\x1b[H", false, 3, 0, 0x47},
        {"\x1b[4~", false, 4, 0, 0x4F},   {"\x1b[5~", false, 4, 0, 0x49},
        {"\x1b[6~", false, 4, 0, 0x51},   {"\x1b[2~", false, 4, 0, 0x52},
        {"\x1b[3~", false, 4, 0, 0x53},   {"\x1bOP", false, 3, 0, 0x3B},
        {"\x1b[15~", false, 5, 0, 0x3F},  {"\x1b[21~", false, 5, 0, 0x44},
        {"\x1b[[B", false, 4, 0, 0x3C},   {"\x1bx", false, 1, 0x1B, 0x01},
        {"\xc3\xa9", false, 2, 0x82, 0},  {"\x1b[99~", false, 5, 0, 0},
    };
    for (const key_case &c : cases) {
        board_key key = {0xEE, 0xEE};
        int used =
            term_key_decode((const uint8_t *)c.bytes, (int)strlen(c.bytes), c.timed_out, &key);
        EXPECT_EQ(used, c.used) << c.bytes + 1;
        EXPECT_EQ(key.ascii, c.ascii) << c.bytes + 1;
        EXPECT_EQ(key.scan, c.scan) << c.bytes + 1;
    }
}

TEST(TermKeys, IncompleteSequencesWaitUntilTheTimeout) {
    const key_case cases[] = {
        {"\x1b", false, 0, 0, 0},   {"\x1b[", false, 0, 0, 0}, {"\x1b[1", false, 0, 0, 0},
        {"\x1b[[", false, 0, 0, 0}, {"\xc3", false, 0, 0, 0},  {"\x1b", true, 1, 0x1B, 0x01},
        {"\x1b[1", true, 3, 0, 0},
    };
    for (const key_case &c : cases) {
        board_key key = {0, 0};
        int used =
            term_key_decode((const uint8_t *)c.bytes, (int)strlen(c.bytes), c.timed_out, &key);
        EXPECT_EQ(used, c.used) << c.bytes + 1 << " timed out " << c.timed_out;
        if (used > 0) {
            EXPECT_EQ(key.ascii, c.ascii);
            EXPECT_EQ(key.scan, c.scan);
        }
    }
}

// The keyboard protocol's keys: Unicode code, modifiers and event type;
// the terminal's answers make no key.
TEST(TermKeys, ProtocolKeysCarryTheirEventType) {
    const struct {
        const char *bytes;
        int used;
        uint8_t ascii, scan;
        int event;
    } cases[] = {
        {"\x1b[97u", 5, 'a', 0x1E, TERM_KEY_PRESS},
        {"\x1b[97;2u", 7, 'A', 0x1E, TERM_KEY_PRESS},
        {"\x1b[49;2:2u", 9, '!', 0x02, TERM_KEY_REPEAT},
        {"\x1b[97;1:3u", 9, 'a', 0x1E, TERM_KEY_RELEASE},
        {"\x1b[99;5u", 7, 0x03, 0x2E, TERM_KEY_PRESS},
        {"\x1b[27;1:3u", 9, 0x1B, 0x01, TERM_KEY_RELEASE},
        {"\x1b[13u", 5, 0x0D, 0x1C, TERM_KEY_PRESS},
        {"\x1b[1;1:3B", 8, 0, 0x50, TERM_KEY_RELEASE},
        {"\x1b[6;1:2~", 8, 0, 0x51, TERM_KEY_REPEAT},
        {"\x1b[57420u", 8, 0, 0x50, TERM_KEY_PRESS},  // keypad Down
        {"\x1b[57441;2u", 10, 0, 0, TERM_KEY_PRESS},  // Shift alone
        {"\x1b[?11u", 6, 0, 0, TERM_KEY_PRESS},       // answers
        {"\x1b[?62;22c", 9, 0, 0, TERM_KEY_PRESS},
    };
    for (const auto &c : cases) {
        board_key key = {0xEE, 0xEE};
        int event = 0;
        int used =
            term_key_decode((const uint8_t *)c.bytes, (int)strlen(c.bytes), false, &key, &event);
        EXPECT_EQ(used, c.used) << c.bytes + 1;
        EXPECT_EQ(key.ascii, c.ascii) << c.bytes + 1;
        EXPECT_EQ(key.scan, c.scan) << c.bytes + 1;
        EXPECT_EQ(event, c.event) << c.bytes + 1;
    }
}

TEST(TermColour, PicksTheNearestCubeOrGreyEntry) {
    const struct {
        uint8_t rgb[3];
        uint8_t index;
    } cases[] = {
        {{0, 0, 0}, 16},           {{255, 255, 255}, 231},    {{255, 0, 0}, 196},
        {{0, 0, 0xAA}, 19},        {{0xAA, 0xAA, 0xAA}, 248}, {{0x55, 0x55, 0x55}, 240},
        {{0xFF, 0xFF, 0x55}, 227},
    };
    for (const auto &c : cases)
        EXPECT_EQ(term_colour_256(c.rgb), c.index)
            << (int)c.rgb[0] << "," << (int)c.rgb[1] << "," << (int)c.rgb[2];
}

// A graphics view over a small pixel array, with palette 1 red and 2 blue.
struct small_screen {
    uint8_t pixels[64];
    uint8_t palette[256][3];
    screen_view view;

    small_screen(int width, int height) {
        memset(this, 0, sizeof *this);
        palette[1][0] = 255;
        palette[2][2] = 255;
        view.graphics = true;
        view.width = width;
        view.height = height;
        view.pixels = pixels;
        view.pitch = width;
    }
};

static void expect_rgb(const uint8_t *rgb, int r, int g, int b) {
    EXPECT_EQ(rgb[0], r);
    EXPECT_EQ(rgb[1], g);
    EXPECT_EQ(rgb[2], b);
}

TEST(TermPicture, HalfBlocksCarryTheUpperAndLowerPixel) {
    small_screen screen(4, 4);
    memset(screen.pixels, 1, 8);      // rows 0 and 1 red
    memset(screen.pixels + 8, 2, 8);  // rows 2 and 3 blue
    term_cell cells[2];
    term_picture(&screen.view, screen.palette, 2, 1, cells);
    for (const term_cell &cell : cells) {
        EXPECT_EQ(cell.character, (uint32_t)HALF_BLOCK);
        expect_rgb(cell.fg, 255, 0, 0);
        expect_rgb(cell.bg, 0, 0, 255);
    }
}

TEST(TermPicture, ShrinkingAveragesThePixelsACellCovers) {
    small_screen screen(4, 1);
    const uint8_t row[4] = {1, 1, 2, 0};  // red, red, blue, black: one output pixel
    memcpy(screen.pixels, row, 4);
    term_cell cell;
    term_picture(&screen.view, screen.palette, 1, 1, &cell);
    EXPECT_EQ(cell.character, (uint32_t)HALF_BLOCK);
    expect_rgb(cell.fg, 128, 0, 64);
    expect_rgb(cell.bg, 0, 0, 0);
}

TEST(TermPicture, KeepsProportionsAndCentres) {
    small_screen screen(8, 5);  // wide: fills the width, centred rows
    memset(screen.pixels, 1, 40);
    term_cell cells[8 * 6];
    term_picture(&screen.view, screen.palette, 8, 6, cells);
    int picture_rows = 0;
    for (int row = 0; row < 6; row++)
        picture_rows += cells[row * 8].character == HALF_BLOCK;
    EXPECT_EQ(picture_rows, 3);                    // 5 pixel rows in 3 cells
    EXPECT_EQ(cells[0].character, (uint32_t)' ');  // a blank row above
    EXPECT_EQ(cells[8].character, (uint32_t)HALF_BLOCK);
    expect_rgb(cells[3 * 8].bg, 0, 0, 0);  // the fifth row has no sixth below
}

TEST(TermPicture, TextCellsShowCodePage437InTheirColours) {
    const uint8_t text[] = {0x01, 0x1E, 0x00, 0x9F, 'A', 0x07};
    screen_view view;
    memset(&view, 0, sizeof view);
    view.cells = text;
    view.columns = 3;
    view.rows = 1;
    term_cell cells[5 * 3];
    term_picture(&view, nullptr, 5, 3, cells);
    const term_cell *smiley = &cells[5 + 1];  // centred: row 1, column 1
    EXPECT_EQ(smiley->character, 0x263Au);
    expect_rgb(smiley->fg, 0xFF, 0xFF, 0x55);
    expect_rgb(smiley->bg, 0x00, 0x00, 0xAA);
    EXPECT_EQ(smiley[1].character, (uint32_t)' ');  // code 0 shows blank
    expect_rgb(smiley[1].bg, 0x55, 0x55, 0xFF);     // blink bit: bright background
    EXPECT_EQ(smiley[2].character, (uint32_t)'A');
    EXPECT_EQ(cells[0].character, (uint32_t)' ');
}

// Screens of one column and five rows, a letter a row, on a terminal of
// three rows: the rows shown follow the rows written.
TEST(TermPicture, RowsShownFollowTheRowsWritten) {
    const struct {
        const char *before, *after;
        int shown, first, expected;
    } cases[] = {
        {"ABCDE", "BCDEF", 3, 0, 2},  // scrolled up a row: its new bottom row
        {"BCDEF", "ABCDE", 3, 2, 0},  // scrolled down: its new top row
        {"ABCDE", "CDEFG", 3, 0, 2},  // scrolled up two rows at once
        {"BCDEF", "CDEFG", 3, 2, 2},  // at the bottom already
        {"ABCDE", "ABCDX", 3, 0, 2},  // one row written below those shown
        {"ABCDE", "AXCDE", 3, 2, 1},  // one row written above
        {"ABCDE", "ABXDE", 3, 1, 1},  // written where it is seen
        {"ABCDE", "VWXYZ", 3, 2, 0},  // a new screen: from its top
        {"ABCDE", "ABCDE", 3, 2, 2},  // unchanged
        {"ABCDE", "BCDEF", 5, 0, 0},  // room for every row
    };
    for (const auto &c : cases) {
        uint8_t before[10], after[10];
        for (int r = 0; r < 5; r++) {
            before[r * 2] = (uint8_t)c.before[r];
            after[r * 2] = (uint8_t)c.after[r];
            before[r * 2 + 1] = after[r * 2 + 1] = 0x07;
        }
        EXPECT_EQ(term_follow_rows(before, after, 1, 5, c.shown, c.first), c.expected)
            << c.before << " to " << c.after << " from " << c.first;
    }
    screen_view view;
    memset(&view, 0, sizeof view);
    const uint8_t text[] = {'A', 7, 'B', 7, 'C', 7, 'D', 7, 'E', 7};
    view.cells = text;
    view.columns = 1;
    view.rows = 5;
    term_cell cells[3];
    term_picture(&view, nullptr, 1, 3, cells, 2);
    EXPECT_EQ(cells[0].character, (uint32_t)'C');
    EXPECT_EQ(cells[2].character, (uint32_t)'E');
}

static uint16_t read_bios_key() {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    call_interrupt(INT_KEYBOARD, &r);
    return r.ax;
}

TEST(BiosKeyboard, MakeCodesBecomeKeysWithShiftAndCtrl) {
    board_reset("display=none");
    const struct {
        uint8_t codes[4];
        int count;
        uint16_t key;
    } cases[] = {
        {{0x1E}, 1, 0x1E61},                    // a
        {{0x2A, 0x1E, 0xAA}, 3, 0x1E41},        // Shift+a
        {{0x36, 0x02, 0xB6}, 3, 0x0221},        // right Shift+1
        {{0x1D, 0x2E, 0x9D}, 3, 0x2E03},        // Ctrl+c
        {{0xE0, 0x48, 0xE0, 0xC8}, 4, 0x4800},  // grey Up, made and broken
        {{0x9E, 0x01}, 2, 0x011B},              // a break adds nothing; Escape
    };
    for (const auto &c : cases) {
        for (int i = 0; i < c.count; i++)
            board_keyboard_event(c.codes[i]);
        ASSERT_EQ(board_queued_keys(), 1) << std::hex << c.key;
        EXPECT_EQ(read_bios_key(), c.key);
    }
}

TEST(DisplaySetting, NamesTheDisplayAndTestsStayHeadless) {
    for (const char *setting :
         {"display=none", "display=sdl", "display=term", "display=auto", ""}) {
        board_reset(setting);
        EXPECT_FALSE(display_interactive()) << setting;
    }
    board_reset("");
    display_poll();
    EXPECT_FALSE(display_interactive());
    cpu_regs r;
    memset(&r, 0, sizeof r);
    EXPECT_EXIT(call_interrupt(INT_KEYBOARD, &r), ::testing::ExitedWithCode(124), "no more keys");
}

}  // namespace
