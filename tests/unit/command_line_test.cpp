// The maker's command line and list files, and a produced program's options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "container.h"
#include "maker.h"
#include "pixova.h"

namespace {

void messages_to_stderr() { dup2(2, 1); }

class CommandLineTest : public ::testing::Test {
  protected:
    std::string folder;
    char saved_cwd[4096];

    void SetUp() override {
        ASSERT_NE(getcwd(saved_cwd, sizeof saved_cwd), nullptr);
        folder = ::testing::TempDir() + "command_line_test_" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        start(ROLE_MAKER, 1);
    }
    void TearDown() override {
        free(picture_table);
        picture_table = nullptr;
        ASSERT_EQ(chdir(saved_cwd), 0);
        std::system(("rm -rf " + folder).c_str());
    }

    // A fresh state as main leaves it before parsing: the maker's own record
    // with reset options, or a produced program's records.
    void start(int16_t program_role, int16_t count) {
        free(picture_table);
        picture_table = (picture_record *)calloc(count, RECORD_SIZE);
        tail = container_tail{};
        tail.count = count;
        strcpy(tail.magic, "PIXOVA3");
        strcpy(picture_table[0].name, "TORVELUN.MKR");
        picture_table[0].length = LOGO_LENGTH;
        reset_records();
        role = program_role;
        output_name[0] = 0;
    }

    void parse(std::vector<std::string> words) {
        std::vector<std::vector<char>> storage;
        std::vector<char *> argv;
        words.insert(words.begin(), "PIXOVA");
        for (const std::string &w : words)
            storage.emplace_back(w.begin(), w.end() + 1);
        for (auto &s : storage) {
            s.back() = 0;
            argv.push_back(s.data());
        }
        parse_command_line((int)argv.size(), argv.data());
    }

    void write_text(const char *name, const std::string &text) {
        FILE *f = ::fopen(name, "wb");
        fwrite(text.data(), 1, text.size(), f);
        ::fclose(f);
    }
};

}  // namespace

TEST_F(CommandLineTest, SinglePictureNamesAndOptions) {
    struct {
        std::vector<std::string> words;
        const char *name, *output;
        int mode, autoscale;
    } cases[] = {
        {{"pic", "/mode=9", "/autoscale"}, "PIC.GIF", "PIC.EXE", 5, 1},
        {{"pic.gif"}, "PIC.GIF", "PIC.EXE", -1, 0},
        {{"pic.gif", "out"}, "PIC.GIF", "OUT.EXE", -1, 0},
        {{"pic.gif", "out.bin"}, "PIC.GIF", "OUT.BIN", -1, 0},
        {{"pic.exe"}, "PIC.EXE", "PIXOVA.EXE", -1, 0},
        {{"/MODE=-3", "pic"}, "PIC.GIF", "PIC.EXE", 0, 0},
        {{"pic", "/Mode=x"}, "PIC.GIF", "PIC.EXE", 0, 0},
        {{"pic", "/mode=65538"}, "PIC.GIF", "PIC.EXE", 2, 0},
        {{"pic", "/MODE=40000"}, "PIC.GIF", "PIC.EXE", 0, 0},
        {{"pic", "/autoscaled", "/m"}, nullptr, nullptr, 0, 0},  // refused: /M
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
        start(ROLE_MAKER, 1);
        if (!c.name) {
            EXPECT_EXIT((messages_to_stderr(), parse(c.words)), ::testing::ExitedWithCode(1),
                        "Usage:");
            continue;
        }
        parse(c.words);
        EXPECT_STREQ(picture_table[0].name, c.name);
        EXPECT_STREQ(output_name, c.output);
        EXPECT_EQ(picture_table[0].mode, c.mode);
        EXPECT_EQ(picture_table[0].autoscale, c.autoscale);
    }
}

TEST_F(CommandLineTest, SixArgumentsAreAcceptedAndSevenRefused) {
    parse({"pic", "/cycle=2", "/stopkey=13", "/mode=1", "/autoscale", "out"});
    EXPECT_EQ(tail.cycle, 2);
    EXPECT_EQ(tail.stopkey, 13);
    EXPECT_STREQ(output_name, "OUT.EXE");
    start(ROLE_MAKER, 1);
    EXPECT_EXIT((messages_to_stderr(), parse({"pic", "/cycle=2", "/stopkey=13", "/mode=1",
                                              "/autoscale", "out", "/mode=2"})),
                ::testing::ExitedWithCode(1), "Usage:  PIXOVA");
}

