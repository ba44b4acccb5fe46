// The file list and the browser on the simulated board: list order, SAUCE
// columns, the 300-entry bound, the browser's moves, mode line and results.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "art_folder.h"
#include "browser.h"
#include "file_list.h"
#include "pc/host/board.h"
#include "text_screen.h"

namespace {

std::string field(const char *text, int width) { return std::string(text, width); }

std::string padded(const std::string &text, int width) {
    return text + std::string(width - text.size(), ' ');
}

struct listed {
    std::string name;
    entry_kind kind;
};

std::vector<listed> list_now() {
    std::vector<listed> out;
    for (int k = 0; k < files.count; k++)
        out.push_back({field(files.entry[k].name, LIST_NAME_LENGTH), files.entry[k].kind});
    return out;
}

// Text of a screen row (1-based) from column, length characters.
std::string screen_text(int row, int column, int length) {
    int columns, rows;
    const uint8_t *cells = board_text_screen(&columns, &rows);
    std::string out;
    for (int c = column; c < column + length; c++)
        out += (char)cells[((row - 1) * columns + c - 1) * 2];
    return out;
}

uint8_t screen_attribute(int row, int column) {
    int columns, rows;
    return board_text_screen(&columns, &rows)[((row - 1) * columns + column - 1) * 2 + 1];
}

class FileList : public ::testing::Test {
  protected:
    void SetUp() override { board_reset(""); }
    art_folder art;
};

// Drives first, then directories ("." and ".." among them, digits before
// letters), then the files of all five masks in one name order. A folder
// whose name matches a mask is listed once, as a directory.
TEST_F(FileList, OrderAndKinds) {
    for (const char *d : {"ZED", "2DIR", "abc", "X.ANS"})
        art.folder(d);
    for (const char *f : {"B.TXT", "1A.ANS", "A.ASC", "C.PCB", "D.PCX", "E.DOC", "F.GIF"})
        art.file(f, "x");
    build_file_list();
    // clang-format off
    const listed want[] = {
        {"[-C-]", KIND_DRIVE},      {".", KIND_DIRECTORY},   {"..", KIND_DIRECTORY},
        {"2DIR", KIND_DIRECTORY},   {"ABC", KIND_DIRECTORY}, {"X.ANS", KIND_DIRECTORY},
        {"ZED", KIND_DIRECTORY},    {"1A.ANS", KIND_FILE},   {"A.ASC", KIND_FILE},
        {"B.TXT", KIND_FILE},       {"C.PCB", KIND_FILE},    {"D.PCX", KIND_FILE},
    };
    // clang-format on
    std::vector<listed> got = list_now();
    ASSERT_EQ(got.size(), sizeof want / sizeof want[0]);
    for (size_t k = 0; k < got.size(); k++) {
        EXPECT_EQ(got[k].name, padded(want[k].name, LIST_NAME_LENGTH)) << k;
        EXPECT_EQ(got[k].kind, want[k].kind) << k;
    }
    EXPECT_EQ(field(files.entry[0].first, 16), padded("Drive", 16));
    EXPECT_EQ(field(files.entry[3].first, 16), padded("Directory", 16));
    EXPECT_EQ(field(files.entry[3].second, 14), std::string(14, ' '));
}

// Title and author cut to 16 and 14 characters as they stand (zero bytes
// kept); a file of 128 bytes or less never shows a title.
TEST_F(FileList, SauceColumns) {
    const struct {
        const char *name;
        std::string bytes, first, second;
        // clang-format off
    } cases[] = {
        {"LONG.ANS", "art" + sauce_record("Thirty-five characters of a title!", "An author of twenty"),
         "Thirty-five char", "An author of t"},
        {"SHORT.ANS", "art" + sauce_record("Hi", "Me"), std::string("Hi") + std::string(14, '\0'),
         std::string("Me") + std::string(12, '\0')},
        {"EXACT.ANS", sauce_record("Only a record", "Me"), std::string(16, ' '), std::string(14, ' ')},
        {"TINY.ANS", "x", std::string(16, ' '), std::string(14, ' ')},
        {"NONE.ANS", std::string(300, 'x'), std::string(16, ' '), std::string(14, ' ')},
        {"EMPTY.ANS", "", std::string(16, ' '), std::string(14, ' ')},
    };
    // clang-format on
    for (const auto &c : cases)
        art.file(c.name, c.bytes);
    build_file_list();
    for (const auto &c : cases) {
        const list_entry *e = nullptr;
        for (int k = 0; k < files.count; k++)
            if (field(files.entry[k].name, LIST_NAME_LENGTH) == padded(c.name, LIST_NAME_LENGTH))
                e = &files.entry[k];
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(field(e->first, 16), c.first) << c.name;
        EXPECT_EQ(field(e->second, 14), c.second) << c.name;
    }
}

// A file that cannot be read gives no record and does not end the program.
TEST_F(FileList, UnreadableFileGivesNoRecord) {
    EXPECT_FALSE(read_sauce_record("GONE.ANS"));
    EXPECT_NE(memcmp(files.sauce, "SAUCE", 5), 0);
}

TEST_F(FileList, AtMost300Entries) {
    for (int k = 0; k < 310; k++)
        art.file("F" + std::to_string(k) + ".TXT", "x");
    build_file_list();
    EXPECT_EQ(files.count, LIST_ENTRIES_MAX);
    EXPECT_EQ(files.entry[0].kind, KIND_DRIVE);
}

// The path line: the current directory with its drive letter, centred on row 1.
TEST_F(FileList, PathLine) {
    build_file_list();
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    std::string path = "C:" + std::string(cwd);
    for (char &c : path)
        c = c == '/' ? '\\' : (char)toupper((unsigned char)c);
    EXPECT_EQ(screen_text(1, 40 - (int)path.size() / 2, (int)path.size()), path);
}

// A path longer than 255 characters overruns nothing: the board answers it
// with an error, and the line shows the drive's root.
TEST_F(FileList, DeepPathLine) {
    for (int k = 0; k < 30; k++) {
        ASSERT_EQ(mkdir("DEEPFOLD", 0755), 0);
        ASSERT_EQ(chdir("DEEPFOLD"), 0);
    }
    build_file_list();
    EXPECT_EQ(screen_text(1, 39, 3), "C:\\");
    EXPECT_GE(files.count, 3);
}

// ---- The browser ----------------------------------------------------------------

enum : uint8_t {
    SCAN_KEY_UP = 0x48,
    SCAN_KEY_DOWN = 0x50,
    SCAN_KEY_PGUP = 0x49,
    SCAN_KEY_PGDN = 0x51,
    SCAN_KEY_END = 0x4F,
    SCAN_KEY_HOME = 0x47
};

struct key {
    uint8_t ascii, scan;
};
const key DOWN{0, SCAN_KEY_DOWN}, UP{0, SCAN_KEY_UP}, PGDN{0, SCAN_KEY_PGDN},
    PGUP{0, SCAN_KEY_PGUP}, END{0, SCAN_KEY_END}, HOME{0, SCAN_KEY_HOME}, ENTER{13, 0x1C},
    ESC_KEY{27, 0x01}, PLUS{'+', 0x0D}, MINUS{'-', 0x0C}, LETTER_P{'P', 0x19};

class Browser : public ::testing::Test {
  protected:
    void SetUp() override {
        board_reset("");
        clear_text_screen();
        show_title_screen();
    }
    // A list of n file entries F1..Fn.
    static void make_list(int n) {
        memset(&files, 0, sizeof files);
        files.count = (int16_t)n;
        for (int k = 0; k < n; k++) {
            std::string name = padded("F" + std::to_string(k + 1), LIST_NAME_LENGTH);
            memcpy(files.entry[k].name, name.data(), LIST_NAME_LENGTH);
            files.entry[k].kind = KIND_FILE;
            memset(files.entry[k].first, ' ', LIST_FIRST_LENGTH);
            memset(files.entry[k].second, ' ', LIST_SECOND_LENGTH);
        }
    }
    static std::string run(browser_position *p, std::vector<key> keys) {
        for (const key &k : keys)
            EXPECT_TRUE(board_queue_key(k.ascii, k.scan));
        char result[BROWSE_RESULT_MAX + 1];
        browse(p, result);
        return result;
    }
};

TEST_F(Browser, Moves) {
    const struct {
        const char *name;
        int entries;
        browser_position start;
        std::vector<key> keys;
        browser_position end;
        // clang-format off
    } cases[] = {
        {"PgDn with 5 entries", 5, {1, 1}, {PGDN}, {5, 1}},
        {"End with 40", 40, {1, 1}, {END}, {40, 29}},
        {"End, PgUp with 40", 40, {1, 1}, {END, PGUP}, {29, 29}},
        {"End, PgUp, PgUp with 40", 40, {1, 1}, {END, PGUP, PGUP}, {18, 18}},
        {"PgDn twice with 40", 40, {1, 1}, {PGDN, PGDN}, {23, 12}},
        {"Down past the window", 40, {1, 1}, std::vector<key>(12, DOWN), {13, 2}},
        {"Down at the end stays", 3, {3, 1}, {DOWN}, {3, 1}},
        {"Up at the top stays", 3, {1, 1}, {UP}, {1, 1}},
        {"Up above the window", 40, {13, 13}, {UP}, {12, 12}},
        {"Home", 40, {30, 25}, {HOME}, {1, 1}},
        {"P typed acts as Down", 5, {1, 1}, {LETTER_P}, {2, 1}},
    };
    // clang-format on
    for (const auto &c : cases) {
        make_list(c.entries);
        browser_position p = c.start;
        std::vector<key> keys = c.keys;
        keys.push_back(ESC_KEY);
        EXPECT_EQ(run(&p, keys), "") << c.name;
        EXPECT_EQ(p.selected, c.end.selected) << c.name;
        EXPECT_EQ(p.first, c.end.first) << c.name;
    }
}

// Entries f..f+11 on rows 11..22, the selected one in light magenta; with 5
// entries rows 16..22 stay as the title screen drew them.
TEST_F(Browser, DrawsTwelveRowsInTheFrame) {
    make_list(5);
    browser_position p{1, 1};
    run(&p, {PGDN, ESC_KEY});
    EXPECT_EQ(screen_text(11, 10, 12), padded("F1", 12));
    EXPECT_EQ(screen_attribute(11, 10), COLOUR_DARK_GREY);
    EXPECT_EQ(screen_text(15, 10, 12), padded("F5", 12));
    EXPECT_EQ(screen_attribute(15, 32), COLOUR_LIGHT_MAGENTA);
    int columns, rows;
    const uint8_t *cells = board_text_screen(&columns, &rows);
    EXPECT_EQ(memcmp(cells + 15 * 160, title_screen + 15 * 160, 7 * 160), 0);
}

TEST_F(Browser, ModeLineCycles) {
    make_list(1);
    browser_position p{1, 1};
    display_mode = MODE_TEXT;
    run(&p, {PLUS, ESC_KEY});
    EXPECT_EQ(display_mode, MODE_320X200);
    EXPECT_EQ(screen_text(24, 30, 46), "Video Mode : 320x200 (Use +/- to change)      ");
    run(&p, {PLUS, PLUS, ESC_KEY});
    EXPECT_EQ(display_mode, MODE_TEXT);
    EXPECT_EQ(screen_text(24, 43, 7), "Text   ");
    run(&p, {MINUS, ESC_KEY});
    EXPECT_EQ(display_mode, MODE_640X480);
    EXPECT_EQ(screen_text(24, 43, 7), "640x480");
    display_mode = MODE_TEXT;
}

TEST_F(Browser, EnterOnFileReturnsItsPaddedName) {
    make_list(3);
    browser_position p{1, 1};
    EXPECT_EQ(run(&p, {DOWN, ENTER}), padded("F2", 12));
    EXPECT_EQ(p.selected, 2);
}

// Enter on ".." changes to the parent, returns "*" and restarts at (1, 1).
TEST_F(Browser, EnterOnParentDirectory) {
    art_folder art;
    art.folder("SUB");
    ASSERT_EQ(chdir("SUB"), 0);
    build_file_list();  // [-C-] . ..
    browser_position p{1, 1};
    EXPECT_EQ(run(&p, {DOWN, DOWN, ENTER}), "*");
    EXPECT_EQ(p.selected, 1);
    EXPECT_EQ(p.first, 1);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(std::string(cwd), art.path());
}

// Enter on a drive makes it current and returns "*".
TEST_F(Browser, EnterOnDrive) {
    art_folder art;
    build_file_list();
    browser_position p{1, 1};
    EXPECT_EQ(run(&p, {ENTER}), "*");
}

}  // namespace
