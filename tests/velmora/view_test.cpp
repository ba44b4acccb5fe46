// The keyboard handler and the text view on the simulated board: the key
// table by make and break codes, the BIOS buffer emptied on removal, and the
// view's scroll limits, key order and page-repeat pacing, driven pass by pass
// with the keys set in the table.
#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "keyboard_handler.h"
#include "pc/host/board.h"
#include "text_view.h"
#include "virtual_screen.h"

namespace {

TEST(KeyboardHandler, MakeAndBreakCodes) {
    board_reset("");
    install_key_handler();
    const struct {
        uint8_t code;
        uint8_t flag_index, flag_after;
    } events[] = {
        {0x50, 0x50, 1},  // Down pressed
        {0xD0, 0x50, 0},  // and released
        {0xE0, 0x60, 0},  // grey key prefix: the break code of 60h
        {0x48, 0x48, 1},  // grey Up sets keypad Up's flag
        {0x01, 0x01, 1},
    };
    uint32_t acknowledged = board_end_of_interrupts();
    for (const auto &e : events) {
        board_keyboard_event(e.code);
        EXPECT_EQ(key_state[e.flag_index], e.flag_after) << (int)e.code;
    }
    EXPECT_EQ(board_end_of_interrupts(), acknowledged + 5);
    install_key_handler();  // a new view starts from a clear table
    EXPECT_FALSE(key_held(SCAN_ESC) || key_held(SCAN_UP));
    remove_key_handler();
}

// Keys typed before a view (in the BIOS buffer) never reach the browser, and
// with the handler gone the BIOS takes keys again.
TEST(KeyboardHandler, RemoveEmptiesTheBiosBuffer) {
    board_reset("");
    ASSERT_TRUE(board_queue_key('a', 0x1E));
    ASSERT_TRUE(board_queue_key('b', 0x30));
    install_key_handler();
    board_keyboard_event(0x1F);  // to the handler, not the BIOS
    remove_key_handler();
    EXPECT_EQ(board_queued_keys(), 0);
    board_keyboard_event(0x1F);
    EXPECT_EQ(board_queued_keys(), 1);
}

class TextView : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        board_reset("");
        ASSERT_TRUE(allocate_virtual_screen());
    }
    static void TearDownTestSuite() { free_virtual_screen(); }
    void SetUp() override {
        board_set_clock_step_ns(20000);  // time runs with the program's reads
        clear_virtual_screen();
        memset((void *)key_state, 0, sizeof key_state);
        vscreen.page_guard = false;
        text_view_top = VIEW_TOP_START;
    }
    // A picture of n lines, each holding its number in its first cell.
    static void picture(int n) {
        for (int line = 1; line <= n && line <= VS_LINES; line++)
            store_cell((uint8_t)line, (int16_t)line, 1, (uint8_t)(line >> 8));
        vscreen.line_count = (int16_t)n;
    }
    static void hold(std::initializer_list<uint8_t> keys) {
        memset((void *)key_state, 0, sizeof key_state);
        for (uint8_t k : keys)
            key_state[k] = 1;
    }
    // Runs passes with the keys held; the view top after them.
    static int passes(int n) {
        for (int k = 0; k < n; k++)
            text_view_pass();
        return text_view_top;
    }
    // The line number shown in the top row after one more pass.
    static int top_line_shown() {
        hold({});
        text_view_pass();
        int columns, rows;
        const uint8_t *cells = board_text_screen(&columns, &rows);
        return cells[0] | cells[1] << 8;
    }
};

TEST_F(TextView, ScrollLimits) {
    const struct {
        const char *name;
        int lines;
        std::initializer_list<uint8_t> keys;
        int passes, top, first_line;
    } cases[] = {
        {"empty file: no key moves it", 0, {SCAN_DOWN}, 5, -25, 0},
        {"empty file: End", 0, {SCAN_END}, 1, -25, 0},
        {"exactly 25 lines: End", 25, {SCAN_END}, 1, -25, 1},
        {"exactly 25 lines: PgDn", 25, {SCAN_PGDN}, 1, -25, 1},
        {"Down moves a line a pass", 100, {SCAN_DOWN}, 10, -15, 11},
        {"Up stops at the top", 100, {SCAN_UP}, 3, -25, 1},
        {"1000 lines: End shows 976-1000", 1000, {SCAN_END}, 1, 950, 976},
        {"Down stops at the last screenful", 30, {SCAN_DOWN}, 20, -20, 6},
        {"End and Home held: Home wins", 500, {SCAN_END, SCAN_HOME}, 3, -25, 1},
        {"PgDn and PgUp held: down only", 500, {SCAN_PGDN, SCAN_PGUP}, 1, 0, 26},
    };
    for (const auto &c : cases) {
        SetUp();
        picture(c.lines);
        text_view_open();
        hold(c.keys);
        EXPECT_EQ(passes(c.passes), c.top) << c.name;
        EXPECT_EQ(top_line_shown(), c.first_line) << c.name;
    }
}

TEST_F(TextView, EscEndsTheView) {
    picture(100);
    text_view_open();
    hold({SCAN_DOWN});
    EXPECT_TRUE(text_view_pass());
    hold({SCAN_DOWN, SCAN_ESC});
    EXPECT_FALSE(text_view_pass());
}

// A held page key acts at once, then again each time more than 3 ticks have
// passed since its last step; letting go makes the next press act at once.
TEST_F(TextView, PageRepeatPacing) {
    picture(1000);
    text_view_open();
    hold({SCAN_PGDN});
    std::vector<uint32_t> acted;
    int top = text_view_top;
    for (int k = 0; k < 60; k++) {
        text_view_pass();
        if (text_view_top != top) acted.push_back(vscreen.page_stamp);
        top = text_view_top;
    }
    ASSERT_GE(acted.size(), 3u);
    for (size_t k = 1; k < acted.size(); k++) {
        EXPECT_GE(acted[k] - acted[k - 1], 4u) << k;
        EXPECT_LE(acted[k] - acted[k - 1], 5u) << k;
    }
    hold({});
    text_view_pass();
    hold({SCAN_PGDN});
    top = text_view_top;
    text_view_pass();
    EXPECT_EQ(text_view_top, top + 25);
}

}  // namespace
