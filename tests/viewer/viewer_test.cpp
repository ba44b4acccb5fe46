// Produced programs end to end on the host board, headless, with scripted
// keys: what each picture leaves on the screen (giflib as the oracle), the
// mode chosen by height, the stop keys, the cycle orders, keepmode, the
// maker's logo and usage, and the failure messages.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gif_oracle.h"
#include "gif_writer.h"
#include "png_read.h"
#include "tests/support/scratch_folder.h"

namespace {

bool exists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string read_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The snapshots a run left: 0001.png, 0002.png, ... in order.
std::vector<std::string> numbered_snapshots(const std::string &folder) {
    std::vector<std::string> names;
    for (int n = 1;; n++) {
        char name[16];
        snprintf(name, sizeof name, "/%04d.png", n);
        if (!exists(folder + name)) return names;
        names.push_back(folder + name);
    }
}

// A picture of one colour: index 1 everywhere, palette entry 1 the colour.
bytes solid_gif(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    gif_spec spec;
    spec.width = (uint16_t)width;
    spec.height = (uint16_t)height;
    spec.global_bits = 1;
    spec.global_table = {0, 0, 0, r, g, b};
    gif_image_spec image;
    image.width = spec.width;
    image.height = spec.height;
    image.min_code_size = 2;
    image.pixels.assign((size_t)width * height, 1);
    spec.images.push_back(image);
    return encode_gif(spec);
}

bytes noise_gif(int width, int height, bool interlaced, uint32_t seed) {
    gif_spec spec;
    spec.width = (uint16_t)width;
    spec.height = (uint16_t)height;
    spec.global_bits = 8;
    spec.global_table = make_colour_table(8, (int)seed);
    gif_image_spec image;
    image.width = spec.width;
    image.height = spec.height;
    image.interlaced = interlaced;
    image.pixels = noise_pixels(width * height, 256, seed);
    spec.images.push_back(image);
    return encode_gif(spec);
}

class ViewerTest : public ::testing::Test {
  protected:
    std::unique_ptr<scratch_folder> scratch;
    std::string dir;

    void SetUp() override {
        scratch = std::make_unique<scratch_folder>("viewer_test.");
        dir = scratch->path();
    }
    void TearDown() override { scratch.reset(); }

    std::string file(const std::string &name) { return dir + "/" + name; }

