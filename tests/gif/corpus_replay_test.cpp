// Replays the fuzzer's corpus: every input ends with a result code, inside
// its buffers (the sanitizer build checks that), and no slower than a test;
// the maker's check of it ends with the same.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "gif.h"
#include "gif_board.h"
#include "gif_fixtures.h"

namespace {

std::vector<std::string> corpus_files() {
    std::vector<std::string> files;
    if (DIR *dir = opendir(FUZZ_CORPUS)) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                files.push_back(std::string(FUZZ_CORPUS) + "/" + entry->d_name);
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every input ends with a result code, and a check of it (the maker's) with
// the same one.
TEST(FuzzCorpus, EveryInputEndsWithAResultCode) {
    std::vector<std::string> files = corpus_files();
    ASSERT_FALSE(files.empty()) << "no corpus in " << FUZZ_CORPUS;
    start_board(MODE_320x200);
    for (const auto &path : files) {
        int16_t result = gif_decode(path.c_str(), -1, -1, 0, 1);
        EXPECT_TRUE(result == GIF_OK || result == GIF_ERR_DATA || result == GIF_ERR_NOT_GIF)
            << path;
        gif_report report;
        EXPECT_EQ(gif_check(path.c_str(), &report), result) << path;
        EXPECT_EQ(report.fault != GIF_FAULT_NONE, result == GIF_ERR_DATA) << path;
    }
}

}  // namespace
