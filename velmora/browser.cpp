// The browser reads keys as characters: an extended key is the character 0
// and then its scan code, so "P" typed as text acts like Down and so on.
#include "browser.h"

#include "pc/libc.h"
#include "pc/pc.h"
#include "pc/pc_names.h"
#include "runtime_error.h"
#include "text_screen.h"

enum {
    ROWS_SHOWN = 12,
    FIRST_ROW = 11,  // entry f goes to row 11, f + 11 to row 22
    NAME_COLUMN = 10,
    FIRST_COLUMN = 32,
    SECOND_COLUMN = 54,
    MODE_ROW = 24,
    MODE_COLUMN = 30,
    MODE_NAME_LENGTH = 7,
    PAGE_STEP = 11,
    KEY_ENTER = 13,
    KEY_ESC = 27,
    // Scan codes of the extended keys, matched as characters (Down is 'P').
    CHAR_DOWN = SCAN_DOWN,
    CHAR_UP = SCAN_UP,
    CHAR_PGDN = SCAN_PGDN,
    CHAR_PGUP = SCAN_PGUP,
    CHAR_END = SCAN_END,
    CHAR_HOME = SCAN_HOME,
};

static const char *const MODE_NAMES[] = {"Text   ", "320x200", "640x480"};
static_assert(sizeof MODE_NAMES / sizeof MODE_NAMES[0] == MODE_640X480, "one name a mode");

uint8_t display_mode = MODE_TEXT;

// The scan code of an extended key, delivered by the next read.
static uint8_t pending_scan;

// One character a call: an extended key gives 0, then its scan code.
static uint8_t read_character() {
    if (pending_scan != 0) {
        uint8_t scan = pending_scan;
        pending_scan = 0;
        return scan;
    }
    cpu_regs r = {};
    r.ah = KBD_READ;
    call_interrupt(INT_KEYBOARD, &r);
    if (r.al == 0) pending_scan = r.ah;
    return r.al;
}

static void draw_mode_line() {
    static const char label[] = "Video Mode : ", hint[] = " (Use +/- to change)      ";
    int16_t column = MODE_COLUMN;
    put_text(MODE_ROW, column, label, sizeof label - 1, COLOUR_LIGHT_GREY);
    column = (int16_t)(column + sizeof label - 1);
    put_text(MODE_ROW, column, MODE_NAMES[display_mode - 1], MODE_NAME_LENGTH, COLOUR_LIGHT_GREY);
    column = (int16_t)(column + MODE_NAME_LENGTH);
    put_text(MODE_ROW, column, hint, sizeof hint - 1, COLOUR_LIGHT_GREY);
}

// Entries f..f+11 on rows 11..22; entries past the count leave their row alone.
static void draw_entries(const browser_position *p) {
    for (int16_t r = p->first; r <= p->first + ROWS_SHOWN - 1 && r <= files.count; r++) {
        const list_entry *e = &files.entry[r - 1];
        uint8_t colour = r == p->selected ? COLOUR_LIGHT_MAGENTA : COLOUR_DARK_GREY;
        int16_t row = (int16_t)(r - p->first + FIRST_ROW);
        put_text(row, NAME_COLUMN, e->name, LIST_NAME_LENGTH, colour);
        put_text(row, FIRST_COLUMN, e->first, LIST_FIRST_LENGTH, colour);
        put_text(row, SECOND_COLUMN, e->second, LIST_SECOND_LENGTH, colour);
    }
}

// The moves of the selection s and the first shown f with N entries.
static void move_down(browser_position *p) {
    if (p->selected < files.count) p->selected++;
    if (p->selected > p->first + ROWS_SHOWN - 1) p->first++;
}

static void move_up(browser_position *p) {
    if (p->selected > 1) p->selected--;
    if (p->selected < p->first) p->first--;
}

static void page_down(browser_position *p) {
    p->selected = (int16_t)(p->selected + PAGE_STEP);
    if (p->selected > files.count) p->selected = files.count;
    if (p->selected > p->first + ROWS_SHOWN - 1) p->first = (int16_t)(p->selected - PAGE_STEP);
}

static void page_up(browser_position *p) {
    p->selected = (int16_t)(p->selected - PAGE_STEP);
    if (p->selected < 1) p->selected = 1;
    if (p->selected > files.count) p->selected = files.count;
    if (p->selected < p->first) p->first = p->selected;
}

static void go_end(browser_position *p) {
    p->selected = files.count;
    if (p->selected > p->first + ROWS_SHOWN - 1) p->first = (int16_t)(p->selected - PAGE_STEP);
}

static void go_home(browser_position *p) {
    p->selected = 1;
    p->first = 1;
}

// Mode 3 follows on 1 and 1 on 3.
static void change_mode(int step) {
    display_mode = (uint8_t)((display_mode - 1 + step + MODE_640X480) % MODE_640X480 + 1);
    draw_mode_line();
}

static void act_on(uint8_t c, browser_position *p) {
    switch (c) {
    case CHAR_DOWN: move_down(p); break;
    case CHAR_UP: move_up(p); break;
    case CHAR_PGDN: page_down(p); break;
    case CHAR_PGUP: page_up(p); break;
    case CHAR_END: go_end(p); break;
    case CHAR_HOME: go_home(p); break;
    case '+': change_mode(+1); break;
    case '-': change_mode(-1); break;
    default: break;
    }
}

// Setting the drive reports nothing: the drive in force tells.
void enter_drive(char letter) {
    int drive = letter - 'A';
    dos_set_drive(drive);
    if (dos_get_drive() != drive) runtime_error(RUNTIME_INVALID_DRIVE);
}

void enter_directory(const char *path) {
    int error = dos_change_directory(path);
    if (error != DOS_OK) runtime_error((uint16_t)error);
}

// Enter on a directory ("..": the parent) or on a drive ("[-D-]": drive D,
// with its own current directory).
static void enter_entry(const list_entry *e) {
    if (e->kind == KIND_DRIVE) {
        enter_drive(e->name[2]);
        return;
    }
    char name[LIST_NAME_LENGTH + 1];
    entry_name(e, name);
    enter_directory(name);
}

// Result of Enter on the selected entry (or of Esc when none is selected).
static void enter_result(browser_position *p, char *result) {
    result[0] = '\0';
    if (p->selected < 1 || p->selected > files.count) return;
    const list_entry *e = &files.entry[p->selected - 1];
    if (e->kind == KIND_FILE) {
        memcpy(result, e->name, LIST_NAME_LENGTH);
        result[LIST_NAME_LENGTH] = '\0';
        return;
    }
    enter_entry(e);
    *p = browser_position{1, 1};
    strcpy(result, "*");
}

void browse(browser_position *position, char result[BROWSE_RESULT_MAX + 1]) {
    browser_position p = *position;
    int16_t drawn = 0;
    uint8_t c;
    draw_mode_line();
    do {
        if (p.selected != drawn) {
            draw_entries(&p);
            drawn = p.selected;
        }
        c = read_character();
        act_on(c, &p);
    } while (c != KEY_ENTER && c != KEY_ESC);
    *position = p;
    if (c == KEY_ESC)
        result[0] = '\0';
    else
        enter_result(position, result);
}
