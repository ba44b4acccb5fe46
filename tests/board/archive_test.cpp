// ZIP archives as read-only folders: a pack listed and read as a folder
// (long names, sub-folders, names in code page 437 and UTF-8), the members
// left out or refused, nothing written, damaged archives showing what can
// be read. The archives come from tests/board/make_packs.py (Python's
// zipfile, patched where a bad case needs it).
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "pc/host/board.h"
#include "pc/libc.h"
#include "pc/pc.h"
#include "tests/support/scratch_folder.h"

namespace {

// The names a search finds, each with its attributes in hex and, for a
// file, its size: "NAME:21:13".
std::string find_all(const char *pattern, uint8_t attributes = 0x3F) {
    dos_find found;
    std::string names;
    for (int r = dos_find_first(pattern, attributes, &found); r == DOS_OK;
         r = dos_find_next(&found)) {
        char item[64];
        snprintf(item, sizeof item,
                 found.attributes & DOS_ATTR_DIRECTORY ? "%s:%02X" : "%s:%02X:%u", found.name,
                 found.attributes, (unsigned)found.size);
        names += std::string(names.empty() ? "" : " ") + item;
    }
    return names;
}

// A member's whole content, or "errno N" when it does not open, "read
// error" when a read fails.
std::string read_all(const char *name, const char *mode = "rb") {
    errno = 0;
    FILE *f = fopen(name, mode);
    if (f == nullptr) return "errno " + std::to_string(errno);
    std::string content;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        content.append(buffer, n);
    bool failed = ferror(f);
    fclose(f);
    return failed ? "read error" : content;
}

class Archives : public ::testing::Test {
  protected:
    scratch_folder scratch{"ap", true};

