// Files with DOS semantics: names without regard to case, "\" separators,
// directory search with wildcards, drives and directories, the own path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <string>
#include <vector>

#include "pc/host/board.h"
#include "pc/libc.h"
#include "pc/pc.h"

namespace {

void make_file(const char *name, const char *content) {
    int fd = open(name, O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(write(fd, content, strlen(content)), (ssize_t)strlen(content));
    close(fd);
}

// A folder of files with mixed-case and non-8.3 names, made current.
class Files : public ::testing::Test {
  protected:
    char old_cwd[PATH_MAX];
    char dir[64] = "/tmp/boardfilesXXXXXX";

    void SetUp() override {
        board_reset("");
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        make_file("Readme.TXT", "hello");
        make_file("art.ans", "x");
        make_file("lower.asc", "");
        make_file("NOEXT", "");
        make_file("LongFileName.ans", "");
        make_file("two.dots.ans", "");
        make_file("with space.ans", "");
        mkdir("Sub", 0777);
        mkdir("pics.ans", 0777);
        make_file("Sub/Inner.txt", "inner");
    }

    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd), 0);
        std::string command = std::string("rm -rf ") + dir;
        ASSERT_EQ(system(command.c_str()), 0);
    }
};

std::string find_all(const char *pattern, uint8_t attributes, int *error = nullptr) {
    dos_find found;
    std::string names;
    int result = dos_find_first(pattern, attributes, &found);
    if (error)
        *error = result;
    for (; result == DOS_OK; result = dos_find_next(&found))
        names += std::string(names.empty() ? "" : " ") + found.name;
    return names;
}

TEST_F(Files, NamesResolveWithoutRegardToCase) {
    char text[16] = {0};
    FILE *f = fopen("README.txt", "rb");
    ASSERT_NE(f, nullptr);
    fread(text, 1, sizeof text - 1, f);
    fclose(f);
    EXPECT_STREQ(text, "hello");
    for (const char *name : {"sub\\INNER.TXT", "SUB/inner.txt", ".\\Sub\\.\\inner.TXT"}) {
        f = fopen(name, "rb");
        EXPECT_NE(f, nullptr) << name;
        if (f)
            fclose(f);
    }
    EXPECT_EQ(fopen("missing.txt", "rb"), nullptr);
    EXPECT_EQ(fopen("D:\\README.TXT", "rb"), nullptr);
}