TEST_F(CommandLineTest, MakerRefusals) {
    const std::string long_name = std::string(66, 'p');  // 70 characters with ".GIF"
    write_text("fine", "PIC\n");
    struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"a", "b", "c"}, "Usage:  PIXOVA"},  // a third file name
        {{"/mode=2"}, "Usage:  PIXOVA"},      // options without a picture
        // Cycles a produced program refuses, in both forms.
        {{"pic", "/cycle=4"}, "Usage:  PIXOVA"},
        {{"pic", "/cycle=-1"}, "Usage:  PIXOVA"},
        {{"pic", "/CYCLE=99999"}, "Usage:  PIXOVA"},
        {{"@fine", "/cycle=65535"}, "Usage:  PIXOVA"},
        // Names too long for their fields are named, with the limit, alone.
        {{"pic", std::string(120, 'o')},
         "\n\nOutput name longer than 99 characters: " + std::string(120, 'o') + "\n$"},
        {{"pic", std::string(96, 'o')},
         "\n\nOutput name longer than 99 characters: " + std::string(96, 'O') + ".EXE\n$"},
        {{long_name + "xyz.gif"},
         "\n\nPicture name longer than 69 characters: " + long_name + "xyz.gif\n$"},
        {{long_name}, "\n\nPicture name longer than 69 characters: " + long_name + ".GIF\n$"},
        {{"@" + std::string(100, 'l')},
         "\n\nList file name longer than 99 characters: " + std::string(100, 'l') + "\n$"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words[0]);
        start(ROLE_MAKER, 1);
        EXPECT_EXIT((messages_to_stderr(), parse(c.words)), ::testing::ExitedWithCode(1),
                    c.message);
    }
    start(ROLE_MAKER, 1);
    parse({std::string(65, 'p'), "/cycle=3"});  // 69 characters with ".GIF"
    EXPECT_EQ(strlen(picture_table[0].name), 69u);
    EXPECT_EQ(tail.cycle, 3);
}

TEST_F(CommandLineTest, QuestionMarkShowsTheInformationScreenAndStops) {
    EXPECT_EXIT((messages_to_stderr(), parse({"?", "/bad"})), ::testing::ExitedWithCode(0),
                "PIXOVA 4.4.*Usage:  PIXOVA");
}

TEST_F(CommandLineTest, UnwritableOutputIsRefusedBeforeWriting) {
    EXPECT_EXIT((messages_to_stderr(), parse({"pic", "no/such/folder/out.exe"})),
                ::testing::ExitedWithCode(1), "Unable to open output file no/such/folder/OUT.EXE");
}

TEST_F(CommandLineTest, ProducedProgramOptionsForOneRun) {
    start(ROLE_PRODUCED, 1);
    parse({"/mode=1", "/autoscale", "/cycle=3", "/stopkey=32"});
    EXPECT_EQ(picture_table[0].mode, 1);
    EXPECT_EQ(picture_table[0].autoscale, 1);
    EXPECT_EQ(tail.cycle, 3);
    EXPECT_EQ(tail.stopkey, 32);
    EXPECT_EQ(output_name[0], 0);
}

TEST_F(CommandLineTest, ProducedProgramRefusalsShowItsOptions) {
    struct {
        int16_t count;
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {1, {"/x"}, "^\nPIXOVA 4.4 .*\n\nOptions:  \\[\\?\\] /mode=m /autoscale\n$"},
        {3, {"/x"}, "^\nPIXOVA 4.4 .*\n\nOptions:  /cycle=n /stopkey=k\n$"},
        {1, {"?"}, "^\nProduced by:\n\nPIXOVA 4.4 .*\n\nOptions:  \\[\\?\\] /mode=m /autoscale\n$"},
        {1, {"pic"}, "^\nProduced by:\n\nPIXOVA 4.4 "},
        {1, {"pic", "/mode=1"}, "^\nPIXOVA 4.4 .*Options:  \\[\\?\\]"},
    };
    for (const auto &c : cases) {
        start(ROLE_PRODUCED, c.count);
        EXPECT_EXIT((messages_to_stderr(), parse(c.words)), ::testing::ExitedWithCode(1),
                    c.message);
    }
}

