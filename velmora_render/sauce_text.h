// The SAUCE record's texts as PNG text chunks: title, author, group, date
// and comment lines, in UTF-8 from code page 437.
#pragma once

#include "pc/host/image/png_file.h"
#include "sauce.h"

enum {
    SAUCE_TEXTS_MAX = 5,
    UTF8_PER_CODE = 3,  // every code page 437 character is below U+10000
};

// The chunks (keywords Title, Author, Source, Creation Time, Comment) and
// the texts they point into; empty fields are left out.
struct sauce_texts {
    png_text_chunk chunks[SAUCE_TEXTS_MAX];
    int count;
    char title[SAUCE_TITLE_WIDTH * UTF8_PER_CODE + 1];
    char author[SAUCE_NAME_WIDTH * UTF8_PER_CODE + 1];
    char group[SAUCE_NAME_WIDTH * UTF8_PER_CODE + 1];
    char date[SAUCE_DATE_WIDTH * UTF8_PER_CODE + 1];
    char comment[SAUCE_COMMENTS_MAX * (SAUCE_COMMENT_WIDTH * UTF8_PER_CODE + 1)];
};

// Fills t from s; no chunks without a record.
void sauce_texts_of(const sauce_record *s, sauce_texts *t);
