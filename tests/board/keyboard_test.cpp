// The keyboard: the BIOS buffer, BIOS and DOS input, scripted keys and the
// IRQ 1 handler.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "pc/host/board.h"
#include "pc/pc.h"
#include "pc/pc_names.h"
#include "tests/support/scratch_folder.h"

namespace {

cpu_regs call(uint8_t vector, uint16_t ax, uint16_t dx = 0) {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.ax = ax;
    r.dx = dx;
    call_interrupt(vector, &r);
    return r;
}

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override { board_reset(""); }
};

TEST_F(Keyboard, BiosReadsKeysInOrderAndChecksWithoutTakingThem) {
    ASSERT_TRUE(board_queue_key('a', 0x1E));
    ASSERT_TRUE(board_queue_key(0, 0x48));
    cpu_regs check = call(INT_KEYBOARD, 0x0100);
    EXPECT_FALSE(check.flags & CPU_ZERO_FLAG);
    EXPECT_EQ(check.ax, 0x1E61);
    EXPECT_EQ(call(INT_KEYBOARD, 0x0000).ax, 0x1E61);
    EXPECT_EQ(call(INT_KEYBOARD, 0x1000).ax, 0x4800);
    EXPECT_TRUE(call(INT_KEYBOARD, 0x1100).flags & CPU_ZERO_FLAG);
}

TEST_F(Keyboard, BufferHoldsFifteenKeysAndWraps) {
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 15; i++)
            ASSERT_TRUE(board_queue_key((uint8_t)('a' + i), 0x1E));
        EXPECT_FALSE(board_queue_key('z', 0x2C));
        EXPECT_EQ(board_queued_keys(), 15);
        for (int i = 0; i < 15; i++)
            EXPECT_EQ(call(INT_KEYBOARD, 0x0000).al, 'a' + i);
    }
}

// Removing a keyboard handler empties the buffer by moving the tail to the head.
TEST_F(Keyboard, BufferPointersLiveInTheBiosDataArea) {
    board_queue_key('x', 0x2D);
    board_queue_key('y', 0x15);
    EXPECT_EQ(far_read_word(0x0040, 0x1A), 0x1E);
    EXPECT_EQ(far_read_word(0x0040, 0x1C), 0x22);
    EXPECT_EQ(far_read_word(0x0040, 0x1E), 0x2D78);
    far_write_byte(0x0040, 0x1C, far_read_byte(0x0040, 0x1A));
    EXPECT_EQ(board_queued_keys(), 0);
}

TEST_F(Keyboard, DosGivesExtendedKeysAsZeroThenScanCode) {
    board_queue_key(0, 0x50);
    board_queue_key('q', 0x10);
    EXPECT_EQ(call(INT_DOS, 0x0B00).al, 0xFF);
    EXPECT_EQ(call(INT_DOS, 0x0800).al, 0x00);
    EXPECT_EQ(call(INT_DOS, 0x0B00).al, 0xFF);
    EXPECT_EQ(call(INT_DOS, 0x0700).al, 0x50);
    cpu_regs direct = call(INT_DOS, 0x0600, 0x00FF);
    EXPECT_EQ(direct.al, 'q');
    EXPECT_FALSE(direct.flags & CPU_ZERO_FLAG);
    EXPECT_TRUE(call(INT_DOS, 0x0600, 0x00FF).flags & CPU_ZERO_FLAG);
    EXPECT_EQ(call(INT_DOS, 0x0B00).al, 0x00);
}

TEST_F(Keyboard, DosFlushDropsTypedKeysBeforeReading) {
    board_reset("keys=b");
    board_queue_key('a', 0x1E);
    EXPECT_EQ(call(INT_DOS, 0x0C08).al, 'b');
}

