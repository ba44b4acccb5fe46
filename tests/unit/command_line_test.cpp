// The maker's command line and list files, and a produced program's options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "container.h"
#include "maker.h"
#include "options.h"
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
        if (role == ROLE_PRODUCED)
            parse_produced_command_line((int)argv.size(), argv.data());
        else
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

// The slideshow options of a picture, on the command line and on a list
// line alike: the record fields they set, and the words refused. They are
// whole words with whole numbers, unlike the prefixes of /MODE= and
// /AUTOSCALE.
TEST_F(CommandLineTest, SlideshowOptionsSetTheRecord) {
    struct {
        std::string words;
        int fadein, fadeout, dissolve;
        long delay;  // -1: refused with the usage text
    } cases[] = {
        {"/delay=5", 0, 0, 0, 5},         {"/Delay=0 /Fadein /FADEOUT /dissolve", 1, 1, 1, 0},
        {"/delay=32767", 0, 0, 0, 32767}, {"/delay=007", 0, 0, 0, 7},
        {"/Delay=+7", 0, 0, 0, -1},       {"/delay=3x", 0, 0, 0, -1},
        {"/delay=x", 0, 0, 0, -1},        {"/delay=", 0, 0, 0, -1},
        {"/delay=32768", 0, 0, 0, -1},    {"/delay=65536", 0, 0, 0, -1},  // was 0, its low 16 bits
        {"/delay=70000", 0, 0, 0, -1},                                    // was 4464
        {"/delay=-1", 0, 0, 0, -1},       {"/dissolve/fadein", 0, 0, 0, -1},  // was /dissolve alone
        {"/fadeinout", 0, 0, 0, -1},      {"/fade", 0, 0, 0, -1},
        {"/dissolv", 0, 0, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        std::vector<std::string> words = {"pic"};
        for (size_t at = 0, end; at < c.words.size(); at = end + 1) {
            end = c.words.find(' ', at);
            if (end == std::string::npos) end = c.words.size();
            words.push_back(c.words.substr(at, end - at));
        }
        write_text("one.lst", "pic " + c.words + "\n");
        for (bool list : {false, true}) {
            start(ROLE_MAKER, 1);
            std::vector<std::string> args = list ? std::vector<std::string>{"@one.lst"} : words;
            if (c.delay < 0) {
                EXPECT_EXIT((messages_to_stderr(), parse(args)), ::testing::ExitedWithCode(1),
                            "Usage:");
                continue;
            }
            parse(args);
            const picture_record &r = picture_table[0];
            EXPECT_EQ((int)r.fadein, c.fadein) << list;
            EXPECT_EQ((int)r.fadeout, c.fadeout) << list;
            EXPECT_EQ((int)r.dissolve, c.dissolve) << list;
            EXPECT_EQ((int)r.delay, c.delay) << list;
            EXPECT_EQ((int)r.mode, -1) << list;
            EXPECT_EQ((int)r.autoscale, 0) << list;
        }
    }
    // A produced program takes them for this run.
    start(ROLE_PRODUCED, 1);
    parse({"/delay=2", "/fadein"});
    EXPECT_EQ((int)picture_table[0].delay, 2);
    EXPECT_EQ((int)picture_table[0].fadein, 1);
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
                "PIXOVA 4.4.*Usage:  PIXOVA.*\n        /delay=seconds /fadein /fadeout /dissolve");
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
        {1,
         {"/x"},
         "^pixova: /x: unknown option\n\nPIXOVA 4.4 .*\n\nOptions:  \\[\\?\\] /mode=m "
         "/autoscale\n$"},
        {3,
         {"/x"},
         "^pixova: /x: unknown option\n\nPIXOVA 4.4 .*\n\nOptions:  /cycle=n /stopkey=k\n$"},
        // "?" also names the options this program added.
        {1,
         {"?"},
         "^\nProduced by:\n\nPIXOVA 4.4 .*\n\nOptions:  \\[\\?\\] /mode=m /autoscale\n"
         " +/delay=seconds /fadein /fadeout /dissolve\n$"},
        {3,
         {"?"},
         "^\nProduced by:\n\nPIXOVA 4.4 .*\n\nOptions:  /cycle=n /stopkey=k\n"
         " +/mode=m /autoscale /delay=seconds /fadein /fadeout /dissolve \\(first picture\\)\n$"},
        {1, {"pic"}, "^\nProduced by:\n\nPIXOVA 4.4 "},
        {1, {"pic", "/mode=1"}, "^\nPIXOVA 4.4 .*Options:  \\[\\?\\]"},
    };
    for (const auto &c : cases) {
        start(ROLE_PRODUCED, c.count);
        EXPECT_EXIT((messages_to_stderr(), parse(c.words)), ::testing::ExitedWithCode(1),
                    c.message);
    }
}

