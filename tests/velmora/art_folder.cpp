#include "art_folder.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

std::string sauce_record(const std::string &title, const std::string &author) {
    std::string record = "SAUCE00";
    record += title.substr(0, 35) + std::string(35 - std::min<size_t>(title.size(), 35), '\0');
    record += author.substr(0, 20) + std::string(20 - std::min<size_t>(author.size(), 20), '\0');
    record.resize(128, '\0');
    return record;
}

art_folder::art_folder() {
    char cwd[4096], name[] = "/tmp/vaXXXXXX";  // an 8.3 name: the same path in DOS form
    previous = getcwd(cwd, sizeof cwd) ? cwd : "/";
    root = mkdtemp(name) ? name : "";
    if (root.empty() || chdir(root.c_str()) != 0) abort();
}

art_folder::~art_folder() {
    if (chdir(previous.c_str()) != 0) perror(previous.c_str());
    std::filesystem::remove_all(root);
}

void art_folder::file(const std::string &name, const std::string &bytes) {
    FILE *f = fopen((root + "/" + name).c_str(), "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
}

void art_folder::folder(const std::string &name) { mkdir((root + "/" + name).c_str(), 0755); }
