// The C library subset the programs use: buffered FILE streams with setvbuf,
// fopen modes r, rb, r+b, wb, rt and wbx (a new file: never over a name that
// is taken, errno EEXIST then, nor through a symbolic link); fread, fwrite,
// fgetc, fgets, fseek, ftell, fclose, remove, errno; printf, sprintf,
// fprintf, sscanf; string and ctype functions; strtol, atoi; calloc, malloc,
// free; exit.
// The DOS build gets them from its own runtime (pc/dos/include), the host
// build from the system's C library, with file names resolved as DOS does.
#pragma once

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Whether the heap is small: in the DOS build it shares one 64 KiB segment
// with the program's data and stack; on the host it is the machine's.
#ifdef PC_DOS
enum { PC_SMALL_HEAP = 1 };
#else
enum { PC_SMALL_HEAP = 0 };
#endif

#ifndef PC_DOS
// On the simulated board a file name is a DOS name: letter case does not
// matter and "\" separates folders.
FILE *board_fopen(const char *name, const char *mode);
int board_remove(const char *name);
#define fopen board_fopen
#define remove board_remove
// A block read: the board keeps its display polled during long loads.
size_t board_fread(void *buffer, size_t size, size_t count, FILE *file);
#define fread board_fread
#endif
