// Memory blocks and strings.
#include <ctype.h>
#include <string.h>

// Copies count bytes forward with rep movsb, with EDI, ESI and ECX bound to the destination,
// source and count. The "memory" clobber makes the compiler treat memory as changed. A copy of dst
// is advanced, so the original pointer can be returned.
void *memcpy(void *dst, const void *src, size_t count) {
    void *d = dst;
    asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(d), "+S"(src), "+c"(count) : : "memory");
    return dst;
}

void *memmove(void *dst, const void *src, size_t count) {
    char *d = (char *)dst;
    const char *s = (const char *)src;
    // A forward copy is correct when the destination starts at or before the source, or lies
    // wholly past it. Otherwise bytes are copied from the end down. Example: s=100, d=102, count=5
    // gives d < s+5, so the copy runs backward.
    if (d <= s || d >= s + count) return memcpy(dst, src, count);
    while (count--)
        d[count] = s[count];
    return dst;
}

void *memset(void *dst, int value, size_t count) {
    void *d = dst;
    // Only AL, the low byte of value, is stored into each byte.
    asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return dst;
}

int memcmp(const void *a, const void *b, size_t count) {
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (; count; --count, ++p, ++q) {
        // Bytes are compared as unsigned, so 80h sorts above 7Fh.
        if (*p != *q) return *p - *q;
    }
    return 0;
}

void *memchr(const void *block, int c, size_t count) {
    const unsigned char *p = (const unsigned char *)block;
    for (; count; --count, ++p) {
        if (*p == (unsigned char)c) return (void *)p;
    }
    return nullptr;
}

size_t strlen(const char *text) {
    const char *p = text;
    while (*p)
        ++p;
    return p - text;
}

// The +1 also copies the terminator.
char *strcpy(char *dst, const char *src) { return (char *)memcpy(dst, src, strlen(src) + 1); }

// Copies at most count characters and pads with zeros up to count.
char *strncpy(char *dst, const char *src, size_t count) {
    // When src has count or more characters, dst gets no terminator.
    size_t i = 0;
    for (; i < count && src[i]; ++i)
        dst[i] = src[i];
    for (; i < count; ++i)
        dst[i] = 0;
    return dst;
}

char *strcat(char *dst, const char *src) {
    strcpy(dst + strlen(dst), src);
    return dst;
}

char *strncat(char *dst, const char *src, size_t count) {
    char *d = dst + strlen(dst);
    // Appends at most count characters and always writes a terminator, so dst needs room for
    // count+1 more bytes.
    while (count-- && *src)
        *d++ = *src++;
    *d = 0;
    return dst;
}

// Compares at most count characters, after fold() maps each one.
static int compare(const char *a, const char *b, size_t count, int (*fold)(int)) {
    for (; count; --count, ++a, ++b) {
        int x = (unsigned char)*a, y = (unsigned char)*b;
        if (fold) {
            x = fold(x);
            y = fold(y);
        }
        // Stops at the first difference or at a terminator both strings share.
        if (x != y || !x) return x - y;
    }
    return 0;
}

static int fold_case(int c) { return tolower(c); }

// (size_t)-1 acts as no limit, since the comparison ends at a terminator first.
int strcmp(const char *a, const char *b) { return compare(a, b, (size_t)-1, nullptr); }
int strncmp(const char *a, const char *b, size_t count) { return compare(a, b, count, nullptr); }
int strcasecmp(const char *a, const char *b) { return compare(a, b, (size_t)-1, fold_case); }
int strncasecmp(const char *a, const char *b, size_t count) {
    return compare(a, b, count, fold_case);
}

char *strchr(const char *text, int c) {
    for (;; ++text) {
        // The match is tested before the end, so searching for 0 returns the terminator.
        if (*text == (char)c) return (char *)text;
        if (!*text) return nullptr;
    }
}

char *strrchr(const char *text, int c) {
    const char *found = nullptr;
    for (;; ++text) {
        // As in strchr, c==0 finds the terminator.
        if (*text == (char)c) found = text;
        if (!*text) return (char *)found;
    }
}

char *strstr(const char *text, const char *part) {
    size_t n = strlen(part);
    for (; *text; ++text) {
        if (!strncmp(text, part, n)) return (char *)text;
    }
    // An empty part matches at once: the first strncmp with n=0 returns 0, or an empty text falls
    // through to here.
    return n ? nullptr : (char *)text;
}

size_t strspn(const char *text, const char *accept) {
    size_t n = 0;
    // The text[n] test keeps strchr from matching the terminator of accept.
    while (text[n] && strchr(accept, text[n]))
        ++n;
    return n;
}

size_t strcspn(const char *text, const char *reject) {
    size_t n = 0;
    while (text[n] && !strchr(reject, text[n]))
        ++n;
    return n;
}
