// What the words on the command line name: a file of art, a folder or a ZIP
// pack of art, or a member path inside a pack (PACK.ZIP/SUB/X.ANS). Each
// piece of art found is handed over in turn, read as it is reached, so a
// large pack is never held whole.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum input_kind { INPUT_FILE, INPUT_FOLDER, INPUT_PACK };

enum {
    INPUT_DEPTH_MAX = 32,  // folders below an input walked at most
};

// A pack's work is bounded: its walk ends, naming the pack, once its
// members have inflated to more than PACK_INFLATED_MAX bytes or its
// pictures hold more than PACK_PIXELS_MAX pixels.
static const uint64_t PACK_INFLATED_MAX = 1ull << 30;
static const uint64_t PACK_PIXELS_MAX = 1ull << 30;

// One piece: read from path, or given as bytes (a pack's member). relative
// is where its picture goes below an output folder: a file's own name, or
// the piece's path below the folder or pack. A piece that could not be
// read has error set (a reason) and nothing else to read.
struct art_piece {
    const char *name;  // for messages: the path, or PACK.ZIP/MEMBER
    const char *path;
    const uint8_t *bytes;
    size_t size;
    const char *relative;
    const char *error;
};

typedef void (*piece_handler)(const art_piece *piece, void *context);

// What a word names: a folder, a pack (or a path inside one), or a file
// (anything else, left for the loader to open or refuse).
input_kind input_kind_of(const char *word);
// The pack's own path within a word naming a pack or a path inside one
// (malloc'd), or null when the word is not in a pack.
char *pack_path_of(const char *word);
// Whether a word names one piece inside a pack (PACK.ZIP/SUB/X.ANS, a path
// below the pack with an art extension), which takes an output name as a
// file does.
bool names_pack_piece(const char *word);
// Whether a name's extension is one of art (ANS, ICE, ASC, BIN, XB, ADF,
// IDF, TND, PCB, NFO, DIZ, TXT in any case): the files a folder or pack
// gives.
bool is_art_name(const char *name);
// Counts a drawn picture's pixels against the pack being walked (nothing
// outside a pack).
void count_pack_pixels(uint64_t pixels);
// Hands every piece of art an input names to handle, in name order for a
// folder and archive order for a pack; returns the number handed over.
int each_art_piece(const char *word, piece_handler handle, void *context);
