// The text-art core: the cursor over cells and the byte reading of every
// mode, driven by the rules table.
#include "text_core.h"

enum {
    TAB_STOP_WIDTH = 8,
    CSI_INTRODUCER = '[',
    // ECMA-48's byte classes inside a control sequence.
    PARAMETER_FIRST = 0x30,
    PARAMETER_LAST = 0x3F,
    INTERMEDIATE_FIRST = 0x20,
    INTERMEDIATE_LAST = 0x2F,
    FINAL_FIRST = 0x40,
    FINAL_LAST = 0x7E,
    PRIVATE_MARKER_FIRST = '<',  // "<", "=", ">", "?": a private sequence
    PARAMETER_VALUE_MAX = 65535,
    FIELD_SEPARATOR = ';',
};

// Where the reading of a control sequence stands.
enum sequence_phase : uint8_t { PHASE_NONE, PHASE_ESCAPE, PHASE_PARAMETERS, PHASE_INTERMEDIATES };

enum tab_rule : uint8_t {
    TABS_AS_GLYPH,     // always the character 09h
    TABS_BY_POSITION,  // whitespace where only blanks stand before it on its line
    TABS_TO_STOP,      // whitespace to the next multiple of 8
};

// A mode's rules. For the viewer's collected codes: the byte that starts
// one, whether a start byte empties a code under way, whether CR and LF are
// added to one, and the length that ends it (0: a byte of the terminator
// set ends it); the art modes collect nothing. Then whether line numbers
// wrap as 16-bit ones, and what a tab is.
struct text_rules {
    uint8_t code_start;
    bool code_restarts;
    bool code_takes_line_ends;
    uint8_t code_length;
    bool lines_wrap_16;
    tab_rule tabs;
};

static const text_rules RULES[] = {
    {TEXT_ESC, true, false, 0, true, TABS_AS_GLYPH},      // viewer ANSI
    {TEXT_AT_SIGN, false, true, 4, true, TABS_AS_GLYPH},  // viewer plain
    {0, false, false, 0, false, TABS_BY_POSITION},        // art ANSI
    {0, false, false, 0, false, TABS_TO_STOP},            // art plain
    {0, false, false, 0, false, TABS_TO_STOP},            // art PCBoard
};
static_assert(sizeof RULES / sizeof RULES[0] == TEXT_MODES, "a row of rules per mode");

// The characters that end a collected escape sequence (0x0E and "@" among them).
static const char TERMINATORS[] = "\x0E@ABCDHJKfhlmpsu";

// ---- The cursor ---------------------------------------------------------------------

void text_start(text_core *t, text_mode mode, int16_t columns, int32_t last_line, text_store store,
                void *owner) {
    t->mode = mode;
    t->line = t->saved_line = 1;
    t->column = t->saved_column = 1;
    t->attribute = TEXT_START_ATTRIBUTE;
    t->line_blank = true;
    t->columns = columns;
    t->last_line = last_line;
    t->line_count = 0;
    t->store = store;
    t->owner = owner;
    t->code.active = false;
    t->code.length = 0;
    t->code.text[0] = '\0';
    t->sequence.phase = PHASE_NONE;
}

void text_next_line(text_core *t) {
    t->column = 1;
    t->line = RULES[t->mode].lines_wrap_16 ? (int16_t)(uint16_t)(t->line + 1) : t->line + 1;
    t->line_blank = true;
}

// A cursor past the last column (only the art modes put it there, by a
// position beyond the width) drops the character and moves on without
// wrapping, so what lies beyond a narrower width is cut off.
void text_place(text_core *t, uint8_t character) {
    if (t->column > t->columns) {
        if (t->column < TEXT_COLUMN_MAX) t->column++;
        return;
    }
    if (t->line >= 1 && t->line <= t->last_line && !t->store(t, character)) return;
    if (character != ' ') t->line_blank = false;
    if (++t->column > t->columns) text_next_line(t);
}

void text_count_line(text_core *t) {
    if (t->line > t->line_count && t->column > 1) t->line_count = t->line;
}

void text_save_position(text_core *t) {
    t->saved_line = t->line;
    t->saved_column = t->column;
}

void text_restore_position(text_core *t) {
    t->line = t->saved_line;
    t->column = t->saved_column;
}

// ---- Collected codes (the viewer's modes) ----------------------------------------------

// Every byte of a sequence is tested: a bit per character of the set.
static bool is_terminator(uint8_t b) {
    static uint8_t bits[32];
    static bool built;
    if (!built) {
        for (const char *c = TERMINATORS; *c; c++)
            bits[(uint8_t)*c >> 3] |= (uint8_t)(1 << (*c & 7));
        built = true;
    }
    return bits[b >> 3] & (1 << (b & 7));
}

static void append(text_code *code, uint8_t b) {
    if (code->length < TEXT_CODE_MAX) code->text[code->length++] = (char)b;
    code->text[code->length] = '\0';
}

