// Short names of a Linux folder's entries: the 8.3 names a DOS program sees.
//
// A name that fits 8.3 (1 to 8 name characters, optionally a dot and 1 to 3
// extension characters, each a DOS name character in either case) is its own
// short name, upper-cased. Every other name gets an alias BASE~N.EXT:
//   - leading dots are dropped; the extension is what follows the last dot;
//   - in base and extension, spaces and dots are dropped, DOS name characters
//     are upper-cased and any other byte (other punctuation, UTF-8) becomes "_";
//   - the extension is cut to 3 characters, the base to 8 - length("~N");
//   - N is the smallest number from 1 up that gives a short name not yet
//     taken in the folder.
// The entries are named in byte order of their Linux names, first every name
// that fits 8.3, then the aliases; so a folder's contents always give the
// same names, and of two names that differ only in case ("PIC.GIF" and
// "pic.gif") the first keeps its name and the second gets an alias
// ("PIC~1.GIF"). Examples: "LongFileName.ans" -> "LONGFI~1.ANS",
// "two.dots.ans" -> "TWODOT~1.ANS", "Block Text" -> "BLOCKT~1",
// ".profile" -> "PROFIL~1", "a+b.txt" -> "A_B~1.TXT".
#pragma once

enum { SHORT_NAME_SIZE = 13 };  // "NAMENAME.EXT" and its terminating zero

struct folder_entry {
    const char *name;                  // the Linux name
    char short_name[SHORT_NAME_SIZE];  // empty when no alias is left
};

// A folder's entries ("." and ".." left out) in byte order of their names.
struct folder_listing {
    folder_entry *entries;
    int count;
    char *names;  // the Linux names, one after another
};

// The entries of a Linux folder with their short names; null when it cannot
// be read. The listing is the module's own and holds until the next call.
const folder_listing *folder_read(const char *folder);

// Sorts the entries of a listing by name and gives them their short names
// (folder_read does so for the folders it reads); false when out of memory.
bool folder_name_entries(folder_listing *listing);

// The entry a DOS name component names: the one whose short name it is, in
// any letter case, else the first whose Linux name it is in any letter case;
// null when none.
const folder_entry *folder_find(const folder_listing *listing, const char *component);

// The short name of the entry name of folder; when the folder cannot be read,
// the name's short form as if it stood alone there.
void short_name_of(const char *folder, const char *name, char *out);
