// Failures to open an art file end the program with the run-time error report
// and the DOS error number as exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "art_loader.h"
#include "pc/host/board.h"
#include "tests/support/scratch_folder.h"
#include "virtual_screen.h"

namespace {

// The report goes to standard output; death tests read standard error.
void load_reporting(void (*loader)(const char *), const char *name) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    board_reset("");
    allocate_virtual_screen();
    loader(name);
}

TEST(RuntimeError, FailedOpenReportsDosErrorNumber) {
    scratch_folder scratch("velmora_error_");
    std::string dir = scratch.path();
    std::string art_folder = dir + "/ART";  // DOS names are 8.3
    ASSERT_EQ(mkdir(art_folder.c_str(), 0700), 0);
    const struct {
        std::string name;
        int number;
        const char *report;
    } cases[] = {
        {dir + "/missing.ans", 2, "Runtime error 002 at 0000:[0-9A-F]{4}\\.\n"},
        {dir + "/nofolder/art.ans", 3, "Runtime error 003 at 0000:[0-9A-F]{4}\\.\n"},
        {"Q:\\ART.ANS", 3, "Runtime error 003 at 0000:[0-9A-F]{4}\\.\n"},
        {art_folder, 5, "Runtime error 005 at 0000:[0-9A-F]{4}\\.\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(load_reporting(load_ansi_file, c.name.c_str()),
                    ::testing::ExitedWithCode(c.number), c.report)
            << c.name;
        EXPECT_EXIT(load_reporting(load_plain_file, c.name.c_str()),
                    ::testing::ExitedWithCode(c.number), c.report)
            << c.name;
    }
}

}  // namespace
