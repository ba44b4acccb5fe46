// The maker's command line: a picture or a list file, the output name and
// its checks, and the options (read by the option words both roles share).
#include "causes.h"
#include "container.h"
#include "information.h"
#include "list_file.h"
#include "maker.h"
#include "options.h"
#include "pc/pc.h"
#include "pixova.h"
#include "text_helpers.h"

#define MSG_UNABLE_OUTPUT "Unable to open output file "
#define MSG_NOT_A_FILE ": it is not a file"
#define DEFAULT_OUTPUT "PIXOVA.EXE"

static char list_name[PATH_SIZE];  // the list file read, if any

static void set_output_name(const char *name) {
    if (strlen(name) >= PATH_SIZE) refuse_long_name("Output name", PATH_SIZE - 1, name);
    strcpy(output_name, name);
}

// "@list": the list replaces the table; then slideshow options and an output
// name (the last one given counts).
static void parse_list_form(int argc, char **argv) {
    read_list_file(argv[1] + 1);  // refuses a name too long for output_name
    char name[TEXT_SIZE];
    strcpy(list_name, upper_file_name(name, argv[1] + 1));
    for (int i = 2; i < argc; i++) {
        char *word = argv[i];
        if (!is_option_word(word)) {
            set_output_name(word);
            continue;
        }
        char upper[TEXT_SIZE];
        if (apply_show_option(upper_copy(upper, word))) continue;
        tell_cause(word, "not an option of a list's command line (/cycle=n /stopkey=k)");
        fatal_error(MSG_USAGE);
    }
}

// One picture: options, "?", and one or two file names, the input and the
// output. Returns the input name as typed.
static const char *parse_single_form(int argc, char **argv) {
    const char *input = 0;
    int names = 0;
    for (int i = 1; i < argc; i++) {
        char *word = argv[i];
        if (is_option_word(word)) {
            apply_option(word);
        } else if (strcmp(word, "?") == 0) {
            show_information();
        } else if (++names == 1) {
            if (strlen(word) >= NAME_SIZE) refuse_long_name("Picture name", NAME_SIZE - 1, word);
            input = word;
            set_output_name(word);
        } else if (names == 2) {
            set_output_name(word);
        } else {
            tell_cause(word, "a third file name: the maker takes a picture and an output");
            fatal_error(MSG_USAGE);
        }
    }
    if (names == 0) fatal_error(MSG_USAGE);
    return input;
}

// Whether writing the output replaces the file of this name: names equal
// but for case, or the same by the test given (dos_same_name for names
// equal as DOS compares them, dos_same_file for one file under two names).
typedef bool (*same_test)(const char *, const char *);
static bool replaces(const char *name, same_test same) {
    return same_file_name(output_name, name) || same(output_name, name);
}

// The file that writing the output would replace: the list file, a picture
// or the maker's own file, with what it is; 0 when none.
static const char *replaced_file(const char **what, same_test same) {
    *what = "the list file";
    if (list_name[0] && replaces(list_name, same)) return list_name;
    *what = "the maker";
    if (replaces(own_path, same)) return own_path;
    *what = "the picture";
    for (int i = 0; i < tail.count; i++)
        if (replaces(picture_files[i], same)) return shown_picture_name(i);
    return 0;
}

// Upper case and default extensions; an output whose name equals an input's
// is forced to ".EXE", then to the fixed default name; an output that would
// still replace an input, by its name or as a link to it, is refused.
static void make_final_names(const char *input) {
    if (input) set_picture_name(0, input);
    char name[TEXT_SIZE];
    set_output_name(apply_file_extension(upper_file_name(name, output_name), ".EXE", NO_FORCE));
    const char *what;
    if (replaced_file(&what, dos_same_name))
        set_output_name(apply_file_extension(upper_file_name(name, output_name), ".EXE", FORCE));
    if (replaced_file(&what, dos_same_name)) set_output_name(DEFAULT_OUTPUT);
    const char *replaced = replaced_file(&what, dos_same_file);
    if (!replaced) return;
    static char message[sizeof MSG_USAGE + TEXT_SIZE];
    snprintf(message, sizeof message, "%s\nThe output %s would replace %s %s", MSG_USAGE,
             output_name, what, replaced);
    fatal_error(message);
}

// Whether the program can be written in place of the output: an existing
// file must open for update, and a file must be creatable beside it (a
// temporary one, removed again; the output's own name may be a link whose
// target must not appear). A folder, device or pipe is never replaced.
static bool output_replaceable(int kind) {
    if (kind == DOS_NAME_OTHER) return false;
    if (kind == DOS_NAME_FILE) {
        FILE *existing = fopen(output_name, "r+b");
        if (!existing) return false;
        fclose(existing);
    }
    char probe[PATH_SIZE + (int)TEMPORARY_NAME_SIZE];
    FILE *f = create_temporary_output(output_name, probe);
    if (!f) return false;
    delete_on_break(probe);
    fclose(f);
    remove(probe);
    delete_on_break(0);
    return true;
}

// The output is checked before anything is written.
static void check_output() {
    static char message[sizeof MSG_UNABLE_OUTPUT + PATH_SIZE + sizeof MSG_NOT_A_FILE];
    int kind = dos_name_kind(output_name);
    if (output_replaceable(kind)) return;
    snprintf(message, sizeof message, "%s%s%s", MSG_UNABLE_OUTPUT, output_name,
             kind == DOS_NAME_OTHER ? MSG_NOT_A_FILE : "");
    fatal_error(message);
}

void parse_command_line(int argc, char **argv) {
    list_name[0] = 0;
    memset(picture_files, 0, sizeof picture_files);
    check_argument_count(argc, argv);
    const char *input = 0;
    if (argc > 1 && argv[1][0] == '@')
        parse_list_form(argc, argv);
    else
        input = parse_single_form(argc, argv);
    make_final_names(input);
    check_output();
}