TEST_F(Keyboard, ScriptedKeysArriveOnlyWhenTheProgramAsks) {
    board_reset("keys=x enter up f10 esc space =");
    EXPECT_EQ(board_queued_keys(), 0);
    const uint16_t expected[] = {0x2D78, 0x1C0D, 0x4800, 0x4400, 0x011B, 0x3920, 0x0D3D};
    for (uint16_t key : expected) {
        EXPECT_EQ(call(INT_KEYBOARD, 0x0100).ax, key);
        EXPECT_EQ(board_queued_keys(), 1);
        EXPECT_EQ(call(INT_KEYBOARD, 0x0000).ax, key);
        EXPECT_EQ(board_queued_keys(), 0);
    }
}

// Without a handler, presses type their key, releases and pauses pass, and
// a raw code reaches the BIOS; a lone + or - is the character.
TEST_F(Keyboard, ScriptTokensWithoutAHandlerTypeKeys) {
    board_reset("keys=-down ~3 +x #1E + - enter");
    for (uint16_t key : {0x2D78, 0x1E61, 0x0D2B, 0x0C2D, 0x1C0D})
        EXPECT_EQ(call(INT_KEYBOARD, 0x0000).ax, key);
}

// A pause holds the typed keys after it for its frames of board time. A
// program that looks at the clock between its checks moves the clock itself
// and sees the key once the frames have passed; one that only checks, or
// reads, is waiting: the clock moves on to the key.
TEST_F(Keyboard, PauseHoldsTypedKeysForItsFrames) {
    board_reset("keys=a ~35 b");
    EXPECT_EQ(call(INT_KEYBOARD, 0x0000).al, 'a');
    int checks = 0;
    uint16_t ticks;
    do {
        ticks = far_read_word(BDA_SEG, BDA_TIMER_TICKS);
        checks++;
    } while (call(INT_DOS, 0x0600, 0x00FF).flags & CPU_ZERO_FLAG);
    EXPECT_GT(checks, 30);
    EXPECT_NEAR(ticks, 9, 1);  // 35 frames at 70 a second: half a second

    board_reset("keys=~700 c");
    EXPECT_EQ(call(INT_DOS, 0x0600, 0x00FF).al, 'c');
    EXPECT_EQ(far_read_word(BDA_SEG, BDA_TIMER_TICKS), 182);  // ten seconds
}

TEST_F(Keyboard, BlockingReadAfterTheScriptEndsTheRun) {
    board_reset("keys=a");
    call(INT_KEYBOARD, 0x0000);
    EXPECT_EXIT(call(INT_KEYBOARD, 0x0000), ::testing::ExitedWithCode(124),
                "^board: no more keys\n$");
    EXPECT_EXIT(call(INT_DOS, 0x0800), ::testing::ExitedWithCode(124), "no more keys");
}

TEST_F(Keyboard, PollingAfterTheScriptEndsTheRunAfterAWhile) {
    board_reset("keys=a");
    call(INT_KEYBOARD, 0x0000);
    for (int i = 0; i < 1000; i++)
        ASSERT_TRUE(call(INT_KEYBOARD, 0x0100).flags & CPU_ZERO_FLAG);
    EXPECT_EXIT(
        {
            for (;;)
                call(INT_DOS, 0x0B00);
        },
        ::testing::ExitedWithCode(124), "no more keys");
}

uint8_t held[128];
int calls;

// A handler as a program installs it: read the code, acknowledge, EOI.
void handler() {
    uint8_t code = port_in(0x60);
    held[code & 0x7F] = !(code & 0x80);
    uint8_t control = port_in(0x61);
    port_out(0x61, control | 0x80);
    port_out(0x61, control);
    port_out(0x20, 0x20);
    calls++;
}

TEST_F(Keyboard, HandlerGetsMakeAndBreakCodesThroughPortSixty) {
    memset(held, 0, sizeof held);
    calls = 0;
    install_keyboard_handler(handler);
    board_keyboard_event(0x50);
    EXPECT_EQ(held[0x50], 1);
    board_keyboard_event(0xE0);
    board_keyboard_event(0x48);
    board_keyboard_event(0xD0);
    EXPECT_EQ(held[0x50], 0);
    EXPECT_EQ(held[0x48], 1);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(board_end_of_interrupts(), 4u);
    EXPECT_EQ(board_queued_keys(), 0);  // the BIOS saw nothing
}

