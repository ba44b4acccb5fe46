// printf and sscanf families. Output goes to a sink: a stream, or a string
// with a size limit (the count still counts what did not fit).
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    LEFT = 0x01,
    ZERO_PAD = 0x02,
    PLUS = 0x04,
    SPACE = 0x08,
    SHORT_ARG = 0x10,
    NO_PRECISION = -1,
    DIGITS_MAX = 12,
    SCAN_NUMBER_MAX = 32,
};

struct sink {
    FILE *file;
    char *out;
    size_t room;  // bytes left in out, the terminator included
    int count;
};

static void emit(sink *s, char c) {
    ++s->count;
    if (s->file) {
        fputc(c, s->file);
    } else if (s->room > 1) {
        *s->out++ = c;
        --s->room;
    }
}

static void emit_repeat(sink *s, char c, int n) {
    while (n-- > 0)
        emit(s, c);
}

struct field {
    int flags, width, precision;
};

// A field is: sign or prefix, zeros, body, with blanks left or right.
static void emit_field(sink *s, const field &fd, const char *prefix, int zeros, const char *body,
                       int length) {
    int used = (int)strlen(prefix) + zeros + length;
    int blanks = fd.width - used;
    if (fd.flags & ZERO_PAD && !(fd.flags & LEFT) && fd.precision == NO_PRECISION) {
        zeros += blanks;
        blanks = 0;
    }
    if (!(fd.flags & LEFT)) emit_repeat(s, ' ', blanks);
    while (*prefix)
        emit(s, *prefix++);
    emit_repeat(s, '0', zeros);
    while (length-- > 0)
        emit(s, *body++);
    if (fd.flags & LEFT) emit_repeat(s, ' ', blanks);
}

static void emit_number(sink *s, const field &fd, unsigned long value, bool negative, unsigned base,
                        bool upper) {
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[DIGITS_MAX];
    int length = 0;
    while (value) {
        text[DIGITS_MAX - 1 - length++] = digits[value % base];
        value /= base;
    }
    int precision = fd.precision == NO_PRECISION ? 1 : fd.precision;
    int zeros = precision > length ? precision - length : 0;
    const char *sign = negative ? "-" : fd.flags & PLUS ? "+" : fd.flags & SPACE ? " " : "";
    emit_field(s, fd, sign, zeros, text + DIGITS_MAX - length, length);
}

// Reads flags, width and precision after "%"; "*" takes them from the
// arguments (a negative width means left-aligned).
static const char *parse_field(const char *f, field *fd, va_list *args) {
    fd->flags = 0;
    for (;; ++f) {
        if (*f == '-')
            fd->flags |= LEFT;
        else if (*f == '0')
            fd->flags |= ZERO_PAD;
        else if (*f == '+')
            fd->flags |= PLUS;
        else if (*f == ' ')
            fd->flags |= SPACE;
        else
            break;
    }
    fd->width = 0;
    if (*f == '*') {
        fd->width = va_arg(*args, int);
        if (fd->width < 0) {
            fd->flags |= LEFT;
            fd->width = -fd->width;
        }
        ++f;
    }
    while (isdigit(*f))
        fd->width = fd->width * 10 + *f++ - '0';
    fd->precision = NO_PRECISION;
    if (*f == '.') {
        fd->precision = 0;
        if (*++f == '*') {
            fd->precision = va_arg(*args, int);
            if (fd->precision < 0) fd->precision = NO_PRECISION;
            ++f;
        }
        while (isdigit(*f))
            fd->precision = fd->precision * 10 + *f++ - '0';
    }
    for (; *f == 'h' || *f == 'l'; ++f) {
        if (*f == 'h') fd->flags |= SHORT_ARG;
    }
    return f;
}

static void format(sink *s, const char *f, va_list args) {
    va_list ap;
    va_copy(ap, args);
    for (; *f; ++f) {
        if (*f != '%') {
            emit(s, *f);
            continue;
        }
        field fd;
        f = parse_field(f + 1, &fd, &ap);
        char c = *f;
        if (c == 'd' || c == 'i') {
            long v = va_arg(ap, long);
            if (fd.flags & SHORT_ARG) v = (short)v;
            emit_number(s, fd, v < 0 ? 0 - (unsigned long)v : v, v < 0, 10, false);
        } else if (c == 'u' || c == 'x' || c == 'X') {
            unsigned long v = va_arg(ap, unsigned long);
            if (fd.flags & SHORT_ARG) v = (unsigned short)v;
            emit_number(s, fd, v, false, c == 'u' ? 10 : 16, c == 'X');
        } else if (c == 's') {
            const char *text = va_arg(ap, const char *);
            if (!text) text = "(null)";
            int length = 0;
            while (text[length] && (fd.precision == NO_PRECISION || length < fd.precision))
                ++length;
            fd.precision = NO_PRECISION;
            fd.flags &= ~ZERO_PAD;
            emit_field(s, fd, "", 0, text, length);
        } else if (c == 'c') {
            char ch = (char)va_arg(ap, int);
            emit_field(s, fd, "", 0, &ch, 1);
        } else if (c) {
            emit(s, c);
        } else {
            break;
        }
    }
    va_end(ap);
}

