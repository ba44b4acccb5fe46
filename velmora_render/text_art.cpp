// ANSI, plain text and PCBoard text into a canvas, read as art is written
// today: the text-art core's art modes read the bytes (escape sequences end
// at their final byte, LF and CR move the cursor as a terminal does, tabs
// by the mode); here the sequences are carried out, 24-bit colour sequences
// give cells their own colours, and PCBoard's at-sign codes count only in
// PCBoard text. A clear or a return to the top left that is followed by
// more drawing begins a new screen of an animation: the screen before is
// passed on as a frame, and a clear wipes it.
#include <stdint.h>
#include <string.h>

#include "format_loaders.h"
#include "textart/ansi_colours.h"
#include "textart/text_core.h"

enum {
    START_ATTRIBUTE = 0x07,
    BOLD_BIT = 0x08,
    BLINK_BIT = 0x80,
    // PCBoard: "@X" and two hexadecimal digits (background, foreground).
    AT_COLOUR_LENGTH = 4,
};

static const char AT_CLEAR_SCREEN[] = "@CLS@";

// The reader's state for one load: the core (cursor, cells, sequence), the
// rendition and the 24-bit colours (CELL_OWN_COLOUR with 0xRRGGBB, 0 for
// the attribute's).
struct text_reader {
    text_core core;
    canvas *c;
    bool at_codes;  // PCBoard's "@X" colours and "@CLS@"
    uint8_t foreground, background;
    bool bold, blink;
    uint32_t own_foreground, own_background;
    art_frames *frames;  // null: no frames kept
    size_t offset;       // of the byte being read
    bool screen_ends;    // the next character drawn begins a new screen
    bool clear_due;      // ... on a cleared canvas
    size_t screen_end;   // just past the sequence that ended the screen
};

// ---- The cells ---------------------------------------------------------------------

// The screen drawn so far as a frame, when there is one (a clear or a
// return home before any drawing begins no screen).
static void end_screen(text_reader *r) {
    if (r->frames != nullptr && r->c->lines > 0) art_frames_add(r->frames, r->c, r->screen_end);
}

// The sequence just read ends the screen (its first such sequence counts).
static void mark_screen_end(text_reader *r) {
    if (!r->screen_ends) r->screen_end = r->offset + 1;
    r->screen_ends = true;
}

// Wipes the picture so far; the cursor is homed.
static void wipe_canvas(text_reader *r) {
    canvas *c = r->c;
    size_t cells = (size_t)c->lines * c->columns;
    if (c->cells != nullptr) memset(c->cells, 0, cells * CANVAS_CELL_BYTES);
    if (c->cell_colours != nullptr) memset(c->cell_colours, 0, cells * 2 * sizeof(uint32_t));
    c->lines = 0;
}

// A new screen begins with its first character: a clear or a return home
// at the end of a piece leaves its last screen in the picture.
static void begin_screen_if_due(text_reader *r) {
    if (!r->screen_ends) return;
    end_screen(r);
    if (r->clear_due) wipe_canvas(r);
    r->screen_ends = r->clear_due = false;
}

// The core's attribute from the rendition: background, bold as the
// foreground's bright bit, blink as bit 7.
static void refresh_attribute(text_reader *r) {
    uint8_t foreground = (uint8_t)(r->foreground | (r->bold ? BOLD_BIT : 0));
    r->core.attribute = (uint8_t)(r->background << 4 | foreground | (r->blink ? BLINK_BIT : 0));
}

// Stores the character at the core's cursor, with its own colours when the
// canvas keeps them; false when the canvas cannot grow to the line.
static bool store_in_canvas(text_core *t, uint8_t character) {
    text_reader *r = (text_reader *)t->owner;
    begin_screen_if_due(r);
    canvas *c = r->c;
    uint32_t line = (uint32_t)t->line - 1;
    uint16_t column = (uint16_t)(t->column - 1);
    if (line < c->lines && column < c->columns) {  // the canvas holds the line already
        uint8_t *cell = c->cells + ((size_t)line * c->columns + column) * CANVAS_CELL_BYTES;
        cell[0] = character;
        cell[1] = t->attribute;
    } else if (!canvas_put(c, line, column, character, t->attribute)) {
        return false;
    }
    if (c->cell_colours != nullptr) {
        uint32_t *colours = c->cell_colours + 2 * ((size_t)line * c->columns + column);
        colours[0] = r->own_foreground;
        colours[1] = r->own_background;
    }
    return true;
}

// ---- Control sequences ---------------------------------------------------------------

// Field i, or fallback when it is absent or 0 (ECMA-48's default).
static uint16_t field_or(const text_sequence *s, int i, uint16_t fallback) {
    return i < s->count && s->fields[i] != 0 ? s->fields[i] : fallback;
}

// H and f: line;column, 1-based, each 1 when absent (a line alone keeps
// column 1). A column past the width is kept: what is drawn there is cut
// off (a piece read narrower than it was drawn). The line has no limit but
// the canvas's.
static void position_cursor(text_reader *r, const text_sequence *s) {
    text_core *t = &r->core;
    t->line = field_or(s, 0, 1);
    uint16_t column = field_or(s, 1, 1);
    t->column = (int16_t)(column <= TEXT_COLUMN_MAX ? column : (uint16_t)TEXT_COLUMN_MAX);
    if (t->column == 1) t->line_blank = true;
    if (t->line == 1 && t->column == 1) mark_screen_end(r);
}

// A, B, C, D by n (1 when absent), held to line 1, the canvas's last line
// and column 1; a move forward past the last column goes to the start of
// the next line, as a line of blanks that long would.
static void move_cursor(text_core *t, const text_sequence *s) {
    int32_t n = field_or(s, 0, 1);
    switch (s->final) {
    case 'A': t->line = t->line - 1 > n ? t->line - n : 1; break;
    case 'B':
        t->line = t->line - 1 + n < CANVAS_MAX_LINES ? t->line + n : CANVAS_MAX_LINES + 1;
        break;
    case 'C':
        if (t->column + n > t->columns)
            text_next_line(t);
        else
            t->column = (int16_t)(t->column + n);
        break;
    default: t->column = (int16_t)(t->column - 1 > n ? t->column - n : 1); break;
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
static int extended_colour(text_reader *r, const text_sequence *s, int i) {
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
static void set_rendition(text_reader *r, const text_sequence *s) {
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
static void set_own_colour(text_reader *r, const text_sequence *s) {
    if (s->count != 4 || s->fields[0] > 1) return;
    uint32_t rgb = rgb_of(s->fields[1], s->fields[2], s->fields[3]);
    use_own_colour(r, s->fields[0] == 1 ? &r->own_foreground : &r->own_background, rgb);
}

// ESC[2J clears the screen and homes the cursor (the clear waits for the
// next character drawn); any other J only homes it.
static void erase_display(text_reader *r, const text_sequence *s) {
    r->core.line = 1, r->core.column = 1, r->core.line_blank = true;
    mark_screen_end(r);
    if (s->count == 1 && s->fields[0] == 2) r->clear_due = true;
}

// Carries out the sequences art uses; any other is read past.
static void carry_out(text_reader *r, const text_sequence *s) {
    if (!s->plain) return;
    switch (s->final) {
    case 'H':
    case 'f': position_cursor(r, s); break;
    case 'A':
    case 'B':
    case 'C':
    case 'D': move_cursor(&r->core, s); break;
    case 'J': erase_display(r, s); break;
    case 's': text_save_position(&r->core); break;
    case 'u': text_restore_position(&r->core); break;
    case 'm':
        set_rendition(r, s);
        refresh_attribute(r);
        break;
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

// "@CLS@" clears the screen at once: the picture so far is wiped (it ends
// a screen, or joins the end of one that nothing was drawn after), the
// cursor homed.
static void clear_screen(text_reader *r) {
    if (!r->screen_ends) r->screen_end = r->offset + sizeof AT_CLEAR_SCREEN - 1;
    end_screen(r);
    r->screen_ends = r->clear_due = false;
    wipe_canvas(r);
    r->core.line = 1, r->core.column = 1, r->core.line_blank = true;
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
        refresh_attribute(r);
        return AT_COLOUR_LENGTH;
    }
    size_t clear = sizeof AT_CLEAR_SCREEN - 1;
    if (left >= clear && memcmp(p, AT_CLEAR_SCREEN, clear) == 0) {
        clear_screen(r);
        return clear;
    }
    return 0;
}

// ---- Line ends ---------------------------------------------------------------------

// Whether the line ends at p: LF, 1Ah or the end of the text, after any CRs.
static bool line_ends_at(const uint8_t *p, const uint8_t *end) {
    while (p < end && *p == TEXT_CR)
        p++;
    return p == end || *p == TEXT_LF || *p == TEXT_END_OF_FILE;
}

// A run of CRs: one before a line end returns to column 1 (CR LF). In ANSI
// art a CR elsewhere is the glyph 0Dh (a note), which drawing programs save
// as that byte; in plain text it returns to column 1. Returns the run's end.
static const uint8_t *take_carriage_returns(text_reader *r, const uint8_t *p, const uint8_t *end) {
    const uint8_t *run = p;
    while (run < end && *run == TEXT_CR)
        run++;
    if (r->core.mode != TEXT_ART_ANSI || line_ends_at(run, end)) {
        text_take_art(&r->core, TEXT_CR);
        return run;
    }
    for (; p < run; p++)
        text_place(&r->core, TEXT_CR);
    return run;
}

// A tab and the tabs and spaces after it: before a line end the tabs are
// left out (blanks that end a line show nothing, and a tab there must not
// wrap or become a glyph); elsewhere every byte is read. Returns the run's
// end.
static const uint8_t *take_blanks(text_reader *r, const uint8_t *p, const uint8_t *end) {
    const uint8_t *run = p;
    while (run < end && (*run == TEXT_TAB || *run == ' '))
        run++;
    bool trailing = line_ends_at(run, end);
    for (; p < run; p++)
        if (!trailing || *p != TEXT_TAB) text_take_art(&r->core, *p);
    return run;
}

// ---- The loop ------------------------------------------------------------------------

static const text_mode MODE_OF[] = {TEXT_ART_ANSI, TEXT_ART_PLAIN, TEXT_ART_PCBOARD};
static_assert(FORMAT_ANSI == 0 && FORMAT_PLAIN == 1 && FORMAT_PCBOARD == 2,
              "the text modes are indexed by the text formats");

// Every byte to the core, the sequences it completes carried out. Outside
// a sequence, CRs and tabs are read by their runs (above), and in
// PCBoard text an at sign is first tried as a code (an ESC before any of
// them is a glyph). 1Ah or the end of the text drops an ESC still waiting:
// a sequence cut short, not a glyph.
load_result load_text_art(const uint8_t *data, size_t size, art_format format, uint16_t columns,
                          canvas *c, art_frames *frames) {
    if (!canvas_start(c, columns)) return LOAD_BAD_WIDTH;
    text_reader r = {};
    r.c = c;
    r.frames = frames;
    r.at_codes = format == FORMAT_PCBOARD;
    r.foreground = START_ATTRIBUTE;
    text_start(&r.core, MODE_OF[format], (int16_t)c->columns, INT32_MAX, store_in_canvas, &r);
    const uint8_t *p = data, *end = data + size;
    while (p < end && *p != TEXT_END_OF_FILE && !c->too_large && !c->out_of_memory) {
        r.offset = (size_t)(p - data);
        bool outside = !text_in_sequence(&r.core);
        if (outside && (*p == TEXT_CR || *p == TEXT_TAB)) {
            text_end_escape(&r.core);
            p = *p == TEXT_CR ? take_carriage_returns(&r, p, end) : take_blanks(&r, p, end);
            continue;
        }
        if (outside && r.at_codes && *p == TEXT_AT_SIGN) {
            text_end_escape(&r.core);
            size_t taken = at_code(&r, p, end);
            p += taken;
            if (taken != 0) continue;
        }
        if (text_take_art(&r.core, *p++) == TEXT_CODE) carry_out(&r, &r.core.sequence);
    }
    if (c->too_large || c->out_of_memory) return canvas_failure(c);
    return LOAD_OK;
}
