// Reading the picture container back from the program's own file. The walk
// starts at the end of the file: the tail, then record 0 just before it, then
// each earlier record just before the picture data of the one after it.
#include "container.h"

#include "pixova.h"

container_tail tail;
picture_record *picture_table;
char picture_files[MAX_PICTURES][NAME_SIZE];

static int32_t file_size;

// The tail is the last 16 bytes; its magic is checked on the first seven
// characters only (the eighth byte is ignored). A file too short to hold a
// tail leaves the tail zeroed and fails the magic test.
void read_tail() {
    memset(&tail, 0, sizeof tail);
    fseek(self_file, 0, SEEK_END);
    file_size = ftell(self_file);
    if (file_size >= TAIL_SIZE && fseek(self_file, file_size - TAIL_SIZE, SEEK_SET) == 0)
        fread(&tail, TAIL_SIZE, 1, self_file);
    if (tail.count > MAX_PICTURES) tail.count = MAX_PICTURES;
    tail.magic[7] = 0;
    if (strcmp(tail.magic, CONTAINER_MAGIC) != 0) fatal_error(MSG_CORRUPT);
}

// Reads the record that starts at position, or stops the program when the
// record, or the picture data it claims, does not lie inside the file.
static void read_record(picture_record *record, int32_t position) {
    if (position < 0 || fseek(self_file, position, SEEK_SET) != 0 ||
        fread(record, RECORD_SIZE, 1, self_file) != 1)
        fatal_error(MSG_CORRUPT);
    record->name[NAME_SIZE - 1] = 0;
    if (record->length < 0 || record->length > position) fatal_error(MSG_CORRUPT);
    record->offset = position - record->length;
}

void read_records() {
    if (tail.count <= 0) fatal_error(MSG_NO_MEMORY);
    picture_table = (picture_record *)calloc(tail.count, RECORD_SIZE);
    if (!picture_table) fatal_error(MSG_NO_MEMORY);
    int32_t position = file_size - TAIL_SIZE - RECORD_SIZE;
    for (int i = 0; i < tail.count; i++) {
        read_record(&picture_table[i], position);
        position = picture_table[i].offset - RECORD_SIZE;
    }
}

// Default options: every option field zero, the mode chosen by height. The
// name, length, offset and the never-touched reserved bytes keep their values.
void reset_records() {
    for (int i = 0; i < tail.count; i++) {
        picture_record *r = &picture_table[i];
        r->mode = MODE_BY_HEIGHT;
        r->fadein = r->fadeout = r->dissolve = r->autoscale = r->stopkey = 0;
        r->delay = 0;
        r->password = 0;
        memset(r->reserved_96, 0, sizeof r->reserved_96);
        r->bouncein = r->bounceout = 0;
        memset(r->reserved_140, 0, sizeof r->reserved_140);
        r->reserved_150 = 0;
    }
}
