// Text helpers of the maker: file names and their extensions, picture names.
#include "text_helpers.h"

#include "container.h"
#include "options.h"
#include "pc/libc.h"
#include "pc/pc.h"
#include "pixova.h"

const char *last_part(const char *name) {
    const char *last = name;
    for (const char *p = name; *p; p++)
        if (*p == '\\' || *p == '/' || (p == name + 1 && *p == ':')) last = p + 1;
    return last;
}

char *upper_file_name(char *out, const char *name) {
    char upper[TEXT_SIZE];
    upper_copy(upper, name);
    if (file_names_keep_case()) memcpy(upper, name, (size_t)(last_part(name) - name));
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

char *apply_file_extension(char *name, const char *extension, int force) {
    char *file = file_names_keep_case() ? name + (last_part(name) - name) : name;
    apply_default_extension(file, extension, force);
    return name;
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
    apply_file_extension(file, ".GIF", NO_FORCE);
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