// CR ends a line and LF is nothing, even inside a code; 1Ah stops. Other
// bytes are placed, or collected while a code is under way; the line count
// is looked at before a finished code is handed back.
text_step text_take_viewer(text_core *t, uint8_t b) {
    const text_rules *rules = &RULES[t->mode];
    text_code *code = &t->code;
    if (b == rules->code_start) {
        if (rules->code_restarts || !code->active) code->length = 0;
        code->active = true;
    }
    if (code->active && rules->code_takes_line_ends) append(code, b);
    if (b == TEXT_CR) {
        text_next_line(t);
        return TEXT_NEXT;
    }
    if (b == TEXT_LF) return TEXT_NEXT;
    if (b == TEXT_END_OF_FILE) return TEXT_STOPPED;
    if (!code->active)
        text_place(t, b);
    else if (!rules->code_takes_line_ends)
        append(code, b);
    text_count_line(t);
    if (!code->active) return TEXT_NEXT;
    bool ended = rules->code_length != 0 ? code->length >= rules->code_length : is_terminator(b);
    if (!ended) return TEXT_NEXT;
    code->active = false;
    return TEXT_CODE;
}

// ---- Control sequences read as they come (the art modes) --------------------------------

static bool in_range(uint8_t b, uint8_t first, uint8_t last) { return b >= first && b <= last; }

static void start_sequence(text_sequence *s) {
    s->phase = PHASE_PARAMETERS;
    s->count = 0;
    s->plain = true;
    s->in_field = false;
    s->value = 0;
}

// A parameter byte: a digit of the field, ";" between fields, a private
// marker; others of the class (":") change nothing. Fields past the kept
// ones are read past.
static void take_parameter(text_sequence *s, uint8_t b) {
    if (b >= '0' && b <= '9') {
        s->value = s->value * 10 + (uint32_t)(b - '0');
        if (s->value > PARAMETER_VALUE_MAX) s->value = PARAMETER_VALUE_MAX;
        s->in_field = true;
    } else if (b == FIELD_SEPARATOR) {
        if (s->count < TEXT_PARAMETERS_MAX) s->fields[s->count++] = (uint16_t)s->value;
        s->value = 0;
        s->in_field = true;
    } else if (b >= PRIVATE_MARKER_FIRST) {
        s->plain = false;
    }
}

static void end_parameters(text_sequence *s) {
    if (s->in_field && s->count < TEXT_PARAMETERS_MAX) s->fields[s->count++] = (uint16_t)s->value;
    s->phase = PHASE_INTERMEDIATES;
}

// A tab as the mode reads it: the glyph after drawn characters (by
// position), else a step to the next multiple of 8, wrapping as a
// character does.
static void take_tab(text_core *t) {
    if (RULES[t->mode].tabs == TABS_BY_POSITION && !t->line_blank) {
        text_place(t, TEXT_TAB);
        return;
    }
    int16_t stop = (int16_t)(((t->column - 1) / TAB_STOP_WIDTH + 1) * TAB_STOP_WIDTH);
    if (stop >= t->columns)
        text_next_line(t);
    else
        t->column = (int16_t)(stop + 1);
}

static text_step take_art(text_core *t, uint8_t b);

// A byte after the parameters: an intermediate byte, the final byte that
// completes the sequence, or a byte that drops it and is read as itself.
static text_step take_after_parameters(text_core *t, uint8_t b) {
    text_sequence *s = &t->sequence;
    if (in_range(b, INTERMEDIATE_FIRST, INTERMEDIATE_LAST)) {
        s->plain = false;
        return TEXT_NEXT;
    }
    s->phase = PHASE_NONE;
    if (!in_range(b, FINAL_FIRST, FINAL_LAST)) return take_art(t, b);
    s->final = b;
    return TEXT_CODE;
}

// ESC "[", parameter bytes, intermediate bytes and a final byte make a
// sequence; ESC before any other byte is a glyph. LF ends a line, CR
// returns to column 1 (so CR LF is one line end).
static text_step take_art(text_core *t, uint8_t b) {
    text_sequence *s = &t->sequence;
    switch (s->phase) {
    case PHASE_ESCAPE:
        if (b == CSI_INTRODUCER) {
            start_sequence(s);
            return TEXT_NEXT;
        }
        s->phase = PHASE_NONE;
        text_place(t, TEXT_ESC);
        return take_art(t, b);
    case PHASE_PARAMETERS:
        if (in_range(b, PARAMETER_FIRST, PARAMETER_LAST)) {
            take_parameter(s, b);
            return TEXT_NEXT;
        }
        end_parameters(s);
        return take_after_parameters(t, b);
    case PHASE_INTERMEDIATES: return take_after_parameters(t, b);
    default: break;
    }
    switch (b) {
    case TEXT_LF: text_next_line(t); break;
    case TEXT_CR:
        t->column = 1;
        t->line_blank = true;
        break;
    case TEXT_TAB: take_tab(t); break;
    case TEXT_ESC: s->phase = PHASE_ESCAPE; break;
    case TEXT_END_OF_FILE: return TEXT_STOPPED;
    default: text_place(t, b); break;
    }
    return TEXT_NEXT;
}

// Most bytes of art are characters outside any sequence: every byte past
// ESC is then placed at once.
text_step text_take_art(text_core *t, uint8_t b) {
    if (b > TEXT_ESC && t->sequence.phase == PHASE_NONE) {
        text_place(t, b);
        return TEXT_NEXT;
    }
    return take_art(t, b);
}

void text_end_escape(text_core *t) {
    if (t->sequence.phase != PHASE_ESCAPE) return;
    t->sequence.phase = PHASE_NONE;
    text_place(t, TEXT_ESC);
}

bool text_in_sequence(const text_core *t) {
    return t->sequence.phase == PHASE_PARAMETERS || t->sequence.phase == PHASE_INTERMEDIATES;
}
