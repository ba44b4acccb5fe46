// Reading the SAUCE record and comment block from the end of a file's bytes.
#include "sauce.h"

#include <string.h>

enum {
    EOF_CHARACTER = 0x1A,
};

static uint16_t word_at(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

static uint32_t long_at(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A character field: up to its first zero byte, trailing blanks dropped
// (fields are blank-padded; some writers end them with a zero instead).
static void copy_text(char *out, const uint8_t *field, size_t width) {
    size_t length = 0;
    while (length < width && field[length] != 0)
        length++;
    while (length > 0 && field[length - 1] == ' ')
        length--;
    memcpy(out, field, length);
    out[length] = '\0';
}

static void read_fields(const uint8_t *r, sauce_record *s) {
    copy_text(s->version, r + SAUCE_VERSION_OFFSET, SAUCE_VERSION_SIZE);
    copy_text(s->title, r + SAUCE_TITLE_OFFSET, SAUCE_TITLE_WIDTH);
    copy_text(s->author, r + SAUCE_AUTHOR_OFFSET, SAUCE_NAME_WIDTH);
    copy_text(s->group, r + SAUCE_GROUP_OFFSET, SAUCE_NAME_WIDTH);
    copy_text(s->date, r + SAUCE_DATE_OFFSET, SAUCE_DATE_WIDTH);
    s->file_size = long_at(r + SAUCE_FILE_SIZE_OFFSET);
    s->data_type = r[SAUCE_DATA_TYPE_OFFSET];
    s->file_type = r[SAUCE_FILE_TYPE_OFFSET];
    for (int i = 0; i < 4; i++)
        s->tinfo[i] = word_at(r + SAUCE_TINFO_OFFSET + 2 * i);
    s->comment_lines = r[SAUCE_COMMENTS_OFFSET];
    s->flags = r[SAUCE_FLAGS_OFFSET];
    copy_text(s->font_name, r + SAUCE_FONT_NAME_OFFSET, SAUCE_FONT_NAME_WIDTH);
}

// The comment block ends where the record starts; it is taken only when
// its identifier stands where the line count puts it.
static size_t read_comments(const uint8_t *data, size_t record_start, sauce_record *s) {
    size_t block = SAUCE_COMMENT_ID_SIZE + (size_t)s->comment_lines * SAUCE_COMMENT_WIDTH;
    if (s->comment_lines == 0 || block > record_start) return record_start;
    const uint8_t *start = data + record_start - block;
    if (memcmp(start, SAUCE_COMMENT_ID, SAUCE_COMMENT_ID_SIZE) != 0) return record_start;
    for (int i = 0; i < s->comment_lines; i++)
        copy_text(s->comments[i], start + SAUCE_COMMENT_ID_SIZE + i * SAUCE_COMMENT_WIDTH,
                  SAUCE_COMMENT_WIDTH);
    s->comment_count = s->comment_lines;
    return record_start - block;
}

void sauce_read(const uint8_t *data, size_t size, sauce_record *s) {
    memset(s, 0, sizeof *s);
    s->art_size = size;
    if (size < SAUCE_RECORD_SIZE) return;
    size_t record_start = size - SAUCE_RECORD_SIZE;
    if (memcmp(data + record_start, SAUCE_ID, SAUCE_ID_SIZE) != 0) return;
    s->present = true;
    read_fields(data + record_start, s);
    size_t art_end = read_comments(data, record_start, s);
    if (art_end > 0 && data[art_end - 1] == EOF_CHARACTER) art_end--;
    s->art_size = art_end;
}

bool sauce_ice(const sauce_record *s) { return (s->flags & SAUCE_FLAG_ICE) != 0; }

sauce_spacing sauce_letter_spacing(const sauce_record *s) {
    return (sauce_spacing)(s->flags >> SAUCE_SPACING_SHIFT & SAUCE_TWO_BITS);
}

sauce_aspect sauce_aspect_ratio(const sauce_record *s) {
    return (sauce_aspect)(s->flags >> SAUCE_ASPECT_SHIFT & SAUCE_TWO_BITS);
}

bool sauce_describes_drawing(const sauce_record *s) {
    if (!s->present) return false;
    if (s->data_type == SAUCE_BINARY_TEXT) return true;
    if (s->data_type != SAUCE_CHARACTER) return false;
    return s->file_type != SAUCE_RIP && s->file_type != SAUCE_HTML && s->file_type != SAUCE_SOURCE;
}

uint16_t sauce_columns(const sauce_record *s) {
    if (!sauce_describes_drawing(s)) return 0;
    if (s->data_type == SAUCE_BINARY_TEXT && s->file_type != 0) return (uint16_t)(2 * s->file_type);
    return s->tinfo[0];
}
