// Pending output files under signals: every signal whose default action
// ends the program removes the temporary file before the program ends, and
// ends it as the signal would. A long final name gets a legal temporary name.
#include "pending_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// A fresh folder, removed with whatever a test left in it.
struct scratch_folder {
    char path[64] = "/tmp/pending.XXXXXX";
    scratch_folder() { EXPECT_NE(mkdtemp(path), nullptr); }
    ~scratch_folder() {
        each_entry([](const std::string &name) { unlink(name.c_str()); });
        rmdir(path);
    }
    int entries() const {
        int count = 0;
        each_entry([&count](const std::string &) { count++; });
        return count;
    }
    template <typename F> void each_entry(F f) const {
        DIR *folder = opendir(path);
        while (dirent *entry = readdir(folder))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                f(std::string(path) + "/" + entry->d_name);
        closedir(folder);
    }
};

// A child opens a pending file and is sent the signal: it must end by that
// signal with the folder left empty.
TEST(PendingFile, EverySignalThatEndsTheProgramRemovesTheTemporaryFile) {
    const int signals[] = {SIGINT,  SIGTERM, SIGHUP,   SIGQUIT, SIGXCPU,   SIGALRM,
                           SIGUSR1, SIGUSR2, SIGPIPE,  SIGABRT, SIGVTALRM, SIGPROF,
                           SIGPOLL, SIGSYS,  SIGRTMIN, SIGRTMAX};
    for (int s : signals) {
        scratch_folder folder;
        std::string out = std::string(folder.path) + "/out.png";
        pid_t child = fork();
        if (child == 0) {
            const rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);  // the signals that dump one
            pending_file file;
            if (!pending_open(&file, out.c_str())) _exit(10);
            fputs("partial", file.stream);
            fflush(file.stream);
            kill(getpid(), s);
            _exit(11);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == s)
            << strsignal(s) << ": status " << status;
        EXPECT_EQ(folder.entries(), 0) << strsignal(s) << ": temporary file left";
    }
}

// A final name of the longest legal length: its temporary name is cut to
// fit, and the file takes the whole name.
TEST(PendingFile, LongestLegalNameIsWritten) {
    scratch_folder folder;
    std::string out = std::string(folder.path) + "/" + std::string(NAME_MAX - 4, 'a') + ".png";
    pending_file file;
    ASSERT_TRUE(pending_open(&file, out.c_str())) << strerror(errno);
    fputs("picture", file.stream);
    ASSERT_TRUE(pending_commit(&file)) << strerror(errno);
    EXPECT_EQ(access(out.c_str(), F_OK), 0);
    EXPECT_EQ(folder.entries(), 1);
    unlink(out.c_str());
}

}  // namespace
