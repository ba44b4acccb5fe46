// The two loaders on the simulated board: byte strings in, cells and line
// count out.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "art_loader.h"
#include "pc/host/board.h"
#include "virtual_screen.h"

// A string literal rather than a character, so it joins adjacent literals into one byte string, as
// in ESC "[2J".
#define ESC "\033"

namespace {

// One cell, with 1-based line and column. Character 0 with attribute 0 is what a cell reads when
// the load never wrote it.
struct cell_check {
    int line, column;
    uint8_t character, attribute;
};

// One loader run. `bytes` becomes the file's contents, `line_count` is compared with
// vscreen.line_count, and only the listed cells are checked; the rest of the screen is ignored.
struct load_case {
    const char *name;
    std::string bytes;
    int line_count;
    std::vector<cell_check> cells;
};

// The board and the virtual screen are set up once for the whole suite, so each case loads over
// the screen the previous case left. The checks rely on each load clearing it first, which
// LoadClearsTheScreen tests.
class Loader : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        board_reset("");
        ASSERT_TRUE(allocate_virtual_screen());
    }
    static void TearDownTestSuite() { free_virtual_screen(); }

    // mkstemp rewrites the XXXXXX of the writable array in place and opens a new file. EXPECT is
    // used because ASSERT cannot return from a function with a value. Each path is kept in `files`
    // so TearDown can unlink it.
    std::string write_file(const std::string &bytes) {
        char path[] = "/tmp/velmora_loader_XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
        close(fd);
        files.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string &f : files)
            unlink(f.c_str());
    }

    // The temporary path string lives until the end of the full expression, so its c_str stays
    // valid for the whole loader call.
    void load(void (*loader)(const char *), const std::string &bytes) {
        loader(write_file(bytes).c_str());
    }

    // Cell at 1-based (line, column) as character and attribute.
    static cell_check cell(int line, int column) {
        uint8_t row[VS_LINE_BYTES];
        read_line((int16_t)(line - 1), row);
        return {line, column, row[2 * (column - 1)], row[2 * (column - 1) + 1]};
    }

    // SCOPED_TRACE adds the case name to every failure below, because one test runs many cases
    // through the same checks.
    void check_case(const load_case &c) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vscreen.line_count, c.line_count);
        for (const cell_check &want : c.cells) {
            cell_check got = cell(want.line, want.column);
            EXPECT_EQ(got.character, want.character)
                << "line " << want.line << " column " << want.column;
            EXPECT_EQ(got.attribute, want.attribute)
                << "line " << want.line << " column " << want.column;
        }
    }

    std::vector<std::string> files;
};

// Builds long runs of bytes for the block, wrap and line-count cases.
std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

