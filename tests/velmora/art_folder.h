// A scratch folder of art files for VELMORA's tests: files with or without a
// SAUCE record, subfolders; the test runs inside it and it is removed after.
#pragma once

#include <string>

// The 128-byte SAUCE record with the title and author fields as given
// (each cut to or zero-padded to its width).
std::string sauce_record(const std::string &title, const std::string &author);

class art_folder {
public:
    art_folder();  // creates the folder and makes it the current directory
    ~art_folder();  // goes back and removes the folder with its contents
    void file(const std::string &name, const std::string &bytes);
    void folder(const std::string &name);
    const std::string &path() const { return root; }

private:
    std::string root, previous;
};
