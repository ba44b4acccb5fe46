// Buffered file streams over DOS handles. A stream's buffer holds either
// bytes read ahead (pos..len) or bytes not yet written (0..pos); `position`
// is where the DOS file pointer stands. Text streams turn "\n" into CR LF
// on output and drop CR, ending at Ctrl-Z, on input.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime.h"

enum : uint8_t {
    CAN_READ = 0x01,
    CAN_WRITE = 0x02,
    TEXT = 0x04,
    AT_EOF = 0x08,
    FAILED = 0x10,
    OWN_BUFFER = 0x20,
};

enum : uint8_t { IDLE, READING, WRITING };

enum {
    CTRL_Z = 0x1A,
    OPEN_READ = 0,
    OPEN_READ_WRITE = 2,
    STD_STREAMS = 3,
    NO_HANDLE = -1,
    DIRECT_MAX = 0xFE00,
};

int errno;

struct dos_stream {
    int16_t handle;
    uint8_t flags, state, buffering;
    char one;  // the buffer of an unbuffered stream
    char *buffer;
    uint16_t size, pos, len;
    long position;
};

static dos_stream streams[STD_STREAMS + FOPEN_MAX] = {
    {0, CAN_READ | TEXT, IDLE, _IOLBF, 0, nullptr, BUFSIZ, 0, 0, 0},
    {1, CAN_WRITE | TEXT, IDLE, _IOLBF, 0, nullptr, BUFSIZ, 0, 0, 0},
    {2, CAN_WRITE | TEXT, IDLE, _IONBF, 0, nullptr, 1, 0, 0, 0},
};
FILE *stdin = &streams[0];
FILE *stdout = &streams[1];
FILE *stderr = &streams[2];

// Reads or writes through the handle; the count of bytes moved, or -1.
static int dos_transfer(uint8_t function, int handle, const void *data, uint16_t count) {
    cpu_regs r = {};
    r.ah = function;
    r.bx = (uint16_t)handle;
    r.cx = count;
    r.dx = (uint16_t)(uintptr_t)data;
    return dos_call(&r);
}

// Moves the file pointer; the new position, or -1.
static long dos_seek(int handle, long offset, int origin) {
    cpu_regs r = {};
    r.ah = DOS_SEEK;
    r.al = (uint8_t)origin;
    r.bx = (uint16_t)handle;
    r.cx = (uint16_t)(offset >> 16);
    r.dx = (uint16_t)offset;
    if (dos_call(&r) < 0) return -1;
    return (long)r.dx << 16 | r.ax;
}

// Takes the buffer setvbuf gave or allocates one; unbuffered streams, and
// any stream when memory is short, use their one-byte buffer.
static void ensure_buffer(FILE *f) {
    if (f->buffer) return;
    if (f->buffering != _IONBF) f->buffer = (char *)malloc(f->size);
    if (f->buffer) {
        f->flags |= OWN_BUFFER;
    } else {
        f->buffer = &f->one;
        f->size = 1;
    }
}

// Writes out the pending bytes of a writing stream.
static int flush_writes(FILE *f) {
    if (f->state != WRITING || f->pos == 0) return 0;
    int n = dos_transfer(DOS_WRITE, f->handle, f->buffer, f->pos);
    if (n > 0) f->position += n;
    bool complete = n == f->pos;
    f->pos = 0;
    if (!complete) {
        f->flags |= FAILED;
        return EOF;
    }
    return 0;
}

static long logical_position(const FILE *f) {
    if (f->state == READING) return f->position - (f->len - f->pos);
    if (f->state == WRITING) return f->position + f->pos;
    return f->position;
}

// Puts the DOS file pointer where the caller stands and empties the buffer.
static int settle(FILE *f) {
    if (f->state == WRITING) return flush_writes(f);
    if (f->state == READING && f->pos != f->len) {
        long at = logical_position(f);
        if (dos_seek(f->handle, at, SEEK_SET) < 0) return EOF;
        f->position = at;
    }
    f->state = IDLE;
    f->pos = f->len = 0;
    return 0;
}

int fflush(FILE *f) {
    if (!f) {
        flush_all_streams();
        return 0;
    }
    return f->state == WRITING ? flush_writes(f) : 0;
}

void flush_all_streams() {
    for (dos_stream &s : streams) {
        if (s.flags) flush_writes(&s);
    }
}

