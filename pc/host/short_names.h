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

#include <stdint.h>

enum { SHORT_NAME_SIZE = 13 };  // "NAMENAME.EXT" and its terminating zero

struct folder_entry {
    const char *name;                  // the Linux name
    char short_name[SHORT_NAME_SIZE];  // empty when no alias is left
};

// A folder's entries ("." and ".." left out) in byte order of their names,
// with their short names and two indexes for looking names up. Past them
// come the names gone from the folder whose aliases stay taken (retired).
struct folder_listing {
    folder_entry *entries;
    int count, retired;
    char *names;          // the Linux names, one after another
    char *retired_names;  // those of the retired entries
    uint32_t *by_short, *by_name;
    uint32_t index_mask;
};

// Makes a listing of count names, each followed by its zero, in one block
// from malloc, which the listing takes over: sorts them and gives them their
// short names. False when out of memory (the block is freed). Any kind of
// folder (a Linux folder, an archive) lists its entries through this.
bool folder_listing_make(char *names, int count, folder_listing *listing);

// The same for a folder listed before as previous: an alias once given keeps
// its name while the program runs, so a name listed before keeps its alias
// (unless a new name that fits 8.3 is that alias), the alias of a name gone
// stays taken, and new names take the next free aliases.
bool folder_listing_remake(char *names, int count, const folder_listing *previous,
                           folder_listing *listing);
void folder_listing_free(folder_listing *listing);

// The entry a DOS name component names: the one whose short name it is, in
// any letter case, else the first whose Linux name it is in any letter case;
// null when none.
const folder_entry *folder_find(const folder_listing *listing, const char *component);

// The entry whose Linux name is exactly name; null when none.
const folder_entry *folder_entry_named(const folder_listing *listing, const char *name);

// The short name a name would have if it stood alone in its folder.
void short_name_alone(const char *name, char *out);
