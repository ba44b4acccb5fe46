// Short names of a folder's entries: the input is a folder's Linux names,
// separated by "/" or zero bytes. Every entry must get a valid 8.3 name of its
// own that leads back to it in any letter case, and a name that fits 8.3 keeps
// its upper-case form unless a name that differs only in case came first.
#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "pc/host/short_names.h"

static const char DOS_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";

// Checked on its own terms, not with the module's own test.
static bool valid_short_name(const std::string &name) {
    size_t dot = name.find('.');
    size_t base = dot == std::string::npos ? name.size() : dot;
    size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (base < 1 || base > 8 || (dot != std::string::npos && (extension < 1 || extension > 3)))
        return false;
    for (size_t i = 0; i < name.size(); i++)
        if (i != dot && (name[i] == '\0' || !strchr(DOS_CHARS, name[i]))) return false;
    return true;
}

static std::string upper(std::string text) {
    for (char &c : text)
        c = (char)toupper((unsigned char)c);
    return text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::set<std::string> unique;
    std::string name;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != '/' && data[i] != '\0') {
            name += (char)data[i];
            continue;
        }
        if (!name.empty() && name != "." && name != ".." && name.size() <= 255) unique.insert(name);
        name.clear();
    }
    std::string block;
    for (const std::string &n : unique)
        block += n + '\0';
    char *names = (char *)malloc(block.size() + 1);
    memcpy(names, block.data(), block.size());
    folder_listing listing;
    if (!folder_listing_make(names, (int)unique.size(), &listing)) return 0;
    std::set<std::string> short_names, upper_names_seen;
    for (int i = 0; i < listing.count; i++) {
        const folder_entry &entry = listing.entries[i];
        std::string short_name = entry.short_name;
        if (!valid_short_name(short_name) || !short_names.insert(short_name).second) abort();
        std::string lower = short_name;
        for (char &c : lower)
            c = (char)tolower((unsigned char)c);
        if (folder_find(&listing, short_name.c_str()) != &entry ||
            folder_find(&listing, lower.c_str()) != &entry)
            abort();
        std::string own = upper(entry.name);
        bool first_of_its_case = upper_names_seen.insert(own).second;
        if (valid_short_name(own) && first_of_its_case && short_name != own) abort();
        if (folder_entry_named(&listing, entry.name) != &entry) abort();
    }
    folder_listing_free(&listing);
    return 0;
}