void close_file_streams() {
    for (int i = STD_STREAMS; i < STD_STREAMS + FOPEN_MAX; ++i) {
        if (streams[i].flags) fclose(&streams[i]);
    }
}

// Refills the buffer of a reading stream; false at the end or on an error.
static bool fill(FILE *f) {
    if (!(f->flags & CAN_READ) || (f->flags & (AT_EOF | FAILED))) return false;
    if (f->state != READING && settle(f) != 0) return false;
    ensure_buffer(f);
    int n = dos_transfer(DOS_READ, f->handle, f->buffer, f->size);
    f->state = READING;
    f->pos = 0;
    f->len = n > 0 ? n : 0;
    if (n <= 0) {
        f->flags |= n < 0 ? FAILED : AT_EOF;
        return false;
    }
    f->position += n;
    return true;
}

int fgetc(FILE *f) {
    for (;;) {
        if (f->state != READING || f->pos == f->len) {
            if (!fill(f)) return EOF;
        }
        unsigned char c = f->buffer[f->pos++];
        if (!(f->flags & TEXT)) return c;
        if (c == CTRL_Z) {
            --f->pos;
            f->flags |= AT_EOF;
            return EOF;
        }
        if (c != '\r') return c;
    }
}

char *fgets(char *line, int size, FILE *f) {
    int n = 0;
    while (n < size - 1) {
        int c = fgetc(f);
        if (c == EOF) break;
        line[n++] = (char)c;
        if (c == '\n') break;
    }
    if (n == 0 || size <= 0) return nullptr;
    line[n] = 0;
    return line;
}

// Reads a large binary rest straight into the caller's memory.
static int read_direct(FILE *f, char *out, size_t rest) {
    if (!(f->flags & CAN_READ) || (f->flags & (AT_EOF | FAILED)) || settle(f) != 0) return -1;
    int n = dos_transfer(DOS_READ, f->handle, out,
                         (uint16_t)(rest > DIRECT_MAX ? (size_t)DIRECT_MAX : rest));
    if (n <= 0) {
        f->flags |= n < 0 ? FAILED : AT_EOF;
        return -1;
    }
    f->position += n;
    return n;
}

// Text reads go byte by byte; binary reads take what the buffer holds and
// read rests of a buffer's size or more directly.
size_t fread(void *data, size_t size, size_t count, FILE *f) {
    size_t total = size * count, done = 0;
    char *out = (char *)data;
    while (done < total) {
        size_t rest = total - done;
        if (f->flags & TEXT) {
            int c = fgetc(f);
            if (c == EOF) break;
            out[done++] = (char)c;
        } else if (f->state == READING && f->pos < f->len) {
            uint16_t n = f->len - f->pos;
            if (n > rest) n = (uint16_t)rest;
            memcpy(out + done, f->buffer + f->pos, n);
            f->pos += n;
            done += n;
        } else if (rest >= f->size) {
            int n = read_direct(f, out + done, rest);
            if (n < 0) break;
            done += n;
        } else if (!fill(f)) {
            break;
        }
    }
    return size ? done / size : 0;
}

static int put_byte(FILE *f, char c) {
    if (f->state != WRITING) {
        if (!(f->flags & CAN_WRITE) || settle(f) != 0) return EOF;
        ensure_buffer(f);
        f->state = WRITING;
    }
    if (f->pos == f->size && flush_writes(f) != 0) return EOF;
    f->buffer[f->pos++] = c;
    return (unsigned char)c;
}

// Text streams write "\n" as CR LF; line-buffered and unbuffered streams
// go out at the end of each line or call.
size_t fwrite(const void *data, size_t size, size_t count, FILE *f) {
    size_t total = size * count, done = 0;
    const char *in = (const char *)data;
    bool line_end = false;
    for (; done < total; ++done) {
        char c = in[done];
        if (c == '\n' && (f->flags & TEXT) && put_byte(f, '\r') == EOF) break;
        if (put_byte(f, c) == EOF) break;
        line_end |= c == '\n';
    }
    if (f->buffering == _IONBF || (line_end && f->buffering == _IOLBF)) flush_writes(f);
    if (f->flags & FAILED) return 0;
    return size ? done / size : 0;
}

