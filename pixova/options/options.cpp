// The option words both roles read, and a produced program's command line.
#include "options.h"

#include "causes.h"
#include "container.h"
#include "pc/libc.h"
#include "pc/pc.h"
#include "pixova.h"

enum { MAX_MODE_NUMBER = 5, MAX_DELAY = 32767 };

#define MSG_OPTIONS_SHOW "Options:  /cycle=n /stopkey=k"
#define MSG_OPTIONS_ONE "Options:  [?] /mode=m /autoscale"
#define MSG_PRODUCED_BY "\nProduced by:\n"
#define MSG_ALSO_ONE "          /delay=seconds /fadein /fadeout /dissolve"
#define MSG_ALSO_SHOW                                                                              \
    "          /mode=m /autoscale /delay=seconds /fadein /fadeout /dissolve (first picture)"

static const char *const option_keywords[] = {"/MODE=",  "/STOPKEY=", "/CYCLE=",  "/AUTOSCALE",
                                              "/DELAY=", "/FADEIN",   "/FADEOUT", "/DISSOLVE"};

// The flag options of a picture: the keyword, the record field it sets, and
// whether the word must be the keyword alone. "/AUTOSCALE" keeps its prefix
// rule; the flags this program added are whole words, so that a word like
// "/dissolve/fadein" is refused rather than half read.
static const struct {
    const char *keyword;
    uint16_t picture_record::*field;
    bool whole_word;
} picture_flags[] = {
    {"/AUTOSCALE", &picture_record::autoscale, false},
    {"/FADEIN", &picture_record::fadein, true},
    {"/FADEOUT", &picture_record::fadeout, true},
    {"/DISSOLVE", &picture_record::dissolve, true},
};

// ---- Option words -------------------------------------------------------------

char *upper_copy(char *out, const char *text) {
    int i = 0;
    for (; text[i] && i < TEXT_SIZE - 1; i++) {
        char c = text[i];
        out[i] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    out[i] = 0;
    return out;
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

// A value of the options this program added: only digits, the whole rest
// of the word, from 0 to limit; -1 for anything else.
static int32_t whole_number(const char *text, int32_t limit) {
    int32_t value = 0;
    if (*text == 0) return -1;
    for (; *text; text++) {
        if (*text < '0' || *text > '9') return -1;
        value = value * 10 + (*text - '0');
        if (value > limit) return -1;
    }
    return value;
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
        int32_t seconds = whole_number(word + strlen("/DELAY="), MAX_DELAY);
        if (seconds < 0) return OPTION_BAD_VALUE;
        record->delay = (int16_t)seconds;
        return OPTION_APPLIED;
    }
    for (const auto &flag : picture_flags) {
        if (!option_is(word, flag.keyword)) continue;
        if (flag.whole_word && word[strlen(flag.keyword)] != 0) return OPTION_UNKNOWN;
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

// ---- The command line's options -------------------------------------------------

static const char *role_message() {
    if (role == ROLE_MAKER) return MSG_USAGE;
    return tail.count > 1 ? MSG_OPTIONS_SHOW : MSG_OPTIONS_ONE;
}

// The options line, and a second line with the options this program added,
// which a produced program takes as well.
void show_producer() {
    printf(MSG_PRODUCED_BY);
    fatal_error(tail.count > 1 ? MSG_OPTIONS_SHOW "\n" MSG_ALSO_SHOW
                               : MSG_OPTIONS_ONE "\n" MSG_ALSO_ONE);
}

// The maker refuses a cycle that the programs it writes would refuse.
bool apply_show_option(const char *word) {
    if (option_is(word, "/STOPKEY=")) {
        tail.stopkey = (uint16_t)option_value(word, "/STOPKEY=");
    } else if (option_is(word, "/CYCLE=")) {
        tail.cycle = (uint16_t)option_value(word, "/CYCLE=");
        if (role == ROLE_MAKER && tail.cycle >= CYCLE_ORDERS) fatal_error(MSG_USAGE);
    } else {
        return false;
    }
    return true;
}

// Compared in upper case (no keyword is a prefix of another); a refusal
// names the word as typed.
void apply_option(const char *typed) {
    char word[TEXT_SIZE];
    upper_copy(word, typed);
    int applied = apply_picture_option(&picture_table[0], word);
    if (applied == OPTION_APPLIED || apply_show_option(word)) return;
    tell_cause(typed, applied == OPTION_BAD_VALUE ? MSG_BAD_DELAY : "unknown option");
    fatal_error(role_message());
}

void check_argument_count(int argc, char **argv) {
    if (argc > MAX_ARGUMENTS)
        tell_cause(argv[MAX_ARGUMENTS], "one argument too many (six at most)");
    if (argc < 1 || argc > MAX_ARGUMENTS) fatal_error(role_message());
}

// Option words apply to this run; "?", or a file name given alone, shows who
// made the program; a file name among other words shows the options line.
void parse_produced_command_line(int argc, char **argv) {
    check_argument_count(argc, argv);
    for (int i = 1; i < argc; i++) {
        char *word = argv[i];
        if (is_option_word(word))
            apply_option(word);
        else if (strcmp(word, "?") == 0 || argc <= 2)
            show_producer();
        else
            fatal_error(role_message());
    }
}
