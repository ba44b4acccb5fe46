// Adapter detection on every adapter model of the board: result, chipset
// flags, memory, window granularity and window routine.
#include "graphics_fixture.h"
#include "pc/host/adapters/adapter_models.h"

namespace {

struct detection_case {
    const char *adapter;
    int16_t result;
    uint32_t flags;
    uint32_t memory_kib;
    uint16_t granularity_kib;
    window_routine window;
};

const detection_case detection_cases[] = {
    {"vga", 0, 0, 256, 64, WINDOW_NONE},
    {"vesa:2048", 1, CHIP_VESA, 2048, 64, WINDOW_VESA},
    {"vesa:512", 1, CHIP_VESA, 512, 64, WINDOW_VESA},
    // A VESA BIOS answers first, whatever chip carries it.
    {"vesa+et4000:1024", 1, CHIP_VESA, 1024, 64, WINDOW_VESA},
    {"vesa+paradise:512", 1, CHIP_VESA, 512, 64, WINDOW_VESA},
    {"ati:1024", 1, CHIP_ATI, 1024, 64, WINDOW_ATI},
    {"ati:512", 1, CHIP_ATI, 512, 64, WINDOW_ATI},
    {"ati:256", 1, CHIP_ATI, 256, 64, WINDOW_ATI},
    // Everex alone is no Super VGA, but its routine and memory stay recorded.
    {"everex:512", 0, CHIP_EVEREX, 512, 64, WINDOW_EVEREX},
    {"everex:256", 0, CHIP_EVEREX, 256, 64, WINDOW_EVEREX},
    // Everex with a chip: both flagged, the chip's routine and memory.
    {"everex+trident8900:1024", 1, CHIP_EVEREX | CHIP_TRIDENT | CHIP_TRIDENT_8900, 1024, 64,
     WINDOW_TRIDENT},
    {"everex+trident:512", 1, CHIP_EVEREX | CHIP_TRIDENT, 512, 64, WINDOW_TRIDENT},
    {"everex+et4000:256", 1, CHIP_EVEREX | CHIP_TSENG | CHIP_ET4000, 256, 64, WINDOW_ET4000},
    {"compaq:1024", 1, CHIP_COMPAQ, 512, 4, WINDOW_COMPAQ},
    {"ncr:512", 1, CHIP_NCR, 512, 16, WINDOW_NCR},
    {"trident:512", 1, CHIP_TRIDENT, 512, 64, WINDOW_TRIDENT},
    {"trident8900:1024", 1, CHIP_TRIDENT | CHIP_TRIDENT_8900, 1024, 64, WINDOW_TRIDENT},
    {"trident8900:512", 1, CHIP_TRIDENT | CHIP_TRIDENT_8900, 512, 64, WINDOW_TRIDENT},
    {"trident8900:256", 1, CHIP_TRIDENT | CHIP_TRIDENT_8900, 256, 64, WINDOW_TRIDENT},
    {"video7:1024", 1, CHIP_VIDEO7, 1024, 64, WINDOW_VIDEO7},
    {"video7:512", 1, CHIP_VIDEO7, 512, 64, WINDOW_VIDEO7},
    {"video7:256", 1, CHIP_VIDEO7, 256, 64, WINDOW_VIDEO7},
    {"genoa:512", 1, CHIP_GENOA, 512, 64, WINDOW_GENOA},
    {"seqlock:512", 1, CHIP_SEQUENCER_LOCK, 256, 64, WINDOW_NONE},
    {"paradise:512", 1, CHIP_PARADISE, 512, 4, WINDOW_PARADISE},
    {"paradise:256", 1, CHIP_PARADISE, 256, 4, WINDOW_PARADISE},
    {"chips:512", 1, CHIP_CHIPS_TECH, 512, 16, WINDOW_CHIPS_TECH},
    {"chips:256", 1, CHIP_CHIPS_TECH, 256, 16, WINDOW_CHIPS_TECH},
    {"et3000:512", 1, CHIP_TSENG, 512, 64, WINDOW_ET3000},
    {"et4000:1024", 1, CHIP_TSENG | CHIP_ET4000, 1024, 64, WINDOW_ET4000},
    {"et4000:512", 1, CHIP_TSENG | CHIP_ET4000, 512, 64, WINDOW_ET4000},
    // CR 37h bit 3 clear: the memory stays at 256 KiB.
    {"et4000:256", 1, CHIP_TSENG | CHIP_ET4000, 256, 64, WINDOW_ET4000},
    {"aheada:512", 1, CHIP_AHEAD_A, 512, 64, WINDOW_AHEAD_A},
    {"aheadb:512", 1, CHIP_AHEAD_B, 512, 64, WINDOW_AHEAD_B},
    {"cirrus:2048", 1, CHIP_CIRRUS, 2048, 4, WINDOW_CIRRUS},
    {"cirrus:1024", 1, CHIP_CIRRUS, 1024, 4, WINDOW_CIRRUS},
    {"cirrus:256", 1, CHIP_CIRRUS, 256, 4, WINDOW_CIRRUS},
    {"oak:1024", 1, CHIP_OAK, 1024, 64, WINDOW_OAK},
    {"oak:512", 1, CHIP_OAK, 512, 64, WINDOW_OAK},
    {"oak:256", 1, CHIP_OAK, 256, 64, WINDOW_OAK},
};

}  // namespace