TEST_F(Keyboard, HandlerWaitsWhileInterruptsAreOff) {
    memset(held, 0, sizeof held);
    calls = 0;
    install_keyboard_handler(handler);
    disable_interrupts();
    board_keyboard_event(0x01);
    EXPECT_EQ(calls, 0);
    enable_interrupts();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(held[0x01], 1);
    remove_keyboard_handler();
    board_keyboard_event(0x1E);  // back to the BIOS: a key in the buffer
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(call(INT_KEYBOARD, 0x0000).ax, 0x1E61);
}

const uint64_t FRAME = 1000000000 / 70;

struct frame_codes {
    uint8_t codes[4];
    int count;
};

// Looks at the clock once in each of frames 0..count-1 and keeps the codes
// the handler got in each.
void run_frames(frame_codes *frames, int count) {
    for (int f = 0; f < count; f++) {
        int before = calls;
        board_set_clock_ns(f * FRAME + FRAME / 2);
        port_in(0x3DA);
        frames[f].count = calls - before;
    }
}

uint8_t codes[64];

void recording_handler() {
    if (calls < 64) codes[calls] = port_in(0x60);
    port_out(0x20, 0x20);
    calls++;
}

// One token a frame: +key its make code, -key its break code, ~N N empty
// frames, a typed key its make then its break a frame later, #HH with the
// token after it; a snapshot before each key token, none before a pause or
// a typed key's break.
TEST_F(Keyboard, HandlerGetsScriptTokensOneAFrame) {
    scratch_folder snaps("boardkeys");
    board_reset((std::string("keys=+down ~2 -down a #e0 +up esc snap=") + snaps.path()).c_str());
    calls = 0;
    install_keyboard_handler(recording_handler);
    frame_codes frames[12];
    run_frames(frames, 12);
    const int per_frame[12] = {1, 0, 0, 1, 1, 1, 2, 1, 1, 0, 0, 0};
    for (int f = 0; f < 12; f++)
        EXPECT_EQ(frames[f].count, per_frame[f]) << "frame " << f;
    const uint8_t expected[] = {0x50, 0xD0, 0x1E, 0x9E, 0xE0, 0x48, 0x01, 0x81};
    ASSERT_EQ(calls, 8);
    EXPECT_EQ(memcmp(codes, expected, sizeof expected), 0);
    int snapshots = 0;
    for (const char *name :
         {"0001.png", "0002.png", "0003.png", "0004.png", "0005.png", "0006.png"}) {
        struct stat info;
        snapshots += stat(snaps.file(name).c_str(), &info) == 0;
    }
    EXPECT_EQ(snapshots, 5);  // +down, -down, a, #e0 +up, esc
}

// A view that moves a line a frame: "+down ~5 -down" holds Down for six
// waits for the retrace, on the board's own clock.
TEST_F(Keyboard, PausesCountRetraceWaits) {
    board_reset("keys=+down ~5 -down");
    memset(held, 0, sizeof held);
    install_keyboard_handler(handler);
    int moved = 0;
    for (int pass = 0; pass < 20; pass++) {
        moved += held[0x50];
        while (port_in(0x3DA) & 0x08) {}
        while (!(port_in(0x3DA) & 0x08)) {}
    }
    EXPECT_EQ(moved, 6);
}

// A program that keeps looking at the clock with a handler installed ends
// 140 frames after the script ran out; as long as a frame repeats, nothing.
TEST_F(Keyboard, HandlerWaitingPastTheScriptEndsTheRun) {
    board_reset("keys=+esc");
    calls = 0;
    install_keyboard_handler(recording_handler);
    frame_codes frames[140];
    run_frames(frames, 140);
    for (int i = 0; i < 1000; i++)
        port_in(0x3DA);
    EXPECT_EQ(calls, 1);
    EXPECT_EXIT(
        {
            board_set_clock_ns(140 * FRAME);
            port_in(0x3DA);
        },
        ::testing::ExitedWithCode(124), "^board: no more keys\n$");
}

}  // namespace