TEST_F(Loader, AnsiCursorCommands) {
    // clang-format off
    const load_case cases[] = {
        {"2J restarts at 1,1 without erasing", "abc\r\nde" ESC "[2JX", 2,
         {{1, 1, 'X', 7}, {1, 2, 'b', 7}, {2, 1, 'd', 7}}},
        {"H without parameters", "\r\nab" ESC "[HX", 2, {{1, 1, 'X', 7}, {2, 1, 'a', 7}}},
        {"H with the row only", "\r\n\r\nab" ESC "[5HX", 3, {{1, 1, 'X', 7}, {3, 2, 'b', 7}}},
        {"H with row and column", ESC "[10;20HX", 10, {{10, 20, 'X', 7}, {10, 19, 0, 0}}},
        {"f is H", ESC "[3;4fX", 3, {{3, 4, 'X', 7}}},
        {"column above 80 clamps", ESC "[1;120HXY", 2, {{1, 80, 'X', 7}, {2, 1, 'Y', 7}}},
        {"empty row field", ESC "[;5HX", 1, {{1, 5, 'X', 7}}},
        {"hexadecimal and blanks", ESC "[$a; 3HX", 10, {{10, 3, 'X', 7}}},
        {"letter A ends a sequence", ESC "[$A;3HX", 1, {{1, 1, ';', 7}, {1, 4, 'X', 7}}},
        {"malformed column reads 0", ESC "[2;3 HX", 2, {{2, 1, 'X', 7}}},
        {"up at line 1 stays", "ab" ESC "[AX", 1, {{1, 3, 'X', 7}}},
        {"up by two", "\r\n\r\nab" ESC "[2AX", 3, {{1, 3, 'X', 7}, {3, 1, 'a', 7}}},
        {"explicit 0A does not move", "\r\nab" ESC "[0AX", 2, {{2, 3, 'X', 7}}},
        {"down", "a" ESC "[3BX", 4, {{4, 2, 'X', 7}}},
        {"right stops at 80", "a" ESC "[200CX", 1, {{1, 80, 'X', 7}}},
        {"left stops at 1", "abc" ESC "[200DX", 1, {{1, 1, 'X', 7}, {1, 2, 'b', 7}}},
        {"negative count moves back", "abc" ESC "[-2CX", 1, {{1, 2, 'X', 7}}},
        {"restore before save", "\r\nabc" ESC "[uX", 2, {{1, 1, 'X', 7}}},
        {"save and restore", "ab" ESC "[s\r\ncd" ESC "[uX", 2, {{1, 3, 'X', 7}}},
        {"sequence without [ swallows text", "a" ESC "(bc" "dHX", 1,
         {{1, 1, 'a', 7}, {1, 2, 'X', 7}, {1, 3, 0, 0}}},
        {"at sign ends a sequence", "a" ESC "xyz@Q", 1, {{1, 2, 'Q', 7}}},
        {"ESC restarts a sequence", ESC "[5" ESC "[31mA", 1, {{1, 1, 'A', 4}}},
        {"CR inside a sequence", ESC "[1\r;31mA", 2, {{2, 1, 'A', 12}, {1, 1, 0, 0}}},
        {"LF inside a sequence", ESC "[3\n1mA", 1, {{1, 1, 'A', 4}}},
        {"K, h, l, p do nothing", "a" ESC "[2K" ESC "[?7h" ESC "[1;2pb", 1,
         {{1, 1, 'a', 7}, {1, 2, 'b', 7}}},
        {"control codes are characters", "\t\001\x7f", 1,
         {{1, 1, 9, 7}, {1, 2, 1, 7}, {1, 3, 0x7f, 7}}},
        {"LF alone does not end a line", "ab\ncd", 1, {{1, 3, 'c', 7}, {2, 1, 0, 0}}},
        {"end-of-file mark stops", "ab\x1a" "cd", 1, {{1, 2, 'b', 7}, {1, 3, 0, 0}}},
    };
    // clang-format on
    for (const load_case &c : cases) {
        // Each case writes a new file and loads it into the screen the previous case used.
        load(load_ansi_file, c.bytes);
        check_case(c);
    }
}

// The expected attributes are PC text bytes: foreground in the low nibble, background in the high.
// Example: 150 = 96h = blink 80h + blue background 10h + yellow foreground 6.
TEST_F(Loader, AnsiRendition) {
    // clang-format off
    const load_case cases[] = {
        {"bold then red", ESC "[1;31mA", 1, {{1, 1, 'A', 12}}},
        {"red then bold", ESC "[31;1mA", 1, {{1, 1, 'A', 12}}},
        {"0m resets", ESC "[44;33m" ESC "[0mA", 1, {{1, 1, 'A', 7}}},
        {"m alone resets", ESC "[44;33m" ESC "[mA", 1, {{1, 1, 'A', 7}}},
        {"bold reverse", ESC "[1;7mA", 1, {{1, 1, 'A', 248}}},
        {"underline swaps too", ESC "[32;41;4mA", 1, {{1, 1, 'A', 0x24}}},
        {"blink, background, foreground", ESC "[5;44;33mA", 1, {{1, 1, 'A', 150}}},
        {"trailing ; resets", ESC "[1;31;mA", 1, {{1, 1, 'A', 7}}},
        {"empty field resets", ESC "[31;;44mA", 1, {{1, 1, 'A', 0x17}}},
        {"8 hides", ESC "[44;8mA", 1, {{1, 1, 'A', 0x11}}},
        {"unknown values keep", ESC "[36;99;38;48mA", 1, {{1, 1, 'A', 3}}},
        {"bold sticks across sequences", ESC "[1m" ESC "[34mA", 1, {{1, 1, 'A', 9}}},
        {"hexadecimal field", ESC "[$1FmA", 1, {{1, 1, 'A', 4}}},
        {"malformed field resets", ESC "[31m" ESC "[3xmA", 1, {{1, 1, 'A', 7}}},
        {"value beyond 16 bits resets", ESC "[31m" ESC "[70000mA", 1, {{1, 1, 'A', 7}}},
        {"bright background wraps to 8 bits", ESC "[1;5;7mA", 1, {{1, 1, 'A', 0x78}}},
    };
    // clang-format on
    for (const load_case &c : cases) {
        load(load_ansi_file, c.bytes);
        check_case(c);
    }
}

