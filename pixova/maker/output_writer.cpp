// Writing a produced program: the maker's own stub, then each picture's bytes
// followed by its record, then the tail, with a report of what went in. The
// program is written to a temporary file beside the output and put in place
// only when it is complete, so a failure or a break leaves any earlier file
// of the output's name as it was.
#include "causes.h"
#include "container.h"
#include "converted.h"
#include "maker.h"
#include "pc/pc.h"
#include "pixova.h"
#include "text_helpers.h"

enum {
    COPY_BLOCK = 1024,
    MIN_PICTURE_LENGTH = 10,
    MESSAGE_SIZE = 160,  // the longest message holds a 99-character name
    TEMPORARY_NAMES = 100,
};

#define MSG_NO_SELF_WRITER "Can't open myself!?  Using DOS 3.x ?"

char output_name[PATH_SIZE];

static uint8_t copy_buffer[COPY_BLOCK];
static char message[MESSAGE_SIZE];
static char temporary_name[PATH_SIZE + (int)TEMPORARY_NAME_SIZE];

// A file a maker began and left unfinished: it holds the start of the
// maker's own stub, or nothing yet. Compared in the two halves of the copy
// buffer, which holds nothing before the pictures are copied.
static bool holds_unfinished_program(const char *name) {
    uint8_t *mine = copy_buffer, *theirs = copy_buffer + COPY_BLOCK / 2;
    FILE *file = fopen(name, "rb");
    if (!file) return false;
    size_t got = fread(theirs, 1, COPY_BLOCK / 2, file);
    fclose(file);
    FILE *self = fopen(own_path, "rb");
    if (!self) return false;
    bool same = fread(mine, 1, got, self) == got && memcmp(mine, theirs, got) == 0;
    fclose(self);
    return same;
}

// The first free name PIXOVA00.TMP to PIXOVA99.TMP in the output's folder
// (everything up to its last "\", "/" or drive colon), created new: two
// makers in one folder never share a name, and a link planted at one is not
// followed. A name that holds a program an earlier run abandoned is cleared
// and taken. When every name is taken, the host says so.
FILE *create_temporary_output(const char *output, char *name) {
    size_t folder = 0;
    for (size_t i = 0; output[i]; i++)
        if (output[i] == '\\' || output[i] == '/' || (i == 1 && output[i] == ':')) folder = i + 1;
    for (int n = 0; n < TEMPORARY_NAMES; n++) {
        snprintf(name, PATH_SIZE + (int)TEMPORARY_NAME_SIZE, "%.*sPIXOVA%02d.TMP", (int)folder,
                 output, n);
        FILE *f = fopen(name, "wbx");
        if (f || errno != EEXIST) return f;
        if (holds_unfinished_program(name) && dos_remove_abandoned(name) &&
            (f = fopen(name, "wbx")))
            return f;
    }
    tell_cause(output, "no temporary name is free beside it (PIXOVA00.TMP to PIXOVA99.TMP)");
    return 0;
}

// Every failure once writing has begun removes the unfinished program.
[[noreturn]] static void abandon_output(FILE *out, const char *format, const char *subject) {
    snprintf(message, sizeof message, format, subject);
    if (out) fclose(out);
    remove(temporary_name);
    delete_on_break(0);
    fatal_error_plain(message);
}

// The stub is the maker's file without its own container, copied byte by byte.
static int32_t copy_stub(FILE *self, FILE *out) {
    fseek(self, 0, SEEK_END);
    int32_t stub_size = ftell(self) - MAKER_CONTAINER_SIZE;
    fseek(self, 0, SEEK_SET);
    for (int32_t i = 0; i < stub_size; i++)
        fputc(fgetc(self), out);
    fclose(self);
    return stub_size;
}

