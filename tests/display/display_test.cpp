// The displays' parts that need no terminal or window: keys decoded from
// terminal bytes, colours and cells of the terminal picture, the BIOS's
// translation of make codes with Shift and Ctrl, the display setting, and
// the display core's key rules (through a fake display).
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "pc/host/board.h"
#include "pc/host/display/display.h"
#include "pc/host/display/display_backend.h"
#include "pc/host/display/term.h"
#include "pc/host/timer.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

namespace {

// A key as the PC's keyboard types it (keyboard.h).
enum : uint8_t { SHIFT = TYPED_SHIFT, CTRL = TYPED_CTRL };

struct key_case {
    const char *bytes;
    bool timed_out;
    int used;
    typed_key key;
};

static void expect_key(const typed_key &got, const typed_key &wanted, const char *bytes) {
    EXPECT_EQ(got.pc_key, wanted.pc_key) << bytes + 1;
    EXPECT_EQ(got.held, wanted.held) << bytes + 1;
    EXPECT_EQ(got.alt_code, wanted.alt_code) << bytes + 1;
}

TEST(TermKeys, DecodesCharactersControlsAndSequences) {
    const key_case cases[] = {
        {"a", false, 1, {0x1E, 0, 0}},
        {"A", false, 1, {0x1E, SHIFT, 0}},
        {" ", false, 1, {0x39, 0, 0}},
        {"\r", false, 1, {0x1C, 0, 0}},
        {"\x7f", false, 1, {0x0E, 0, 0}},
        {"\t", false, 1, {0x0F, 0, 0}},
        {"\x03", false, 1, {0x2E, CTRL, 0}},
        {"\x1b[A", false, 3, {GREY_UP, 0, 0}},
        {"\x1b[B", false, 3, {GREY_DOWN, 0, 0}},
        {"\x1bOD", false, 3, {GREY_LEFT, 0, 0}},
        {"\x1b[1;5C", false, 6, {GREY_RIGHT, 0, 0}},
        {"\x1b[H", false, 3, {GREY_HOME, 0, 0}},
        {"\x1b[4~", false, 4, {GREY_END, 0, 0}},
        {"\x1b[5~", false, 4, {GREY_PGUP, 0, 0}},
        {"\x1b[6~", false, 4, {GREY_PGDN, 0, 0}},
        {"\x1b[2~", false, 4, {GREY_INS, 0, 0}},
        {"\x1b[3~", false, 4, {GREY_DEL, 0, 0}},
        {"\x1bOP", false, 3, {0x3B, 0, 0}},
        {"\x1b[15~", false, 5, {0x3F, 0, 0}},
        {"\x1b[21~", false, 5, {0x44, 0, 0}},
        {"\x1b[[B", false, 4, {0x3C, 0, 0}},
        {"\x1bx", false, 1, {0x01, 0, 0}},
        {"\xc3\xa9", false, 2, {0, 0, 0x82}},  // typed on the keypad with Alt
        {"\x1b[99~", false, 5, {0, 0, 0}},
    };
    for (const key_case &c : cases) {
        typed_key key = {0xEE, 0xEE, 0xEE};
        int used =
            term_key_decode((const uint8_t *)c.bytes, (int)strlen(c.bytes), c.timed_out, &key);
        EXPECT_EQ(used, c.used) << c.bytes + 1;
        expect_key(key, c.key, c.bytes);
    }
}

TEST(TermKeys, IncompleteSequencesWaitUntilTheTimeout) {
    const key_case cases[] = {
        {"\x1b", false, 0, {}},   {"\x1b[", false, 0, {}}, {"\x1b[1", false, 0, {}},
        {"\x1b[[", false, 0, {}}, {"\xc3", false, 0, {}},  {"\x1b", true, 1, {0x01, 0, 0}},
        {"\x1b[1", true, 3, {}},
    };
    for (const key_case &c : cases) {
        typed_key key = {0, 0, 0};
        int used =
            term_key_decode((const uint8_t *)c.bytes, (int)strlen(c.bytes), c.timed_out, &key);
        EXPECT_EQ(used, c.used) << c.bytes + 1 << " timed out " << c.timed_out;
        if (used > 0) expect_key(key, c.key, c.bytes);
    }
}

// The keyboard protocol's keys: Unicode code, modifiers and event type;
// the terminal's answers make no key.
TEST(TermKeys, ProtocolKeysCarryTheirEventType) {
    const struct {
        const char *bytes;
        int used;
        typed_key key;
        int event;
    } cases[] = {
        {"\x1b[97u", 5, {0x1E, 0, 0}, TERM_KEY_PRESS},
        {"\x1b[97;2u", 7, {0x1E, SHIFT, 0}, TERM_KEY_PRESS},
        {"\x1b[49;2:2u", 9, {0x02, SHIFT, 0}, TERM_KEY_REPEAT},
        {"\x1b[97;1:3u", 9, {0x1E, 0, 0}, TERM_KEY_RELEASE},
        {"\x1b[99;5u", 7, {0x2E, CTRL, 0}, TERM_KEY_PRESS},
        {"\x1b[27;1:3u", 9, {0x01, 0, 0}, TERM_KEY_RELEASE},
        {"\x1b[13u", 5, {0x1C, 0, 0}, TERM_KEY_PRESS},
        {"\x1b[1;1:3B", 8, {GREY_DOWN, 0, 0}, TERM_KEY_RELEASE},
        {"\x1b[6;1:2~", 8, {GREY_PGDN, 0, 0}, TERM_KEY_REPEAT},
        {"\x1b[57420u", 8, {GREY_DOWN, 0, 0}, TERM_KEY_PRESS},  // keypad Down
        {"\x1b[57441;2u", 10, {0, 0, 0}, TERM_KEY_PRESS},       // Shift alone
        {"\x1b[?11u", 6, {0, 0, 0}, TERM_KEY_PRESS},            // answers
        {"\x1b[?62;22c", 9, {0, 0, 0}, TERM_KEY_PRESS},
    };
    for (const auto &c : cases) {
        typed_key key = {0xEE, 0xEE, 0xEE};
        int event = 0;
        int used =
            term_key_decode((const uint8_t *)c.bytes, (int)strlen(c.bytes), false, &key, &event);
        EXPECT_EQ(used, c.used) << c.bytes + 1;
        expect_key(key, c.key, c.bytes);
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
    expect_rgb(smiley[1].bg, 0x55, 0x55, 0xFF);     // background 9: bright blue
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

TEST(BiosKeyboard, MakeCodesBecomeKeysWithShiftCtrlAndAlt) {
    board_reset("display=none");
    const struct {
        uint8_t codes[6];
        int count;
        uint16_t key;
    } cases[] = {
        {{0x1E}, 1, 0x1E61},                                // a
        {{0x2A, 0x1E, 0xAA}, 3, 0x1E41},                    // Shift+a
        {{0x36, 0x02, 0xB6}, 3, 0x0221},                    // right Shift+1
        {{0x1D, 0x2E, 0x9D}, 3, 0x2E03},                    // Ctrl+c
        {{0xE0, 0x48, 0xE0, 0xC8}, 4, 0x4800},              // grey Up, made and broken
        {{0x9E, 0x01}, 2, 0x011B},                          // a break adds nothing; Escape
        {{0x4E}, 1, 0x4E2B},                                // keypad +
        {{0x2A, 0x4A, 0xAA}, 3, 0x4A2D},                    // Shift+keypad -
        {{0x38, 0x4F, 0x51, 0xD1, 0x52, 0xB8}, 6, 0x0082},  // Alt, keypad 1 3 0: code 130
        {{0x38, 0xE0, 0x48, 0xB8}, 4, 0x4800},              // Alt, grey Up: no digit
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

// ---- The display core's key rules, through a fake display --------------------------------
//
// Each row is a script in time order of the user's key events and the
// program's steps, and the log of what the program got:
//   user     +XX a make code, -XX a break code (set 1, hex), x the window
//            closed; a group without spaces ("+50-50", an instant tap)
//            arrives in one pump of the display
//   program  S a read of the retrace bit, R one at the next retrace start,
//            T a read of the tick count, U its keyboard handler removed,
//            K a BIOS key read (waiting for a key)
//   log      each step, then the codes its keyboard handler got during it;
//            a BIOS read's key as kXXXX (scan code, character)
// The board's clock moves only at R and while the program waits for a key,
// as far as the display's pump waits.

struct fake_display {
    const display_events *events;
    std::deque<std::string> groups;  // the user's events, a group a pump
    int empty_pumps;
    uint64_t clock_ns;
};

static fake_display fake;
static std::string key_log;

enum : uint64_t { MS = 1000000 };
enum { PUMPS_BEFORE_GIVING_UP = 200 };

static void set_clock(uint64_t ns) {
    fake.clock_ns = ns;
    board_set_clock_ns(ns);
}

static void deliver(const std::string &group) {
    for (size_t at = 0; at < group.size();) {
        char mark = group[at];
        if (mark == 'x') {
            fake.events->window_closed();
            at++;
            continue;
        }
        uint8_t code = (uint8_t)strtoul(group.substr(at + 1, 2).c_str(), nullptr, 16);
        if (mark == '+')
            fake.events->key_make(code, false);
        else
            fake.events->key_break(code, false);
        at += 3;
    }
}

// A pump delivers the next group; a program that waits on and on with
// nothing left to come is shown the window closed, as a user gives up.
static void fake_pump(int wait_ms) {
    if (wait_ms > 0) set_clock(fake.clock_ns + (uint64_t)wait_ms * MS);
    if (!fake.groups.empty()) {
        std::string group = fake.groups.front();
        fake.groups.pop_front();
        fake.empty_pumps = 0;
        deliver(group);
    } else if (++fake.empty_pumps == PUMPS_BEFORE_GIVING_UP) {
        fake.events->window_closed();
    }
}

static bool fake_open(const display_events *events) {
    fake.events = events;
    return true;
}

static void fake_present(const screen_view *, const rgb_palette) {}
static void fake_close() {}

static const display_backend FAKE_DISPLAY = {"fake", fake_open, fake_present, fake_pump,
                                             fake_close};

static void logging_handler() {
    char code[4];
    snprintf(code, sizeof code, " %02X", port_in(KEYBOARD_DATA));
    key_log += code;
    uint8_t control = port_in(KEYBOARD_CONTROL);
    port_out(KEYBOARD_CONTROL, (uint8_t)(control | KEYBOARD_ACKNOWLEDGE));
    port_out(KEYBOARD_CONTROL, control);
    port_out(PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

static uint64_t next_retrace_start(uint64_t ns) {
    uint64_t start = ns - ns % FRAME_NS + FRAME_NS - RETRACE_NS;
    return start > ns ? start : start + FRAME_NS;
}

// One step of the program; each polls the display afresh (the core pumps
// at most every millisecond).
static void program_step(char step) {
    usleep(1100);
    key_log += key_log.empty() ? "" : " ";
    key_log += step;
    switch (step) {
    case 'R': set_clock(next_retrace_start(fake.clock_ns)); [[fallthrough]];
    case 'S': port_in(INPUT_STATUS_1); break;
    case 'T': far_read_byte(BDA_SEG, BDA_TIMER_TICKS); break;
    case 'U': remove_keyboard_handler(); break;
    case 'K': {
        char key[7];
        snprintf(key, sizeof key, " k%04X", read_bios_key());
        key_log += key;
        break;
    }
    default: ADD_FAILURE() << "no step " << step;
    }
}

static std::string run_keys(const char *script) {
    board_reset("display=none");
    fake = fake_display{};
    key_log.clear();
    set_clock(FRAME_NS);
    display_use(&FAKE_DISPLAY);
    enable_interrupts();
    install_keyboard_handler(logging_handler);
    for (const char *at = script; *at != '\0';) {
        size_t length = strcspn(at, " ");
        std::string token(at, length);
        if (token[0] == '+' || token[0] == '-' || token[0] == 'x')
            fake.groups.push_back(token);
        else
            program_step(token[0]);
        at += length + (at[length] == ' ');
    }
    remove_keyboard_handler();
    board_reset("display=none");
    return key_log;
}

// A key's break waits until the program has been around its loop once since
// the make (a status read after a retrace start shown, or a tick read after
// a tick read), and every code after it waits behind it; a program that has
// left its loop for the BIOS is waited for no longer.
TEST(DisplayKeys, BreaksWaitForTheProgramsLookAndNoLonger) {
    const struct {
        const char *what, *script, *log;
    } rows[] = {
        {"an instant tap, retrace loop", "S +50-50 S R S", "S S 50 R S D0"},
        {"an instant tap, tick loop", "T +50-50 T T", "T T 50 T D0"},
        {"a held key", "S +50 S R S -50 S", "S S 50 R S S D0"},
        {"codes behind a waiting break", "S +50-50 S +01 S R S", "S S 50 S R S D0 01"},
        {"the window closed, a view", "S x S S", "S S 01 S 01"},
        {"the window closed, the BIOS", "U x K", "U K k011B"},
        {"one clock read, then the BIOS", "S +01 R T U -01 +50-50 K", "S R 01 T U K k5000"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(run_keys(row.script), row.log) << row.what << ": " << row.script;
}

}  // namespace
