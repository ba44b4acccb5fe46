// Reading a list file: one picture a line, with its options, into a new
// picture table, and the slideshow defaults into the tail.
#include "list_file.h"

#include "causes.h"
#include "container.h"
#include "maker.h"
#include "options.h"
#include "pixova.h"
#include "text_helpers.h"

enum {
    LINE_READ_SIZE = 99,  // fgets keeps 98 characters of a line per piece
    WORD_SIZE = 80,       // 79 characters and the terminating zero
    WORDS_PER_LINE = 8,
    CAUSE_SIZE = 120,
};

#define LEFT_OUT_BECAUSE "a program holds at most five pictures"

// Names the lines from first to last (0 for none) that no picture is made of.
static void tell_left_out(const char *name, long first, long last) {
#ifndef PC_DOS
    if (!first) return;
    char cause[CAUSE_SIZE];
    if (first == last)
        snprintf(cause, sizeof cause, "line %ld left out: %s", first, LEFT_OUT_BECAUSE);
    else
        snprintf(cause, sizeof cause, "lines %ld to %ld left out: %s", first, last,
                 LEFT_OUT_BECAUSE);
    tell_cause(name, cause);
#else
    (void)name, (void)first, (void)last;
#endif
}

// Pictures counted in the first pass: every line that holds anything after
// its leading spaces, the line end included. On Linux the lines past the
// pictures a program holds are named.
static int16_t count_lines(FILE *list, const char *name) {
    char line[LINE_READ_SIZE + 1];
    int16_t count = 0;
    long number = 0, first_left_out = 0, last_left_out = 0;
    while (fgets(line, LINE_READ_SIZE, list)) {
        number++;
        const char *p = line;
        while (*p == ' ')
            p++;
        if (!*p) continue;
        if (count < MAX_PICTURES) {
            count++;
        } else {
            if (!first_left_out) first_left_out = number;
            last_left_out = number;
        }
    }
    tell_left_out(name, first_left_out, last_left_out);
    return count;
}

// A word longer than the word buffer would be split by the scan: refuse it.
static void check_word_lengths(const char *line) {
    int run = 0;
    for (const char *p = line; *p; p++) {
        run = isspace((unsigned char)*p) ? 0 : run + 1;
        if (run >= WORD_SIZE) fatal_error(MSG_USAGE);
    }
}

static void apply_list_word(int index, const char *word) {
    picture_record *record = &picture_table[index];
    if (is_option_word(word)) {
        char option[TEXT_SIZE];
        int applied = apply_picture_option(record, upper_copy(option, word));
        if (applied == OPTION_APPLIED) return;
        tell_cause(word,
                   applied == OPTION_BAD_VALUE ? MSG_BAD_DELAY : "unknown option in the list file");
        fatal_error(MSG_USAGE);
    }
    set_picture_name(index, word);
}

// Second pass: line i describes record i. A line that names no picture is
// refused by the writer; on Linux the line is named first.
static void read_pictures(FILE *list, [[maybe_unused]] const char *name) {
    char line[LINE_READ_SIZE + 1];
    char words[WORDS_PER_LINE][WORD_SIZE];
    for (int i = 0; i < tail.count && fgets(line, LINE_READ_SIZE, list); i++) {
        line[strcspn(line, "\n")] = 0;
        check_word_lengths(line);
        int found = sscanf(line, "%79s %79s %79s %79s %79s %79s %79s %79s", words[0], words[1],
                           words[2], words[3], words[4], words[5], words[6], words[7]);
        for (int w = 0; w < found; w++)
            apply_list_word(i, words[w]);
#ifndef PC_DOS
        if (!picture_files[i][0]) {
            char cause[CAUSE_SIZE];
            snprintf(cause, sizeof cause, "line %d names no picture", i + 1);
            tell_cause(name, cause);
        }
#endif
    }
}

void read_list_file(const char *name) {
    if (strlen(name) >= PATH_SIZE) refuse_long_name("List file name", PATH_SIZE - 1, name);
    FILE *list = fopen(name, "rt");
    if (!list) {
        tell_file_error(name);
        fatal_error(MSG_USAGE);
    }
    tail.stopkey = ESCAPE_KEY;
    tail.cycle = 0;
    tail.keepmode = 0;
    tail.count = count_lines(list, name);

    free(picture_table);
    picture_table = tail.count > 0 ? (picture_record *)calloc(tail.count, RECORD_SIZE) : 0;
    if (tail.count == 0) tell_cause(name, "no pictures listed");
    if (!picture_table) fatal_error(MSG_NO_MEMORY);
    reset_records();
    memset(picture_files, 0, sizeof picture_files);

    fseek(list, 0, SEEK_SET);
    read_pictures(list, name);
    fclose(list);
    strcpy(output_name, name);
}
