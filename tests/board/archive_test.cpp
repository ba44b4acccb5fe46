// ZIP archives as read-only folders: a pack listed and read as a folder
// (long names, sub-folders, names in code page 437 and UTF-8), the members
// left out or refused, nothing written, damaged archives showing what can
// be read. The archives come from tests/board/make_packs.py (Python's
// zipfile, patched where a bad case needs it); the hostile ones (deep and
// crowded listings, members that overlap or inflate far) from
// tests/packs/make_hostile_packs.py.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The SAUCE record's first bytes as a listing reads them (the last 128 of
// the file), or "errno N" / "read error".
std::string last_bytes(const char *name) {
    errno = 0;
    FILE *f = fopen(name, "rb");
    if (f == nullptr) return "errno " + std::to_string(errno);
    setvbuf(f, nullptr, _IONBF, 0);
    char record[128];
    bool read = fseek(f, -128, SEEK_END) == 0 && fread(record, 1, sizeof record, f) == 128;
    fclose(f);
    return read ? std::string(record, 7) : "read error";
}

class HostilePacks : public ::testing::Test {
  protected:
    static scratch_folder *scratch;

    static void SetUpTestSuite() {
        scratch = new scratch_folder("hp", true);
        std::string command = std::string("python3 ") + MAKE_HOSTILE_PACKS + " " + scratch->path();
        ASSERT_EQ(system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { delete scratch; }
    void SetUp() override {
        ASSERT_EQ(chdir(scratch->path()), 0);
        board_reset("");
    }
};
scratch_folder *HostilePacks::scratch;

int count_names(const std::string &names) {
    return names.empty() ? 0 : 1 + (int)std::count(names.begin(), names.end(), ' ');
}

TEST_F(HostilePacks, EveryFolderOfADeepPackIsListed) {
    EXPECT_EQ(count_names(find_all("DEEP.ZIP\\ART\\GROUP\\*.*", 0x10)), 52);
    EXPECT_EQ(count_names(find_all("DEEP.ZIP\\ART\\GROUP\\D49\\*.TXT")), 100);
}

TEST_F(HostilePacks, ACutListingSaysSo) {
    testing::internal::CaptureStderr();
    std::string names = find_all("MANY.ZIP\\*.*");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_names(names), 2 + 16384);  // . and .. too
    EXPECT_NE(names.find("CUT-OFF.!!!:10"), std::string::npos);
    EXPECT_NE(said.find("many.zip: more than 16384 entries"), std::string::npos) << said;
    EXPECT_EQ(find_all("MANY.ZIP\\CUT-OFF.!!!\\*.*"), ".:10 ..:10");
}

TEST_F(HostilePacks, OverlappingMembersAreRefused) {
    EXPECT_EQ(find_all("OVERLAP.ZIP\\*.XB", 0), "OVER00.XB:21:67108864 OVER01.XB:21:67108864 "
                                                "OVER02.XB:21:67108864 OVER03.XB:21:67108864 "
                                                "OVER04.XB:21:67108864 OVER05.XB:21:67108864 "
                                                "OVER06.XB:21:67108864 OVER07.XB:21:67108864 "
                                                "OVER08.XB:21:67108864 OVER09.XB:21:67108864 "
                                                "OVER10.XB:21:67108864 OVER11.XB:21:67108864 "
                                                "OVER12.XB:21:67108864 OVER13.XB:21:67108864 "
                                                "OVER14.XB:21:67108864 OVER15.XB:21:67108864 "
                                                "OVER16.XB:21:67108864 OVER17.XB:21:67108864 "
                                                "OVER18.XB:21:67108864 OVER19.XB:21:67108864");
    EXPECT_EQ(read_all("OVERLAP.ZIP\\OVER07.XB"), "read error");
}

// A listing's reads of members' last bytes inflate large members only
// within the archive's budget (one 64 MiB member); a stored member's need
// no inflating, and a member past the budget still opens whole.
TEST_F(HostilePacks, LastBytesOfLargeMembersAreBoundedPerArchive) {
    EXPECT_EQ(last_bytes("INFLATE.ZIP\\BIG00.XB"), std::string(7, '\0'));
    for (const char *name : {"INFLATE.ZIP\\BIG01.XB", "INFLATE.ZIP\\BIG19.XB"})
        EXPECT_EQ(last_bytes(name), "read error") << name;
    EXPECT_EQ(last_bytes("INFLATE.ZIP\\SAUCED.ANS"), "SAUCE00");
    EXPECT_EQ(last_bytes("INFLATE.ZIP\\BIG00.XB"), std::string(7, '\0'));  // kept
    EXPECT_EQ(read_all("INFLATE.ZIP\\BIG05.XB").size(), 64u << 20);
}

// Small members read whole when opened count against the same budget: past
// it they open without being read, their last bytes are not read for a
// listing, and a read from the start still gives them whole.
TEST_F(HostilePacks, SmallMembersOpenedCountAgainstTheBudget) {
    for (int k = 0; k < 256; k++) {
        std::string name = "SMALL.ZIP\\S" +
                           std::string(k < 10    ? "00"
                                       : k < 100 ? "0"
                                                 : "") +
                           std::to_string(k) + ".XB";
        ASSERT_EQ(last_bytes(name.c_str()), std::string(7, '\0')) << name;
    }
    EXPECT_EQ(last_bytes("SMALL.ZIP\\S256.XB"), "read error");
    EXPECT_EQ(last_bytes("SMALL.ZIP\\S000.XB"), std::string(7, '\0'));  // kept
    EXPECT_EQ(read_all("SMALL.ZIP\\S299.XB").size(), 256u << 10);
}

TEST_F(HostilePacks, MarkedNamesThatAreNotUtf8AreListed) {
    EXPECT_EQ(count_names(find_all("NAMES.ZIP\\*.ANS", 0)), 2);
    EXPECT_EQ(read_all("NAMES.ZIP\\BAD_.ANS"), "bad name\r\n");
}

}  // namespace