    // Runs a command in the test folder with the board settings; returns
    // the exit code. Standard output goes to out.txt.
    int run(const std::string &board, const std::string &command) {
        std::string line = "cd " + dir + " && rm -rf snaps && PCBOARD='display=none snap=snaps " +
                           board + "' " + command + " > out.txt 2> err.txt";
        int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A produced program of the given pictures (append_container options first).
    void make_program(const std::string &name, const std::string &options,
                      const std::vector<std::pair<std::string, bytes>> &pictures) {
        std::string command =
            std::string(APPEND_CONTAINER) + " " + PIXOVA_STUB + " " + file(name) + " " + options;
        for (const auto &p : pictures) {
            ASSERT_TRUE(write_file(file(p.first), p.second));
            command += " " + file(p.first);
        }
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    png_picture snapshot(const std::string &name) {
        png_picture picture;
        EXPECT_TRUE(read_indexed_png(dir + "/snaps/" + name, &picture)) << name;
        return picture;
    }
};

// Which of the pictures a, b, c (red, green, blue) a snapshot shows.
std::string picture_shown(const std::string &path) {
    png_picture p;
    if (!read_indexed_png(path, &p) || p.indices.empty()) return "?";
    const uint8_t *rgb = &p.palette[p.indices[(size_t)p.height / 2 * p.width + p.width / 2] * 3];
    if (rgb[0] > rgb[1] && rgb[0] > rgb[2]) return "a";
    if (rgb[1] > rgb[0] && rgb[1] > rgb[2]) return "b";
    if (rgb[2] > rgb[0] && rgb[2] > rgb[1]) return "c";
    return "?";
}

}  // namespace

TEST_F(ViewerTest, ScreenAndPaletteEqualGiflibsPicture) {
    struct {
        const char *what;
        bytes gif;
        int autoscale, screen_w, screen_h;
    } cases[] = {
        {"320x200 in mode 0", noise_gif(320, 200, false, 1), 0, 320, 200},
        {"a small picture centred", noise_gif(97, 61, false, 2), 0, 320, 200},
        {"enlarged by autoscale", noise_gif(100, 60, false, 3), 1, 320, 200},
        {"interlaced 640x480", noise_gif(640, 480, true, 4), 0, 640, 480},
        {"477x363 centred on 640x400", noise_gif(477, 363, false, 5), 0, 640, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        make_program("SHOW.EXE", "--autoscale " + std::to_string(c.autoscale),
                     {{"pic.gif", c.gif}});
        ASSERT_EQ(run("keys=x", "./SHOW.EXE"), 0) << read_text(file("err.txt"));
        png_picture shown = snapshot("0001.png");
        expected_screen expected = giflib_screen(c.gif, c.screen_w, c.screen_h, -1, -1,
                                                 c.autoscale != 0, std::vector<uint8_t>(768, 0));
        ASSERT_TRUE(expected.decoded);
        ASSERT_EQ(shown.width, c.screen_w);
        ASSERT_EQ(shown.height, c.screen_h);
        EXPECT_TRUE(shown.indices == expected.pixels);
        for (int i = 0; i < 768; i++) {
            uint8_t v = expected.dac[i];
            ASSERT_EQ(shown.palette[i], (uint8_t)(v << 2 | v >> 4)) << "DAC component " << i;
        }
    }
}

TEST_F(ViewerTest, ModeIsChosenByTheHeightAlone) {
    struct {
        int width, height, screen_w, screen_h;
    } cases[] = {
        {320, 200, 320, 200}, {640, 200, 320, 200}, {16, 350, 640, 400},   {16, 480, 640, 480},
        {16, 600, 800, 600},  {16, 768, 1024, 768}, {16, 1024, 1024, 768}, {16, 1025, 1280, 1024},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        make_program("SHOW.EXE", "", {{"pic.gif", solid_gif(c.width, c.height, 255, 0, 0)}});
        ASSERT_EQ(run("keys=x", "./SHOW.EXE"), 0);
        png_picture shown = snapshot("0001.png");
        EXPECT_EQ(shown.width, c.screen_w);
        EXPECT_EQ(shown.height, c.screen_h);
    }
}

TEST_F(ViewerTest, ModeIsLoweredToWhatTheAdapterHas) {
    make_program("SHOW.EXE", "--mode 3", {{"pic.gif", solid_gif(16, 16, 0, 255, 0)}});
    ASSERT_EQ(run("adapter=vga keys=x", "./SHOW.EXE"), 0);
    EXPECT_EQ(snapshot("0001.png").width, 320);
}

TEST_F(ViewerTest, StopKeysDecideWhichKeysEndAPicture) {
    struct {
        int record_stopkey, tail_stopkey;
        const char *keys;
        size_t waits;
    } cases[] = {
        {0, 27, "keys=a", 1},            // any key
        {13, 27, "keys=a b enter", 3},   // the record's own stop key
        {13, 27, "keys=a esc", 2},       // or the slideshow's
        {13, 27, "keys=a up enter", 3},  // an extended key: 0, then its scan code at once
        {300, 300, "keys=a esc", 2},     // no key is 300: Escape leaves the picture
        {300, 27, "keys=a esc", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        make_program("SHOW.EXE",
                     "--record-stopkey " + std::to_string(c.record_stopkey) + " --stopkey " +
                         std::to_string(c.tail_stopkey),
                     {{"pic.gif", solid_gif(8, 8, 0, 0, 255)}});
        EXPECT_EQ(run(c.keys, "./SHOW.EXE"), 0);
        EXPECT_EQ(numbered_snapshots(dir + "/snaps").size(), c.waits);
    }
}

TEST_F(ViewerTest, CycleOrdersShowTheListInTheirOrder) {
    const std::string a = "a", b = "b", c = "c";
    ASSERT_TRUE(write_file(file("a.gif"), solid_gif(8, 8, 252, 0, 0)));
    ASSERT_TRUE(write_file(file("b.gif"), solid_gif(8, 8, 0, 252, 0)));
    ASSERT_TRUE(write_file(file("c.gif"), solid_gif(8, 8, 0, 0, 252)));
    ASSERT_TRUE(write_file(file("show.lst"), {'a', '\n', 'b', '\n', 'c', '\n'}));
    ASSERT_EQ(run("", std::string(PIXOVA_MAKER) + " @show.lst"), 0);
    struct {
        const char *options, *keys;
        std::vector<std::string> shown;
    } cases[] = {
        {"/cycle=0", "keys=x x x", {a, b, c}},
        {"/cycle=0", "keys=x esc", {a, b}},
        {"/cycle=1", "keys=x x x x esc", {a, b, c, a, b}},
        {"/cycle=2", "keys=x x x x esc", {c, b, a, c, b}},
        {"/cycle=3", "keys=x x x", {c, b, a}},
        {"/cycle=1 /stopkey=300", "keys=x x esc", {a, b, c}},  // no key is 300: Escape ends it
        {"/cycle=2 /stopkey=300", "keys=x esc", {c, b}},
        {"/cycle=0 /stopkey=300", "keys=x esc x", {a, b, c}},  // a single pass keeps its stop key
        {"/cycle=3 /stopkey=300", "keys=esc x x", {c, b, a}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.options) + " " + k.keys);
        EXPECT_EQ(run(k.keys, std::string("./SHOW.EXE ") + k.options), 0)
            << read_text(file("err.txt"));
        std::vector<std::string> shown;
        for (const std::string &path : numbered_snapshots(dir + "/snaps"))
            shown.push_back(picture_shown(path));
        EXPECT_EQ(shown, k.shown);
    }
}

TEST_F(ViewerTest, InvalidCycleStopsBeforeAnyPicture) {
    for (const char *cycle : {"4", "-1"}) {
        make_program("SHOW.EXE", std::string("--cycle ") + cycle,
                     {{"pic.gif", solid_gif(8, 8, 9, 9, 9)}});
        EXPECT_EQ(run("keys=x", "./SHOW.EXE"), 1);
        EXPECT_NE(read_text(file("out.txt")).find("\nInvalid cycle value!\n"), std::string::npos);
        EXPECT_TRUE(numbered_snapshots(dir + "/snaps").empty());
    }
}

TEST_F(ViewerTest, KeepmodeLeavesTheLastPictureOnTheScreen) {
    make_program("KEEP.EXE", "--keepmode 1", {{"pic.gif", solid_gif(8, 8, 252, 252, 0)}});
    ASSERT_EQ(run("keys=x", "./KEEP.EXE"), 0);
    EXPECT_EQ(snapshot("exit.png").width, 320);
    EXPECT_FALSE(exists(dir + "/snaps/exit.cells"));

    make_program("BACK.EXE", "--keepmode 0", {{"pic.gif", solid_gif(8, 8, 252, 252, 0)}});
    ASSERT_EQ(run("keys=x", "./BACK.EXE"), 0);
    EXPECT_TRUE(exists(dir + "/snaps/exit.cells"));
}

TEST_F(ViewerTest, MakerWithoutArgumentsShowsItsLogoThenTheUsage) {
    EXPECT_EQ(run("keys=x", PIXOVA_MAKER), 1);
    png_picture logo = snapshot("0001.png");
    EXPECT_EQ(logo.width, 320);
    EXPECT_EQ(logo.height, 200);
    std::string out = read_text(file("out.txt"));
    EXPECT_EQ(out.find("\nPIXOVA 4.4  "), 0u);
    EXPECT_NE(out.find("\nUsage:  PIXOVA [?] infilename[.GIF]"), std::string::npos);
    EXPECT_TRUE(exists(dir + "/snaps/exit.cells"));  // the text screen is back
}

TEST_F(ViewerTest, FailuresRestoreTheTextScreenAndSaySo) {
    bytes not_gif(500, 'x');
    struct {
        const char *board;
        bytes picture;
        const char *message;
    } cases[] = {
        {"adapter=novga", solid_gif(8, 8, 1, 2, 3), "Can't initialize VGA graphics!"},
        {"", not_gif, "Not a GIF type file!  Corrupted program."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        make_program("BAD.EXE", "", {{"pic.gif", c.picture}});
        EXPECT_EQ(run(std::string(c.board) + " keys=x", "./BAD.EXE"), 1);
        std::string out = read_text(file("out.txt"));
        EXPECT_EQ(out.find("\nPIXOVA 4.4  "), 0u);
        EXPECT_NE(out.find(std::string("\n\n") + c.message + "\n"), std::string::npos) << out;
        EXPECT_TRUE(exists(dir + "/snaps/exit.cells"));
    }
}

namespace {

// GIF files that Debian's packages put on this machine (icons, logos, the
// pictures of documentation): pictures nobody here wrote.
std::vector<std::string> installed_gifs(size_t most) {
    std::vector<std::string> found;
    FILE *list =
        popen("find /usr/share -xdev -iname '*.gif' -size -4M -type f 2>/dev/null | sort", "r");
    char line[4096];
    while (list && found.size() < most && fgets(line, sizeof line, list)) {
        line[strcspn(line, "\n")] = 0;
        found.push_back(line);
    }
    if (list) pclose(list);
    return found;
}

// The screen of the mode the height selects, on the board's default adapter.
void screen_for_height(int height, int *w, int *h) {
    static const int modes[][3] = {
        {200, 320, 200}, {400, 640, 400}, {480, 640, 480}, {600, 800, 600}, {1024, 1024, 768}};
    for (const auto &m : modes)
        if (height <= m[0]) {
            *w = m[1], *h = m[2];
            return;
        }
    *w = 1280, *h = 1024;
}

}  // namespace

TEST_F(ViewerTest, InstalledGifsShowAsGiflibDecodesThem) {
    std::vector<std::string> gifs = installed_gifs(40);
    if (gifs.empty()) GTEST_SKIP() << "no GIF files under /usr/share";
    int compared = 0;
    for (const std::string &path : gifs) {
        SCOPED_TRACE(path);
        bytes data = read_file(path);
        make_program("REAL.EXE", "", {{"real.gif", data}});
        int code = run("keys=x", "./REAL.EXE");
        ASSERT_TRUE(code == 0 || code == 1)
            << "exit code " << code << ": " << read_text(file("err.txt"));
        png_picture shown;
        if (code != 0 || !read_indexed_png(dir + "/snaps/0001.png", &shown)) continue;
        int w = 0, h = 0;
        screen_for_height(data.size() >= 10 ? data[8] | data[9] << 8 : 0, &w, &h);
        std::vector<uint8_t> dac_before(768);
        for (int i = 0; i < 768; i++)
            dac_before[i] = shown.palette[i] >> 2;
        expected_screen expected = giflib_screen(data, w, h, -1, -1, false, dac_before);
        if (!expected.decoded) continue;  // giflib refuses it: ending cleanly is enough
        ASSERT_EQ(shown.width, w);
        ASSERT_EQ(shown.height, h);
        EXPECT_TRUE(shown.indices == expected.pixels);
        for (int i = 0; i < 768; i++)
            ASSERT_EQ(shown.palette[i], (uint8_t)(expected.dac[i] << 2 | expected.dac[i] >> 4))
                << i;
        compared++;
    }
    std::printf("%d of %zu installed GIF files compared with giflib\n", compared, gifs.size());
}

namespace {

// What a snapshot of a slideshow of solid pictures shows at its centre: the
// picture (a, b, c by its strongest component; "-" for black, "text" for the
// text screen) and how bright (the strongest component, 0 to 255).
struct moment {
    std::string picture;
    int brightness;
};

moment moment_at(const std::string &path) {
    png_picture p;
    if (!read_indexed_png(path, &p) || p.indices.empty() || p.width != 320) return {"text", 0};
    const uint8_t *rgb = &p.palette[p.indices[(size_t)p.height / 2 * p.width + p.width / 2] * 3];
    int bright = std::max(rgb[0], std::max(rgb[1], rgb[2]));
    if (bright == 0) return {"-", 0};
    return {rgb[0] == bright ? "a" : rgb[1] == bright ? "b" : "c", bright};
}

// The pictures shown, in order, each once for the snapshots in a row that
// show it (black between them is left out).
std::vector<std::string> pictures_in_turn(const std::vector<moment> &moments) {
    std::vector<std::string> turns;
    for (const moment &m : moments)
        if (m.picture != "-" && m.picture != "text" && (turns.empty() || turns.back() != m.picture))
            turns.push_back(m.picture);
    return turns;
}

}  // namespace

// A list shown with /delay=1 /fadein /fadeout and /cycle=1 goes on without
// keys: each picture rises from black, stays a second, falls to black, and
// the list starts again; Escape, typed four seconds in (without a key before
// it), ends the show with the text screen back. Board time, not wall time.
TEST_F(ViewerTest, ListWithDelayAndFadesRunsByItself) {
    ASSERT_TRUE(write_file(file("a.gif"), solid_gif(8, 8, 252, 0, 0)));
    ASSERT_TRUE(write_file(file("b.gif"), solid_gif(8, 8, 0, 252, 0)));
    ASSERT_TRUE(write_file(file("c.gif"), solid_gif(8, 8, 0, 0, 252)));
    const std::string options = " /delay=1 /fadein /fadeout\n";
    std::string list = "a" + options + "b" + options + "c" + options;
    ASSERT_TRUE(write_file(file("show.lst"), bytes(list.begin(), list.end())));
    ASSERT_EQ(run("", std::string(PIXOVA_MAKER) + " @show.lst /cycle=1"), 0);
    ASSERT_EQ(run("snapevery=1 keys=~600 esc", "./SHOW.EXE"), 0) << read_text(file("err.txt"));

    std::vector<moment> moments;
    for (const std::string &path : numbered_snapshots(dir + "/snaps"))
        moments.push_back(moment_at(path));
    ASSERT_GT(moments.size(), 500u);
    EXPECT_EQ(pictures_in_turn(moments), (std::vector<std::string>{"a", "b", "c", "a", "b"}));
    int full = 0;
    for (const moment &m : moments)
        full = std::max(full, m.brightness);
    // Picture b: up from black in steps, a second at full, down to black.
    size_t first = 0, last = 0;
    for (size_t i = 0; i < moments.size(); i++)
        if (moments[i].picture == "b") {
            if (!first) first = i;
            if (last && i > last + 1) break;  // b's second turn
            last = i;
        }
    ASSERT_GT(first, 0u);
    EXPECT_EQ(moments[first - 1].picture, "-");
    EXPECT_EQ(moments[last + 1].picture, "-");
    int rising = 0, at_full = 0, falling = 0;
    for (size_t i = first; i <= last; i++) {
        if (moments[i].brightness == full)
            at_full++;
        else if (at_full == 0)
            rising++;
        else
            falling++;
        if (i > first && at_full == 0) {
            EXPECT_GE(moments[i].brightness, moments[i - 1].brightness);
        }
        if (falling) {
            EXPECT_LE(moments[i].brightness, moments[i - 1].brightness);
        }
    }
    EXPECT_NEAR(rising, 32, 2);  // 32 steps, one a retrace (a frame)
    EXPECT_NEAR(falling, 32, 2);
    EXPECT_NEAR(at_full, 69, 2);                     // 18 ticks of 1/18.2 s at 70 frames a second
    EXPECT_TRUE(exists(dir + "/snaps/exit.cells"));  // Escape: the text screen is back
}

// Escape during the first fade in ends the show at once, at a step between
// black and the picture's colours.
TEST_F(ViewerTest, EscapeEndsAFadeAtOnce) {
    ASSERT_TRUE(write_file(file("a.gif"), solid_gif(8, 8, 252, 0, 0)));
    ASSERT_EQ(run("", std::string(PIXOVA_MAKER) + " a.gif /fadein /fadeout /delay=5"), 0);
    ASSERT_EQ(run("snapevery=1 keys=~10 esc", "./A.EXE"), 0);
    std::vector<std::string> snaps = numbered_snapshots(dir + "/snaps");
    ASSERT_GE(snaps.size(), 8u);
    moment last = moment_at(snaps.back());
    EXPECT_EQ(last.picture, "a");
    EXPECT_GT(last.brightness, 0);
    EXPECT_LT(last.brightness, 150);
    EXPECT_TRUE(exists(dir + "/snaps/exit.cells"));
}

// A 320x200 picture with /dissolve appears over the one before in a
// scattered order: the screens between hold pixels of both, more of the new
// one each time, and the last is the new picture.
TEST_F(ViewerTest, DissolveMixesBothPicturesThenShowsTheNewOne) {
    auto picture = [](uint32_t seed) {
        gif_spec spec;
        spec.width = 320;
        spec.height = 200;
        spec.global_bits = 8;
        spec.global_table = make_colour_table(8, 7);  // one palette for both
        gif_image_spec image;
        image.width = 320;
        image.height = 200;
        image.pixels = noise_pixels(320 * 200, 256, seed);
        spec.images.push_back(image);
        return std::make_pair(encode_gif(spec), image.pixels);
    };
    auto a = picture(1), b = picture(2);
    ASSERT_TRUE(write_file(file("a.gif"), a.first));
    ASSERT_TRUE(write_file(file("b.gif"), b.first));
    ASSERT_TRUE(write_file(file("show.lst"), {'a', '\n', 'b', ' ', '/', 'd', 'i', 's', 's', 'o',
                                              'l', 'v', 'e', '\n'}));
    ASSERT_EQ(run("", std::string(PIXOVA_MAKER) + " @show.lst"), 0);
    ASSERT_EQ(run("snapevery=1 keys=x ~100 x", "./SHOW.EXE"), 0) << read_text(file("err.txt"));

    // Each snapshot's colour at every pixel against a's and b's colours.
    std::vector<std::string> snaps = numbered_snapshots(dir + "/snaps");
    ASSERT_GT(snaps.size(), 40u);
    int mixed = 0, previous_b = -1;
    bool a_shown = false;
    for (size_t n = 0; n < snaps.size(); n++) {
        png_picture p;
        ASSERT_TRUE(read_indexed_png(snaps[n], &p));
        ASSERT_EQ(p.width * p.height, 64000);
        int from_a = 0, from_b = 0, other = 0;
        for (size_t i = 0; i < 64000; i++) {
            const uint8_t *shown = &p.palette[p.indices[i] * 3];
            bool is_a = memcmp(shown, &p.palette[a.second[i] * 3], 3) == 0;
            bool is_b = memcmp(shown, &p.palette[b.second[i] * 3], 3) == 0;
            from_a += is_a && !is_b;
            from_b += is_b && !is_a;
            other += !is_a && !is_b;
        }
        if (!a_shown && other > 0) continue;  // a being drawn
        a_shown = true;
        EXPECT_EQ(other, 0) << n;
        EXPECT_GE(from_b, previous_b) << n;
        previous_b = from_b;
        if (from_a > 6000 && from_b > 6000) mixed++;
        if (n + 1 == snaps.size()) {
            EXPECT_EQ(from_a, 0);
            EXPECT_EQ(p.indices, b.second);
        }
    }
    EXPECT_TRUE(a_shown);
    EXPECT_GE(mixed, 40);
}
