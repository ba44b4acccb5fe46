/*
 * Creates files and subfolders inside the scratch folder that art_folder holds, and builds SAUCE
 * records to append to file contents; every path goes through scratch.file, so names are relative
 * to that folder.
 */
#include "art_folder.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

// Layout: "SAUCE00" (7 bytes), the title in 35 bytes, the author in 20, then zeros to 128; "Hi"
// takes 2 bytes plus 33 zeros.
std::string sauce_record(const std::string &title, const std::string &author) {
    std::string record = "SAUCE00";
    record += title.substr(0, 35) + std::string(35 - std::min<size_t>(title.size(), 35), '\0');
    record += author.substr(0, 20) + std::string(20 - std::min<size_t>(author.size(), 20), '\0');
    record.resize(128, '\0');
    return record;
}

void art_folder::file(const std::string &name, const std::string &bytes) {
    FILE *f = fopen(scratch.file(name).c_str(), "wb");
    // A failed open or a short write aborts the whole test program instead of leaving a partial
    // art file behind.
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
}

// The result of mkdir is not checked, so an existing folder of that name is left as it is.
void art_folder::folder(const std::string &name) { mkdir(scratch.file(name).c_str(), 0755); }
