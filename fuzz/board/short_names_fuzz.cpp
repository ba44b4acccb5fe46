// Short names of a folder's entries: the input is a folder's Linux names,
// separated by "/" or zero bytes. Every entry must get a valid 8.3 name of its
// own that leads back to it in any letter case, and a name that fits 8.3 keeps
// its upper-case form unless a name that differs only in case came first.
// The folder is then listed again with every other name gone and as many new
// ones: a name still there keeps its alias unless a name that is that alias
// took it, and no new name gets the alias of a name gone.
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

static char *name_block(const std::set<std::string> &names) {
    std::string block;
    for (const std::string &n : names)
        block += n + '\0';
    char *copy = (char *)malloc(block.size() + 1);
    memcpy(copy, block.data(), block.size());
    return copy;
}

// The folder listed again from listing: every other name gone, a new one for each.
static void check_relisting(const folder_listing *listing) {
    std::set<std::string> names;
    for (int i = 0; i < listing->count; i++) {
        std::string name = listing->entries[i].name;
        if (i % 2 == 0)
            names.insert(name);
        else if (name.size() < 250)
            names.insert(name + " new");
    }
    folder_listing again;
    if (!folder_listing_remake(name_block(names), (int)names.size(), listing, &again)) return;
    std::set<std::string> literal, taken;
    for (int i = 0; i < again.count; i++)
        if (upper(again.entries[i].name) == again.entries[i].short_name)
            literal.insert(again.entries[i].short_name);
    for (int i = 0; i < again.count + again.retired; i++)
        if (!taken.insert(again.entries[i].short_name).second) abort();
    for (int i = 0; i < listing->count; i++) {
        const folder_entry &before = listing->entries[i];
        const folder_entry *now = folder_entry_named(&again, before.name);
        bool alias = upper(before.name) != before.short_name;
        if (!alias || before.short_name[0] == '\0' || literal.count(before.short_name)) continue;
        if (now && strcmp(now->short_name, before.short_name) != 0) abort();
        for (int k = 0; !now && k < again.count; k++)
            if (strcmp(again.entries[k].short_name, before.short_name) == 0) abort();
    }
    folder_listing_free(&again);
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
    folder_listing listing;
    if (!folder_listing_make(name_block(unique), (int)unique.size(), &listing)) return 0;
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
    check_relisting(&listing);
    folder_listing_free(&listing);
    return 0;
}
