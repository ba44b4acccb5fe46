// Mode setting on every adapter model: the mode number in force, the screen
// it leaves, the BIOS call it makes, and the memory clear.
#include <vector>

#include "graphics_fixture.h"

namespace {

struct mode_case {
    const char *adapter;
    std::vector<int16_t> requests;
    int16_t mode;
    int16_t width, height, pitch;
    const char *call;  // as last_mode_call() writes it
};

#define MODE0(adapter, ...)                                                                        \
    { adapter, {__VA_ARGS__}, 0, 320, 200, 320, "13h" }

const mode_case mode_cases[] = {
    MODE0("vga", -1, 0, 1, 2, 3, 4, 5, 6),
    MODE0("everex:512", -1, 0, 1, 2, 3, 4, 5, 6),

    MODE0("vesa:2048", 0),
    {"vesa:2048", {1}, 1, 640, 400, 640, "VESA 100h"},
    {"vesa:2048", {2}, 2, 640, 480, 640, "VESA 101h"},
    {"vesa:2048", {3}, 3, 800, 600, 800, "VESA 103h"},
    {"vesa:2048", {4}, 4, 1024, 768, 1024, "VESA 105h"},
    {"vesa:2048", {5}, 5, 1280, 1024, 1280, "VESA 107h"},
    {"vesa:1280", {5}, 5, 1280, 1024, 1280, "VESA 107h"},
    {"vesa:1024", {4, 5, 6}, 4, 1024, 768, 1024, "VESA 105h"},
    {"vesa:512", {3, 4, 5, 6}, 3, 800, 600, 800, "VESA 103h"},
    {"vesa:256", {1, 2, 3, 4, 5, 6}, 1, 640, 400, 640, "VESA 100h"},

    // Everex's mode numbers come before the chip's own.
    {"everex+trident8900:1024", {1}, 1, 640, 400, 640, "Everex 14h"},
    {"everex+trident8900:1024", {2}, 2, 640, 480, 640, "Everex 30h"},
    {"everex+trident8900:1024", {3}, 3, 800, 600, 800, "Everex 31h"},
    {"everex+trident8900:1024", {4, 5}, 4, 800, 480, 800, "Everex 31h"},

    // Compaq: one 640-wide mode whose rows lie 1024 bytes apart, for every
    // request from 1 on.
    MODE0("compaq:512", 0),
    {"compaq:512", {1}, 1, 640, 400, 1024, "2Eh"},
    {"compaq:512", {2}, 2, 640, 480, 1024, "2Eh"},
    {"compaq:512", {3, 4, 5}, 3, 640, 480, 1024, "2Eh"},

    {"ncr:512", {1}, 1, 640, 400, 640, "5Eh"},
    {"ncr:512", {2}, 2, 640, 480, 640, "5Fh"},
    {"ncr:512", {3, 4, 5}, 3, 800, 600, 800, "5Ch"},

    {"trident:512", {1}, 1, 640, 400, 640, "5Ch"},
    {"trident:512", {2}, 2, 640, 480, 640, "5Dh"},
    {"trident:512", {3, 4, 5}, 3, 800, 600, 800, "5Eh"},
    {"trident8900:1024", {4, 5}, 4, 1024, 768, 1024, "62h"},

    {"video7:1024", {1}, 1, 640, 400, 640, "Video7 66h"},
    {"video7:1024", {2}, 2, 640, 480, 640, "Video7 67h"},
    {"video7:1024", {3}, 3, 800, 600, 800, "Video7 69h"},
    {"video7:1024", {4, 5}, 4, 1024, 768, 1024, "Video7 6Ah"},

    {"genoa:512", {1}, 1, 640, 400, 640, "7Eh"},
    {"genoa:512", {2}, 2, 640, 480, 640, "5Ch"},
    {"genoa:512", {3, 4, 5}, 3, 800, 600, 800, "5Eh"},

    // Oak's 640x480 mode serves request 1 (settling to 400 lines); its
    // 800x600 mode serves request 4, whose 600 lines settle to 480.
    {"oak:1024", {1}, 1, 640, 400, 640, "53h"},
    {"oak:1024", {2}, 2, 640, 480, 640, "53h"},
    {"oak:1024", {3}, 3, 800, 600, 800, "54h"},
    {"oak:1024", {4, 5}, 4, 800, 480, 800, "54h"},

    {"aheada:512", {1}, 1, 640, 400, 640, "60h"},
    {"aheadb:512", {2}, 2, 640, 480, 640, "61h"},
    {"aheadb:512", {3, 4, 5}, 3, 800, 600, 800, "62h"},

    {"ati:1024", {1}, 1, 640, 400, 640, "61h"},
    {"ati:1024", {2}, 2, 640, 480, 640, "62h"},
    {"ati:1024", {3}, 3, 800, 600, 800, "63h"},
    {"ati:1024", {4, 5}, 4, 1024, 768, 1024, "64h"},

    {"chips:512", {1}, 1, 640, 400, 640, "78h"},
    {"chips:512", {2}, 2, 640, 480, 640, "79h"},
    {"chips:512", {3, 4, 5}, 3, 800, 600, 800, "7Bh"},

    // Paradise has no 800x600 mode: request 3 gives its 640x480 mode.
    {"paradise:512", {1}, 1, 640, 400, 640, "5Eh"},
    {"paradise:512", {2}, 2, 640, 480, 640, "5Fh"},
    {"paradise:512", {3, 4, 5}, 3, 640, 480, 640, "5Fh"},

    // Tseng's first mode has 350 lines.
    {"et3000:512", {1}, 1, 640, 350, 640, "2Dh"},
    {"et3000:512", {2}, 2, 640, 480, 640, "2Eh"},
    {"et3000:512", {3, 4, 5, 6}, 3, 800, 600, 800, "30h"},
    {"et4000:1024", {4, 5, 6}, 4, 1024, 768, 1024, "38h"},
    {"et4000:256", {1, 2, 3, 4, 5, 6}, 1, 640, 350, 640, "2Dh"},

    // No mode table entry: no BIOS call; the height settles from the one
    // the screen had (200 before any mode set).
    {"cirrus:2048", {1}, 1, 640, 400, 640, ""},
    {"cirrus:2048", {2}, 2, 640, 480, 640, ""},
    {"cirrus:2048", {4}, 4, 1024, 480, 1024, ""},
    {"cirrus:2048", {5}, 5, 320, 480, 320, ""},
    {"seqlock:256", {1, 2, 5}, 1, 640, 400, 640, ""},
};

#undef MODE0

}  // namespace

