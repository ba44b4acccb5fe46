// A folder of its own under /tmp for one test, fuzz target or benchmark:
// made with the object, removed with everything in it when the object goes.
// Its name is "/tmp/" + tag + six random characters, so a tag of at most two
// characters gives a path whose every part is a DOS 8.3 name. Made with
// `enter`, it is also the current folder until the object goes, and the
// folder current before is put back. A fuzz target that writes a file on
// every run passes memory_root() as the root instead of /tmp.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class scratch_folder {
  public:
    explicit scratch_folder(const char *tag, bool enter = false, const char *root = "/tmp") {
        std::string pattern = std::string(root) + "/" + tag + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
        path_ = pattern;
        if (!enter) return;
        previous_ = std::filesystem::current_path().string();
        if (chdir(path_.c_str()) != 0) fail(path_.c_str());
    }

    ~scratch_folder() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) perror(previous_.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    scratch_folder(const scratch_folder &) = delete;
    scratch_folder &operator=(const scratch_folder &) = delete;

    const char *path() const { return path_.c_str(); }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    [[noreturn]] static void fail(const char *what) {
        perror(what);
        abort();
    }

    std::string path_, previous_;
};

// A memory file system (/dev/shm, whose path parts are 8.3 names) when there
// is one to write to, else /tmp.
inline const char *memory_root() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }
