// ANSI, plain text and PCBoard text into a canvas, read as art is written
// today: escape sequences end at their final byte (ECMA-48), LF and CR move
// the cursor as a terminal does, 24-bit colour sequences give cells their
// own colours, and PCBoard's at-sign codes count only in PCBoard text.
#include <stdint.h>
#include <string.h>

#include "format_loaders.h"
#include "textart/ansi_colours.h"

enum {
    TAB = 9,
    LF = 10,
    CR = 13,
    END_OF_FILE = 0x1A,  // DOS's end of a text file: reading stops
    ESC = 0x1B,
    CSI_INTRODUCER = '[',
    // ECMA-48's byte classes inside a control sequence.
    PARAMETER_FIRST = 0x30,
    PARAMETER_LAST = 0x3F,
    INTERMEDIATE_FIRST = 0x20,
    INTERMEDIATE_LAST = 0x2F,
    FINAL_FIRST = 0x40,
    FINAL_LAST = 0x7E,
    PRIVATE_MARKER_FIRST = '<',  // "<", "=", ">", "?": a private sequence
    PARAMETERS_MAX = 16,         // fields kept; further ones are read past
    PARAMETER_VALUE_MAX = 65535,
    TAB_STOP = 8,
    START_ATTRIBUTE = 0x07,
    BOLD_BIT = 0x08,
    BLINK_BIT = 0x80,
    // PCBoard: "@X" and two hexadecimal digits (background, foreground).
    AT_SIGN = '@',
    AT_COLOUR_LENGTH = 4,
};

static const char AT_CLEAR_SCREEN[] = "@CLS@";

// What tells the three kinds of text apart.
struct text_rules {
    bool tabs_by_position;  // a tab after other characters on its line is the glyph
    bool at_codes;          // PCBoard's "@X" colours and "@CLS@"
};

// The reader's state for one load: the cursor (0-based), the rendition and
// the 24-bit colours (CELL_OWN_COLOUR with 0xRRGGBB, 0 for the attribute's).
struct text_reader {
    canvas *c;
    text_rules rules;
    uint32_t line, saved_line;
    uint16_t column, saved_column;
    bool line_blank;  // nothing but blanks placed since the cursor came to column 0
    uint8_t foreground, background;
    bool bold, blink;
    uint32_t own_foreground, own_background;
};

// A control sequence as read: its parameter fields (an empty field is 0),
// whether it is private or has intermediate bytes, and its final byte.
struct control_sequence {
    uint16_t fields[PARAMETERS_MAX];
    int count;
    bool plain;     // neither private nor with intermediate bytes
    bool complete;  // ended by a final byte
    uint8_t final;
};

// ---- The cursor ---------------------------------------------------------------------

// A line end: column 0 of the next line.
static void next_line(text_reader *r) {
    r->line++;
    r->column = 0;
    r->line_blank = true;
}

// The attribute a character gets: background, bold as the foreground's
// bright bit, blink as bit 7.
static uint8_t attribute_of(const text_reader *r) {
    uint8_t foreground = (uint8_t)(r->foreground | (r->bold ? BOLD_BIT : 0));
    return (uint8_t)(r->background << 4 | foreground | (r->blink ? BLINK_BIT : 0));
}

// Stores the character at the cursor and moves one column on, to the next
// line after the last column (the line end that follows makes a blank line,
// as on a terminal of that width).
static void place(text_reader *r, uint8_t character) {
    canvas *c = r->c;
    if (!canvas_put(c, r->line, r->column, character, attribute_of(r))) return;
    if (c->cell_colours != nullptr) {
        uint32_t *colours = c->cell_colours + 2 * ((size_t)r->line * c->columns + r->column);
        colours[0] = r->own_foreground;
        colours[1] = r->own_background;
    }
    if (character != ' ') r->line_blank = false;
    if (++r->column == c->columns) next_line(r);
}

// A tab as whitespace: to the next multiple of 8, wrapping as a character does.
static void tab_over(text_reader *r) {
    uint32_t stop = (r->column / TAB_STOP + 1) * TAB_STOP;
    if (stop >= r->c->columns)
        next_line(r);
    else
        r->column = (uint16_t)stop;
}

// A tab is whitespace in plain text, and in ANSI where only blanks stand
// before it on its line (indentation); after drawn characters it is the
// glyph 09h, as drawing programs save it.
static void take_tab(text_reader *r) {
    if (r->rules.tabs_by_position && !r->line_blank)
        place(r, TAB);
    else
        tab_over(r);
}

// ---- Control sequences ---------------------------------------------------------------

// A byte of the class first..last.
static bool in_range(uint8_t b, uint8_t first, uint8_t last) { return b >= first && b <= last; }

// Reads "ESC [", parameter bytes, intermediate bytes and a final byte from
// p; returns the bytes read. A byte outside those classes (or the end)
// before the final byte leaves the sequence incomplete, read up to that byte.
static size_t read_sequence(const uint8_t *p, const uint8_t *end, control_sequence *s) {
    const uint8_t *q = p + 2;
    s->count = 0;
    s->plain = true;
    s->complete = false;
    uint32_t value = 0;
    bool in_field = false;
    for (; q < end && in_range(*q, PARAMETER_FIRST, PARAMETER_LAST); q++) {
        if (*q >= '0' && *q <= '9') {
            value = value * 10 + (uint32_t)(*q - '0');
            if (value > PARAMETER_VALUE_MAX) value = PARAMETER_VALUE_MAX;
            in_field = true;
        } else if (*q == ';') {
            if (s->count < PARAMETERS_MAX) s->fields[s->count++] = (uint16_t)value;
            value = 0;
            in_field = true;
        } else if (*q >= PRIVATE_MARKER_FIRST) {
            s->plain = false;
        }
    }
    if (in_field && s->count < PARAMETERS_MAX) s->fields[s->count++] = (uint16_t)value;
    for (; q < end && in_range(*q, INTERMEDIATE_FIRST, INTERMEDIATE_LAST); q++)
        s->plain = false;
    if (q == end || !in_range(*q, FINAL_FIRST, FINAL_LAST)) return (size_t)(q - p);
    s->final = *q;
    s->complete = true;
    return (size_t)(q + 1 - p);
}

// Field i, or fallback when it is absent or 0 (ECMA-48's default).
static uint16_t field_or(const control_sequence *s, int i, uint16_t fallback) {
    return i < s->count && s->fields[i] != 0 ? s->fields[i] : fallback;
}

// H and f: line;column, 1-based, each 1 when absent (a line alone keeps
// column 1). The column is held to the width, the line has no limit but
// the canvas's.
static void position_cursor(text_reader *r, const control_sequence *s) {
    r->line = field_or(s, 0, 1) - 1u;
    uint16_t column = (uint16_t)(field_or(s, 1, 1) - 1);
    r->column = column < r->c->columns ? column : (uint16_t)(r->c->columns - 1);
    if (r->column == 0) r->line_blank = true;
}

// A, B, C, D by n (1 when absent), held to line 0, the canvas's last line
// and columns 0..width-1.
static void move_cursor(text_reader *r, const control_sequence *s) {
    uint16_t n = field_or(s, 0, 1);
    uint16_t last = (uint16_t)(r->c->columns - 1);
    switch (s->final) {
    case 'A': r->line = r->line > n ? r->line - n : 0; break;
    case 'B':
        r->line = r->line + n < CANVAS_MAX_LINES ? r->line + n : (uint32_t)CANVAS_MAX_LINES;
        break;
    case 'C': r->column = n < last - r->column ? (uint16_t)(r->column + n) : last; break;
    default: r->column = r->column > n ? (uint16_t)(r->column - n) : 0; break;
    }
}

// A colour channel held to 255, and three of them as 0xRRGGBB.
static uint8_t channel(uint16_t v) { return (uint8_t)(v > 255 ? 255 : v); }
static uint32_t rgb_of(uint16_t red, uint16_t green, uint16_t blue) {
    return (uint32_t)(channel(red) << 16 | channel(green) << 8 | channel(blue));
}

// Colours 16..255 of the 256-colour set: a 6x6x6 cube, then 24 greys.
static uint32_t indexed_colour(uint16_t n) {
    static const uint8_t cube[6] = {0, 95, 135, 175, 215, 255};
    if (n < 232) {
        n = (uint16_t)(n - 16);
        return (uint32_t)(cube[n / 36] << 16 | cube[n / 6 % 6] << 8 | cube[n % 6]);
    }
    uint32_t grey = 8 + 10 * (uint32_t)(n < 256 ? n - 232 : 23);
    return grey << 16 | grey << 8 | grey;
}