    void SetUp() override {
        std::string command = std::string("python3 ") + MAKE_PACKS + " " + scratch.path();
        ASSERT_EQ(system(command.c_str()), 0);
        board_reset("");
    }
};

TEST_F(Archives, AnArchiveIsAFolderOfItsFolder) {
    EXPECT_EQ(find_all("PACK.*", 0x10), "PACK.ZIP:10");
    EXPECT_EQ(find_all("PACK.*", 0x00), "");
    EXPECT_EQ(find_all("*.*", 0x00), "");
}

TEST_F(Archives, MembersAreListedAsInAFolder) {
    EXPECT_EQ(find_all("PACK.ZIP\\*.*"),
              ".:10 ..:10 CAF__~1.TXT:21:10 CLAIMS4G.BIN:21:4294967294 FILE_ID.DIZ:21:13 "
              "GROUP:10 INNER.ZIP:21:124 LAST.TXT:21:17 LIAR.BIN:21:1000 LONGPI~1.ANS:21:520 "
              "R__SUM~1.TXT:21:10 SECRET.TXT:21:17 TWIN.ANS:21:10");
    EXPECT_EQ(find_all("pack.zip/group/*.*"), ".:10 ..:10 SUBFOL~1:10");
    EXPECT_EQ(find_all("PACK.ZIP\\GROUP\\SUBFOL~1\\*.A*"), "INNER.ASC:21:7");
    EXPECT_EQ(find_all("PACK.ZIP\\*.ANS", 0x00), "LONGPI~1.ANS:21:520 TWIN.ANS:21:10");
    EXPECT_EQ(find_all("PACK.ZIP\\NOSUCH\\*.*"), "");
}

TEST_F(Archives, MembersReadAsFiles) {
    const struct {
        const char *name, *content;
    } cases[] = {
        {"PACK.ZIP\\FILE_ID.DIZ", "A test pack\r\n"},
        {"pack.zip/Long Piece Name.ans", nullptr},  // the long name itself
        {"PACK.ZIP\\GROUP\\SUBFOL~1\\INNER.ASC", "inner\r\n"},
        {"PACK.ZIP\\TWIN.ANS", "first twin"},
        {"PACK.ZIP\\CAF__~1.TXT", "utf-8 name"},
        {"PACK.ZIP\\R__SUM~1.TXT", "cp437 name"},
        {"PACK.ZIP\\LAST.TXT", "the last member\r\n"},
        {"PACK.ZIP\\FILE_ID.DIZ", "A test pack\r\n"},  // again, after a later member
    };
    for (const auto &c : cases) {
        std::string content = read_all(c.name);
        if (c.content)
            EXPECT_EQ(content, c.content) << c.name;
        else
            EXPECT_EQ(content.size(), 520u) << c.name;
    }
    EXPECT_EQ(read_all("PACK.ZIP\\INNER.ZIP").substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(read_all("PACK.ZIP\\FILE_ID.DIZ", "rt"), "A test pack\n");

    FILE *f = fopen("PACK.ZIP\\LONGPI~1.ANS", "rb");
    ASSERT_NE(f, nullptr);
    char tail[16] = {0};
    EXPECT_EQ(fseek(f, -6, SEEK_END), 0);
    EXPECT_EQ(ftell(f), 514);
    EXPECT_EQ(fread(tail, 1, sizeof tail, f), 6u);
    EXPECT_STREQ(tail, "long\r\n");
    fclose(f);
}

TEST_F(Archives, BadMembersAreLeftOutOrRefused) {
    const struct {
        const char *name;
        int error;
    } cases[] = {
        {"PACK.ZIP\\SECRET.TXT", EACCES},             // encrypted
        {"PACK.ZIP\\CLAIMS4G.BIN", EFBIG},            // declares more than the limit
        {"PACK.ZIP\\LIAR.BIN", EFBIG},                // inflates to more than it declares
        {"BOMB.ZIP\\BOMB.BIN", EFBIG},                // 1 GiB from 1 MiB
        {"PACK.ZIP\\GROUP", EACCES},                  // a folder
        {"PACK.ZIP", EACCES},                         // the archive itself
        {"PACK.ZIP\\ABS.TXT", ENOENT},                // "/ABS.TXT"
        {"PACK.ZIP\\EVIL.TXT", ENOENT},               // "../EVIL.TXT"
        {"PACK.ZIP\\UP.TXT", ENOENT},                 // "Group/../../UP.TXT"
        {"PACK.ZIP\\DRIVE.TXT", ENOENT},              // "C:DRIVE.TXT"
        {"PACK.ZIP\\LINK.TXT", ENOENT},               // a symbolic link
        {"PACK.ZIP\\INNER.ZIP\\NESTED.ANS", ENOENT},  // a nested archive is a file
    };
    for (const auto &c : cases)
        EXPECT_EQ(read_all(c.name), "errno " + std::to_string(c.error)) << c.name;
    EXPECT_EQ(find_all("BOMB.ZIP\\*.*", 0), "BOMB.BIN:21:1073741824");
    EXPECT_EQ(read_all("PACK.ZIP\\LAST.TXT"), "the last member\r\n");
}

TEST_F(Archives, NothingIsWrittenAtOrInAnArchive) {
    struct stat before, after;
    ASSERT_EQ(stat("pack.zip", &before), 0);
    errno = 0;
    EXPECT_EQ(fopen("PACK.ZIP\\NEW.TXT", "wb"), nullptr);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(fopen("PACK.ZIP\\FILE_ID.DIZ", "r+b"), nullptr);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(remove("PACK.ZIP\\FILE_ID.DIZ"), -1);
    EXPECT_EQ(remove("PACK.ZIP"), -1);
    EXPECT_EQ(errno, EROFS);
    FILE *outside = fopen("OUT.TMP", "wbx");
    ASSERT_NE(outside, nullptr);
    fclose(outside);
    EXPECT_EQ(dos_replace_file("OUT.TMP", "pack.zip", false), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_replace_file("OUT.TMP", "PACK.ZIP\\FILE_ID.DIZ", false), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_replace_file("PACK.ZIP\\FILE_ID.DIZ", "OUT.TMP", false), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_name_kind("PACK.ZIP"), DOS_NAME_OTHER);
    EXPECT_EQ(dos_name_kind("PACK.ZIP\\GROUP"), DOS_NAME_OTHER);
    EXPECT_EQ(dos_name_kind("PACK.ZIP\\FILE_ID.DIZ"), DOS_NAME_FILE);
    EXPECT_EQ(dos_name_kind("PACK.ZIP\\NEW.TXT"), DOS_NAME_FREE);
    ASSERT_EQ(stat("pack.zip", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(find_all("PACK.ZIP\\NEW.TXT"), "");
}

TEST_F(Archives, CurrentDirectoriesAndDrivesEnterArchives) {
    char path[256];
    ASSERT_EQ(dos_change_directory("PACK.ZIP\\GROUP"), DOS_OK);
    ASSERT_EQ(dos_get_directory(0, path, sizeof path), DOS_OK);
    EXPECT_TRUE(std::string(path).find("\\PACK.ZIP\\GROUP") != std::string::npos) << path;
    EXPECT_EQ(read_all("SUBFOL~1\\INNER.ASC"), "inner\r\n");
    EXPECT_EQ(read_all("..\\TWIN.ANS"), "first twin");
    EXPECT_EQ(dos_change_directory("..\\FILE_ID.DIZ"), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_change_directory("..\\NOSUCH"), DOS_ERR_PATH_NOT_FOUND);
    ASSERT_EQ(dos_change_directory("..\\.."), DOS_OK);
    EXPECT_EQ(find_all("PACK.*", 0x10), "PACK.ZIP:10");

    board_reset((std::string("drive=D:") + scratch.file("pack.zip")).c_str());
    EXPECT_EQ(find_all("D:\\*.DIZ"), "FILE_ID.DIZ:21:13");
    EXPECT_EQ(dos_change_directory("D:\\GROUP\\SUBFOL~1"), DOS_OK);
    EXPECT_EQ(read_all("D:INNER.ASC"), "inner\r\n");
    EXPECT_EQ(dos_change_directory("D:\\.."), DOS_ERR_PATH_NOT_FOUND);
}

TEST_F(Archives, DamagedArchivesShowWhatCanBeRead) {
    EXPECT_EQ(find_all("TRUNCA~1.ZIP\\*.*"),
              ".:10 ..:10 FILE_ID.DIZ:21:13 GROUP:10 LONGPI~1.ANS:21:520");
    EXPECT_EQ(read_all("TRUNCA~1.ZIP\\LONGPI~1.ANS").size(), 520u);
    EXPECT_EQ(read_all("TRUNCA~1.ZIP\\GROUP\\SUBFOL~1\\INNER.ASC"), "errno " + std::to_string(EIO));
    EXPECT_EQ(read_all("DAMAGED.ZIP\\LONGPI~1.ANS"), "errno " + std::to_string(EIO));
    EXPECT_EQ(read_all("DAMAGED.ZIP\\LAST.TXT"), "the last member\r\n");
    for (const char *empty : {"EMPTY.ZIP\\*.*", "JUNK.ZIP\\*.*"})
        EXPECT_EQ(find_all(empty), ".:10 ..:10") << empty;
    EXPECT_EQ(dos_change_directory("JUNK.ZIP"), DOS_OK);
}

TEST_F(Archives, AChangedArchiveIsReadAgain) {
    EXPECT_EQ(read_all("PACK.ZIP\\TWIN.ANS"), "first twin");
    ASSERT_EQ(rename("empty.zip", "pack.zip"), 0);
    EXPECT_EQ(find_all("PACK.ZIP\\*.*"), ".:10 ..:10");
    EXPECT_EQ(read_all("PACK.ZIP\\TWIN.ANS"), "errno " + std::to_string(ENOENT));
}

}  // namespace
