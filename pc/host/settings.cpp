// Board settings: space-separated name=value pairs, as in the PCBOARD
// variable. keys= takes every following token up to the next setting, so a
// script reads naturally: "keys=a b enter snap=out".
#include "pc/host/settings.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/adapters/chipset.h"
#include "pc/host/archive_folders.h"
#include "pc/host/board_state.h"
#include "pc/host/keyboard.h"

enum { TOKEN_MAX = 600, SNAP_EVERY_MAX = 100000 };

typedef bool (*setting_parser)(const char *value, board_settings *s);

static bool parse_number(const char *text, long low, long high, long *out) {
    char *end;
    if (!isdigit((unsigned char)text[0])) return false;
    long n = strtol(text, &end, 10);
    if (*end != '\0' || n < low || n > high) return false;
    *out = n;
    return true;
}

// "vga" (plain VGA, 256 KiB) or "vesa:KIB" (a VESA BIOS, 256 to 2048 KiB in
// 64 KiB steps); "vesa" alone means 2048.
static bool parse_adapter(const char *value, board_settings *s) {
    long kib = 2048;
    if (strcmp(value, "vga") == 0) {
        s->adapter = ADAPTER_VGA;
        s->video_kib = VGA_MEMORY_SIZE / 1024;
        return true;
    }
    if (chipset_parse(value, s)) return true;
    if (strncmp(value, "vesa", 4) != 0) return false;
    if (value[4] == ':' && !parse_number(value + 5, 256, 2048, &kib)) return false;
    if ((value[4] != ':' && value[4] != '\0') || kib % 64 != 0) return false;
    s->adapter = ADAPTER_VESA;
    s->video_kib = (uint32_t)kib;
    return true;
}

// "none" (headless), "sdl" (a window), "term" (the terminal) or "auto"
// (the best one present, chosen when the display opens).
static bool parse_display(const char *value, board_settings *s) {
    static const struct {
        const char *name;
        int display;
    } DISPLAYS[] = {
        {"none", DISPLAY_NONE},
        {"sdl", DISPLAY_SDL},
        {"term", DISPLAY_TERM},
        {"auto", DISPLAY_AUTO},
    };
    for (const auto &display : DISPLAYS)
        if (strcmp(value, display.name) == 0) {
            s->display = display.display;
            return true;
        }
    return false;
}

// "auto" (UTF-8 for a terminal in a UTF-8 locale), "utf8" (always) or
// "raw" (code page 437 bytes as the program writes them).
static bool parse_console(const char *value, board_settings *s) {
    static const struct {
        const char *name;
        int console;
    } CONSOLES[] = {
        {"auto", CONSOLE_AUTO},
        {"utf8", CONSOLE_UTF8},
        {"raw", CONSOLE_RAW},
    };
    for (const auto &console : CONSOLES)
        if (strcmp(value, console.name) == 0) {
            s->console = console.console;
            return true;
        }
    return false;
}

static bool parse_rows(const char *value, board_settings *s) {
    long rows;
    if (!parse_number(value, 25, 50, &rows) || (rows != 25 && rows != 43 && rows != 50))
        return false;
    s->rows = (int)rows;
    return true;
}

static bool parse_start_mode(const char *value, board_settings *s) {
    long mode;
    if (!parse_number(value, 3, 7, &mode) || (mode != 3 && mode != 7)) return false;
    s->start_mode = (int)mode;
    return true;
}

// Appends one token of the script; an empty token (from "keys=" alone) adds none.
static bool parse_key(const char *token, board_settings *s) {
    s->has_script = true;
    if (token[0] == '\0') return true;
    script_token parsed;
    if (!keyboard_script_token(token, &parsed) || s->script_length == SCRIPT_KEYS_MAX) return false;
    s->script[s->script_length++] = parsed;
    return true;
}

// A folder named relative to the folder the run starts in: the path is made
// absolute here, once, so that the program changing folder does not move it.
static bool parse_snap(const char *value, board_settings *s) {
    char start[PATH_MAX];
    if (value[0] == '\0') return false;
    if (value[0] != '/' && getcwd(start, sizeof start) == nullptr) return false;
    int length = value[0] == '/' ? snprintf(s->snap_dir, SNAP_DIR_MAX, "%s", value)
                                 : snprintf(s->snap_dir, SNAP_DIR_MAX, "%s/%s", start, value);
    if (length > 0 && length < SNAP_DIR_MAX - 16) return true;
    s->snap_dir[0] = '\0';
    return false;
}

static bool parse_snap_every(const char *value, board_settings *s) {
    long frames;
    if (!parse_number(value, 1, SNAP_EVERY_MAX, &frames)) return false;
    s->snap_every = (uint32_t)frames;
    return true;
}