TEST_F(Loader, AnsiLineCount) {
    std::string line80 = repeat("x", 80);
    // clang-format off
    const load_case cases[] = {
        {"empty file", "", 0, {{1, 1, 0, 0}}},
        {"CR alone counts nothing", "\r\n\r\n", 0, {}},
        {"80 characters then CR LF leave an empty line", line80 + "\r\nY", 3,
         {{1, 80, 'x', 7}, {2, 1, 0, 0}, {3, 1, 'Y', 7}}},
        {"80 characters alone", line80 + "\r\n", 1, {}},
        {"cursor move followed by nothing", ESC "[10;20H", 0, {}},
        {"cursor move counted at the next sequence", ESC "[10;20H" ESC "[m", 10, {}},
        {"column 1 does not count", "a\r\n" ESC "[5;1H" ESC "[m", 1, {}},
        {"moving up keeps the count", "\r\n\r\nab" ESC "[2AX", 3, {}},
    };
    // clang-format on
    for (const load_case &c : cases) {
        load(load_ansi_file, c.bytes);
        check_case(c);
    }
}

// A sequence longer than 255 characters loses its final character and so
// does nothing; the cursor stays where the text left it.
TEST_F(Loader, AnsiLongSequenceIsCut) {
    load(load_ansi_file, "ab" ESC "[2;2" + repeat(" ", 300) + "HX");
    check_case({"cut", "", 1, {{1, 3, 'X', 7}}});
    load(load_ansi_file, "ab" ESC "[2;2" + repeat(" ", 200) + "HX");
    check_case({"not cut", "", 2, {{2, 1, 'X', 7}}});
}

TEST_F(Loader, AnsiBlockBoundaries) {
    // ESC and "[" end the first 10000-byte block; the rest follows in the next.
    std::string split = repeat("x", 9998) + ESC "["
                                                "31mA";
    load(load_ansi_file, split);
    check_case({"sequence split", "", 125, {{125, 78, 'x', 7}, {125, 79, 'A', 4}}});

    std::string after = repeat("y", 10000) + "z\x1a" + "more";
    load(load_ansi_file, after);
    check_case({"0x1A after 10000 bytes", "", 126, {{126, 1, 'z', 7}, {126, 2, 0, 0}}});

    std::string before = "ab\x1a" + repeat("y", 12000);
    load(load_ansi_file, before);
    // The mark inside the first block ends the load, so none of the 12000 bytes after it reach the
    // screen.
    check_case({"0x1A before 10000 bytes", "", 1, {{1, 3, 0, 0}, {2, 1, 0, 0}}});

    std::string exact = repeat("q", 10000);  // a full block, then an empty one
    load(load_ansi_file, exact);
    // 10000 bytes fill 125 lines to column 80 with nothing after them. The count stays 125, as in
    // "80 characters alone".
    check_case({"exactly one block", "", 125, {{125, 80, 'q', 7}}});
}

