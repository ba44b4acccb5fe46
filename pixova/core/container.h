// The picture container at the end of every PIXOVA file: picture data, one
// 250-byte picture record per picture, and a 16-byte tail. Records and tail
// are held in memory in exactly their file layout (little-endian).
#pragma once

#include <stdint.h>

enum {
    RECORD_SIZE = 250,
    TAIL_SIZE = 16,
    MAX_PICTURES = 5,
    NAME_SIZE = 70,      // 69 characters and the terminating zero
    LOGO_LENGTH = 4710,  // the maker's logo picture
    MAKER_CONTAINER_SIZE = LOGO_LENGTH + RECORD_SIZE + TAIL_SIZE,
    MODE_BY_HEIGHT = -1,  // record mode: choose from the picture's height
    ESCAPE_KEY = 27,
    HIGHEST_KEY_CODE = 255,  // stop keys are compared with codes 0 to 255
    CYCLE_ORDERS = 4,        // tail cycle values 0 to 3
};

#define MAKER_RECORD_NAME "TORVELUN.MKR"
#define CONTAINER_MAGIC "PIXOVA3"

#pragma pack(push, 1)
struct picture_record {
    char name[NAME_SIZE];
    int32_t length;
    int16_t mode;
    uint16_t fadein;
    uint16_t fadeout;
    uint16_t dissolve;
    uint16_t autoscale;
    uint16_t stopkey;
    int32_t delay;
    int32_t offset;
    uint16_t password;
    uint8_t reserved_96[40];
    uint16_t bouncein;
    uint16_t bounceout;
    uint16_t reserved_140[3];
    uint8_t reserved_146[4];
    uint8_t reserved_150;
    uint8_t reserved_151[99];
};

struct container_tail {
    uint16_t cycle;
    int16_t count;
    uint16_t stopkey;
    uint16_t keepmode;
    char magic[8];
};
#pragma pack(pop)

static_assert(sizeof(picture_record) == RECORD_SIZE, "record layout");
static_assert(sizeof(container_tail) == TAIL_SIZE, "tail layout");

// The tail and the picture table of the running program (index 0 is the
// record nearest the end of the file).
extern container_tail tail;
extern picture_record *picture_table;
// The maker's inputs: the file each record's picture is read from, named as
// the user typed it with its default extension (the record holds the upper
// case form, as DOS would see the name).
extern char picture_files[MAX_PICTURES][NAME_SIZE];

void read_tail();
void read_records();
void reset_records();