// Cells from here on keep their own colours: the canvas gains them once.
static void use_own_colour(text_reader *r, uint32_t *slot, uint32_t rgb) {
    if (r->c->cell_colours == nullptr && !canvas_use_cell_colours(r->c)) return;
    r->c->true_colour = true;
    *slot = CELL_OWN_COLOUR | rgb;
}

// "38;5;N", "38;2;R;G;B" and the same with 48: an extended colour from
// field i on; returns the fields it used after i. N below 16 is a text
// colour (8..15 the bright ones), others a 24-bit colour of the 256-colour
// set; a form not known takes the rest of the sequence.
static int extended_colour(text_reader *r, const control_sequence *s, int i) {
    bool foreground = s->fields[i] == 38;
    uint32_t *slot = foreground ? &r->own_foreground : &r->own_background;
    if (i + 2 < s->count && s->fields[i + 1] == 5) {
        uint16_t n = s->fields[i + 2];
        if (n < 16) {
            uint8_t pc = (uint8_t)(ANSI_PC_COLOUR[n & 7] | (n & 8));
            if (foreground)
                r->foreground = pc;
            else
                r->background = pc;
            *slot = 0;
        } else {
            use_own_colour(r, slot, indexed_colour(n));
        }
        return 2;
    }
    if (i + 4 < s->count && s->fields[i + 1] == 2) {
        use_own_colour(r, slot, rgb_of(s->fields[i + 2], s->fields[i + 3], s->fields[i + 4]));
        return 4;
    }
    return s->count - 1 - i;
}

// One SGR field. 4 (underline) and the others not named change nothing.
static void apply_rendition(text_reader *r, uint16_t v) {
    if (v == 0) {
        r->foreground = START_ATTRIBUTE, r->background = 0, r->bold = r->blink = false;
        r->own_foreground = r->own_background = 0;
    } else if (v == 1) {
        r->bold = true;
    } else if (v == 5) {
        r->blink = true;
    } else if (v == 7) {
        uint8_t foreground = r->foreground;
        uint32_t own = r->own_foreground;
        r->foreground = r->background, r->background = foreground;
        r->own_foreground = r->own_background, r->own_background = own;
    } else if (v == 8) {
        r->foreground = r->background, r->own_foreground = r->own_background;
    } else if (v == 22) {
        r->bold = false;
    } else if (v == 25) {
        r->blink = false;
    } else if ((v >= 30 && v <= 37) || v == 39) {
        r->foreground = v == 39 ? (uint8_t)START_ATTRIBUTE : ANSI_PC_COLOUR[v - 30];
        r->own_foreground = 0;
    } else if ((v >= 40 && v <= 47) || v == 49) {
        r->background = v == 49 ? (uint8_t)0 : ANSI_PC_COLOUR[v - 40];
        r->own_background = 0;
    }
}

// m: each field in turn; none is 0.
static void set_rendition(text_reader *r, const control_sequence *s) {
    if (s->count == 0) apply_rendition(r, 0);
    for (int i = 0; i < s->count; i++) {
        uint16_t v = s->fields[i];
        if (v == 38 || v == 48)
            i += extended_colour(r, s, i);
        else
            apply_rendition(r, v);
    }
}

// t: "0;R;G;B" a 24-bit background, "1;R;G;B" a 24-bit foreground.
static void set_own_colour(text_reader *r, const control_sequence *s) {
    if (s->count != 4 || s->fields[0] > 1) return;
    uint32_t rgb = rgb_of(s->fields[1], s->fields[2], s->fields[3]);
    use_own_colour(r, s->fields[0] == 1 ? &r->own_foreground : &r->own_background, rgb);
}

// Carries out the sequences art uses; any other is read past.
// J only homes the cursor: an animation's frames are drawn over each other,
// so one that clears at its end shows its last frame.
static void carry_out(text_reader *r, const control_sequence *s) {
    if (!s->plain) return;
    switch (s->final) {
    case 'H':
    case 'f': position_cursor(r, s); break;
    case 'A':
    case 'B':
    case 'C':
    case 'D': move_cursor(r, s); break;
    case 'J': r->line = 0, r->column = 0, r->line_blank = true; break;
    case 's': r->saved_line = r->line, r->saved_column = r->column; break;
    case 'u': r->line = r->saved_line, r->column = r->saved_column; break;
    case 'm': set_rendition(r, s); break;
    case 't': set_own_colour(r, s); break;
    default: break;
    }
}

