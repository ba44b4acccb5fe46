// The host maker's converted pictures (see converted.h).
#include "converted.h"

#include "pc/libc.h"

enum { CONVERTED_NAME_SIZE = 512, REPORT_SIZE = 120 };

static char converted_files[MAX_PICTURES][CONVERTED_NAME_SIZE];
static char reports[MAX_PICTURES][REPORT_SIZE];

const char *picture_source(int index) {
    return converted_files[index][0] ? converted_files[index] : picture_files[index];
}

const char *conversion_report(int index) { return reports[index][0] ? reports[index] : 0; }

void set_conversion(int index, const char *file, const char *report) {
    snprintf(converted_files[index], CONVERTED_NAME_SIZE, "%s", file);
    snprintf(reports[index], REPORT_SIZE, "%s", report);
}
