// Choosing the loader by a name's extension.
#include "art_kind.h"

#include "art_loader.h"
#include "pc/libc.h"

enum { EXTENSION_LENGTH = 3 };

static const char ANSI_EXTENSION[] = "ANS";

// "MOON.ANS" -> "ANS", "A.ANSI" -> "ANS", "README" -> "REA", "X.A" -> "A".
art_kind art_kind_of_name(const char *name) {
    const char *dot = strchr(name, '.');
    const char *extension = dot != NULL ? dot + 1 : name;
    return strncmp(extension, ANSI_EXTENSION, EXTENSION_LENGTH) == 0 ? ART_ANSI : ART_PLAIN;
}

art_kind art_kind_of_path(const char *path) {
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    const char *dot = strrchr(base, '.');
    if (dot == NULL || strlen(dot + 1) != EXTENSION_LENGTH) return ART_PLAIN;
    for (int k = 0; k < EXTENSION_LENGTH; k++)
        if (toupper((unsigned char)dot[1 + k]) != ANSI_EXTENSION[k]) return ART_PLAIN;
    return ART_ANSI;
}

void load_art(const char *name, art_kind kind) {
    if (kind == ART_ANSI)
        load_ansi_file(name);
    else
        load_plain_file(name);
}
