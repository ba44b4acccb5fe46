// The pack's table of members and its block of names (zip_members.h).
#include "pc/packs/zip_members.h"

#include <stdlib.h>
#include <string.h>

#include "pc/host/image/code_pages.h"

// The length of the UTF-8 sequence at s (at most n bytes), 0 when it is not
// a valid one (overlong forms, surrogates and code points past 10FFFFh
// included).
static size_t utf8_sequence(const uint8_t *s, size_t n) {
    uint32_t first = s[0];
    size_t length = first < 0x80                    ? 1
                    : first >= 0xC2 && first < 0xE0 ? 2
                    : first >= 0xE0 && first < 0xF0 ? 3
                    : first >= 0xF0 && first < 0xF5 ? 4
                                                    : 0;
    if (length == 0 || length > n) return 0;
    uint32_t code = length == 1 ? first : first & (0x7F >> length);
    for (size_t i = 1; i < length; i++) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        code = code << 6 | (s[i] & 0x3F);
    }
    static const uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < LEAST[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
    return length;
}

// Adds a name to the pack's names as UTF-8: marked names as they stand,
// others from code page 437; invalid and control bytes become "_". Returns
// its offset, or -1 without memory.
int64_t zip_add_name(zip_pack *p, const uint8_t *raw, size_t length, bool utf8, bool *renamed) {
    size_t most = length * 3 + 1;
    if (p->names_used + most > p->names_capacity) {
        size_t grown = p->names_capacity ? p->names_capacity * 2 : 65536;
        while (grown < p->names_used + most)
            grown *= 2;
        char *names = (char *)realloc(p->names, grown);
        if (names == nullptr) return -1;
        p->names = names;
        p->names_capacity = grown;
    }
    char *out = p->names + p->names_used;
    size_t n = 0;
    *renamed = false;
    for (size_t i = 0; i < length;) {
        size_t sequence = utf8 ? utf8_sequence(raw + i, length - i) : 1;
        bool control = raw[i] < 0x20 || raw[i] == 0x7F;
        if (sequence == 0 || control) {
            out[n++] = '_';
            *renamed = true;
            i++;
        } else if (utf8 || raw[i] < CODE_PAGE_UPPER_HALF) {
            memcpy(out + n, raw + i, sequence);
            n += sequence;
            i += sequence;
        } else {
            n += utf8_put(CP437_UNICODE[raw[i++]], out + n);
        }
    }
    out[n] = '\0';
    int64_t at = (int64_t)p->names_used;
    p->names_used += n + 1;
    return at;
}

zip_member *zip_add_member(zip_pack *p, int *capacity) {
    if (p->count == ZIP_MEMBERS_MAX) {
        p->cut = true;
        return nullptr;
    }
    if (p->count == *capacity) {
        int grown = *capacity ? *capacity * 2 : 64;
        zip_member *members = (zip_member *)realloc(p->members, grown * sizeof(zip_member));
        if (members == nullptr) return nullptr;
        p->members = members;
        *capacity = grown;
    }
    zip_member *m = &p->members[p->count];
    *m = zip_member{};
    m->size = m->header_offset = m->data_offset = m->packed = -1;
    m->tail_length = -1;
    return m;
}

// Keeps the last bytes of a member read whole.
void zip_keep_tail(zip_member *m, const uint8_t *bytes, size_t size) {
    if (m->tail == nullptr) m->tail = (uint8_t *)malloc(ZIP_TAIL_BYTES);
    if (m->tail == nullptr) return;
    m->tail_length = size < ZIP_TAIL_BYTES ? (int)size : ZIP_TAIL_BYTES;
    memcpy(m->tail, bytes + size - m->tail_length, m->tail_length);
}

// A DOS date and time as the local clock's.
time_t zip_dos_time(uint16_t date, uint16_t time) {
    struct tm t = {};
    t.tm_year = (date >> 9) + 80;
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    t.tm_isdst = -1;
    return mktime(&t);
}
