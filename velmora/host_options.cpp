// Host-only options of VELMORA (see host_options.h).
#include "host_options.h"

#include <sys/stat.h>

#include "pc/host/message_text.h"
#include "pc/libc.h"
#include "pc/pc.h"

enum { EXIT_USAGE = 2 };

static const char USAGE[] = "usage: velmora [FOLDER|FILE]\n";
static const char HELP[] =
    "Browses a folder (the current one, FOLDER, or the one that holds FILE,\n"
    "which is then selected) for text art (ANSI files, extension ANS, and\n"
    "plain text with @X colour codes) and shows the file picked.\n"
    "Browser: Up, Down, PgUp, PgDn, Home, End select; + and - choose the view\n"
    "(text, 320x200 or 640x480 graphics); Enter views a file or opens a folder;\n"
    "Esc ends the program.\n"
    "Views: Up, Down, PgUp, PgDn, Home, End scroll while held; Esc goes back.\n"
    "The board's settings come from PCBOARD (see velmora(1)).\n";

[[noreturn]] static void usage_error(const char *word, const char *reason) {
    fputs("velmora: ", stderr);
    put_message_text(word, stderr);
    fprintf(stderr, ": %s\n%s", reason, USAGE);
    exit(EXIT_USAGE);
}

// A Linux path as a name on the board, where C: is the Linux root: "/a/b"
// is "C:/a/b"; a relative path goes from the current folder, "./" first so
// that no name is taken for a drive ("d:art" is a folder "d:art"). The name
// holds for the whole run.
static const char *board_name(const char *path, size_t length) {
    char *name = (char *)malloc(length + 3);
    if (name == NULL) usage_error(path, "not enough memory");
    memcpy(name, path[0] == '/' ? "C:" : "./", 2);
    memcpy(name + 2, path, length);
    name[length + 2] = '\0';
    return name;
}

// FILE's folder and name: "art/a.ans" is "art" and "a.ans", "a.ans" is "."
// and "a.ans", "/a.ans" is "/" and "a.ans".
static host_start start_at_file(const char *path) {
    const char *slash = strrchr(path, '/');
    if (slash == NULL) return host_start{board_name(".", 1), path};
    return host_start{board_name(path, slash == path ? 1 : (size_t)(slash - path)), slash + 1};
}

host_start take_host_options(int argc, char **argv) {
    int first = 1;
    if (argc > 1 && strcmp(argv[1], "--help") == 0) {
        printf("%s%s", USAGE, HELP);
        exit(0);
    }
    if (argc > 1 && strcmp(argv[1], "-h") == 0) {
        printf("%s%s", USAGE, HELP);
        exit(0);
    }
    if (argc > 1 && strcmp(argv[1], "--version") == 0) {
        printf("velmora %s\n", PACKAGE_VERSION);
        exit(0);
    }
    if (argc > 1 && strcmp(argv[1], "--") == 0) first = 2;
    if (argc == first) return host_start{NULL, NULL};
    const char *path = argv[first];
    if (first == 1 && path[0] == '-') usage_error(path, "unknown option");
    if (argc > first + 1) usage_error(argv[first + 1], "one FOLDER or FILE only");
    struct stat info;
    if (path[0] == '\0') usage_error(path, "no such file or folder");
    // The board takes a ZIP archive and the folders in one for folders (no
    // program may write over them) and their members for files.
    bool exists = stat(path, &info) == 0;
    bool plain = !exists || S_ISREG(info.st_mode);
    const char *name = board_name(path, strlen(path));
    int kind = dos_name_kind(name);
    if ((exists && S_ISDIR(info.st_mode)) || (plain && kind == DOS_NAME_OTHER))
        return host_start{name, NULL};
    if (plain && kind == DOS_NAME_FILE) return start_at_file(path);
    usage_error(path, exists ? "not a file or folder" : "no such file or folder");
}