TEST_F(CommandLineTest, ListFileFillsTheTableInLineOrder) {
    write_text("show", "PIC1\r\npic2.gif /mode=2\n  /autoscale c:\\art\\pic3\n");
    parse({"@show", "/cycle=1", "/stopkey=32"});
    ASSERT_EQ(tail.count, 3);
    EXPECT_STREQ(picture_table[0].name, "PIC1.GIF");
    EXPECT_EQ(picture_table[0].mode, -1);
    EXPECT_STREQ(picture_table[1].name, "PIC2.GIF");
    EXPECT_EQ(picture_table[1].mode, 2);
    EXPECT_STREQ(picture_table[2].name, "C:\\ART\\PIC3.GIF");
    EXPECT_EQ(picture_table[2].autoscale, 1);
    EXPECT_EQ(tail.cycle, 1);
    EXPECT_EQ(tail.stopkey, 32);
    EXPECT_EQ(tail.keepmode, 0);
    EXPECT_STREQ(output_name, "SHOW.EXE");
}

TEST_F(CommandLineTest, ListFileDefaultsCountCapAndEdgeLines) {
    write_text("seven.lst", "A /mode=7\nB /mode=0\nC /mode=-1\n\nE\nF\nG\n");
    parse({"@seven.lst"});
    ASSERT_EQ(tail.count, 5);
    EXPECT_EQ(tail.stopkey, 27);
    EXPECT_EQ(picture_table[0].mode, 5);
    EXPECT_EQ(picture_table[1].mode, 0);
    EXPECT_EQ(picture_table[2].mode, 0);
    EXPECT_STREQ(picture_table[3].name, "");  // a line with only its line end
    EXPECT_STREQ(picture_table[4].name, "E.GIF");
    // The list file keeps its name: the output may not replace it.
    EXPECT_STREQ(output_name, "SEVEN.EXE");

    start(ROLE_MAKER, 1);
    write_text("last", "one two LAST");  // no line end; the last name counts
    parse({"@last"});
    EXPECT_STREQ(picture_table[0].name, "LAST.GIF");
}

TEST_F(CommandLineTest, ListFileReadsAsDosText) {
    // A CR LF line that just fills a 98-character piece, and a Ctrl-Z after
    // the last line: two pictures, as DOS reads the file.
    write_text("text.lst", "TILES" + std::string(90, ' ') + "  \r\nEMBERS\r\n\x1a");
    parse({"@text.lst"});
    ASSERT_EQ(tail.count, 2);
    EXPECT_STREQ(picture_table[0].name, "TILES.GIF");
    EXPECT_STREQ(picture_table[1].name, "EMBERS.GIF");
}

TEST_F(CommandLineTest, OutputNeverReplacesTheMakerItself) {
    write_text("SELF.EXE", "the maker");
    own_path = "SELF.EXE";
    parse({"pic.gif", "self.exe"});
    EXPECT_STREQ(output_name, "PIXOVA.EXE");

    // Refused with the usage text and the file it would replace.
    start(ROLE_MAKER, 1);
    write_text("PIXOVA.EXE", "the maker");
    own_path = "PIXOVA.EXE";
    EXPECT_EXIT(
        (messages_to_stderr(), parse({"pic.exe"})), ::testing::ExitedWithCode(1),
        "Usage:  PIXOVA.*/stopkey=k\nThe output PIXOVA.EXE would replace the maker PIXOVA.EXE\n$");
    own_path = "";
    start(ROLE_MAKER, 1);
    EXPECT_EXIT((messages_to_stderr(), parse({"pixova.exe"})), ::testing::ExitedWithCode(1),
                "/stopkey=k\nThe output PIXOVA.EXE would replace the picture pixova.exe\n$");
}

TEST_F(CommandLineTest, ListFileRefusals) {
    write_text("empty", "");
    write_text("stopkey", "PIC /STOPKEY=32\n");
    write_text("longword", ("PIC " + std::string(85, 'W') + "\n").c_str());
    write_text("fine", "PIC\n");
    write_text("longname", "PIC\n" + std::string(68, 'n') + "\n");
    struct {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {{"@longname"}, "Picture name longer than 69 characters: n+\\.GIF\n$"},
        {{"@empty"}, "Out of memory!"},
        {{"@stopkey"}, "Usage:  PIXOVA"},
        {{"@longword"}, "Usage:  PIXOVA"},
        {{"@missing"}, "Usage:  PIXOVA"},
        {{"@fine", "/mode=2"}, "Usage:  PIXOVA"},
    };
    for (const auto &c : cases) {
        start(ROLE_MAKER, 1);
        EXPECT_EXIT((messages_to_stderr(), parse(c.words)), ::testing::ExitedWithCode(1), c.message)
            << c.words[0];
    }
}