// "D:FOLDER" maps drive D: to a folder that exists, or to an archive
// (archive_folders.h), like an emulator's mount; each letter once, and never
// C:, which is the Linux root.
static bool parse_drive(const char *value, board_settings *s) {
    char root[PATH_MAX];
    struct stat info;
    int drive = toupper((unsigned char)value[0]) - 'A';
    if (!isalpha((unsigned char)value[0]) || value[1] != ':' || drive == DRIVE_C ||
        s->drive_roots[drive][0] != '\0' || realpath(value + 2, root) == nullptr ||
        stat(root, &info) != 0 ||
        !(S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && archive_named(root))))
        return false;
    strcpy(s->drive_roots[drive], root);
    return true;
}

struct setting {
    const char *name;
    setting_parser parse;
    const char *expected;
};

static const setting SETTINGS[] = {
    {"adapter", parse_adapter,
     "vga, vesa:KIB or [vesa+|everex+]CHIP:KIB, 256 to 2048 in steps of 64 "
     "(see PCBOARD in man pixova)"},
    {"display", parse_display, "none, sdl, term or auto"},
    {"console", parse_console, "auto, utf8 or raw"},
    {"rows", parse_rows, "25, 43 or 50"},
    {"startmode", parse_start_mode, "3 or 7"},
    {"keys", parse_key, "a character, a named key, +key, -key, ~FRAMES or #HEX"},
    {"snap", parse_snap, "a folder"},
    {"snapevery", parse_snap_every, "a number of frames, 1 to 100000"},
    {"drive", parse_drive,
     "a letter other than C, \":\" and a folder or .zip archive that exists, each letter "
     "once"},
};

// A token names a setting when two or more letters come before its "=";
// anything else after keys= is a key (single characters include "=").
static const char *setting_value(const char *token, char *name, size_t size) {
    const char *eq = strchr(token, '=');
    size_t length = eq ? (size_t)(eq - token) : 0;
    if (length < 2 || length >= size) return nullptr;
    for (size_t i = 0; i < length; i++)
        if (!isalpha((unsigned char)token[i])) return nullptr;
    memcpy(name, token, length);
    name[length] = '\0';
    return eq + 1;
}

static const setting *find_setting(const char *name) {
    for (const setting &candidate : SETTINGS)
        if (strcmp(candidate.name, name) == 0) return &candidate;
    return nullptr;
}

// The record comes all zero (the board's, at power-on or after a reset):
// clearing its 150 KiB of key script and folders again would fault in
// pages that a run without them never touches.
static void set_defaults(board_settings *s) {
    s->adapter = ADAPTER_VESA;
    s->video_kib = 2048;
    s->display = DISPLAY_AUTO;
    s->console = CONSOLE_AUTO;
    s->rows = 25;
    s->start_mode = 3;
}

// Reads the next whitespace-separated token into token; false at the end.
static bool next_token(const char **text, char *token, size_t size, bool *too_long) {
    const char *p = *text;
    while (isspace((unsigned char)*p))
        p++;
    size_t n = 0;
    while (p[n] != '\0' && !isspace((unsigned char)p[n]))
        n++;
    *text = p + n;
    *too_long = n >= size;
    if (n == 0 || *too_long) return n != 0;
    memcpy(token, p, n);
    token[n] = '\0';
    return true;
}

// The one-line refusal of a value; a key script that is too long says so
// rather than blaming its first token past the end.
static void refuse(const setting *found, const char *value, const board_settings *s, char *error,
                   size_t error_size) {
    script_token parsed;
    if (found->parse == parse_key && s->script_length == SCRIPT_KEYS_MAX &&
        keyboard_script_token(value, &parsed))
        snprintf(error, error_size, "key script longer than the board holds (%d tokens at most)",
                 SCRIPT_KEYS_MAX);
    else
        snprintf(error, error_size, "bad value '%s' for %s (%s)", value, found->name,
                 found->expected);
}

bool settings_parse(const char *text, board_settings *s, char *error, size_t error_size) {
    char token[TOKEN_MAX], name[16];
    bool too_long, in_keys = false;
    set_defaults(s);
    while (next_token(&text, token, sizeof token, &too_long)) {
        if (too_long) {
            snprintf(error, error_size, "setting too long");
            return false;
        }
        const char *value = setting_value(token, name, sizeof name);
        const setting *found = value ? find_setting(name) : nullptr;
        if (value == nullptr && in_keys) {
            found = find_setting("keys");
            value = token;
        }
        if (found == nullptr) {
            snprintf(error, error_size, "unknown setting '%s'", token);
            return false;
        }
        if (!found->parse(value, s)) {
            refuse(found, value, s, error, error_size);
            return false;
        }
        in_keys = found->parse == parse_key;
    }
    return true;
}
