// SAUCE texts for PNG: each field converted from code page 437, the date
// CCYYMMDD written as CCYY-MM-DD, the comment lines joined by line feeds.
#include "sauce_text.h"

#include <string.h>

#include "pc/host/image/code_pages.h"

// The code page 437 text in UTF-8 at out (room for UTF8_PER_CODE bytes a
// character and the zero); returns the end.
static char *utf8_of(const char *cp437, char *out) {
    for (const uint8_t *p = (const uint8_t *)cp437; *p != '\0'; p++)
        out += utf8_put(CP437_UNICODE[*p], out);
    *out = '\0';
    return out;
}

// Eight digits of a valid month and day as CCYY-MM-DD; any other date as it
// stands.
static void date_text(const char *date, char *out) {
    bool digits =
        strlen(date) == SAUCE_DATE_WIDTH && strspn(date, "0123456789") == SAUCE_DATE_WIDTH;
    int month = digits ? (date[4] - '0') * 10 + date[5] - '0' : 0;
    int day = digits ? (date[6] - '0') * 10 + date[7] - '0' : 0;
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        utf8_of(date, out);
        return;
    }
    memcpy(out, date, 4);
    out[4] = '-', memcpy(out + 5, date + 4, 2);
    out[7] = '-', memcpy(out + 8, date + 6, 2);
    out[10] = '\0';
}

static void add_chunk(sauce_texts *t, const char *keyword, const char *text) {
    if (text[0] != '\0') t->chunks[t->count++] = png_text_chunk{keyword, text};
}

void sauce_texts_of(const sauce_record *s, sauce_texts *t) {
    t->count = 0;
    if (!s->present) return;
    utf8_of(s->title, t->title);
    utf8_of(s->author, t->author);
    utf8_of(s->group, t->group);
    date_text(s->date, t->date);
    char *end = t->comment;
    *end = '\0';
    int last = s->comment_count;  // trailing empty lines are left out
    while (last > 0 && s->comments[last - 1][0] == '\0')
        last--;
    for (int i = 0; i < last; i++) {
        if (i > 0) *end++ = '\n';
        end = utf8_of(s->comments[i], end);
    }
    add_chunk(t, "Title", t->title);
    add_chunk(t, "Author", t->author);
    add_chunk(t, "Source", t->group);
    add_chunk(t, "Creation Time", t->date);
    add_chunk(t, "Comment", t->comment);
}
