// Text helpers and option words of the maker.
#include <gtest/gtest.h>

#include "text_helpers.h"

// The cases show the rule: a name with no "." gets the extension, and one with a "." stays unless
// FORCE is given. A leading run of "." characters is skipped, so "..\\PIC.IMG" is cut at its next
// "." and becomes "..\\PIC.GIF".
TEST(TextHelpers, DefaultExtensionFollowsTheDotRule) {
    struct {
        const char *name, *extension;
        int force;
        const char *expected;
    } cases[] = {
        {"PIC", ".GIF", NO_FORCE, "PIC.GIF"},
        {"PIC.IMG", ".GIF", NO_FORCE, "PIC.IMG"},
        {"..\\PIC", ".GIF", NO_FORCE, "..\\PIC.GIF"},
        {"..\\PIC.IMG", ".GIF", NO_FORCE, "..\\PIC.GIF"},
        {"A.B\\PIC", ".GIF", NO_FORCE, "A.B\\PIC"},
        {"..\\A.B\\PIC", ".GIF", NO_FORCE, "..\\A.GIF"},
        {"PIC.GIF", ".EXE", FORCE, "PIC.EXE"},
        {"PIC.EXE", ".EXE", FORCE, "PIC.EXE"},
        {"", ".EXE", NO_FORCE, ".EXE"},
    };
    for (const auto &c : cases) {
        char name[32];
        strcpy(name, c.name);
        EXPECT_STREQ(apply_default_extension(name, c.extension, c.force), c.expected) << c.name;
    }
}

// Only ASCII letters are raised ("\xe4" stays), the copy may overlap its source, and it stops at
// TEXT_SIZE - 1 characters. substring counts from 1, clips its length at the end of the text, and
// gives "" when it starts past the end.
TEST(TextHelpers, UpperCopyAndSubstring) {
    char out[TEXT_SIZE];
    EXPECT_STREQ(upper_copy(out, "c:\\art\\pic3.gif"), "C:\\ART\\PIC3.GIF");
    EXPECT_STREQ(upper_copy(out, "\xe4z"), "\xe4Z");
    char word[] = "/mode=2";
    EXPECT_STREQ(upper_copy(word, word), "/MODE=2");  // in place
    EXPECT_STREQ(substring(out, "/STOPKEY=27", 1, 9), "/STOPKEY=");
    EXPECT_STREQ(substring(out, "/STOPKEY=27", 10, 5), "27");
    EXPECT_STREQ(substring(out, "ABC", 5, 2), "");
    std::string long_text(600, 'a');
    EXPECT_EQ(strlen(upper_copy(out, long_text.c_str())), (size_t)TEXT_SIZE - 1);
}

// The value is read after the keyword, allowing blanks and a sign, up to the first non-digit, and
// is then cut to 16 bits: 65538 gives 2 and 40000 gives -25536. mode_option_value turns that
// -25536 into 0 and 9 into 5.
TEST(TextHelpers, OptionKeywordsArePrefixesAndValuesSixteenBitSigned) {
    struct {
        const char *word;
        bool is_mode;
        int value;
    } cases[] = {
        {"/MODE=3", true, 3},          {"/MODE=3XYZ", true, 3}, {"/MODE=", true, 0},
        {"/MODE=-3", true, -3},        {"/MODE=X", true, 0},    {"/MODE=65538", true, 2},
        {"/MODE=40000", true, -25536}, {"/MODE= +7", true, 7},  {"/MODUS=3", false, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(option_is(c.word, "/MODE="), c.is_mode) << c.word;
        if (c.is_mode) {
            EXPECT_EQ(option_value(c.word, "/MODE="), c.value) << c.word;
        }
    }
    EXPECT_EQ(mode_option_value("/MODE=40000"), 0);
    EXPECT_EQ(mode_option_value("/MODE=9"), 5);
    EXPECT_EQ(mode_option_value("/MODE=65538"), 2);
}

TEST(TextHelpers, SlashWordsAreOptionsUnlessTheyNameAPath) {
    EXPECT_TRUE(is_option_word("/mode=2"));
    EXPECT_TRUE(is_option_word("/x"));
    EXPECT_TRUE(is_option_word("/AUTOSCALE/ALSO"));
    EXPECT_FALSE(is_option_word("pic.gif"));
    EXPECT_FALSE(is_option_word("/tmp/pic.gif"));
    // The /tmp cases hold only on a host where that folder exists.
    EXPECT_FALSE(is_option_word("/tmp"));  // an existing path
}
