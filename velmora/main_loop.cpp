// The main loop keeps the current file name: "*" asks for the list to be
// built and browsed, a file name for that file to be viewed, the empty name
// for the program to end. After a view the name is still the file's, so the
// browser opens again on the same list and position without rebuilding it.
#include "main_loop.h"

#include "art_kind.h"
#include "browser.h"
#include "file_list.h"
#include "keyboard_handler.h"
#include "miniature_view.h"
#include "pc/libc.h"
#include "pc/pc.h"
#include "runtime_error.h"
#include "text_screen.h"
#include "text_view.h"
#include "view_scroll.h"
#include "virtual_screen.h"

enum {
    NAME_MAX_LENGTH = 255,
    HIDDEN_CURSOR = 0xFF,
    UNDERLINE_START = 6,
    UNDERLINE_END = 7,
    EXIT_LINES_LAST_ROW = 2,
    VISIBLE_ENTRIES = 12,  // the browser's rows
};

static const char BROWSE_AGAIN[] = "*";
static const char TITLE_LINE[] = "\xFE Velmora ANSI Viewer v. 1.0\n";
static const char AUTHOR_LINE[] =
    "\xFE Written for the art scene by the VELMORA team; share freely\n";

// Program-wide state of the loop.
static struct {
    char name[NAME_MAX_LENGTH + 1];           // the current file name
    char start_directory[PATH_TEXT_MAX + 1];  // drive letter, ":", path
    browser_position position;
    const char *select;  // the file to select once the first list is built, or NULL
} loop;

static void start_up() {
    display_mode = MODE_TEXT;
    capture_font();
    build_density_table(DENSITY_THRESHOLD);
    current_path(loop.start_directory);
    loop.position = browser_position{1, 1};
    if (!allocate_virtual_screen()) runtime_error(RUNTIME_NOT_ENOUGH_MEMORY);
    // Files are opened read-only from here on: every open uses mode "rb".
    strcpy(loop.name, BROWSE_AGAIN);
}

// The start folder (its drive first, when it names one) becomes current.
static void enter_start_folder(const char *folder) {
    if (folder[0] != '\0' && folder[1] == ':') enter_drive((char)toupper((uint8_t)folder[0]));
    enter_directory(folder);
}

// Selects the listed file that is the one named, showing it as End would.
static void select_listed_file(const char *file) {
    for (int16_t k = 0; k < files.count; k++) {
        char name[LIST_NAME_LENGTH + 1];
        entry_name(&files.entry[k], name);
        if (files.entry[k].kind != KIND_FILE || !dos_same_file(name, file)) continue;
        loop.position.selected = (int16_t)(k + 1);
        loop.position.first = k + 1 > VISIBLE_ENTRIES ? (int16_t)(k + 2 - VISIBLE_ENTRIES) : 1;
        return;
    }
}

// Title screen, list (when asked for) and browser, until the browser returns
// a file name or the empty name.
static void choose_file() {
    char result[BROWSE_RESULT_MAX + 1];
    set_cursor_shape(HIDDEN_CURSOR, HIDDEN_CURSOR);
    do {
        clear_text_screen();
        show_title_screen();
        if (strcmp(loop.name, BROWSE_AGAIN) == 0) build_file_list();
        if (loop.select != NULL) select_listed_file(loop.select);
        loop.select = NULL;
        browse(&loop.position, result);
        strcpy(loop.name, result);
    } while (strcmp(loop.name, BROWSE_AGAIN) == 0);
}

// The browser's names are padded with blanks; the file's name ends at the
// first blank.
static void load_current_file() {
    char file[NAME_MAX_LENGTH + 1];
    strcpy(file, loop.name);
    char *blank = strchr(file, ' ');
    if (blank != NULL) *blank = '\0';
    text_view_top = VIEW_TOP_START;
    load_art(file, art_kind_of_name(loop.name));
}

// One view in the display mode in force.
static void run_view() {
    switch (display_mode) {
    case MODE_320X200: view_320x200(); break;
    case MODE_640X480: view_640x480(); break;
    default: text_view(); break;
    }
}

// Video mode 3, the two exit lines in dark grey at the top, the start
// directory again, the underline cursor, exit code 0.
[[noreturn]] static void exit_sequence() {
    set_text_mode();
    free_virtual_screen();
    paint_rows(1, EXIT_LINES_LAST_ROW, COLOUR_DARK_GREY);
    printf("%s%s", TITLE_LINE, AUTHOR_LINE);
    enter_drive(loop.start_directory[0]);
    enter_directory(loop.start_directory + 2);
    set_cursor_shape(UNDERLINE_START, UNDERLINE_END);
    exit(0);
}

void run_velmora(const char *start_folder, const char *start_file) {
    start_up();
    if (start_folder != NULL) enter_start_folder(start_folder);
    loop.select = start_file;
    for (;;) {
        choose_file();
        if (loop.name[0] == '\0') exit_sequence();
        load_current_file();
        install_key_handler();
        run_view();
        set_text_mode();
        remove_key_handler();
    }
}
