// Files with DOS semantics: names without regard to case, short aliases of
// long names, "\" separators, directory search with wildcards, drives and
// directories, text-mode reading, special files refused, the own path.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pc/host/board.h"
#include "pc/libc.h"
#include "pc/pc.h"
#include "tests/support/scratch_folder.h"

namespace {

void make_file(const std::string &name, const std::string &content) {
    int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(write(fd, content.data(), content.size()), (ssize_t)content.size());
    close(fd);
}

// The whole content of a file read through the board, or "(refused)".
std::string read_all(const std::string &name, const char *mode = "rb") {
    FILE *f = fopen(name.c_str(), mode);
    if (f == nullptr) return "(refused)";
    std::string content;
    for (int c; (c = fgetc(f)) != EOF;)
        content += (char)c;
    fclose(f);
    return content;
}

// A folder of files with mixed-case and non-8.3 names, made current.
class Files : public ::testing::Test {
  protected:
    scratch_folder scratch{"bf", true};  // fits 8.3, so the path keeps its names
    const char *dir = scratch.path();

    void SetUp() override {
        board_reset("");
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
};

std::string find_all(const char *pattern, uint8_t attributes, int *error = nullptr) {
    dos_find found;
    std::string names;
    int result = dos_find_first(pattern, attributes, &found);
    if (error) *error = result;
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
        if (f) fclose(f);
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
    const struct {
        const char *pattern;
        uint8_t attributes;
        const char *names;
    } cases[] = {
        {"*.*", 0x00, "ART.ANS LONGFI~1.ANS LOWER.ASC NOEXT README.TXT TWODOT~1.ANS WITHSP~1.ANS"},
        {"*.*", 0x10,
         ". .. ART.ANS LONGFI~1.ANS LOWER.ASC NOEXT PICS.ANS README.TXT SUB TWODOT~1.ANS "
         "WITHSP~1.ANS"},
        {"*.ans", 0x3F, "ART.ANS LONGFI~1.ANS PICS.ANS TWODOT~1.ANS WITHSP~1.ANS"},
        {"LONG*.*", 0x00, "LONGFI~1.ANS"},
        {"??????~1.*", 0x00, "LONGFI~1.ANS TWODOT~1.ANS WITHSP~1.ANS"},
        {"*~1.*", 0x00,
         "ART.ANS LONGFI~1.ANS LOWER.ASC NOEXT README.TXT TWODOT~1.ANS WITHSP~1.ANS"},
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
    const struct {
        const char *pattern;
        int error;
    } cases[] = {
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
    EXPECT_STREQ(outer.name, "LONGFI~1.ANS");
    EXPECT_EQ(dos_find_next(&inner), DOS_ERR_NO_MORE_FILES);
}

// Each Linux name and the short name the search gives it, in one folder.
std::vector<std::pair<std::string, std::string>> alias_cases() {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"LongFileName.ans", "LONGFI~1.ANS"},  // base cut to 6, "~1"
        {"LongFileNameToo.ans", "LONGFI~2.ANS"},
        {"longfile.ans", "LONGFILE.ANS"},  // fits 8.3: its own name
        {"PIC.GIF", "PIC.GIF"},            // same name in other case:
        {"Pic.Gif", "PIC~1.GIF"},          // aliases in byte order
        {"pic.gif", "PIC~2.GIF"},
        {"alongn~1.txt", "ALONGN~1.TXT"},              // an 8.3 name keeps its number,
        {"Alongname.txt", "ALONGN~2.TXT"},             // though it sorts after
        {"a+b.txt", "A_B~1.TXT"},                      // other characters become "_"
        {"Block Text", "BLOCKT~1"},                    // spaces dropped
        {".profile", "PROFIL~1"},                      // leading dot dropped
        {"x.jpeg", "X~1.JPE"},                         // extension cut to 3
        {"r\xc3\xa9sum\xc3\xa9.txt", "R__SUM~1.TXT"},  // UTF-8 bytes
        {"two.dots.ans", "TWODOT~1.ANS"},              // only the last dot counts
    };
    for (int i = 0; i < 10; i++)  // the tenth gives way one more character
        cases.push_back({"numbered-" + std::to_string(i) + ".txt",
                         i < 9 ? "NUMBER~" + std::to_string(i + 1) + ".TXT" : "NUMBE~10.TXT"});
    return cases;
}

// The same names give the same aliases whatever order they were made in, and
// each alias opens its own file (which holds its Linux name).
TEST_F(Files, LongNamesGetStableAliases) {
    auto cases = alias_cases();
    std::vector<std::string> aliases;
    for (const auto &c : cases)
        aliases.push_back(c.second);
    std::sort(aliases.begin(), aliases.end());
    std::string listing;
    for (const auto &alias : aliases)
        listing += (listing.empty() ? "" : " ") + alias;
    for (const char *folder : {"made_forward", "made_backward"}) {
        mkdir(folder, 0777);
        for (size_t i = 0; i < cases.size(); i++) {
            const auto &c = cases[folder[5] == 'f' ? i : cases.size() - 1 - i];
            make_file(std::string(folder) + "/" + c.first, c.first);
        }
        EXPECT_EQ(find_all((std::string(folder) + "\\*.*").c_str(), 0), listing) << folder;
        for (const auto &c : cases)
            EXPECT_EQ(read_all(std::string(folder) + "\\" + c.second), c.first) << c.second;
    }
    // A name given exactly is that file, even where another differs only in case.
    EXPECT_EQ(read_all("made_forward/pic.gif"), "pic.gif");
    EXPECT_EQ(read_all("made_forward/Pic.gif"), "PIC.GIF");
    EXPECT_EQ(read_all("made_forward/LONGFILENAMETOO.ANS"), "LongFileNameToo.ans");
}

TEST_F(Files, EveryServiceTakesAnAlias) {
    mkdir("Long Folder Name", 0777);
    make_file("Long Folder Name/Some Long Picture.gif", "GIF89a");
    dos_find found;
    ASSERT_EQ(dos_find_first("LONGFO~1", 0x10, &found), DOS_OK);
    EXPECT_EQ(found.attributes, DOS_ATTR_DIRECTORY);
    EXPECT_EQ(find_all("longfo~1\\*.gif", 0), "SOMELO~1.GIF");
    EXPECT_EQ(read_all("LONGFO~1\\SOMELO~1.GIF"), "GIF89a");
    EXPECT_TRUE(dos_same_file("Long Folder Name/Some Long Picture.gif", "longfo~1\\somelo~1.gif"));
    ASSERT_EQ(dos_change_directory("LONGFO~1"), DOS_OK);
    char path[128];
    ASSERT_EQ(dos_get_directory(0, path, sizeof path), DOS_OK);
    EXPECT_EQ(std::string(path).substr(std::string(path).rfind('\\')), "\\LONGFO~1");
    EXPECT_EQ(read_all("SOMELO~1.GIF"), "GIF89a");
    EXPECT_EQ(dos_change_directory(".."), DOS_OK);
    EXPECT_EQ(remove("LONGFO~1\\SOMELO~1.GIF"), 0);
    EXPECT_EQ(access("Long Folder Name/Some Long Picture.gif", F_OK), -1);
}

// A folder is read once for each state it is seen in: opening every file of
// a folder by its alias reads it once, and a change is seen at the next
// look-up, however soon after the last one it comes.
TEST_F(Files, AFolderIsReadOncePerState) {
    mkdir("many", 0777);
    for (int k = 0; k < 200; k++)
        make_file("many/Long name " + std::to_string(k) + ".txt", std::to_string(k));
    usleep(50000);  // past the file system's clock tick
    long before = board_folder_reads();
    dos_find found;
    int opened = 0;
    for (int error = dos_find_first("MANY\\*.*", 0, &found); error == DOS_OK;
         error = dos_find_next(&found)) {
        std::string content = read_all(std::string("MANY\\") + found.name);
        opened += content != "(refused)";
    }
    EXPECT_EQ(opened, 200);
    EXPECT_EQ(board_folder_reads() - before, 2);  // "many" and the current folder
    make_file("many/First Long Name.txt", "first");
    EXPECT_EQ(read_all("MANY\\FIRSTL~1.TXT"), "first");
    make_file("many/First Long Name A.txt", "A");
    EXPECT_EQ(read_all("MANY\\FIRSTL~2.TXT"), "A");
    usleep(50000);
    before = board_folder_reads();
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(read_all("MANY\\FIRSTL~1.TXT"), "first");
    EXPECT_LE(board_folder_reads() - before, 1);
}

// An alias keeps the file it was given to while the program runs: a name new
// to the folder takes the next free alias, though it sorts first, and the
// alias of a name gone names nothing rather than another file.
TEST_F(Files, AnAliasKeepsItsFile) {
    mkdir("kept", 0777);
    make_file("kept/LongFileName.ans", "listed");
    EXPECT_EQ(find_all("KEPT\\*.*", 0), "LONGFI~1.ANS");
    make_file("kept/LongFile added later.ans", "added");  // sorts before the listed one
    EXPECT_EQ(read_all("KEPT\\LONGFI~1.ANS"), "listed");
    EXPECT_EQ(read_all("KEPT\\LONGFI~2.ANS"), "added");
    remove("kept/LongFileName.ans");
    make_file("kept/LongFile third.ans", "third");
    EXPECT_EQ(find_all("KEPT\\*.*", 0), "LONGFI~2.ANS LONGFI~3.ANS");
    EXPECT_EQ(read_all("KEPT\\LONGFI~1.ANS"), "(refused)");
    make_file("kept/LongFileName.ans", "back");  // a name back takes its alias again
    EXPECT_EQ(read_all("KEPT\\LONGFI~1.ANS"), "back");
    make_file("kept/PIC.GIF", "PIC");
    make_file("kept/pic.gif", "pic");
    EXPECT_EQ(read_all("KEPT\\PIC~1.GIF"), "pic");
    make_file("kept/Pic.gif", "Pic");  // sorts before "pic.gif"
    EXPECT_EQ(read_all("KEPT\\PIC~1.GIF"), "pic");
    make_file("kept/longfi~3.ans", "an 8.3 name");  // is always that file
    EXPECT_EQ(read_all("KEPT\\LONGFI~3.ANS"), "an 8.3 name");
    EXPECT_EQ(read_all("KEPT\\LONGFI~4.ANS"), "third");
    board_reset("");  // a new run names the folder afresh
    EXPECT_EQ(find_all("KEPT\\LONG*.*", 0), "LONGFI~1.ANS LONGFI~2.ANS LONGFI~3.ANS LONGFI~4.ANS");
    EXPECT_EQ(read_all("KEPT\\LONGFI~1.ANS"), "added");
}

// Root may enter any folder, so the check runs as an ordinary user.
TEST_F(Files, FoldersThatCannotBeEnteredAreHidden) {
    ASSERT_EQ(mkdir("Locked", 0), 0);
    ASSERT_EQ(chmod(dir, 0755), 0);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) exit(3);
            dos_find found;
            bool hidden =
                dos_find_first("LOCKED", 0x12, &found) == DOS_OK && found.attributes == 0x12;
            bool listed = find_all("*.*", 0x10).find("LOCKED") != std::string::npos;
            exit(hidden && !listed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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
        if (dos_drive_exists(c)) letters += c;
    EXPECT_EQ(letters, "C");
}

// Folders below a Linux path longer than the system takes (PATH_MAX) are
// listed, entered and read like any other, and so is a folder whose own
// path passes the limit from a current folder below it.
TEST_F(Files, FoldersBelowALongPathWork) {
    const std::string step(200, 'd');
    ASSERT_EQ(mkdir("deep", 0777), 0);
    ASSERT_EQ(chdir("deep"), 0);
    size_t length = strlen(dir) + 5;
    for (; length + 201 < PATH_MAX - 20; length += 201)
        ASSERT_TRUE(mkdir(step.c_str(), 0777) == 0 && chdir(step.c_str()) == 0);
    ASSERT_EQ(mkdir("Past The Limit", 0777), 0);
    ASSERT_EQ(mkdir(("Past The Limit/" + std::string(250, 'x')).c_str(), 0777), 0);
    make_file("Past The Limit/Piece Of Art.ans", "art");
    ASSERT_GT(length + 15 + 251, (size_t)PATH_MAX);
    EXPECT_EQ(find_all("*.*", 0x10), ". .. PASTTH~1");
    ASSERT_EQ(dos_change_directory("PASTTH~1\\XXXXXX~1"), DOS_OK);
    EXPECT_EQ(find_all("..\\*.*", 0x10), ". .. PIECEO~1.ANS XXXXXX~1");
    EXPECT_EQ(read_all("..\\PIECEO~1.ANS"), "art");
    char path[512];
    ASSERT_EQ(dos_get_directory(0, path, sizeof path), DOS_OK);
    std::string shown = path;
    EXPECT_EQ(shown.substr(shown.size() - 26), "DDDDDD~1\\PASTTH~1\\XXXXXX~1");
    EXPECT_EQ(dos_change_directory("..\\.."), DOS_OK);
    EXPECT_EQ(find_all("PASTTH~1\\*.ANS", 0), "PIECEO~1.ANS");
    ASSERT_EQ(chdir(dir), 0);
    EXPECT_EQ(system((std::string("rm -rf ") + dir + "/deep").c_str()), 0);
}

// Parse file name as the drive test uses it: DS:SI at "X:", ES:DI at an FCB.
TEST_F(Files, ParseFileNameTestsDrives) {
    board_reset(("drive=D:" + std::string(dir) + "/Sub").c_str());
    const struct {
        const char *text;
        uint8_t al, drive;
        const char *fcb_name;
    } cases[] = {
        {"C:", 0x00, 3, "           "},    {"c:art.ans", 0x00, 3, "ART     ANS"},
        {"d:", 0x00, 4, "           "},    {"E:", 0xFF, 5, "           "},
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

// drive= maps letters to folders; each drive keeps its own current directory,
// which starts at its root, where there are no "." and "..".
TEST_F(Files, DriveSettingMapsLettersToFolders) {
    mkdir("Sub/Deep Folder", 0777);
    make_file("Sub/Deep Folder/x.ans", "deep");
    board_reset(("drive=D:" + std::string(dir) + "/Sub drive=z:" + dir + "/pics.ans").c_str());
    std::string letters;
    for (char c = 'A'; c <= 'Z'; c++)
        if (dos_drive_exists(c)) letters += c;
    EXPECT_EQ(letters, "CDZ");
    char c_path[128], path[128];
    ASSERT_EQ(dos_get_directory(0, c_path, sizeof c_path), DOS_OK);
    EXPECT_EQ(find_all("D:*.*", 0x10), "DEEPFO~1 INNER.TXT");
    EXPECT_EQ(find_all("d:\\deepfo~1\\*.*", 0x10), ". .. X.ANS");
    EXPECT_EQ(find_all("Z:\\*.*", 0x10), "");
    ASSERT_EQ(dos_change_directory("D:DEEPFO~1"), DOS_OK);
    EXPECT_EQ(dos_get_drive(), 2);
    ASSERT_EQ(dos_get_directory(4, path, sizeof path), DOS_OK);
    EXPECT_STREQ(path, "DEEPFO~1");
    dos_set_drive(3);
    EXPECT_EQ(dos_get_drive(), 3);
    EXPECT_EQ(find_all("*.*", 0), "X.ANS");
    EXPECT_EQ(read_all("X.ANS"), "deep");
    EXPECT_EQ(read_all("\\inner.txt"), "inner");
    EXPECT_EQ(read_all("..\\inner.txt"), "inner");
    ASSERT_EQ(dos_get_directory(3, path, sizeof path), DOS_OK);
    EXPECT_STREQ(path, c_path);
    EXPECT_EQ(dos_change_directory(".."), DOS_OK);
    ASSERT_EQ(dos_get_directory(0, path, sizeof path), DOS_OK);
    EXPECT_STREQ(path, "");
    for (const char *above : {"..", "\\..", "D:..\\SUB"})
        EXPECT_EQ(dos_change_directory(above), DOS_ERR_PATH_NOT_FOUND) << above;
    EXPECT_EQ(read_all("..\\art.ans"), "(refused)");
    dos_set_drive(4);  // E: does not exist: D: stays current
    EXPECT_EQ(dos_get_drive(), 3);
    dos_set_drive(2);
    EXPECT_EQ(read_all("art.ans"), "x");
    ASSERT_EQ(dos_get_directory(0, path, sizeof path), DOS_OK);
    EXPECT_STREQ(path, c_path);
}

// Text mode drops carriage returns and ends at a Ctrl-Z for the rest of the
// file, until a rewind; binary mode reads every byte.
TEST_F(Files, TextModeEndsAtCtrlZ) {
    const struct {
        const char *mode;
        std::string content, read;
    } cases[] = {
        {"r", "a\r\nb\r\n", "a\nb\n"},
        {"rt", std::string("a\r\nb\x1a") + "c\r\n" + std::string(5000, 'x'), "a\nb"},
        {"r", std::string("\x1a") + "rest", ""},
        {"rb", std::string("a\r\n\x1a") + "b", std::string("a\r\n\x1a") + "b"},
    };
    for (const auto &c : cases) {
        make_file("text.lst", c.content);
        EXPECT_EQ(read_all("TEXT.LST", c.mode), c.read) << c.mode << " " << c.content.substr(0, 8);
    }
    FILE *f = fopen("text.lst", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 'a');
    while (fgetc(f) != EOF) {}
    clearerr(f);
    EXPECT_EQ(fgetc(f), EOF);
    rewind(f);
    EXPECT_EQ(fgetc(f), 'a');
    fclose(f);
}

// "wbx" creates a new file or nothing: never over a file, never through a
// link, even one that leads nowhere.
TEST_F(Files, NewFilesNeverGoOverATakenName) {
    ASSERT_EQ(symlink("nowhere.bin", "dangle.tmp"), 0);
    for (const char *taken : {"README.TXT", "dangle.tmp", "SUB"}) {
        errno = 0;
        EXPECT_EQ(fopen(taken, "wbx"), nullptr) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(read_all("Readme.TXT"), "hello");
    EXPECT_NE(access("nowhere.bin", F_OK), 0);
    FILE *f = fopen("FRESH.TMP", "wbx");
    ASSERT_NE(f, nullptr);
    fclose(f);
}

// Only a file nobody holds, of this user, neither a link nor linked twice,
// and unwritten for a minute counts as abandoned.
TEST_F(Files, AbandonedFilesAreThoseNobodyWrites) {
    const time_t old = time(nullptr) - 120;
    const utimbuf aged = {old, old};
    FILE *writing = fopen("WRITING.TMP", "wbx");  // held by its writer
    ASSERT_NE(writing, nullptr);
    make_file("held.tmp", "");  // held by another program's lock
    int holder = open("held.tmp", O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    make_file("target.bin", "");
    ASSERT_EQ(symlink("target.bin", "link.tmp"), 0);
    make_file("twice.tmp", "");
    ASSERT_EQ(link("twice.tmp", "second.bin"), 0);
    make_file("old.tmp", "");
    make_file("fresh.tmp", "");
    for (const char *name : {"WRITING.TMP", "held.tmp", "target.bin", "twice.tmp", "old.tmp"})
        ASSERT_EQ(utime(name, &aged), 0) << name;
    const struct {
        const char *name;
        bool removed;
    } cases[] = {
        {"old.tmp", true},   {"fresh.tmp", false}, {"WRITING.TMP", false},
        {"held.tmp", false}, {"link.tmp", false},  {"twice.tmp", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dos_remove_abandoned(c.name), c.removed) << c.name;
        EXPECT_EQ(access(c.name, F_OK) == 0, !c.removed) << c.name;
    }
    EXPECT_FALSE(dos_remove_abandoned("missing.tmp"));
    EXPECT_EQ(access("target.bin", F_OK), 0);
    fclose(writing);
    ASSERT_EQ(utime("WRITING.TMP", &aged), 0);
    EXPECT_TRUE(dos_remove_abandoned("WRITING.TMP"));
    close(holder);
}

// A FIFO, a device or a folder is refused at once (a FIFO would block until a
// writer comes, /dev/zero never ends); a link to a regular file opens.
TEST_F(Files, OnlyRegularFilesOpenForReading) {
    ASSERT_EQ(mkfifo("pipe.ans", 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.ans"), 0);
    ASSERT_EQ(symlink("Readme.TXT", "link.txt"), 0);
    const struct {
        const char *name, *mode;
        bool opens;
    } cases[] = {
        {"pipe.ans", "rb", false},  {"PIPE.ANS", "r", false}, {"zero.ans", "rb", false},
        {"ZERO.ANS", "r+b", false}, {"SUB", "rb", false},     {"link.txt", "rb", true},
        {"LINK.TXT", "r", true},
    };
    for (const auto &c : cases) {
        errno = 0;
        FILE *f = fopen(c.name, c.mode);
        EXPECT_EQ(f != nullptr, c.opens) << c.name << " " << c.mode;
        if (f) {
            fclose(f);
        } else {
            EXPECT_EQ(errno, EACCES) << c.name;
        }
    }
    std::string listed = find_all("*.*", 0x3F);
    EXPECT_EQ(listed.find("PIPE"), std::string::npos);
    EXPECT_EQ(listed.find("ZERO"), std::string::npos);
    EXPECT_NE(listed.find("LINK.TXT"), std::string::npos);
}

// A regular file whose read would wait (the kernel log, readable by root)
// never holds the reader: it is refused at once or its read fails, for good
// once its waiting data are read.
TEST_F(Files, AFileThatWouldWaitNeverBlocks) {
    if (access("/proc/kmsg", R_OK) != 0) GTEST_SKIP() << "/proc/kmsg cannot be read here";
    ASSERT_EQ(symlink("/proc/kmsg", "kmsg.ans"), 0);
    EXPECT_EXIT(
        {
            alarm(10);
            for (const char *mode : {"rb", "r", "rb"}) {
                FILE *f = fopen("KMSG.ANS", mode);
                if (f == nullptr && errno != EACCES) exit(2);
                if (f == nullptr) continue;
                while (fgetc(f) != EOF) {}
                if (!ferror(f)) exit(3);
                fclose(f);
            }
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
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

// The same check from a copy of this program at a path longer than any DOS
// path (a hard link where it can be, else a copy).
TEST_F(Files, ProgramPathKeepsALongPath) {
    char self[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
    std::string folder = std::string(dir) + "/" + std::string(60, 'a') + "/" + std::string(60, 'b');
    ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
    std::string copy = folder + "/board_tests";
    if (link(self, copy.c_str()) != 0) {
        ASSERT_EQ(system(("cp '" + std::string(self) + "' " + copy).c_str()), 0);
    }
    ASSERT_GT(copy.size(), 99u);
    std::string run =
        copy + " --gtest_filter=Files.ProgramPathNamesTheRunningExecutable >/dev/null";
    EXPECT_EQ(system(run.c_str()), 0);
}

}  // namespace
