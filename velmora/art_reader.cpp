// The reading loop shared by the ANSI and plain-text loaders.
#include "art_reader.h"

#include "pc/libc.h"
#include "pc/pc.h"
#include "pc/pc_names.h"
#include "runtime_error.h"
#include "virtual_screen.h"

enum {
    ART_BLOCK_MAX = 10000,
    PROGRESS_EVERY = 500,
    PROGRESS_SIGNS = 4,
    PROGRESS_OFFSET = (24 - 1) * VS_LINE_BYTES,  // column 1, row 24
    PROGRESS_ATTRIBUTE = 0x04,                   // red on black
};

static const char progress_signs[PROGRESS_SIGNS + 1] = "/-\\|";

// The read block and the progress sign's index (0 before the first step).
static struct {
    uint8_t block[ART_BLOCK_MAX];
    uint8_t progress;
} reader;

// The core's cells are the virtual screen's; the core calls this only for
// lines 1..1000.
static bool store_in_screen(text_core *t, uint8_t character) {
    store_cell(character, (int16_t)t->line, t->column, t->attribute);
    return true;
}

void start_art_core(text_core *t, text_mode mode) {
    text_start(t, mode, VS_COLUMNS, VS_LINES, store_in_screen, NULL);
}

// The index steps 1, 2, 3, 4, 1, ...; the sign is drawn in red on the text
// screen, where the browser's list leaves row 24 free.
static void advance_progress() {
    reader.progress = reader.progress % PROGRESS_SIGNS + 1;
    uint16_t cell =
        (uint16_t)((uint8_t)progress_signs[reader.progress - 1] | PROGRESS_ATTRIBUTE << 8);
    far_write_word(TEXT_SEGMENT, PROGRESS_OFFSET, cell);
}

static FILE *open_art_file(const char *name) {
    FILE *file = fopen(name, "rb");
    if (file == NULL) runtime_error(open_error_number(name));
    return file;
}

static uint16_t read_block(FILE *file, uint16_t block_size) {
    size_t count = fread(reader.block, 1, block_size, file);
    if (count < block_size && ferror(file)) runtime_error(RUNTIME_READ_FAULT);
    return (uint16_t)count;
}

static void read_art_file(const char *name, uint16_t block_size, art_byte_step take_byte) {
    if (block_size > ART_BLOCK_MAX) block_size = ART_BLOCK_MAX;
    reader.progress = 0;
    FILE *file = open_art_file(name);
    uint16_t count;
    do {
        count = read_block(file, block_size);
        for (uint16_t i = 1; i <= count; i++) {
            if (i % PROGRESS_EVERY == 0) advance_progress();
            if (!take_byte(reader.block[i - 1])) {
                fclose(file);
                return;
            }
        }
    } while (count == block_size);
    fclose(file);
}

void read_into_screen(const char *name, uint16_t block_size, art_byte_step take_byte,
                      const text_core *t) {
    read_art_file(name, block_size, take_byte);
    vscreen.line_count = (int16_t)t->line_count;
}
