// A scratch folder of art files for VELMORA's tests: files with or without a
// SAUCE record, subfolders; the test runs inside it and it is removed after.
#pragma once

#include <string>

#include "tests/support/scratch_folder.h"

// The 128-byte SAUCE record with the title and author fields as given
// (each cut to or zero-padded to its width).
std::string sauce_record(const std::string &title, const std::string &author);

class art_folder {
  public:
    void file(const std::string &name, const std::string &bytes);
    void folder(const std::string &name);
    std::string path() const { return scratch.path(); }

  private:
    scratch_folder scratch{"va", true};  // an 8.3 path: the same in DOS form
};
