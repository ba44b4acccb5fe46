// What a file holds, from its first bytes: the formats the maker reads and
// a few it is often given instead. Needs none of the picture libraries, so
// the maker tells a picture to convert before it loads them.
#include <string.h>

#include "convert.h"

// What the first bytes of a file show, for those the maker reads and for a
// few it is often given instead.
struct signature {
    const char *bytes;
    int length, at;
    int format;  // FORMAT_COUNT: named but not read
    const char *name;
};

static const signature signatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, 0, FORMAT_PNG, "PNG"},
    {"\xff\xd8\xff", 3, 0, FORMAT_JPEG, "JPEG"},
    {"WEBP", 4, 8, FORMAT_WEBP, "WebP"},
    {"BM", 2, 0, FORMAT_BMP, "BMP"},
    {"GIF8", 4, 0, FORMAT_GIF, "GIF"},
    {"II*\0", 4, 0, FORMAT_COUNT, "a TIFF picture"},
    {"MM\0*", 4, 0, FORMAT_COUNT, "a TIFF picture"},
    {"ftyp", 4, 4, FORMAT_COUNT, "an ISO media file (HEIF, AVIF or a video)"},
    {"\xff\x0a", 2, 0, FORMAT_COUNT, "a JPEG XL picture"},
    {"qoif", 4, 0, FORMAT_COUNT, "a QOI picture"},
    {"8BPS", 4, 0, FORMAT_COUNT, "a Photoshop document"},
    {"\0\0\1\0", 4, 0, FORMAT_COUNT, "an icon"},
    {"%PDF", 4, 0, FORMAT_COUNT, "a PDF document"},
    {"PK\3\4", 4, 0, FORMAT_COUNT, "a ZIP archive"},
    {"\x1f\x8b", 2, 0, FORMAT_COUNT, "gzip data"},
    {"MZ", 2, 0, FORMAT_COUNT, "a DOS or Windows program"},
    {"\x7f"
     "ELF",
     4, 0, FORMAT_COUNT, "a Linux program"},
};

static const char *const format_names[] = {"PNG", "JPEG", "WebP", "BMP", "GIF"};
static_assert(sizeof format_names / sizeof *format_names == FORMAT_COUNT, "a name per format");

const char *format_name(int format) { return format_names[format]; }

int picture_format_of(const uint8_t *head, size_t length, const char **found) {
    for (const signature &s : signatures)
        if (length >= (size_t)(s.at + s.length) && memcmp(head + s.at, s.bytes, s.length) == 0) {
            *found = s.name;
            return s.format;
        }
    *found = 0;
    return FORMAT_COUNT;
}
