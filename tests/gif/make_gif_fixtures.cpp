// Writes the project's own GIF fixtures into a folder (the fuzzer's seeds and
// the benchmark's inputs): make_gif_fixtures FOLDER
#include <stdio.h>

#include "gif_fixtures.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_gif_fixtures FOLDER\n");
        return 2;
    }
    for (const oracle_case &c : own_fixtures()) {
        std::string path = std::string(argv[1]) + "/" + c.name + ".gif";
        if (!write_file(path, c.make())) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