TEST_F(Loader, TextPastLine1000IsDropped) {
    std::string text;
    for (int n = 1; n <= 1005; n++)
        text += std::to_string(n % 10) + "\r\n";
    load(load_ansi_file, text);
    check_case({"ansi", "", 1005, {{1000, 1, '0', 7}, {999, 1, '9', 7}, {1, 1, '1', 7}}});
    load(load_plain_file, text);
    check_case({"plain", "", 1005, {{1000, 1, '0', 7}, {1, 1, '1', 7}}});
}

TEST_F(Loader, PlainColourCodes) {
    std::string line80 = repeat("x", 80);
    // clang-format off
    const load_case cases[] = {
        {"code colours the text", "@X1FHi", 1, {{1, 1, 'H', 0x1F}, {1, 2, 'i', 0x1F}}},
        {"lower-case digit", "@X0aZ", 1, {{1, 1, 'Z', 42}}},
        {"second character not examined", "a@?4EZ", 1, {{1, 2, 'Z', 0x4E}}},
        {"at sign last changes nothing", "ab@", 1, {{1, 2, 'b', 7}, {1, 3, 0, 0}}},
        {"at sign inside a code", "@@@@A", 1, {{1, 1, 'A', 0x10}}},
        {"CR inside a code counts and moves", "@X\r1FZ", 2,
         {{2, 1, 'F', 0xD1}, {2, 2, 'Z', 0xD1}, {1, 1, 0, 0}}},
        {"code waits for a byte after CR LF", "@X1\r\nAB", 2, {{2, 1, 'B', 0xED}, {2, 2, 0, 0}}},
        {"ESC is a character", ESC "[31mA", 1, {{1, 1, 27, 7}, {1, 2, '[', 7}, {1, 5, 'm', 7}}},
        {"80 characters then CR LF", line80 + "\r\nY", 3, {{2, 1, 0, 0}, {3, 1, 'Y', 7}}},
        {"LF-only lines run together", "ab\ncd", 1, {{1, 3, 'c', 7}, {2, 1, 0, 0}}},
        {"end-of-file mark stops", "ab\x1a" "cd", 1, {{1, 3, 0, 0}}},
        {"empty file", "", 0, {}},
    };
    // clang-format on
    for (const load_case &c : cases) {
        // The plain loader treats ESC as an ordinary character, so colour comes only from the @X
        // codes.
        load(load_plain_file, c.bytes);
        check_case(c);
    }
}

TEST_F(Loader, PlainBlockBoundary) {
    // "@X" ends the first 1000-byte block, "1F" starts the next.
    load(load_plain_file, repeat("x", 998) + "@X1FY");
    check_case({"code split", "", 13, {{13, 38, 'x', 7}, {13, 39, 'Y', 0x1F}}});
    std::string after = repeat("y", 1000) + "z\x1a"
                                            "more";
    load(load_plain_file, after);
    check_case({"0x1A after a block", "", 13, {{13, 41, 'z', 7}, {13, 42, 0, 0}}});
}

// A new load clears what the previous one left.
TEST_F(Loader, LoadClearsTheScreen) {
    load(load_plain_file, repeat("x", 80 * 30));
    load(load_ansi_file, "a");
    check_case({"cleared", "", 1, {{1, 2, 0, 0}, {30, 80, 0, 0}}});
}

// The progress sign steps at every 500th byte of a block.
TEST_F(Loader, ProgressSignOnRow24) {
    const struct {
        int size;
        char sign;
    } cases[] = {{500, '/'}, {1000, '-'}, {1500, '\\'}, {2000, '|'}, {2500, '/'}};
    for (const auto &c : cases) {
        load(load_plain_file, repeat(" ", c.size));
        int columns, rows;
        const uint8_t *text = board_text_screen(&columns, &rows);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text[23 * columns * 2], (uint8_t)c.sign) << c.size;
        EXPECT_EQ(text[23 * columns * 2 + 1], 0x04) << c.size;
    }
}

}  // namespace
