// The two extension rules that pick a loader: the main loop's (first ".",
// three characters, exact upper case) and the art tools' (last "." of the
// file's own name, whole extension, any case).
#include <gtest/gtest.h>

#include "art_kind.h"

namespace {

struct kind_case {
    const char *name;
    art_kind main_loop, tools;
};

const kind_case KIND_CASES[] = {
    {"MOON.ANS    ", ART_ANSI, ART_PLAIN},  // browser names come padded to 12
    {"MOON.ANS", ART_ANSI, ART_ANSI},
    {"moon.ans", ART_PLAIN, ART_ANSI},
    {"X.ANSI", ART_ANSI, ART_PLAIN},
    {"G.ANS.TXT", ART_ANSI, ART_PLAIN},
    {"ANSWER", ART_ANSI, ART_PLAIN},  // no ".": its first three characters
    {"A.AN", ART_PLAIN, ART_PLAIN},
    {"A.TXT", ART_PLAIN, ART_PLAIN},
    {"DIR.ANS/B.TXT", ART_ANSI, ART_PLAIN},
    {"dir.x\\PIC.AnS", ART_PLAIN, ART_ANSI},
    {"", ART_PLAIN, ART_PLAIN},
};

TEST(ArtKind, ExtensionRules) {
    for (const kind_case &c : KIND_CASES) {
        EXPECT_EQ(art_kind_of_name(c.name), c.main_loop) << c.name;
        EXPECT_EQ(art_kind_of_path(c.name), c.tools) << c.name;
    }
}

}  // namespace