// ---- PCBoard's at-sign codes ------------------------------------------------------------

// A hexadecimal digit's value, -1 for any other byte.
static int hex_value(uint8_t b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

// "@CLS@" clears the screen: the picture so far is wiped, the cursor homed.
static void clear_screen(text_reader *r) {
    canvas *c = r->c;
    size_t cells = (size_t)c->lines * c->columns;
    if (c->cells != nullptr) memset(c->cells, 0, cells * CANVAS_CELL_BYTES);
    if (c->cell_colours != nullptr) memset(c->cell_colours, 0, cells * 2 * sizeof(uint32_t));
    c->lines = 0;
    r->line = 0, r->column = 0, r->line_blank = true;
}

// An at-sign code at p: "@X" with two hexadecimal digits sets the colours,
// "@CLS@" clears; returns the bytes taken, 0 when p starts neither (the
// at sign is then text, as PCBoard shows other codes here).
static size_t at_code(text_reader *r, const uint8_t *p, const uint8_t *end) {
    size_t left = (size_t)(end - p);
    if (left >= AT_COLOUR_LENGTH && (p[1] == 'X' || p[1] == 'x')) {
        int background = hex_value(p[2]), foreground = hex_value(p[3]);
        if (background < 0 || foreground < 0) return 0;
        r->background = (uint8_t)(background & 7), r->blink = background > 7;
        r->foreground = (uint8_t)(foreground & 7), r->bold = foreground > 7;
        r->own_foreground = r->own_background = 0;
        return AT_COLOUR_LENGTH;
    }
    size_t clear = sizeof AT_CLEAR_SCREEN - 1;
    if (left >= clear && memcmp(p, AT_CLEAR_SCREEN, clear) == 0) {
        clear_screen(r);
        return clear;
    }
    return 0;
}

// ---- The loop ------------------------------------------------------------------------

static const text_rules RULES_OF[] = {
    {true, false},   // FORMAT_ANSI
    {false, false},  // FORMAT_PLAIN
    {false, true},   // FORMAT_PCBOARD
};
static_assert(FORMAT_ANSI == 0 && FORMAT_PLAIN == 1 && FORMAT_PCBOARD == 2,
              "the text rules are indexed by the text formats");

// A control sequence at p, carried out when complete; an incomplete one is
// dropped up to the byte that broke it.
static size_t take_sequence(text_reader *r, const uint8_t *p, const uint8_t *end) {
    control_sequence s;
    size_t taken = read_sequence(p, end, &s);
    if (s.complete) carry_out(r, &s);
    return taken;
}

// The byte (or code) at p; returns the bytes it took. LF starts a new line,
// CR returns to column 0 (so CR LF is one line end); ESC not followed by
// "[" and an at sign outside PCBoard's codes are characters.
static size_t take_byte(text_reader *r, const uint8_t *p, const uint8_t *end) {
    switch (*p) {
    case LF: next_line(r); return 1;
    case CR: r->column = 0, r->line_blank = true; return 1;
    case TAB: take_tab(r); return 1;
    case ESC:
        if (end - p > 1 && p[1] == CSI_INTRODUCER) return take_sequence(r, p, end);
        break;
    case AT_SIGN:
        if (r->rules.at_codes) {
            size_t taken = at_code(r, p, end);
            if (taken != 0) return taken;
        }
        break;
    default: break;
    }
    place(r, *p);
    return 1;
}

load_result load_text_art(const uint8_t *data, size_t size, art_format format, uint16_t columns,
                          canvas *c) {
    if (!canvas_start(c, columns)) return LOAD_BAD_WIDTH;
    text_reader r = {};
    r.c = c;
    r.rules = RULES_OF[format];
    r.line_blank = true;
    r.foreground = START_ATTRIBUTE;
    const uint8_t *p = data, *end = data + size;
    while (p < end && *p != END_OF_FILE && !c->too_large && !c->out_of_memory)
        p += take_byte(&r, p, end);
    if (c->too_large || c->out_of_memory) return canvas_failure(c);
    return LOAD_OK;
}
