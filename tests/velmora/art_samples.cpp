// Writes sample art. By default the samples the DOS comparison loads on both
// machines: edge cases, long files that cross the loaders' block sizes many
// times, files past 1000 lines, and token soups that exercise every sequence
// form. With --agreeing, art that keeps to what the loaders and other ANSI
// renderers read alike: CR LF line ends, renditions that start with a reset,
// forward moves that stay on the line, no control characters.
//   velmora_art_samples [--agreeing] FOLDER
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

uint32_t seed = 2024;

uint32_t next_random(uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
}

std::string edge_cases() {
    return "abc\r\nde\033[2JX\r\n"
           "\033[H\033[5HY\033[10;20HZ\033[1;120HW\r\n"
           "\033[1;31mred\033[31;1mred\033[0mgrey\033[mgrey\033[1;7mrev\033[5;44;33mblink\r\n"
           "\033[u\033[s\033[A\033[0A\033[200Dleft\033[3Bdown\033[99Cright\r\n"
           "\033(swallowed text Hshown\033[;m\033[1;2;3;m\033[$1F;$0amhex\r\n"
           "\033[1\r;32mCR inside\033[3\n4mLF inside\033[?7h\033[2K\033[1;2p\016\r\n" +
           std::string(80, '=') + "\r\n\ttab\001\002\x7f\xfe\r\n";
}

// Runs of coloured text with cursor moves, saves and restores, 79 to 81
// columns wide, so that sequences keep landing on block boundaries.
std::string coloured_lines(int lines) {
    static const char *const moves[] = {"\033[s",  "\033[u",  "\033[2A", "\033[B", "\033[5C",
                                        "\033[3D", "\033[0m", "\033[1m", "\033[7m"};
    std::string out;
    for (int line = 0; line < lines; line++) {
        int width = 79 + (int)next_random(3), column = 0;
        while (column < width) {
            char rendition[24];
            snprintf(rendition, sizeof rendition, "\033[%u;%u;%um", next_random(2),
                     30 + next_random(8), 40 + next_random(8));
            out += rendition;
            if (next_random(8) == 0) out += moves[next_random(9)];
            for (int n = 1 + (int)next_random(6); n > 0 && column < width; n--, column++)
                out += (char)(next_random(4) ? 0xB0 + next_random(3) : 'A' + next_random(26));
        }
        out += "\r\n";
    }
    return out;
}

// Tokens of the sequence grammar in random order: numbers, separators,
// terminators and text, with CR and LF among them.
std::string token_soup(int size, bool plain) {
    static const char *const ansi_tokens[] = {
        "\033[", "\033[", "\033", "1", "31",   "44",       ";",   ";", "m",    "H", "f",
        "A",     "B",     "C",    "D", "J",    "s",        "u",   "K", "$",    "-", " ",
        "\r",    "\n",    "\r\n", "@", "text", "\xdb\xb1", "120", "x", "\016", "[", "250"};
    static const char *const plain_tokens[] = {"@",    "@", "X",    "0",        "1",  "7",
                                               "F",    "a", "f",    "z",        "\r", "\n",
                                               "\r\n", " ", "text", "\033[31m", "\t", "\xdb"};
    std::string out;
    while ((int)out.size() < size) {
        if (plain)
            out += plain_tokens[next_random(sizeof plain_tokens / sizeof *plain_tokens)];
        else
            out += ansi_tokens[next_random(sizeof ansi_tokens / sizeof *ansi_tokens)];
    }
    return out;
}

std::string colour_code_text(int lines) {
    std::string out;
    for (int line = 0; line < lines; line++) {
        char code[8];
        snprintf(code, sizeof code, "@X%X%c", next_random(16),
                 "0123456789ABCDEFabcdef"[next_random(22)]);
        out += code;
        out += "line " + std::to_string(line + 1);
        out += next_random(5) == 0 ? "@" : " ";
        out += std::string(next_random(70), (char)('a' + line % 26)) + "\r\n";
    }
    return out;
}

std::string agreeing_art(int lines) {
    static const char *const fields[] = {"1", "5", "3", "4"};  // 3 and 4 take a colour
    std::string out;
    for (int line = 0; line < lines; line++) {
        int width = (int)next_random(81), column = 0;
        while (column < width) {
            uint32_t kind = next_random(20);
            if (kind < 4) {
                out += "\033[0";
                for (const char *field : fields) {
                    if (next_random(2)) continue;
                    out += std::string(";") + field;
                    if (field[0] == '3' || field[0] == '4') out += (char)('0' + next_random(8));
                }
                out += "m";
            } else if (kind == 4 && column + 5 < width) {
                int n = 1 + (int)next_random(5);
                out += "\033[" + std::to_string(n) + "C";
                column += n;
            } else {
                out += (char)(0x20 + next_random(0xDF));  // 20h..FEh
                column++;
            }
        }
        out += "\r\n";
    }
    return out;
}

std::string sauce_tail() {
    std::string record = "SAUCE00" + std::string(121, 'S');
    return "picture\r\n\x1a" + record;
}

bool write_sample(const char *folder, const char *name, const std::string &bytes) {
    std::string path = std::string(folder) + "/" + name;
    FILE *out = fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return fclose(out) == 0 && written;
}

bool write_default_samples(const char *folder) {
    const struct {
        const char *name;
        std::string bytes;
    } samples[] = {
        {"EDGES.ANS", edge_cases()},
        {"COLOURS.ANS", coloured_lines(600)},  // over 100 KB
        {"LONG.ANS", coloured_lines(1800)},    // past line 1000
        {"SOUP.ANS", token_soup(60000, false)},
        {"SOUP.TXT", token_soup(30000, true)},
        {"CODES.ASC", colour_code_text(1100)},
        {"LFONLY.ASC", "first\nsecond\nthird\n"},
        {"SAUCE.ANS", sauce_tail()},
        {"EMPTY.ANS", ""},
    };
    for (const auto &s : samples)
        if (!write_sample(folder, s.name, s.bytes)) return false;
    return true;
}

bool write_agreeing_samples(const char *folder) {
    const int lines[] = {30, 120, 400, 990};
    for (int n : lines)
        if (!write_sample(folder, ("AGREE" + std::to_string(n) + ".ANS").c_str(), agreeing_art(n)))
            return false;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    bool agreeing = argc == 3 && strcmp(argv[1], "--agreeing") == 0;
    if (argc != 2 && !agreeing) {
        fprintf(stderr, "usage: velmora_art_samples [--agreeing] FOLDER\n");
        return 1;
    }
    const char *folder = argv[argc - 1];
    if (!(agreeing ? write_agreeing_samples(folder) : write_default_samples(folder))) {
        fprintf(stderr, "cannot write the samples to %s\n", folder);
        return 1;
    }
    return 0;
}
