// Buffered file streams and formatted text for the DOS runtime.
// "r" and "rt" read text (CR dropped, Ctrl-Z ends the file); "w" writes text
// ("\n" becomes CR LF); a "b" anywhere in the mode means binary.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dos_stream FILE;

#define EOF (-1)
#define BUFSIZ 512
#define FOPEN_MAX 8
#define FILENAME_MAX 80
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2

extern FILE *stdin;
extern FILE *stdout;
extern FILE *stderr;

FILE *fopen(const char *name, const char *mode);
int fclose(FILE *f);
int fflush(FILE *f);
int setvbuf(FILE *f, char *buffer, int mode, size_t size);
size_t fread(void *data, size_t size, size_t count, FILE *f);
size_t fwrite(const void *data, size_t size, size_t count, FILE *f);
int fgetc(FILE *f);
char *fgets(char *line, int size, FILE *f);
int fputc(int c, FILE *f);
int fputs(const char *text, FILE *f);
int fseek(FILE *f, long offset, int origin);
long ftell(FILE *f);
int feof(FILE *f);
int ferror(FILE *f);
int remove(const char *name);

#define getc fgetc
#define putc fputc
int putchar(int c);
int puts(const char *text);

int printf(const char *format, ...);
int fprintf(FILE *f, const char *format, ...);
int sprintf(char *out, const char *format, ...);
int snprintf(char *out, size_t size, const char *format, ...);
int vprintf(const char *format, va_list args);
int vfprintf(FILE *f, const char *format, va_list args);
int vsprintf(char *out, const char *format, va_list args);
int vsnprintf(char *out, size_t size, const char *format, va_list args);
int sscanf(const char *text, const char *format, ...);
int vsscanf(const char *text, const char *format, va_list args);

#ifdef __cplusplus
}
#endif
