// The command line of both roles: the maker's picture or list file, output
// name and options; a produced program's options for one run.
#include "container.h"
#include "information.h"
#include "list_file.h"
#include "maker.h"
#include "pc/pc.h"
#include "pixova.h"
#include "text_helpers.h"

enum {
    MAX_ARGUMENTS = 7,  // the program's path counts as one
};

#define MSG_OPTIONS_SHOW "Options:  /cycle=n /stopkey=k"
#define MSG_OPTIONS_ONE "Options:  [?] /mode=m /autoscale"
#define MSG_PRODUCED_BY "\nProduced by:\n"
#define MSG_UNABLE_OUTPUT "Unable to open output file "
#define DEFAULT_OUTPUT "PIXOVA.EXE"

static char list_name[PATH_SIZE];  // the list file read, if any

static const char *role_message() {
    if (role == ROLE_MAKER) return MSG_USAGE;
    return tail.count > 1 ? MSG_OPTIONS_SHOW : MSG_OPTIONS_ONE;
}

// A produced program answers "?" and file names with who made it.
[[noreturn]] static void show_producer() {
    printf(MSG_PRODUCED_BY);
    fatal_error(role_message());
}

static void set_output_name(const char *name) {
    if (strlen(name) >= PATH_SIZE) fatal_error(MSG_USAGE);
    strcpy(output_name, name);
}

// Options of the single-picture form, in the order they are compared.
static void apply_option(char *word) {
    strcpy(word, upper_copy(word));
    if (option_is(word, "/MODE=")) {
        picture_table[0].mode = mode_option_value(word);
    } else if (option_is(word, "/STOPKEY=")) {
        tail.stopkey = (uint16_t)option_value(word, "/STOPKEY=");
    } else if (option_is(word, "/CYCLE=")) {
        tail.cycle = (uint16_t)option_value(word, "/CYCLE=");
    } else if (option_is(word, "/AUTOSCALE")) {
        picture_table[0].autoscale = 1;
    } else {
        fatal_error(role_message());
    }
}

// "@list": the list replaces the table; then slideshow options and an output
// name (the last one given counts).
static void parse_list_form(int argc, char **argv) {
    read_list_file(argv[1] + 1);  // refuses a name too long for output_name
    strcpy(list_name, upper_copy(argv[1] + 1));
    for (int i = 2; i < argc; i++) {
        char *word = argv[i];
        if (!is_option_word(word)) {
            set_output_name(word);
            continue;
        }
        strcpy(word, upper_copy(word));
        if (option_is(word, "/STOPKEY="))
            tail.stopkey = (uint16_t)option_value(word, "/STOPKEY=");
        else if (option_is(word, "/CYCLE="))
            tail.cycle = (uint16_t)option_value(word, "/CYCLE=");
        else
            fatal_error(MSG_USAGE);
    }
}

// One picture (and every produced program): options, "?", and up to two
// file names, the input and the output.
static void parse_single_form(int argc, char **argv) {
    int names = 0;
    for (int i = 1; i < argc; i++) {
        char *word = argv[i];
        if (is_option_word(word)) {
            apply_option(word);
        } else if (strcmp(word, "?") == 0) {
            if (role == ROLE_MAKER) show_information();
            show_producer();
        } else {
            if (role == ROLE_PRODUCED && argc > 2) fatal_error(role_message());
            names++;
            if (names == 1) {
                strncpy(picture_table[0].name, word, NAME_SIZE - 1);
                picture_table[0].name[NAME_SIZE - 1] = 0;
                strcpy(output_name, picture_table[0].name);
            } else if (names == 2) {
                set_output_name(word);
            } else {
                fatal_error(MSG_USAGE);
            }
        }
    }
    if (role == ROLE_MAKER && names == 0) fatal_error(MSG_USAGE);
}

// Whether writing to the output would replace the list file, a picture or
// the maker's own file.
static bool output_replaces_input() {
    if (strcmp(output_name, list_name) == 0) return true;
    if (list_name[0] && dos_same_file(output_name, list_name)) return true;
    if (dos_same_file(output_name, own_path)) return true;
    for (int i = 0; i < tail.count; i++) {
        const char *picture = picture_table[i].name;
        if (strcmp(output_name, picture) == 0 || dos_same_file(output_name, picture)) return true;
    }
    return false;
}

// Upper case and default extensions; an output that would replace an input
// is forced to ".EXE", then to the fixed default name.
static void make_final_names() {
    picture_record *first = &picture_table[0];
    char *name = apply_default_extension(upper_copy(first->name), ".GIF", NO_FORCE);
    strncpy(first->name, name, NAME_SIZE - 1);
    first->name[NAME_SIZE - 1] = 0;
    set_output_name(apply_default_extension(upper_copy(output_name), ".EXE", NO_FORCE));
    if (output_replaces_input())
        set_output_name(apply_default_extension(upper_copy(output_name), ".EXE", FORCE));
    if (output_replaces_input()) set_output_name(DEFAULT_OUTPUT);
    if (output_replaces_input()) fatal_error(MSG_USAGE);
}

// The output must be writable before anything is written: an existing file
// must open for update, or a new one must be creatable (and is removed).
static void check_output() {
    FILE *f = fopen(output_name, "r+b");
    if (!f) {
        f = fopen(output_name, "wb");
        if (f) {
            fclose(f);
            remove(output_name);
            return;
        }
        char message[sizeof MSG_UNABLE_OUTPUT + PATH_SIZE];
        snprintf(message, sizeof message, "%s%s", MSG_UNABLE_OUTPUT, output_name);
        fatal_error(message);
    }
    fclose(f);
}

void parse_command_line(int argc, char **argv) {
    if (argc < 1 || argc > MAX_ARGUMENTS) fatal_error(role_message());
    if (role == ROLE_MAKER && argc > 1 && argv[1][0] == '@')
        parse_list_form(argc, argv);
    else
        parse_single_form(argc, argv);
    if (role == ROLE_PRODUCED) {
        if (output_name[0]) show_producer();
        return;
    }
    make_final_names();
    check_output();
}
