// I/O ports: the DAC, the VGA register pairs, input status 1 and the open bus.
#include <gtest/gtest.h>

#include "pc/host/board.h"
#include "pc/pc.h"

namespace {

class Ports : public ::testing::Test {
  protected:
    void SetUp() override { board_reset(""); }
};

TEST_F(Ports, DacTakesSixBitTriplesAndStepsThroughRegisters) {
    port_out(0x3C8, 0xFF);
    const uint8_t values[6] = {0x3F, 0x40, 0x01, 0x15, 0x2A, 0xFF};
    for (uint8_t v : values)
        port_out(0x3C9, v);
    uint8_t rgb[3];
    board_dac(0xFF, rgb);
    EXPECT_EQ(rgb[0], 0x3F);
    EXPECT_EQ(rgb[1], 0x00);
    EXPECT_EQ(rgb[2], 0x01);
    board_dac(0x00, rgb);  // the index wrapped to 0
    EXPECT_EQ(rgb[2], 0x3F);
    port_out(0x3C7, 0xFF);
    EXPECT_EQ(port_in(0x3C7), 3);  // reading
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(port_in(0x3C9), values[i] & 0x3F) << i;
    EXPECT_EQ(port_in(0x3C8), 1);
}

// The bits test of adapter detection: write all ones and zero and read back.
static bool bits_test(uint16_t index_port, uint8_t index) {
    port_out(index_port, index);
    uint8_t old = port_in(index_port + 1);
    port_out(index_port + 1, 0xFF);
    bool ones = port_in(index_port + 1) == 0xFF;
    port_out(index_port + 1, 0x00);
    bool zeros = port_in(index_port + 1) == 0x00;
    port_out(index_port + 1, old);
    return ones && zeros;
}

TEST_F(Ports, OnlyTheVgaRegistersOfEachPairExist) {
    // clang-format off
    const struct { uint16_t port; uint8_t index; bool exists; } cases[] = {
        {0x3C4, 0x04, true},  {0x3C4, 0x05, false}, {0x3C4, 0x06, false}, {0x3C4, 0x0B, false},
        {0x3CE, 0x08, true},  {0x3CE, 0x09, false}, {0x3CE, 0x0F, false},
        {0x3D4, 0x18, true},  {0x3D4, 0x1F, false}, {0x3D4, 0x33, false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(bits_test(c.port, c.index), c.exists) << std::hex << c.port << " " << +c.index;
}

TEST_F(Ports, WordWriteSetsIndexThenData) {
    port_out_word(0x3D4, 0x5A0A);
    port_out(0x3D4, 0x0A);
    EXPECT_EQ(port_in(0x3D5), 0x5A);
    EXPECT_EQ(port_in_word(0x3D4), 0x5A0A);
}

TEST_F(Ports, UnknownPortsReadOpenBus) {
    for (uint16_t port : {0x3CD, 0x3BF, 0x46E8, 0x3DE, 0x2F8})
        EXPECT_EQ(port_in(port), 0xFF) << std::hex << port;
    port_out(0x3CD, 0x12);
    EXPECT_EQ(port_in(0x3CD), 0xFF);
}

TEST_F(Ports, RetraceComesSeventyTimesASecond) {
    const uint64_t frame = 1000000000 / 70;
    // clang-format off
    const struct { uint64_t ns; bool retrace; } cases[] = {
        {0, false}, {frame / 2, false}, {frame - frame / 10 - 1000, false},
        {frame - frame / 10 + 1000, true}, {frame - 1, true}, {frame + 1000, false},
        {50 * frame - 5000, true},
    };
    // clang-format on
    for (const auto &c : cases) {
        board_set_clock_ns(c.ns);
        uint8_t status = port_in(0x3DA);
        EXPECT_EQ((status & 0x08) != 0, c.retrace) << c.ns;
        if (c.retrace) {
            EXPECT_TRUE(status & 0x01);
        }
    }
}

void wait_for_retrace() {
    while (port_in(0x3DA) & 0x08) {}
    while (!(port_in(0x3DA) & 0x08)) {}
}

uint32_t ticks() {
    return far_read_word(0x0040, 0x006C) | (uint32_t)far_read_word(0x0040, 0x006E) << 16;
}

// Headless, the board's clock moves only where the program waits: each wait
// for the retrace's start is one frame, a few reads each, and a loop waiting
// for the tick count to change moves a frame at a time; a single look at
// the retrace bit or the count changes nothing.
TEST_F(Ports, HeadlessWaitsRunOnTheBoardsOwnClock) {
    int reads_before = 0;
    for (int frame = 0; frame < 140; frame++)
        wait_for_retrace();
    EXPECT_TRUE(port_in(0x3DA) & 0x08);
    EXPECT_EQ(ticks(), 36u);  // 139.9 frames: 1.9986 s
    EXPECT_EQ(ticks(), 36u);
    for (uint32_t start = ticks(); ticks() == start; reads_before++) {}
    EXPECT_EQ(ticks(), 37u);
    EXPECT_LE(reads_before, 12);
}

TEST_F(Ports, RealClockRetraceIsSeenWithinAFrame) {
    int edges = 0;
    bool last = port_in(0x3DA) & 0x08;
    for (int i = 0; i < 2000000 && edges < 4; i++) {
        bool now = port_in(0x3DA) & 0x08;
        edges += now != last;
        last = now;
    }
    EXPECT_EQ(edges, 4);
}

}  // namespace
