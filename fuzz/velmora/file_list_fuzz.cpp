// Fuzz target for building the file list: the input describes a folder
// (names, folders or files, sizes, SAUCE records with any bytes), which is
// made on disk and listed. Besides crashes it checks the list's rules: at
// most 300 entries, drives then directories then files, each group sorted,
// no folder listed as a file, columns that are blanks or the record's bytes.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "file_list.h"
#include "pc/host/board.h"
#include "pc/pc.h"
#include "tests/support/scratch_folder.h"

namespace {

// Upper case only: which of two Linux names that differ in case a DOS name
// reaches is the board's matter, not the list's.
const char NAME_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-~!.";
const char *const EXTENSIONS[] = {".ANS", ".ASC", ".TXT", ".PCX", ".PCB", ".AN", ".GIF", ""};
scratch_folder *folder;  // the current folder of the whole run

struct reader {
    const uint8_t *data;
    size_t size, at;
    uint8_t byte() { return at < size ? data[at++] : 0; }
};

// One entry from the input: a name of up to 12 characters (sometimes long),
// an extension, a kind, and for files a size and maybe a SAUCE record.
void make_entry(reader *in) {
    uint8_t flags = in->byte(), length = (uint8_t)(in->byte() % 16 + 1);
    std::string name;
    for (int k = 0; k < length; k++)
        name += NAME_CHARS[in->byte() % (sizeof NAME_CHARS - 1)];
    name += EXTENSIONS[flags & 7];
    if (name == "." || name == "..") return;
    std::string path = folder->file(name);
    if (flags & 0x08) {
        mkdir(path.c_str(), 0755);
        return;
    }
    std::string bytes((size_t)in->byte() * 2, 'x');
    if (flags & 0x10) {
        std::string record = "SAUCE00";
        for (int k = 0; k < 121; k++)
            record += (char)in->byte();
        bytes += record;
    }
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

bool sorted(int from, int to) {
    for (int k = from; k + 1 < to; k++)
        if (memcmp(files.entry[k].name, files.entry[k + 1].name, LIST_NAME_LENGTH) > 0)
            return false;
    return true;
}

bool blank(const char *text, int length) {
    for (int k = 0; k < length; k++)
        if (text[k] != ' ') return false;
    return true;
}

void check_list() {
    if (files.count < 1 || files.count > LIST_ENTRIES_MAX) abort();
    int k = 0;
    while (k < files.count && files.entry[k].kind == KIND_DRIVE)
        k++;
    int directories = k;
    while (k < files.count && files.entry[k].kind == KIND_DIRECTORY)
        k++;
    int first_file = k;
    while (k < files.count && files.entry[k].kind == KIND_FILE)
        k++;
    if (k != files.count || !sorted(directories, first_file) || !sorted(first_file, files.count))
        abort();
    for (k = first_file; k < files.count; k++) {
        const list_entry *e = &files.entry[k];
        char name[LIST_NAME_LENGTH + 1];
        entry_name(e, name);
        dos_find found;
        if (dos_find_first(name, 0x3F, &found) == DOS_OK && (found.attributes & DOS_ATTR_DIRECTORY))
            abort();
        if (!(blank(e->first, LIST_FIRST_LENGTH) && blank(e->second, LIST_SECOND_LENGTH)) &&
            !(read_sauce_record(name) &&
              memcmp(e->first, files.sauce + SAUCE_TITLE_OFFSET, LIST_FIRST_LENGTH) == 0 &&
              memcmp(e->second, files.sauce + SAUCE_AUTHOR_OFFSET, LIST_SECOND_LENGTH) == 0))
            abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (folder == nullptr) {
        board_reset("");
        folder = new scratch_folder("vl", true, memory_root());
        atexit([] { delete folder; });
    }
    for (const auto &entry : std::filesystem::directory_iterator(folder->path()))
        std::filesystem::remove_all(entry.path());
    reader in{data, size, 0};
    while (in.at < in.size)
        make_entry(&in);
    build_file_list();
    check_list();
    return 0;
}
