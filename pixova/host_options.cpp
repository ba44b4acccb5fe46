// Host-only options of PIXOVA (see host_options.h).
#include "host_options.h"

#include "causes.h"
#include "container.h"
#include "information.h"
#include "pc/libc.h"
#include "pixova.h"

#define SHOW_OPTION "--show"

void take_host_options(int argc, char **argv) {
    if (argc < 2) return;
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) show_information();
    if (strcmp(argv[1], "--version") == 0) {
        printf("pixova %s\n", PACKAGE_VERSION);
        exit(EXIT_OK);
    }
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
