// Writing a produced program: the maker's own stub, then each picture's bytes
// followed by its record, then the tail, with a report of what went in.
#include "container.h"
#include "maker.h"
#include "pc/pc.h"
#include "pixova.h"

enum {
    COPY_BLOCK = 1024,
    MIN_PICTURE_LENGTH = 10,
    MESSAGE_SIZE = 160,  // the longest message holds a 99-character name
};

#define MSG_NO_SELF_WRITER "Can't open myself!?  Using DOS 3.x ?"

static uint8_t copy_buffer[COPY_BLOCK];
static char message[MESSAGE_SIZE];

// Every failure once writing has begun removes the unfinished program.
[[noreturn]] static void abandon_output(FILE *out, const char *name, const char *format,
                                        const char *subject) {
    snprintf(message, sizeof message, format, subject);
    fclose(out);
    remove(name);
    fatal_error_plain(message);
}

// The stub is the maker's file without its own container, copied byte by byte.
static int32_t copy_stub(FILE *self, FILE *out) {
    fseek(self, 0, SEEK_END);
    int32_t stub_size = ftell(self) - MAKER_CONTAINER_SIZE;
    fseek(self, 0, SEEK_SET);
    for (int32_t i = 0; i < stub_size; i++) fputc(fgetc(self), out);
    fclose(self);
    return stub_size;
}

static void report_picture(int index, const picture_record *r) {
    if (index > 0) printf("\n");
    printf(" Input: %s, length %ld\n", r->name, (long)r->length);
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

// The size of an input file, which must hold at least a GIF header.
static void measure_picture(FILE *out, const char *name, picture_record *r) {
    FILE *in = fopen(r->name, "rb");
    if (!in) abandon_output(out, name, "Can't open input file %s", r->name);
    fseek(in, 0, SEEK_END);
    r->length = ftell(in);
    fclose(in);
    if (r->length < MIN_PICTURE_LENGTH) abandon_output(out, name, "Damaged input file %s?", r->name);
}

// Copies a picture in 1024-byte blocks; its length becomes the bytes copied.
// An input that cannot be opened a second time is reported as on the first
// opening, and the unfinished program removed.
static void copy_picture(FILE *out, const char *name, picture_record *r) {
    FILE *in = fopen(r->name, "rb");
    if (!in) abandon_output(out, name, "Can't open input file %s", r->name);
    size_t got;
    while ((got = fread(copy_buffer, 1, COPY_BLOCK, in)) == COPY_BLOCK) {
        if (fwrite(copy_buffer, 1, COPY_BLOCK, out) != COPY_BLOCK)
            abandon_output(out, name, "Error writing to file %s", name);
    }
    if (fwrite(copy_buffer, 1, got, out) != got)
        abandon_output(out, name, "Error writing to file %s", name);
    r->length = ftell(in);
    fclose(in);
}

void write_output_program(const char *name) {
    FILE *self = fopen(own_path, "rb");
    if (!self) fatal_error(MSG_NO_SELF_WRITER);
    FILE *out = fopen(name, "wb");
    if (!out) {
        snprintf(message, sizeof message, "Can't open output file %s", name);
        fatal_error(message);
    }
    int32_t total = copy_stub(self, out);
    printf("%s", banner);
    if (tail.count > MAX_PICTURES) tail.count = MAX_PICTURES;
    for (int i = 0; i < tail.count; i++) {
        picture_record *r = &picture_table[i];
        measure_picture(out, name, r);
        report_picture(i, r);
        copy_picture(out, name, r);
        total += r->length;
        fwrite(r, RECORD_SIZE, 1, out);
        total += RECORD_SIZE;
    }
    fwrite(&tail, TAIL_SIZE, 1, out);
    total += TAIL_SIZE;
    // A write that failed anywhere (stub, records, tail, the last flush) must
    // not be reported as a finished program.
    if (fflush(out) != 0 || ferror(out)) abandon_output(out, name, "Error writing to file %s", name);
    printf("\nOutput: %s, length %ld\n", name, (long)total);
    fclose(out);
    mark_executable(name);
}