TEST(SetGraphicsMode, EachRequestOnEachAdapterGivesItsModeScreenAndBiosCall) {
    for (const mode_case &c : mode_cases) {
        for (int16_t request : c.requests) {
            SCOPED_TRACE(std::string(c.adapter) + " request " + std::to_string(request));
            start_board(std::string("adapter=") + c.adapter);
            EXPECT_EQ(set_graphics_mode(request), c.mode);
            EXPECT_EQ(get_current_mode(), c.mode);
            EXPECT_EQ(get_max_x(), c.width - 1);
            EXPECT_EQ(get_max_y(), c.height - 1);
            EXPECT_EQ(screen.pitch, c.pitch);
            EXPECT_EQ(get_max_colour(), 255);
            EXPECT_EQ(last_mode_call(), c.call);
        }
    }
}

// Requests outside 0..5 that the memory rules do not lower fail and leave
// the screen size as it was.
TEST(SetGraphicsMode, RequestsOutOfRangeFailOnSuperVga) {
    const struct {
        const char *adapter;
        int16_t request;
    } cases[] = {{"vesa:2048", -1}, {"vesa:2048", 6}, {"et4000:1024", -1}, {"cirrus:2048", 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " request " + std::to_string(c.request));
        start_board(std::string("adapter=") + c.adapter);
        ASSERT_EQ(set_graphics_mode(2), 2);
        EXPECT_EQ(set_graphics_mode(c.request), -1);
        EXPECT_EQ(get_current_mode(), -1);
        EXPECT_EQ(get_max_x(), 639);
        EXPECT_EQ(get_max_y(), 479);
    }
}

TEST(SetGraphicsMode, AdapterWithoutVgaFails) {
    start_board("adapter=novga");
    EXPECT_EQ(set_graphics_mode(0), -1);
    EXPECT_EQ(get_current_mode(), -1);
}

// The VESA setter takes the pitch and the window granularity from the mode
// information, which the window routine then counts in.
TEST(SetGraphicsMode, VesaModeInformationGivesPitchAndGranularity) {
    start_board("adapter=vesa:2048");
    set_graphics_mode(3);
    EXPECT_EQ(vesa_granularity_kib, 64);
    EXPECT_EQ(screen.pitch, 800);
}

// The routines use 8 bits of the position, so 2 MiB at 4 KiB steps is out
// of reach; the models here have memory every routine reaches.
TEST(ClearVideoMemory, FillsAllVideoMemoryOfEveryGranularity) {
    for (const char *name : {"vesa:2048", "paradise:512", "ncr:512", "et4000:1024", "cirrus:1024",
                             "chips:512", "trident8900:1024"}) {
        SCOPED_TRACE(name);
        start_board(std::string("adapter=") + name);
        int16_t mode = set_graphics_mode(2);
        ASSERT_GE(mode, 0);
        uint8_t *memory = board_video_memory();
        uint32_t size = board_video_memory_size();
        ASSERT_EQ(size, adapter.memory_kib * 1024);
        memset(memory, 0x5A, size);
        clear_video_memory(0xC3);
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < size; i++)
            wrong += memory[i] != 0xC3;
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(SetGraphicsMode, ClearsTheScreenToColourZero) {
    start_board("adapter=et4000:1024");
    memset(board_video_memory(), 0x77, board_video_memory_size());
    set_graphics_mode(4);
    uint8_t *memory = board_video_memory();
    for (uint32_t i = 0; i < 1024u * 768; i += 4099)
        ASSERT_EQ(memory[i], 0) << i;
}

// Mode 0 is not banked: only its 64 KiB window is cleared.
TEST(ClearVideoMemory, ModeZeroClearsTheFirstWindowOnly) {
    for (const char *name : {"paradise:512", "vesa:2048", "everex:512"}) {
        SCOPED_TRACE(name);
        start_board(std::string("adapter=") + name);
        ASSERT_EQ(set_graphics_mode(0), 0);
        uint8_t *memory = board_video_memory();
        memset(memory, 0x5A, board_video_memory_size());
        clear_video_memory(0);
        EXPECT_EQ(memory[0], 0);
        EXPECT_EQ(memory[0xFFFF], 0);
        EXPECT_EQ(memory[0x10000], 0x5A);
    }
}
