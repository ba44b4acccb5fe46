// Writes the art fixtures into a folder: make_art_fixtures [--well-formed] FOLDER
// (--well-formed leaves out the files a loader must refuse).
#include <stdio.h>
#include <string.h>

#include <string>

#include "art_fixtures.h"

int main(int argc, char **argv) {
    bool well_formed_only = argc == 3 && strcmp(argv[1], "--well-formed") == 0;
    if (argc != 2 && !well_formed_only) {
        fputs("usage: make_art_fixtures [--well-formed] FOLDER\n", stderr);
        return 2;
    }
    std::string folder = argv[argc - 1];
    for (size_t i = 0; i < art_fixture_count; i++) {
        if (well_formed_only && !art_fixtures[i].well_formed) continue;
        bytes data = art_fixtures[i].make();
        std::string path = folder + "/" + art_fixtures[i].name;
        FILE *file = fopen(path.c_str(), "wb");
        if (file == NULL || fwrite(data.data(), 1, data.size(), file) != data.size() ||
            fclose(file) != 0) {
            perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
