// Board settings: accepted values and the one-line refusal of bad ones.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "pc/host/board.h"
#include "pc/pc.h"

namespace {

TEST(Settings, AdapterSetsVideoMemory) {
    const struct {
        const char *settings;
        uint32_t kib;
    } cases[] = {
        {"", 2048},
        {"adapter=vga", 256},
        {"adapter=vesa:512", 512},
        {"adapter=vesa:1280", 1280},
        {"adapter=vesa", 2048},
        {"  adapter=vesa:1024   rows=25 ", 1024},
    };
    for (const auto &c : cases) {
        board_reset(c.settings);
        EXPECT_EQ(board_video_memory_size(), c.kib * 1024) << c.settings;
    }
}

TEST(Settings, KeysRunUntilTheNextSetting) {
    board_reset("keys=a b display=none");
    cpu_regs r;
    memset(&r, 0, sizeof r);
    call_interrupt(INT_KEYBOARD, &r);
    EXPECT_EQ(r.al, 'a');
    r.ah = 0;
    call_interrupt(INT_KEYBOARD, &r);
    EXPECT_EQ(r.al, 'b');
    r.ah = 0;
    EXPECT_EXIT(call_interrupt(INT_KEYBOARD, &r), ::testing::ExitedWithCode(124), "");
}

TEST(Settings, BadSettingsStopTheBoard) {
    const struct {
        const char *settings, *message;
    } cases[] = {
        {"colour=yes", "board: unknown setting 'colour=yes'"},
        {"rows=24", "board: bad value '24' for rows"},
        {"rows=", "board: bad value '' for rows"},
        {"startmode=13", "board: bad value '13' for startmode"},
        {"adapter=vesa:100", "board: bad value 'vesa:100' for adapter"},
        {"adapter=vesa:4096", "board: bad value 'vesa:4096' for adapter"},
        {"adapter=ega", "board: bad value 'ega' for adapter .*see PCBOARD in man pixova"},
        {"keys=a bogus", "board: bad value 'bogus' for keys"},
        {"keys=+bogus", "board: bad value '\\+bogus' for keys"},
        {"keys=~x", "board: bad value '~x' for keys"},
        {"keys=~100001", "board: bad value '~100001' for keys"},
        {"keys=#e", "board: bad value '#e' for keys"},
        {"keys=#1G", "board: bad value '#1G' for keys"},
        {"display=x11", "board: bad value 'x11' for display"},
        {"snapevery=0", "board: bad value '0' for snapevery"},
        {"snapevery=x", "board: bad value 'x' for snapevery"},
        {"console=cp437", "board: bad value 'cp437' for console"},
        {"vga", "board: unknown setting 'vga'"},
        {"drive=D:/no/such/folder", "board: bad value 'D:/no/such/folder' for drive"},
        {"drive=D:/etc/passwd", "board: bad value 'D:/etc/passwd' for drive"},
        {"drive=C:/tmp", "board: bad value 'C:/tmp' for drive"},
        {"drive=/tmp", "board: bad value '/tmp' for drive"},
        {"drive=D:/tmp drive=d:/", "board: bad value 'd:/' for drive"},
        // A setting's bytes are escaped, never sent to the terminal.
        {"colour=\x1b]0;T\x07", "board: unknown setting 'colour=\\\\x1b]0;T\\\\x07'"},
    };
    for (const auto &c : cases)
        EXPECT_EXIT(board_reset(c.settings), ::testing::ExitedWithCode(2), c.message) << c.settings;
}

// A script as long as the board holds is taken; one token more is refused
// for its length, not for the token.
TEST(Settings, AKeyScriptLongerThanTheBoardHoldsSaysSo) {
    std::string script = "display=none keys=";
    for (int i = 0; i < 4096; i++)
        script += " a";
    board_reset(script.c_str());
    EXPECT_EXIT(board_reset((script + " a").c_str()), ::testing::ExitedWithCode(2),
                "^board: key script longer than the board holds \\(4096 tokens at most\\)\n$");
}

}  // namespace