int vsnprintf(char *out, size_t size, const char *f, va_list args) {
    sink s = {nullptr, out, size, 0};
    format(&s, f, args);
    if (size) *s.out = 0;
    return s.count;
}

int vsprintf(char *out, const char *f, va_list args) { return vsnprintf(out, (size_t)-1, f, args); }

int vfprintf(FILE *file, const char *f, va_list args) {
    sink s = {file, nullptr, 0, 0};
    format(&s, f, args);
    return ferror(file) ? EOF : s.count;
}

int vprintf(const char *f, va_list args) { return vfprintf(stdout, f, args); }

#define FORWARD(call)                                                                              \
    va_list args;                                                                                  \
    va_start(args, f);                                                                             \
    int n = call;                                                                                  \
    va_end(args);                                                                                  \
    return n

int printf(const char *f, ...) { FORWARD(vfprintf(stdout, f, args)); }
int fprintf(FILE *file, const char *f, ...) { FORWARD(vfprintf(file, f, args)); }
int sprintf(char *out, const char *f, ...) { FORWARD(vsnprintf(out, (size_t)-1, f, args)); }
int snprintf(char *out, size_t size, const char *f, ...) { FORWARD(vsnprintf(out, size, f, args)); }
int sscanf(const char *text, const char *f, ...) { FORWARD(vsscanf(text, f, args)); }

// Scans one number of at most width characters; false when none is there.
static bool scan_number(const char **in, int width, int base, long *value) {
    char text[SCAN_NUMBER_MAX];
    if (width <= 0 || width >= SCAN_NUMBER_MAX) width = SCAN_NUMBER_MAX - 1;
    int n = 0;
    while (n < width && (*in)[n])
        text[n] = (*in)[n], ++n;
    text[n] = 0;
    char *end;
    *value = strtol(text, &end, base);
    if (end == text) return false;
    *in += end - text;
    return true;
}

// Conversions %d %i %u %x %s %c %n, "*" to skip, a width, h or l for the
// size; a blank in the format takes any run of blanks. Returns the count of
// fields stored, or EOF when the text ends before the first conversion.
int vsscanf(const char *in, const char *f, va_list args) {
    const char *start = in;
    int stored = 0;
    bool converted = false;
    for (; *f; ++f) {
        if (isspace(*f)) {
            while (isspace(*in))
                ++in;
            continue;
        }
        if (*f != '%' || f[1] == '%') {
            f += *f == '%';
            if (*in != *f) break;
            ++in;
            continue;
        }
        bool skip = *++f == '*';
        f += skip;
        int width = 0;
        while (isdigit(*f))
            width = width * 10 + *f++ - '0';
        bool is_short = false;
        for (; *f == 'h' || *f == 'l'; ++f)
            is_short = *f == 'h';
        char c = *f;
        if (c != 'c' && c != 'n') {
            while (isspace(*in))
                ++in;
        }
        if (!*in && c != 'n') return converted || stored ? stored : EOF;
        converted = true;
        if (c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X') {
            long v;
            if (!scan_number(&in, width, c == 'i' ? 0 : c == 'x' || c == 'X' ? 16 : 10, &v)) break;
            if (skip) continue;
            if (is_short)
                *va_arg(args, short *) = (short)v;
            else
                *va_arg(args, long *) = v;
            ++stored;
        } else if (c == 's' || c == 'c') {
            if (width == 0) width = c == 'c' ? 1 : 0x7FFF;
            char *out = skip ? nullptr : va_arg(args, char *);
            for (; width && *in && (c == 'c' || !isspace(*in)); --width, ++in) {
                if (out) *out++ = *in;
            }
            if (out && c == 's') *out = 0;
            stored += !skip;
        } else if (c == 'n') {
            if (!skip) *va_arg(args, int *) = (int)(in - start);
        } else {
            break;
        }
    }
    return stored;
}
