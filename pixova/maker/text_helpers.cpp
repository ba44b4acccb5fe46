// Text helpers and option words.
#include "text_helpers.h"

#include "container.h"
#include "pc/libc.h"
#include "pc/pc.h"
#include "pixova.h"

enum { MAX_MODE_NUMBER = 5 };

static const char *const option_keywords[] = {"/MODE=",  "/STOPKEY=", "/CYCLE=",  "/AUTOSCALE",
                                              "/DELAY=", "/FADEIN",   "/FADEOUT", "/DISSOLVE"};

// The flag options of a picture: the keyword and the record field it sets.
static const struct {
    const char *keyword;
    uint16_t picture_record::*field;
} picture_flags[] = {
    {"/AUTOSCALE", &picture_record::autoscale},
    {"/FADEIN", &picture_record::fadein},
    {"/FADEOUT", &picture_record::fadeout},
    {"/DISSOLVE", &picture_record::dissolve},
};

char *upper_copy(char *out, const char *text) {
    int i = 0;
    for (; text[i] && i < TEXT_SIZE - 1; i++) {
        char c = text[i];
        out[i] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    out[i] = 0;
    return out;
}

// The last part begins after the last "\" or "/", or after a drive colon.
char *upper_file_name(char *out, const char *name) {
    char upper[TEXT_SIZE];
    upper_copy(upper, name);
    if (file_names_keep_case()) {
        size_t last = 0;
        for (size_t i = 0; upper[i]; i++)
            if (upper[i] == '\\' || upper[i] == '/' || (i == 1 && upper[i] == ':')) last = i + 1;
        memcpy(upper, name, last);
    }
    return strcpy(out, upper);
}

bool same_file_name(const char *a, const char *b) {
    for (; *a && toupper((unsigned char)*a) == toupper((unsigned char)*b); a++, b++) {}
    return toupper((unsigned char)*a) == toupper((unsigned char)*b);
}

char *substring(char *out, const char *text, int start, int length) {
    int size = (int)strlen(text);
    int i = 0;
    if (start >= 1) {
        for (; i < length && start - 1 + i < size && i < TEXT_SIZE - 1; i++)
            out[i] = text[start - 1 + i];
    }
    out[i] = 0;
    return out;
}

// No dot: append. Several dots or force: append after a lone "..", else
// replace from the last dot on. Exactly one dot without force: keep.
char *apply_default_extension(char *name, const char *extension, int force) {
    char *first = strchr(name, '.');
    char *last = strrchr(name, '.');
    if (!first) {
        strcat(name, extension);
    } else if (first != last || force) {
        if (last == first + 1)
            strcat(name, extension);
        else
            strcpy(last, extension);
    }
    return name;
}

bool option_is(const char *word, const char *keyword) {
    return strncmp(word, keyword, strlen(keyword)) == 0;
}

// Leading white space, an optional sign, digits up to the first other
// character; no digits give 0. Only the low 16 bits are kept.
int16_t option_value(const char *word, const char *keyword) {
    const char *p = word + strlen(keyword);
    while (isspace((unsigned char)*p))
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        value = (uint16_t)(value * 10 + (*p - '0'));
    return (int16_t)(negative ? (uint16_t)(0u - value) : value);
}

int16_t mode_option_value(const char *word) {
    int16_t mode = option_value(word, "/MODE=");
    return mode <= 0 ? (int16_t)0 : mode > MAX_MODE_NUMBER ? (int16_t)MAX_MODE_NUMBER : mode;
}

// Every picture option is its own keyword: none is a prefix of another.
int apply_picture_option(picture_record *record, const char *word) {
    if (option_is(word, "/MODE=")) {
        record->mode = mode_option_value(word);
        return OPTION_APPLIED;
    }
    if (option_is(word, "/DELAY=")) {
        int16_t seconds = option_value(word, "/DELAY=");
        if (seconds < 0) return OPTION_BAD_VALUE;
        record->delay = seconds;
        return OPTION_APPLIED;
    }
    for (const auto &flag : picture_flags) {
        if (!option_is(word, flag.keyword)) continue;
        record->*flag.field = 1;
        return OPTION_APPLIED;
    }
    return OPTION_UNKNOWN;
}

bool is_option_word(const char *word) {
    if (word[0] != '/') return false;
    char upper[TEXT_SIZE];
    upper_copy(upper, word);
    for (const char *keyword : option_keywords)
        if (option_is(upper, keyword)) return true;
    return !argument_names_path(word);
}

void refuse_long_name(const char *what, int limit, const char *name) {
    static char message[TEXT_SIZE];
    snprintf(message, sizeof message, "%s longer than %d characters: %s", what, limit, name);
    fatal_error(message);
}

void set_picture_name(int index, const char *typed) {
    char file[TEXT_SIZE];
    if (strlen(typed) >= NAME_SIZE) refuse_long_name("Picture name", NAME_SIZE - 1, typed);
    strcpy(file, typed);
    apply_default_extension(file, ".GIF", NO_FORCE);
    if (strlen(file) >= NAME_SIZE) refuse_long_name("Picture name", NAME_SIZE - 1, file);
    // Where names keep their case, a name that the rule changed in case only
    // is read and shown as typed (a.b.gif, not a.b.GIF): one DOS name.
    strcpy(picture_files[index],
           file_names_keep_case() && same_file_name(file, typed) ? typed : file);
    memset(picture_table[index].name, 0, NAME_SIZE);  // unused name bytes are zero in files
    strcpy(picture_table[index].name, upper_copy(file, file));
}

const char *shown_picture_name(int index) {
    return file_names_keep_case() ? picture_files[index] : picture_table[index].name;
}
