// Building the file list: drives, then directories, then files of the art
// masks, each group sorted by name, then the columns filled in.
#include "file_list.h"

#include "pc/libc.h"
#include "pc/pc.h"
#include "text_screen.h"

enum {
    PATH_ROW = 1,
    PATH_CENTRE = 40,
    DIRECTORY_ONLY = DOS_ATTR_DIRECTORY,
    ANY_ENTRY = 0x3F,  // read-only, hidden, system, volume, directory, archive
    NOT_A_FILE = DOS_ATTR_DIRECTORY | DOS_ATTR_VOLUME,
};

static const char *const ART_MASKS[] = {"*.ans", "*.asc", "*.txt", "*.pcx", "*.pcb"};
static const char SHORT_FILE_ID[] = "FOUT!";

file_list files;

// Copies text into a blank-padded field of width characters.
static void set_field(char *field, int width, const char *text) {
    int k = 0;
    for (; k < width && text[k] != '\0'; k++)
        field[k] = text[k];
    for (; k < width; k++)
        field[k] = ' ';
}

void entry_name(const list_entry *e, char name[LIST_NAME_LENGTH + 1]) {
    int k = 0;
    for (; k < LIST_NAME_LENGTH && e->name[k] != ' '; k++)
        name[k] = e->name[k];
    name[k] = '\0';
}

void current_path(char path[PATH_TEXT_MAX + 1]) {
    path[0] = (char)('A' + dos_get_drive());
    path[1] = ':';
    path[2] = '\\';
    if (dos_get_directory(0, path + 3, PATH_TEXT_MAX + 1 - 3) != DOS_OK) path[3] = '\0';
}

// The current path centred on row 1 (a path wider than the screen starts at
// column 1).
static void draw_path_line() {
    char path[PATH_TEXT_MAX + 1];
    current_path(path);
    int16_t length = (int16_t)strlen(path);
    int16_t column = (int16_t)(PATH_CENTRE - length / 2);
    put_text(PATH_ROW, column < 1 ? 1 : column, path, length, COLOUR_LIGHT_GREY);
}

// Adds an entry with empty columns; nothing once the list is full.
static void add_entry(const char *name, entry_kind kind) {
    if (files.count == LIST_ENTRIES_MAX) return;
    list_entry *e = &files.entry[files.count++];
    set_field(e->name, LIST_NAME_LENGTH, name);
    e->kind = kind;
}

static void add_drives() {
    char letters[DRIVE_LETTERS_MAX + 1];
    drive_letters(letters);
    for (const char *l = letters; *l; l++) {
        char label[] = {'[', '-', *l, '-', ']', '\0'};
        add_entry(label, KIND_DRIVE);
    }
}

// Entries whose attribute byte is exactly 16: "." and ".." included, a
// directory that also carries another attribute bit left out.
static void add_directories() {
    dos_find found;
    for (int error = dos_find_first("*.*", DIRECTORY_ONLY, &found); error == DOS_OK;
         error = dos_find_next(&found))
        if (found.attributes == DOS_ATTR_DIRECTORY) add_entry(found.name, KIND_DIRECTORY);
}

// The search with attribute mask 3Fh also finds directories and volume
// labels whose names match a mask; they are no files and stay out.
static void add_files() {
    dos_find found;
    for (const char *mask : ART_MASKS)
        for (int error = dos_find_first(mask, ANY_ENTRY, &found); error == DOS_OK;
             error = dos_find_next(&found))
            if (!(found.attributes & NOT_A_FILE)) add_entry(found.name, KIND_FILE);
}

// Exchange sort of the names of entries first..last (0-based, inclusive) in
// ascending byte order: each position takes every smaller name after it.
static void sort_names(int16_t first, int16_t last) {
    for (int16_t p = first; p <= last; p++)
        for (int16_t q = (int16_t)(p + 1); q <= last; q++)
            if (memcmp(files.entry[q].name, files.entry[p].name, LIST_NAME_LENGTH) < 0) {
                char kept[LIST_NAME_LENGTH];
                memcpy(kept, files.entry[p].name, LIST_NAME_LENGTH);
                memcpy(files.entry[p].name, files.entry[q].name, LIST_NAME_LENGTH);
                memcpy(files.entry[q].name, kept, LIST_NAME_LENGTH);
            }
}

// Drives keep their order; directories and then files are sorted each.
static void sort_list() {
    int16_t drives = 0, last_directory = -1;
    for (int16_t k = 0; k < files.count; k++) {
        if (files.entry[k].kind == KIND_DRIVE) drives = (int16_t)(k + 1);
        if (files.entry[k].kind == KIND_DIRECTORY) last_directory = k;
    }
    if (last_directory < drives) last_directory = (int16_t)(drives - 1);
    sort_names(drives, last_directory);
    sort_names((int16_t)(last_directory + 1), (int16_t)(files.count - 1));
}

// A file with a SAUCE record shows its title and author as they stand; an
// unreadable file or one without a record keeps blank columns.
static void fill_file_columns(list_entry *e) {
    char name[LIST_NAME_LENGTH + 1];
    entry_name(e, name);
    if (!read_sauce_record(name) || memcmp(files.sauce, SAUCE_ID, SAUCE_ID_SIZE) != 0) return;
    memcpy(e->first, files.sauce + SAUCE_TITLE_OFFSET, LIST_FIRST_LENGTH);
    memcpy(e->second, files.sauce + SAUCE_AUTHOR_OFFSET, LIST_SECOND_LENGTH);
}

static void fill_columns() {
    for (int16_t k = 0; k < files.count; k++) {
        list_entry *e = &files.entry[k];
        set_field(e->first, LIST_FIRST_LENGTH, "");
        set_field(e->second, LIST_SECOND_LENGTH, "");
        if (e->kind == KIND_FILE) fill_file_columns(e);
        if (e->kind == KIND_DIRECTORY) set_field(e->first, LIST_FIRST_LENGTH, "Directory");
        if (e->kind == KIND_DRIVE) set_field(e->first, LIST_FIRST_LENGTH, "Drive");
    }
}

void build_file_list() {
    files.count = 0;
    draw_path_line();
    memset(files.entry, 0, sizeof files.entry);
    add_drives();
    add_directories();
    add_files();
    sort_list();
    fill_columns();
}

// One unbuffered read of the 128 bytes that end the file.
bool read_sauce_record(const char *name) {
    memset(files.sauce, 0, sizeof files.sauce);
    FILE *file = fopen(name, "rb");
    if (file == NULL) return false;
    setvbuf(file, NULL, _IONBF, 0);
    bool read = fseek(file, 0, SEEK_END) == 0;
    long size = read ? ftell(file) : -1;
    if (size > SAUCE_RECORD_SIZE)
        read = fseek(file, -(long)SAUCE_RECORD_SIZE, SEEK_END) == 0 &&
               fread(files.sauce, 1, SAUCE_RECORD_SIZE, file) == SAUCE_RECORD_SIZE;
    else if (size >= 0)
        memcpy(files.sauce, SHORT_FILE_ID, SAUCE_ID_SIZE);
    else
        read = false;
    fclose(file);
    if (!read) memset(files.sauce, 0, sizeof files.sauce);
    return read;
}

void drive_letters(char letters[DRIVE_LETTERS_MAX + 1]) {
    int n = 0;
    for (char letter = 'A'; letter <= 'Z'; letter++)
        if (dos_drive_exists(letter)) letters[n++] = letter;
    letters[n] = '\0';
}