int fputc(int c, FILE *f) {
    char byte = (char)c;
    return fwrite(&byte, 1, 1, f) == 1 ? (unsigned char)c : EOF;
}

int fputs(const char *text, FILE *f) {
    size_t n = strlen(text);
    return fwrite(text, 1, n, f) == n ? 0 : EOF;
}

int putchar(int c) { return fputc(c, stdout); }

int puts(const char *text) { return fputs(text, stdout) == EOF ? EOF : fputc('\n', stdout); }

int fseek(FILE *f, long offset, int origin) {
    if (origin == SEEK_CUR) {
        offset += logical_position(f);
        origin = SEEK_SET;
    }
    if (settle(f) != 0 || (origin == SEEK_SET && offset < 0)) return -1;
    long at = dos_seek(f->handle, offset, origin);
    if (at < 0) return -1;
    f->position = at;
    f->flags &= ~AT_EOF;
    return 0;
}

long ftell(FILE *f) { return logical_position(f); }
int feof(FILE *f) { return (f->flags & AT_EOF) != 0; }
int ferror(FILE *f) { return (f->flags & FAILED) != 0; }

// The DOS call that opens a stream: open an existing file ("r"), create or
// truncate one ("w"), or create a new one ("wx", create new: never over a
// file that exists).
static uint8_t open_function(const char *mode) {
    if (*mode == 'r') return DOS_OPEN;
    return strchr(mode, 'x') ? DOS_CREATE_NEW : DOS_CREATE;
}

// The C error number of a DOS error number.
static int error_number(uint16_t dos_error) {
    if (dos_error == DOS_ERR_FILE_EXISTS) return EEXIST;
    if (dos_error == DOS_ERR_FILE_NOT_FOUND || dos_error == DOS_ERR_PATH_NOT_FOUND) return ENOENT;
    return EACCES;
}

// Mode letters: r, w, "+" for both ways, "b" binary, "t" text (the default),
// "x" with w for a new file. A failure sets errno: EEXIST when a new file's
// name is taken, ENOENT for a missing file or path, EACCES otherwise.
FILE *fopen(const char *name, const char *mode) {
    FILE *f = nullptr;
    for (int i = STD_STREAMS; i < STD_STREAMS + FOPEN_MAX; ++i) {
        if (streams[i].flags == 0) f = &streams[i];
    }
    bool update = strchr(mode, '+') != nullptr;
    errno = EACCES;
    if (!f || (*mode != 'r' && *mode != 'w')) return nullptr;
    cpu_regs r = {};
    r.dx = (uint16_t)(uintptr_t)name;
    r.ah = open_function(mode);
    if (*mode == 'r') r.al = update ? OPEN_READ_WRITE : OPEN_READ;
    int handle = dos_call(&r);
    if (handle < 0) {
        errno = error_number(r.ax);
        return nullptr;
    }
    uint8_t flags = (*mode == 'r' || update) ? CAN_READ : 0;
    if (*mode == 'w' || update) flags |= CAN_WRITE;
    if (!strchr(mode, 'b')) flags |= TEXT;
    *f = dos_stream{(int16_t)handle, flags, IDLE, _IOFBF, 0, nullptr, BUFSIZ, 0, 0, 0};
    return f;
}

int setvbuf(FILE *f, char *buffer, int mode, size_t size) {
    if (f->buffer || mode < _IOFBF || mode > _IONBF) return -1;
    f->buffering = (uint8_t)mode;
    if (mode == _IONBF) size = 1;
    f->size = (uint16_t)(size == 0 ? 1 : size > 0xFFF0 ? 0xFFF0 : size);
    f->buffer = buffer;
    return 0;
}

int fclose(FILE *f) {
    int result = flush_writes(f);
    cpu_regs r = {};
    r.ah = DOS_CLOSE;
    r.bx = (uint16_t)f->handle;
    if (dos_call(&r) < 0) result = EOF;
    if (f->flags & OWN_BUFFER) free(f->buffer);
    *f = dos_stream{NO_HANDLE, 0, IDLE, _IOFBF, 0, nullptr, BUFSIZ, 0, 0, 0};
    return result;
}

int remove(const char *name) {
    cpu_regs r = {};
    r.ah = DOS_DELETE;
    r.dx = (uint16_t)(uintptr_t)name;
    return dos_call(&r) < 0 ? -1 : 0;
}
