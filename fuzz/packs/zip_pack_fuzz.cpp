// The pack reader's bounds: the input is a ZIP pack (in a memory file),
// opened and every member read whole with a small limit and its last bytes
// asked for. A member may never give more bytes than it declares nor than
// the limit, an overlapping member is never inflated, the last bytes kept
// are the member's own, names are valid UTF-8 without control bytes, and
// the bytes inflated stay within what the members may give.
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "pc/packs/zip_pack.h"

enum { MEMBER_LIMIT = 1 << 20, READ_BLOCK = 65536 };

// Whether a name is valid UTF-8 without control bytes (the reader's
// promise; checked here by its own small rule, not the reader's).
static bool clean_name(const char *name) {
    for (const uint8_t *s = (const uint8_t *)name; *s;) {
        if (*s < 0x20 || *s == 0x7F) return false;
        int extra = *s < 0x80 ? 0 : *s >= 0xF0 ? 3 : *s >= 0xE0 ? 2 : *s >= 0xC2 ? 1 : -1;
        if (extra < 0) return false;
        s++;
        for (int i = 0; i < extra; i++, s++)
            if ((*s & 0xC0) != 0x80) return false;
    }
    return true;
}

static void check_member(zip_pack *p, int i) {
    const zip_member m = p->members[i];
    if (!clean_name(m.name)) abort();
    uint64_t before = p->inflated;
    uint8_t *bytes;
    size_t size;
    int error = zip_member_read(p, i, MEMBER_LIMIT, &bytes, &size);
    if (m.overlapping && (error == 0 || p->inflated != before)) abort();
    if (p->inflated - before > MEMBER_LIMIT + READ_BLOCK) abort();
    if (error == 0 && (size > MEMBER_LIMIT || (m.size >= 0 && (int64_t)size > m.size))) abort();
    const uint8_t *tail;
    int length;
    if (zip_member_tail(p, i, &tail, &length)) {
        if (length < 0 || length > ZIP_TAIL_BYTES) abort();
        if (error == 0 && (length != (int)(size < ZIP_TAIL_BYTES ? size : ZIP_TAIL_BYTES) ||
                           (length > 0 && memcmp(tail, bytes + size - length, length) != 0)))
            abort();
    }
    free(bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int fd = memfd_create("pack", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size) abort();
    zip_pack p;
    if (!zip_pack_open(&p, fd, (int64_t)size)) abort();
    if (p.inflated > (uint64_t)ZIP_STREAM_WALK_MAX + READ_BLOCK) abort();
    for (int i = 0; i < p.count; i++)
        check_member(&p, i);
    zip_pack_close(&p);
    return 0;
}