static void report_picture(int index, const picture_record *r) {
    if (index > 0) printf("\n");
    if (const char *conversion = conversion_report(index))
        printf(" Input: %s, %s\n", shown_picture_name(index), conversion);
    else
        printf(" Input: %s, length %ld\n", shown_picture_name(index), (long)r->length);
    if (r->mode != MODE_BY_HEIGHT) printf("  Mode: %d\n", r->mode);
    if (r->fadein) printf("Option: fadein\n");
    if (r->fadeout) printf("Option: fadeout\n");
    if (r->dissolve) printf("Option: dissolve\n");
    if (r->autoscale) printf("Option: autoscale\n");
    if (r->delay) printf(" Delay: %ld\n", (long)r->delay);
    if (r->bouncein) printf("Option: bouncein\n");
    if (r->bounceout) printf("Option: bounceout\n");
    if (r->password) printf("Option: password\n");
}

// Whether a picture of length bytes fits the record's signed 32-bit field
// with everything before it and the record and tail after it; a file too
// long for the system's own file positions comes as a negative length.
static bool fits_program(int32_t total, long length) {
    return length >= 0 && length <= (long)(INT32_MAX - total - RECORD_SIZE - TAIL_SIZE);
}

// The size of an input file, which must hold at least a GIF header and fit
// the program. Files are opened by the name the user typed.
static void measure_picture(FILE *out, int index, int32_t total) {
    picture_record *r = &picture_table[index];
    FILE *in = fopen(picture_source(index), "rb");
    if (!in) abandon_output(out, "Can't open input file %s", shown_picture_name(index));
    fseek(in, 0, SEEK_END);
    long length = ftell(in);
    fclose(in);
    if (!fits_program(total, length))
        abandon_output(out, "Input file too large: %s", shown_picture_name(index));
    r->length = (int32_t)length;
    if (r->length < MIN_PICTURE_LENGTH)
        abandon_output(out, "Damaged input file %s?", shown_picture_name(index));
}

// Copies a picture in 1024-byte blocks; its length becomes the bytes copied.
// An input that cannot be opened a second time is reported as on the first
// opening, and the unfinished program removed; so is one that has grown
// past what the program can hold.
static void copy_picture(FILE *out, int index, int32_t total, const char *output) {
    picture_record *r = &picture_table[index];
    FILE *in = fopen(picture_source(index), "rb");
    if (!in) abandon_output(out, "Can't open input file %s", shown_picture_name(index));
    size_t got;
    while ((got = fread(copy_buffer, 1, COPY_BLOCK, in)) == COPY_BLOCK) {
        if (fwrite(copy_buffer, 1, COPY_BLOCK, out) != COPY_BLOCK)
            abandon_output(out, "Error writing to file %s", output);
    }
    if (fwrite(copy_buffer, 1, got, out) != got)
        abandon_output(out, "Error writing to file %s", output);
    long length = ftell(in);
    fclose(in);
    if (!fits_program(total, length))
        abandon_output(out, "Input file too large: %s", shown_picture_name(index));
    r->length = (int32_t)length;
}

void write_output_program(const char *name) {
    FILE *self = fopen(own_path, "rb");
    if (!self) fatal_error(MSG_NO_SELF_WRITER);
    FILE *out = create_temporary_output(name, temporary_name);
    if (!out) {
        snprintf(message, sizeof message, "Can't open output file %s", name);
        fatal_error(message);
    }
    delete_on_break(temporary_name);
    int32_t total = copy_stub(self, out);
    printf("%s", banner);
    if (tail.count > MAX_PICTURES) tail.count = MAX_PICTURES;
    for (int i = 0; i < tail.count; i++) {
        picture_record *r = &picture_table[i];
        measure_picture(out, i, total);
        report_picture(i, r);
        copy_picture(out, i, total, name);
        total += r->length;
        fwrite(r, RECORD_SIZE, 1, out);
        total += RECORD_SIZE;
    }
    fwrite(&tail, TAIL_SIZE, 1, out);
    total += TAIL_SIZE;
    // A write that failed anywhere (stub, records, tail, the last flush) must
    // not be reported as a finished program.
    if (fflush(out) != 0 || ferror(out) || fclose(out) != 0)
        abandon_output(0, "Error writing to file %s", name);
    if (dos_replace_file(temporary_name, name, true) != DOS_OK)
        abandon_output(0, "Error writing to file %s", name);
    delete_on_break(0);
    printf("\nOutput: %s, length %ld\n", name, (long)total);
}
