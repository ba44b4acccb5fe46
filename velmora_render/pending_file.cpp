// Pending output files: mkstemp beside the final name, rename into place.
// The temporary names are recorded so that every signal that would end the
// program (Ctrl-C, a hang-up, a CPU time limit, a closed pipe, ...)
// removes them first.
#include "pending_file.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { MAX_PENDING = 4 };

static const char TEMP_SUFFIX[] = ".XXXXXX";
enum { TEMP_NAME_ADDED = 1 + sizeof TEMP_SUFFIX - 1 };  // the leading dot and the suffix

// The signals whose default action ends the program, but SIGKILL and
// SIGSTOP, which cannot be caught, and SIGXFSZ, which is ignored (below).
// The real-time signals, which end it too, are a range of their own.
static const int CLEANUP_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The temporary names still on disk, for the signal handler.
static char *volatile pending_names[MAX_PENDING];

// Removes every pending temporary file, then ends as the signal would (it
// is delivered again, with its default action, when the handler returns).
static void remove_pending_and_die(int signal_number) {
    for (char *volatile &name : pending_names)
        if (name != nullptr) unlink(name);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Catches one signal, every other one held off while the handler runs; a
// signal the program was started with ignored (nohup) stays ignored.
static void catch_signal(int signal_number) {
    struct sigaction action, old;
    if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    action = {};
    action.sa_handler = remove_pending_and_die;
    sigfillset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// A write beyond the file size limit fails (SIGXFSZ ignored) rather than
// ending the program, so that the failed output is discarded like any other.
static bool remember(char *temp) {
    static bool handlers_installed;
    if (!handlers_installed) {
        handlers_installed = true;
        for (int s : CLEANUP_SIGNALS)
            catch_signal(s);
        for (int s = SIGRTMIN; s <= SIGRTMAX; s++)
            catch_signal(s);
        signal(SIGXFSZ, SIG_IGN);
    }
    for (char *volatile &name : pending_names)
        if (name == nullptr) {
            name = temp;
            return true;
        }
    return false;
}

static void forget(const char *temp) {
    for (char *volatile &name : pending_names)
        if (name == temp) name = nullptr;
}

// "dir/.base.XXXXXX" for "dir/base": hidden, and in the same folder, since
// rename moves a file atomically only within one file system. A base too
// long for the dot and the suffix is cut, so that the temporary name is
// legal whenever the final one is.
static char *temp_name_for(const char *path) {
    const char *slash = strrchr(path, '/');
    size_t folder = slash ? (size_t)(slash - path) + 1 : 0;
    size_t base = strlen(path + folder);
    if (base > NAME_MAX - TEMP_NAME_ADDED) base = NAME_MAX - TEMP_NAME_ADDED;
    size_t size = folder + base + TEMP_NAME_ADDED + 1;
    char *temp = (char *)malloc(size);
    if (temp != nullptr)
        snprintf(temp, size, "%.*s.%.*s%s", (int)folder, path, (int)base, path + folder,
                 TEMP_SUFFIX);
    return temp;
}

// mkstemp makes the file private; give it the mode a newly created file gets.
static bool set_new_file_mode(int fd) {
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0;
}

static void release(pending_file *file) {
    forget(file->temp);
    free(file->path);
    free(file->temp);
    *file = pending_file{nullptr, nullptr, nullptr};
}

bool pending_open(pending_file *file, const char *path) {
    *file = pending_file{strdup(path), temp_name_for(path), nullptr};
    if (file->path == nullptr || file->temp == nullptr || !remember(file->temp)) {
        release(file);
        errno = ENOMEM;
        return false;
    }
    int fd = mkstemp(file->temp);
    if (fd >= 0 && set_new_file_mode(fd)) file->stream = fdopen(fd, "wb");
    if (file->stream != nullptr) return true;
    int error = errno;
    if (fd >= 0) {
        close(fd);
        unlink(file->temp);
    }
    release(file);
    errno = error;
    return false;
}

// A file that replaces a regular file takes its permission bits (a link is
// replaced, not followed), so that a private output stays private.
static bool take_replaced_mode(pending_file *file) {
    struct stat old;
    if (lstat(file->path, &old) != 0 || !S_ISREG(old.st_mode)) return true;
    return fchmod(fileno(file->stream), old.st_mode & ACCESSPERMS) == 0;
}

bool pending_commit(pending_file *file) {
    bool written = !ferror(file->stream) && take_replaced_mode(file);
    written = fclose(file->stream) == 0 && written;
    if (written && rename(file->temp, file->path) == 0) {
        release(file);
        return true;
    }
    int error = written ? errno : (errno ? errno : EIO);
    unlink(file->temp);
    release(file);
    errno = error;
    return false;
}

void pending_discard(pending_file *file) {
    fclose(file->stream);
    unlink(file->temp);
    release(file);
}
