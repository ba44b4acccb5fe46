// Fuzz target: a list file's bytes through the list file reader.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "container.h"
#include "fuzz_exit.h"
#include "list_file.h"
#include "pixova.h"

static char list_path[300];

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    freopen("/dev/null", "w", stdout);
    // A folder of its own: names are looked up among the folder's entries.
    snprintf(list_path, sizeof list_path, "%s/SHOW.LST", make_fuzz_folder("list_fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *f = ::fopen(list_path, "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    ::fclose(f);
    tail = container_tail{};
    tail.count = 1;
    picture_table = (picture_record *)calloc(1, RECORD_SIZE);
    FUZZ_GUARDED(read_list_file(list_path));
    free(picture_table);
    picture_table = nullptr;
    return 0;
}