// On the host a refusal's cause goes to standard error, one line that names
// the word or file as typed; the message on standard output stays.
TEST_F(CommandLineTest, RefusalsNameTheirCauseOnStandardError) {
    write_text("empty.lst", "");
    write_text("fine.lst", "PIC\n");
    write_text("bad.lst", "PIC /Fade\n");
    struct {
        std::vector<std::string> words;
        const char *cause;
    } cases[] = {
        {{"pic", "/x"}, "^pixova: /x: unknown option\n$"},
        {{"@missing.lst"}, "^pixova: missing.lst: No such file or directory\n$"},
        {{"@empty.lst"}, "^pixova: empty.lst: no pictures listed\n$"},
        {{"@bad.lst"}, "^pixova: /Fade: unknown option in the list file\n$"},
        {{"@fine.lst", "/Mode=2"}, "^pixova: /Mode=2: not an option of a list's command line"},
        {{"a", "b", "c"}, "^pixova: c: a third file name"},
        {{"pic", "/mode=1", "/mode=2", "/mode=3", "/mode=4", "out", "/Last"},
         "^pixova: /Last: one argument too many \\(six at most\\)\n$"},
    };
    for (const auto &c : cases) {
        start(ROLE_MAKER, 1);
        EXPECT_EXIT(parse(c.words), ::testing::ExitedWithCode(1), c.cause) << c.words[0];
    }
}

// An output name that is a link to an input is refused: the fallback names
// are for names that are equal, and no file the user did not name is
// written. Names that are equal still fall back.
TEST_F(CommandLineTest, OutputLinkedToAnInputIsRefused) {
    write_text("PIC.GIF", "GIF89a");
    write_text("show.lst", "pic\n");
    ASSERT_EQ(symlink("PIC.GIF", "OUT.EXE"), 0);
    ASSERT_EQ(symlink("show.lst", "LIST.EXE"), 0);
    EXPECT_EXIT((messages_to_stderr(), parse({"PIC.GIF", "OUT"})), ::testing::ExitedWithCode(1),
                "\nThe output OUT.EXE would replace the picture PIC.GIF\n$");
    start(ROLE_MAKER, 1);
    EXPECT_EXIT((messages_to_stderr(), parse({"@show.lst", "list"})), ::testing::ExitedWithCode(1),
                "\nThe output LIST.EXE would replace the list file SHOW.LST\n$");
    start(ROLE_MAKER, 1);
    parse({"pic.exe"});
    EXPECT_STREQ(output_name, "PIXOVA.EXE");
}

// A picture is read by the name typed, with the default extension's rule
// applied: a name the rule changes in case only stays as typed (the same
// name to DOS); the record holds the upper-case name.
TEST_F(CommandLineTest, PictureReadByTheNameTyped) {
    struct {
        const char *typed, *file, *record;
    } cases[] = {
        {"a.b.gif", "a.b.gif", "A.B.GIF"},
        {"a.b.png", "a.b.GIF", "A.B.GIF"},
        {"pic", "pic.GIF", "PIC.GIF"},
        {"Pic.Gif", "Pic.Gif", "PIC.GIF"},
    };
    for (const auto &c : cases) {
        start(ROLE_MAKER, 1);
        parse({c.typed});
        EXPECT_STREQ(picture_files[0], c.file) << c.typed;
        EXPECT_STREQ(picture_table[0].name, c.record) << c.typed;
    }
}

// With every temporary name taken the output cannot be written, and the
// host says why.
TEST_F(CommandLineTest, TemporaryNamesRunningOutAreNamed) {
    char name[16];
    for (int n = 0; n < 100; n++) {
        snprintf(name, sizeof name, "PIXOVA%02d.TMP", n);
        write_text(name, "someone's file");
    }
    EXPECT_EXIT(parse({"pic", "out"}), ::testing::ExitedWithCode(1),
                "^pixova: OUT.EXE: no temporary name is free beside it \\(PIXOVA00.TMP to "
                "PIXOVA99.TMP\\)\n$");
    EXPECT_EXIT((messages_to_stderr(), parse({"pic", "out"})), ::testing::ExitedWithCode(1),
                "Unable to open output file OUT.EXE\n$");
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
