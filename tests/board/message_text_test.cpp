// Names in the host's messages: bytes a terminal takes for commands shown
// as \xNN, printable UTF-8 kept, and the cut to a number of columns.
#include "pc/host/message_text.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

TEST(MessageText, EscapesEveryByteATerminalTakesForACommand) {
    const struct {
        const char *text, *shown;
    } cases[] = {
        {"plain name.ans", "plain name.ans"},
        {"\x1b]0;title\x07.ans", "\\x1b]0;title\\x07.ans"},            // window title
        {"\x1b[2J\x1b[31m", "\\x1b[2J\\x1b[31m"},                      // clear, colour
        {"\x1b]52;c;SGk=\x07", "\\x1b]52;c;SGk=\\x07"},                // clipboard
        {"tab\there\rline\n\x7f", "tab\\x09here\\x0dline\\x0a\\x7f"},  // C0 and DEL
        {"r\xc3\xa9sum\xc3\xa9 \xe2\x95\x90 \xf0\x9f\x8e\xa8",
         "r\xc3\xa9sum\xc3\xa9 \xe2\x95\x90 \xf0\x9f\x8e\xa8"},
        {"\xc2\x9b[2J", "\\xc2\\x9b[2J"},    // C1 CSI in UTF-8
        {"\x9b[2J \xb0", "\\x9b[2J \\xb0"},  // raw C1, code page 437
        {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80",
         "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
        {"cut \xe2\x95", "cut \\xe2\\x95"},  // sequence cut short
    };
    for (const auto &c : cases) {
        char shown[256];
        message_text(shown, sizeof shown, c.text, sizeof shown);
        EXPECT_STREQ(shown, c.shown) << c.text;
        char *streamed;
        size_t size;
        FILE *stream = open_memstream(&streamed, &size);
        put_message_text(c.text, stream);
        fclose(stream);
        EXPECT_STREQ(streamed, c.shown) << c.text;
        free(streamed);
    }
}

// Whole characters only: a UTF-8 sequence and an escape are never split.
TEST(MessageText, CutsToColumnsAndBufferAtWholeCharacters) {
    const struct {
        const char *text;
        size_t size, columns;
        const char *shown;
        size_t taken;
    } cases[] = {
        {"abcdef", 64, 4, "abcd", 4}, {"\xc3\xa9\xc3\xa9\xc3\xa9", 64, 2, "\xc3\xa9\xc3\xa9", 2},
        {"ab\x1b[", 64, 5, "ab", 2},  {"ab\x1b[", 64, 7, "ab\\x1b[", 7},
        {"abcdef", 4, 64, "abc", 3},  {"a\xc3\xa9", 3, 64, "a", 1},
        {"abc", 1, 64, "", 0},
    };
    for (const auto &c : cases) {
        char shown[64];
        EXPECT_EQ(message_text(shown, c.size, c.text, c.columns), c.taken) << c.text;
        EXPECT_STREQ(shown, c.shown) << c.text;
    }
}

}  // namespace
