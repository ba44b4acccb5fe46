// Memory blocks, strings and number conversion.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

void *memcpy(void *dst, const void *src, size_t count)
{
    void *d = dst;
    asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(d), "+S"(src), "+c"(count) : : "memory");
    return dst;
}

void *memmove(void *dst, const void *src, size_t count)
{
    char *d = (char *)dst;
    const char *s = (const char *)src;
    if (d <= s || d >= s + count)
        return memcpy(dst, src, count);
    while (count--)
        d[count] = s[count];
    return dst;
}

void *memset(void *dst, int value, size_t count)
{
    void *d = dst;
    asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return dst;
}

int memcmp(const void *a, const void *b, size_t count)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (; count; --count, ++p, ++q) {
        if (*p != *q)
            return *p - *q;
    }
    return 0;
}

void *memchr(const void *block, int c, size_t count)
{
    const unsigned char *p = (const unsigned char *)block;
    for (; count; --count, ++p) {
        if (*p == (unsigned char)c)
            return (void *)p;
    }
    return nullptr;
}

size_t strlen(const char *text)
{
    const char *p = text;
    while (*p)
        ++p;
    return p - text;
}

char *strcpy(char *dst, const char *src)
{
    return (char *)memcpy(dst, src, strlen(src) + 1);
}

// Copies at most count characters and pads with zeros up to count.
char *strncpy(char *dst, const char *src, size_t count)
{
    size_t i = 0;
    for (; i < count && src[i]; ++i)
        dst[i] = src[i];
    for (; i < count; ++i)
        dst[i] = 0;
    return dst;
}

char *strcat(char *dst, const char *src)
{
    strcpy(dst + strlen(dst), src);
    return dst;
}

char *strncat(char *dst, const char *src, size_t count)
{
    char *d = dst + strlen(dst);
    while (count-- && *src)
        *d++ = *src++;
    *d = 0;
    return dst;
}

// Compares at most count characters, after fold() maps each one.
static int compare(const char *a, const char *b, size_t count, int (*fold)(int))
{
    for (; count; --count, ++a, ++b) {
        int x = (unsigned char)*a, y = (unsigned char)*b;
        if (fold) {
            x = fold(x);
            y = fold(y);
        }
        if (x != y || !x)
            return x - y;
    }
    return 0;
}

static int fold_case(int c) { return tolower(c); }

int strcmp(const char *a, const char *b) { return compare(a, b, (size_t)-1, nullptr); }
int strncmp(const char *a, const char *b, size_t count) { return compare(a, b, count, nullptr); }
int strcasecmp(const char *a, const char *b) { return compare(a, b, (size_t)-1, fold_case); }
int strncasecmp(const char *a, const char *b, size_t count)
{
    return compare(a, b, count, fold_case);
}

char *strchr(const char *text, int c)
{
    for (;; ++text) {
        if (*text == (char)c)
            return (char *)text;
        if (!*text)
            return nullptr;
    }
}

char *strrchr(const char *text, int c)
{
    const char *found = nullptr;
    for (;; ++text) {
        if (*text == (char)c)
            found = text;
        if (!*text)
            return (char *)found;
    }
}

char *strstr(const char *text, const char *part)
{
    size_t n = strlen(part);
    for (; *text; ++text) {
        if (!strncmp(text, part, n))
            return (char *)text;
    }
    return n ? nullptr : (char *)text;
}

size_t strspn(const char *text, const char *accept)
{
    size_t n = 0;
    while (text[n] && strchr(accept, text[n]))
        ++n;
    return n;
}

size_t strcspn(const char *text, const char *reject)
{
    size_t n = 0;
    while (text[n] && !strchr(reject, text[n]))
        ++n;
    return n;
}

static int digit_value(int c)
{
    if (isdigit(c))
        return c - '0';
    if (isalpha(c))
        return tolower(c) - 'a' + 10;
    return 99;
}

// Blanks, a sign, "0x" for base 16 or 0, then digits of the base; base 0
// takes a leading 0 as octal. Values wrap past the 32-bit range.
unsigned long strtoul(const char *text, char **end, int base)
{
    const char *p = text;
    while (isspace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] | 0x20) == 'x' &&
        isxdigit(p[2])) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = *p == '0' ? 8 : 10;
    }
    const char *digits = p;
    unsigned long value = 0;
    for (int d; (d = digit_value(*p)) < base; ++p)
        value = value * base + d;
    if (end)
        *end = (char *)(p == digits ? text : p);
    return negative ? 0 - value : value;
}

long strtol(const char *text, char **end, int base)
{
    return (long)strtoul(text, end, base);
}

int atoi(const char *text) { return (int)strtol(text, nullptr, 10); }
long atol(const char *text) { return strtol(text, nullptr, 10); }
int abs(int value) { return value < 0 ? -value : value; }
long labs(long value) { return value < 0 ? -value : value; }
