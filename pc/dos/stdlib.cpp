// The number conversions of stdlib.h: strtoul and strtol with the
// conversions built on them, and the absolute values.
#include <ctype.h>
#include <stdlib.h>

static int digit_value(int c) {
    if (isdigit(c)) return c - '0';
    if (isalpha(c)) return tolower(c) - 'a' + 10;
    return 99;
}

// Blanks, a sign, "0x" for base 16 or 0, then digits of the base; base 0
// takes a leading 0 as octal. Values wrap past the 32-bit range.
unsigned long strtoul(const char *text, char **end, int base) {
    const char *p = text;
    while (isspace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] | 0x20) == 'x' && isxdigit(p[2])) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = *p == '0' ? 8 : 10;
    }
    const char *digits = p;
    unsigned long value = 0;
    for (int d; (d = digit_value(*p)) < base; ++p)
        value = value * base + d;
    if (end) *end = (char *)(p == digits ? text : p);
    return negative ? 0 - value : value;
}

long strtol(const char *text, char **end, int base) { return (long)strtoul(text, end, base); }

int atoi(const char *text) { return (int)strtol(text, nullptr, 10); }
long atol(const char *text) { return strtol(text, nullptr, 10); }
int abs(int value) { return value < 0 ? -value : value; }
long labs(long value) { return value < 0 ? -value : value; }
