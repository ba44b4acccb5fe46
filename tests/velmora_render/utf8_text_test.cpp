// UTF-8 art: what is found as UTF-8, and what each character becomes in
// code page 437 when the text is read as UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "pc/host/image/code_pages.h"
#include "utf8_text.h"

namespace {

struct utf8_case {
    const char *name;
    std::string text;
    bool found;        // taken as UTF-8 without --utf8
    std::string read;  // the code page 437 bytes read as UTF-8
    uint32_t replaced;
};

TEST(Utf8Text, FoundByBoxesAndReadBackAsCodePage437) {
    const utf8_case cases[] = {
        {"box drawing", "\xe2\x95\x94\xe2\x95\x90x", true, "\xc9\xcdx", 0},
        {"accents alone are no art", "caf\xc3\xa9", false, "caf\x82", 0},
        {"byte order mark, dropped", "\xef\xbb\xbfx", true, "x", 0},
        // C9h and CDh start no sequence the next byte continues; CDh BBh is U+037B.
        {"code page 437 boxes are no UTF-8", "\xc9\xcd\xcd\xbb", false, "\xa8\xa8\xa8", 3},
        {"overlong form", "\xc0\xaf\xe2\x95\x90", false, "\xa8\xa8\xcd", 2},
        {"surrogate", "\xed\xa0\x80\xe2\x95\x90", false, "\xa8\xa8\xa8\xcd", 3},
        {"cut short at the end", "\xe2\x95\x90\xe2\x95", false, "\xcd\xa8\xa8", 2},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false, "\xa8\xa8\xa8\xa8", 4},
        {"outside code page 437", "\xe2\x98\x83\xf0\x9f\x98\x80\xe2\x96\x88", true, "\xa8\xa8\xdb",
         2},
        // The glyphs of 01h and 7Fh are taken; ESC's (a left arrow) and CR's
        // (a note) never become the codes the reader acts on.
        {"control glyphs", "\xe2\x98\xba\xe2\x8c\x82\xe2\x86\x90\xe2\x99\xaa\xe2\x95\x90", true,
         "\x01\x7f\xa8\xa8\xcd", 2},
    };
    for (const utf8_case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t *text = (const uint8_t *)c.text.data();
        EXPECT_EQ(utf8_art_detected(text, c.text.size(), CP437_UNICODE), c.found);
        std::string read(c.text.size(), '\0');
        uint32_t replaced = 0;
        read.resize(
            utf8_to_cp437(text, c.text.size(), CP437_UNICODE, (uint8_t *)&read[0], &replaced));
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(replaced, c.replaced);
    }
}

}  // namespace
