// The file list the browser offers: the drives, the subdirectories of the
// current directory and its art files, each with two columns of text (a
// file's SAUCE title and author), and the path line on the top row.
#pragma once

#include <stdint.h>

#include "textart/sauce_layout.h"

enum {
    LIST_ENTRIES_MAX = 300,
    LIST_NAME_LENGTH = 12,    // names padded with blanks to 12
    LIST_FIRST_LENGTH = 16,   // first column: title, "Directory" or "Drive"
    LIST_SECOND_LENGTH = 14,  // second column: author
    DRIVE_LETTERS_MAX = 26,
    PATH_TEXT_MAX = 255,
};

// What an entry names (the values are the kind bytes of the list).
enum entry_kind : uint8_t {
    KIND_NONE = 0,
    KIND_DIRECTORY = 16,
    KIND_FILE = 63,
    KIND_DRIVE = 95,
};

// One entry; the texts are blank-padded to their widths and not terminated.
struct list_entry {
    char name[LIST_NAME_LENGTH];
    entry_kind kind;
    char first[LIST_FIRST_LENGTH];
    char second[LIST_SECOND_LENGTH];
};

// The list, kept from one build to the next; entries are numbered from 1 at
// entry[0].
struct file_list {
    int16_t count;
    list_entry entry[LIST_ENTRIES_MAX];
    uint8_t sauce[SAUCE_RECORD_SIZE];  // the last record read
};
extern file_list files;

// Fills the list from the current drive and directory and writes the path
// line on row 1.
void build_file_list();
// Fills files.sauce with the last 128 bytes of the file; a file of 128 bytes
// or less gets the identifier "FOUT!" instead. False when the file cannot be
// opened or read (the buffer then holds no "SAUCE").
bool read_sauce_record(const char *name);
// The letters "A".."Z" that name drives, in order, zero-terminated.
void drive_letters(char letters[DRIVE_LETTERS_MAX + 1]);
// The current drive and directory with its drive letter, as C:\ART\ANSI
// (only the root when DOS cannot give the directory in 255 characters).
void current_path(char path[PATH_TEXT_MAX + 1]);
// The name of an entry up to its first blank, zero-terminated.
void entry_name(const list_entry *e, char name[LIST_NAME_LENGTH + 1]);