TEST_F(Files, NewFilesAreMadeAsNamedAndRemovedByAnyCase) {
    FILE *f = fopen("SUB\\New.Out", "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    struct stat info;
    EXPECT_EQ(stat("Sub/New.Out", &info), 0);
    EXPECT_EQ(remove("sub\\NEW.OUT"), 0);
    EXPECT_NE(stat("Sub/New.Out", &info), 0);
    EXPECT_NE(remove("sub\\NEW.OUT"), 0);
}

TEST_F(Files, SearchMatchesDosWildcards) {
    const struct { const char *pattern; uint8_t attributes; const char *names; } cases[] = {
        {"*.*", 0x00, "ART.ANS LOWER.ASC NOEXT README.TXT"},
        {"*.*", 0x10, ". .. ART.ANS LOWER.ASC NOEXT PICS.ANS README.TXT SUB"},
        {"*.ans", 0x3F, "ART.ANS PICS.ANS"},
        {"*", 0x00, "NOEXT"},
        {"?RT.*", 0x00, "ART.ANS"},
        {"*.a?c", 0x00, "LOWER.ASC"},
        {"READ*.*", 0x00, "README.TXT"},
        {"sub\\*.*", 0x00, "INNER.TXT"},
        {"SUB/*.TXT", 0x10, "INNER.TXT"},
        {"*.xyz", 0x3F, ""},
        {"*.*", 0x08, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(find_all(c.pattern, c.attributes), c.names) << c.pattern << " " << +c.attributes;
}

TEST_F(Files, SearchErrors) {
    const struct { const char *pattern; int error; } cases[] = {
        {"*.xyz", DOS_ERR_NO_MORE_FILES},
        {"nowhere\\*.*", DOS_ERR_PATH_NOT_FOUND},
        {"D:*.*", DOS_ERR_INVALID_DRIVE},
        {"c:*.ans", DOS_OK},
    };
    for (const auto &c : cases) {
        int error;
        find_all(c.pattern, 0, &error);
        EXPECT_EQ(error, c.error) << c.pattern;
    }
}

TEST_F(Files, SearchFromTheRootHasNoDotEntries) {
    std::string root = find_all("C:\\*.*", 0x10);
    EXPECT_EQ(root.find(". "), std::string::npos);
    EXPECT_NE(root.find("TMP"), std::string::npos);
    std::string absolute = std::string("C:") + dir + "\\SUB\\*.*";
    EXPECT_EQ(find_all(absolute.c_str(), 0), "INNER.TXT");
}

TEST_F(Files, FoundEntriesCarryAttributesSizeAndDosTime) {
    struct tm when = {};
    when.tm_year = 2001 - 1900;
    when.tm_mon = 1;
    when.tm_mday = 3;
    when.tm_hour = 4;
    when.tm_min = 5;
    when.tm_sec = 7;
    when.tm_isdst = -1;
    struct utimbuf times = {mktime(&when), mktime(&when)};
    ASSERT_EQ(utime("Readme.TXT", &times), 0);
    dos_find found;
    ASSERT_EQ(dos_find_first("readme.txt", 0, &found), DOS_OK);
    EXPECT_STREQ(found.name, "README.TXT");
    EXPECT_EQ(found.attributes, DOS_ATTR_ARCHIVE);
    EXPECT_EQ(found.size, 5u);
    EXPECT_EQ(found.date, (21 << 9) | (2 << 5) | 3);
    EXPECT_EQ(found.time, (4 << 11) | (5 << 5) | 3);
    ASSERT_EQ(dos_find_first("sub", 0x10, &found), DOS_OK);
    EXPECT_EQ(found.attributes, DOS_ATTR_DIRECTORY);
    EXPECT_STREQ(found.name, "SUB");
}

TEST_F(Files, SearchesRunSideBySide) {
    dos_find outer, inner;
    ASSERT_EQ(dos_find_first("*.*", 0, &outer), DOS_OK);
    ASSERT_EQ(dos_find_first("sub\\*.*", 0, &inner), DOS_OK);
    ASSERT_EQ(dos_find_next(&outer), DOS_OK);
    EXPECT_STREQ(outer.name, "LOWER.ASC");
    EXPECT_EQ(dos_find_next(&inner), DOS_ERR_NO_MORE_FILES);
}

TEST_F(Files, CurrentDirectoryAndDrives) {
    char path[128];
    ASSERT_EQ(dos_get_directory(0, path, sizeof path), DOS_OK);
    std::string expected = dir + 1;
    for (char &c : expected)
        c = c == '/' ? '\\' : (char)toupper((unsigned char)c);
    EXPECT_EQ(path, expected);
    EXPECT_EQ(dos_get_drive(), 2);
    EXPECT_EQ(dos_change_directory("SUB"), DOS_OK);
    ASSERT_EQ(dos_get_directory(3, path, sizeof path), DOS_OK);
    EXPECT_EQ(path, expected + "\\SUB");
    EXPECT_EQ(dos_change_directory(".."), DOS_OK);
    EXPECT_EQ(dos_change_directory("nowhere"), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_get_directory(4, path, sizeof path), DOS_ERR_INVALID_DRIVE);
    EXPECT_EQ(dos_get_directory(0, path, 4), DOS_ERR_PATH_NOT_FOUND);
    std::string letters;
    for (char c = 'A'; c <= 'Z'; c++)
        if (dos_drive_exists(c))
            letters += c;
    EXPECT_EQ(letters, "C");
}

// Parse file name as the drive test uses it: DS:SI at "X:", ES:DI at an FCB.
TEST_F(Files, ParseFileNameTestsDrives) {
    const struct { const char *text; uint8_t al, drive; const char *fcb_name; } cases[] = {
        {"C:", 0x00, 3, "           "},
        {"c:art.ans", 0x00, 3, "ART     ANS"},
        {"D:", 0xFF, 4, "           "},
        {"*.ANS", 0x01, 0, "????????ANS"},
    };
    for (const auto &c : cases) {
        uint8_t fcb[37] = {0};
        cpu_regs r;
        memset(&r, 0, sizeof r);
        far_ptr fcb_at = far_address_of(fcb);
        far_ptr text_at = far_address_of(c.text);
        r.ax = 0x2906;
        r.si = text_at.off;
        r.es = fcb_at.seg;
        r.di = fcb_at.off;
        call_interrupt(INT_DOS, &r);
        EXPECT_EQ(r.al, c.al) << c.text;
        EXPECT_EQ(fcb[0], c.drive) << c.text;
        EXPECT_EQ(std::string((char *)fcb + 1, 11), c.fcb_name) << c.text;
        EXPECT_EQ(r.si, text_at.off + strlen(c.text)) << c.text;
    }
}

TEST_F(Files, ProgramPathNamesTheRunningExecutable) {
    char expected[PATH_MAX], got[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", expected), nullptr);
    for (const char *from : {"/", "/tmp", ".", "/usr/share"}) {
        ASSERT_EQ(chdir(from == std::string(".") ? dir : from), 0);
        const char *path = program_path("ignored");
        ASSERT_NE(realpath(path, got), nullptr) << from << " " << path;
        EXPECT_EQ(std::string(got), expected) << from << " " << path;
        EXPECT_LE(strlen(path), strlen(expected)) << from;
    }
}

}  // namespace
