// TundraDraw (.TND): the header 18h "TUNDRA24", then a stream in which most
// bytes are characters drawn at the cursor in the current colours, and four
// bytes are commands: 01h moves the cursor (line, then column, 32 bits each,
// high byte first); 02h, 04h and 06h draw the character after them with a
// new foreground, background or both (each a 32-bit 00RRGGBBh). Colours are
// 24-bit, so every cell keeps its own.
#include <string.h>

#include "format_loaders.h"

enum {
    HEADER_SIZE = 9,
    COMMAND_POSITION = 0x01,
    COMMAND_FOREGROUND = 0x02,
    COMMAND_BACKGROUND = 0x04,
    COMMAND_BOTH = 0x06,
    NUMBER_SIZE = 4,
    RGB_MASK = 0xFFFFFF,
    START_FOREGROUND = 0x000000,  // black on black until a colour is given
    START_BACKGROUND = 0x000000,
};

static const uint8_t TUNDRA_ID[HEADER_SIZE] = {0x18, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'};

struct tundra_state {
    uint32_t line;
    uint32_t column;
    uint32_t foreground, background;
};

static uint32_t big_long(const uint8_t *p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// Stores the character with the current colours and moves on, wrapping at
// the canvas's width. The cell's attribute is 0: its colours are its own.
// A cursor placed past the width draws nothing and moves on without
// wrapping, so a piece read narrower than it was drawn is cut off there.
static bool draw(canvas *c, tundra_state *t, uint8_t character) {
    if (t->column >= c->columns) {
        if (t->column < UINT32_MAX) t->column++;
        return true;
    }
    if (!canvas_put(c, t->line, (uint16_t)t->column, character, 0)) return false;
    uint32_t *colours = c->cell_colours + 2 * ((size_t)t->line * c->columns + t->column);
    colours[0] = t->foreground;
    colours[1] = t->background;
    if (++t->column == c->columns) {
        t->column = 0;
        t->line++;
    }
    return true;
}

// A position past the canvas's lines fails at the next character drawn.
static load_result move_cursor(byte_reader *r, tundra_state *t) {
    const uint8_t *numbers = take(r, 2 * NUMBER_SIZE);
    if (numbers == nullptr) return LOAD_TRUNCATED;
    t->line = big_long(numbers);
    t->column = big_long(numbers + NUMBER_SIZE);
    return LOAD_OK;
}

// 02h, 04h, 06h: the character, then the colours the command names.
static load_result draw_coloured(byte_reader *r, uint8_t command, canvas *c, tundra_state *t) {
    const uint8_t *character = take(r, 1);
    const uint8_t *foreground = nullptr, *background = nullptr;
    if (character != nullptr && command != COMMAND_BACKGROUND) foreground = take(r, NUMBER_SIZE);
    if (character != nullptr && command != COMMAND_FOREGROUND) background = take(r, NUMBER_SIZE);
    if (character == nullptr || (command != COMMAND_BACKGROUND && foreground == nullptr) ||
        (command != COMMAND_FOREGROUND && background == nullptr))
        return LOAD_TRUNCATED;
    if (foreground != nullptr) t->foreground = big_long(foreground) & RGB_MASK;
    if (background != nullptr) t->background = big_long(background) & RGB_MASK;
    return draw(c, t, *character) ? LOAD_OK : canvas_failure(c);
}

load_result load_tundra(const uint8_t *data, size_t size, uint16_t columns, canvas *c) {
    if (!canvas_start(c, columns != 0 ? columns : (uint16_t)DEFAULT_TEXT_COLUMNS))
        return LOAD_BAD_WIDTH;
    if (size < HEADER_SIZE || memcmp(data, TUNDRA_ID, HEADER_SIZE) != 0) return LOAD_BAD_HEADER;
    if (!canvas_use_cell_colours(c)) return LOAD_NO_MEMORY;
    byte_reader r = {data + HEADER_SIZE, data + size};
    tundra_state t = {0, 0, START_FOREGROUND, START_BACKGROUND};
    while (remaining(&r) > 0) {
        uint8_t command = *take(&r, 1);
        load_result step = LOAD_OK;
        if (command == COMMAND_POSITION)
            step = move_cursor(&r, &t);
        else if (command == COMMAND_FOREGROUND || command == COMMAND_BACKGROUND ||
                 command == COMMAND_BOTH)
            step = draw_coloured(&r, command, c, &t);
        else if (!draw(c, &t, command))
            step = canvas_failure(c);
        if (step != LOAD_OK) return step;
    }
    return LOAD_OK;
}
