// Host-only options of PIXOVA (see host_options.h).
#include "host_options.h"

#include <strings.h>
#include <sys/stat.h>

#include "causes.h"
#include "container.h"
#include "information.h"
#include "maker.h"
#include "options.h"
#include "pc/libc.h"
#include "pixova.h"
#include "text_helpers.h"
#ifdef PIXOVA_CONVERTS
#include "convert/convert.h"
#endif

#define SHOW_OPTION "--show"
#define NOT_AN_OPTION "unknown option (a file whose name begins with \"-\" is named ./NAME)"
#define A_FOLDER "a folder"
#define LIST_HINT "; a slideshow of several pictures is made from a list (@LIST)"

// Whether a Linux path names a folder (a link to one included).
static bool names_folder(const char *path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] static void refuse(const char *subject, const char *cause) {
    tell_cause(subject, cause);
    exit(EXIT_FAILURE_CODE);
}

// A word that begins with "-": the maker's own, or refused.
static void take_dash_word(const char *word, bool first) {
    if (strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) show_information();
    if (strcmp(word, "--version") == 0) {
        printf("pixova %s\n", PACKAGE_VERSION);
        exit(EXIT_OK);
    }
    if (strcmp(word, SHOW_OPTION) == 0 && !first)
        refuse(word, "comes first: pixova --show PROGRAM [options]");
    tell_cause(word, NOT_AN_OPTION);
    fatal_error(MSG_USAGE);
}

// The program's name inside a folder: the input's (or the list's) own name
// without its extension, with ".EXE", as cp names a copy inside a folder.
static const char *name_in_folder(const char *folder, const char *input) {
    static char name[PATH_SIZE];
    const char *file = last_part(input);
    const char *dot = strrchr(file, '.');
    int length = dot && dot != file ? (int)(dot - file) : (int)strlen(file);
    size_t used = strlen(folder);
    const char *slash = used > 0 && folder[used - 1] == '/' ? "" : "/";
    if (snprintf(name, sizeof name, "%s%s%.*s.EXE", folder, slash, length, file) >=
        (int)sizeof name)
        refuse_long_name("Output name", PATH_SIZE - 1, folder);
    return name;
}

void take_host_options(int argc, char **argv) {
    const char *input = 0;
    int names = 0;
    bool list = argc > 1 && argv[1][0] == '@';
    if (list) {
        input = argv[1] + 1;
        names = 1;
        if (names_folder(input)) refuse(input, A_FOLDER ", not a list file");
    }
    for (int i = list ? 2 : 1; i < argc; i++) {
        char *word = argv[i];
        if (strcmp(word, "?") == 0) return;
        if (word[0] == '-') take_dash_word(word, i == 1);
        if (is_option_word(word)) continue;
        if (++names == 1) {
            input = word;
            if (names_folder(word)) refuse(word, A_FOLDER ", not a picture");
        } else if (names == 2 && (names_folder(word) || (*word && word[strlen(word) - 1] == '/'))) {
            argv[i] = (char *)name_in_folder(word, input);
        }
    }
}

// The extensions of the pictures the maker reads.
static const char *const picture_extensions[] = {".GIF", ".PNG", ".JPG", ".JPEG", ".WEBP", ".BMP"};

// Whether an existing file holds a picture the maker reads, by its first bytes.
static bool holds_picture(const char *name) {
    uint8_t head[16];
    FILE *file = fopen(name, "rb");
    if (!file) return false;
    size_t got = fread(head, 1, sizeof head, file);
    fclose(file);
#ifdef PIXOVA_CONVERTS
    const char *found;
    return picture_format_of(head, got, &found) != FORMAT_COUNT;
#else
    return got >= 3 && memcmp(head, "GIF", 3) == 0;
#endif
}

void refuse_picture_output() {
    const char *extension = strrchr(last_part(output_name), '.');
    bool picture_name = false;
    for (const char *known : picture_extensions)
        if (extension && strcasecmp(extension, known) == 0) picture_name = true;
    if (!picture_name && !holds_picture(output_name)) return;
    refuse(output_name, picture_name ? "an output named as a picture" LIST_HINT
                                     : "a picture, which the output would replace" LIST_HINT);
}

#define NOT_PRODUCED "not a program that a PIXOVA maker wrote"
#define THE_MAKER "the maker itself, not a program it wrote"

// What keeps the file from being shown, 0 when nothing does: it must end in
// a container that the start-up reads without a fault, by the walk of
// read_tail and read_records (the tail's magic, at least one record, each
// record and its picture inside the file), and not in the maker's own.
static const char *not_shown_because(FILE *file) {
    container_tail end;
    picture_record record;
    if (fseek(file, 0, SEEK_END) != 0) return NOT_PRODUCED;
    long size = ftell(file);
    if (size < TAIL_SIZE || size > INT32_MAX || fseek(file, size - TAIL_SIZE, SEEK_SET) != 0 ||
        fread(&end, TAIL_SIZE, 1, file) != 1 ||
        memcmp(end.magic, CONTAINER_MAGIC, sizeof CONTAINER_MAGIC - 1) != 0 || end.count <= 0)
        return NOT_PRODUCED;
    long position = size - TAIL_SIZE - RECORD_SIZE;
    for (int i = 0; i < end.count && i < MAX_PICTURES; i++) {
        if (position < 0 || fseek(file, position, SEEK_SET) != 0 ||
            fread(&record, RECORD_SIZE, 1, file) != 1 || record.length < 0 ||
            record.length > position)
            return NOT_PRODUCED;
        record.name[NAME_SIZE - 1] = 0;
        if (i == 0 && record.length == LOGO_LENGTH && strcmp(record.name, MAKER_RECORD_NAME) == 0)
            return THE_MAKER;
        position -= record.length + RECORD_SIZE;
    }
    return 0;
}

const char *take_show_option(int *argc, char ***argv) {
    if (*argc < 2 || strcmp((*argv)[1], SHOW_OPTION) != 0) return 0;
    if (*argc < 3) {
        tell_cause(SHOW_OPTION, "name the program to show");
        exit(EXIT_FAILURE_CODE);
    }
    const char *program = (*argv)[2];
    if (names_folder(program)) refuse(program, A_FOLDER ", not a program");
    FILE *file = fopen(program, "rb");
    if (!file) {
        tell_file_error(program);
        exit(EXIT_FAILURE_CODE);
    }
    const char *cause = not_shown_because(file);
    fclose(file);
    if (cause) {
        tell_cause(program, cause);
        exit(EXIT_FAILURE_CODE);
    }
    *argc -= 2;
    *argv += 2;
    return program;
}