TEST(DetectAdapter, FindsChipsetMemoryGranularityAndRoutineOfEveryAdapter) {
    for (const detection_case &c : detection_cases) {
        SCOPED_TRACE(c.adapter);
        start_board(std::string("adapter=") + c.adapter);
        EXPECT_EQ(detect_adapter(), c.result);
        EXPECT_TRUE(adapter.done);
        EXPECT_EQ(adapter.flags, c.flags);
        EXPECT_EQ(adapter.memory_kib, c.memory_kib);
        EXPECT_EQ(adapter.granularity_kib, c.granularity_kib);
        EXPECT_EQ(adapter.window, c.window);
    }
}

TEST(DetectAdapter, AtiPortComesFromTheRom) {
    start_board("adapter=ati:1024");
    detect_adapter();
    EXPECT_EQ(adapter.ati_port, far_read_word(ROM_SEGMENT, 0x10));
    EXPECT_NE(adapter.ati_port, 0);
}

// The register tests put back what they changed: the text screen's first
// byte after the bank tests, and CR 0Ch after the sequencer-lock test.
TEST(DetectAdapter, LeavesTextScreenAndCrtcStartAsFound) {
    for (const char *name : {"paradise:512", "cirrus:1024", "seqlock:256", "vga"}) {
        SCOPED_TRACE(name);
        start_board(std::string("adapter=") + name);
        far_write_byte(TEXT_SEGMENT, 0, 0x5A);
        write_register(CRTC_INDEX, 0x0C, 0x07);
        detect_adapter();
        select_window(0);
        EXPECT_EQ(far_read_byte(TEXT_SEGMENT, 0), 0x5A);
        EXPECT_EQ(read_register(CRTC_INDEX, 0x0C), 0x07);
    }
}

TEST(DetectAdapter, LaterCallsReturnTheResultWithoutTouchingTheHardware) {
    for (const char *name : {"vesa:2048", "et4000:1024", "vga", "everex:512"}) {
        SCOPED_TRACE(name);
        start_board(std::string("adapter=") + name);
        int16_t first = detect_adapter();
        board_interrupt_clear();
        uint32_t ports_before = adapter_model_port_accesses();
        EXPECT_EQ(detect_adapter(), first);
        EXPECT_EQ(board_interrupt_count(), 0);
        EXPECT_EQ(adapter_model_port_accesses(), ports_before);
    }
}

// Mode setting runs detection once: a second mode set asks no VESA
// information and reads no chipset register test.
TEST(DetectAdapter, SecondModeSetDoesNotDetectAgain) {
    start_board("adapter=vesa:2048");
    set_graphics_mode(2);
    board_interrupt_clear();
    set_graphics_mode(3);
    for (int i = 0; i < board_interrupt_count(); i++)
        EXPECT_NE(board_interrupt_at(i).in.ax, 0x4F00);
}
