// DOS code pages: the character each of the 256 codes stands for, as a
// Unicode code point. Code page 437 is the PC's own; the others (737, 775,
// 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869) keep its lower half,
// graphic symbols for the control codes included, and differ from 80h on.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum { CODE_PAGE_UPPER_HALF = 0x80 };

// The character each code page 437 code shows.
extern const uint16_t CP437_UNICODE[256];

struct dos_code_page {
    int number;           // 737, 775, ...
    uint16_t upper[128];  // codes 80h-FFh; 0 where the code page assigns none
};

// Every code page but 437, in ascending order.
extern const dos_code_page DOS_CODE_PAGES[];
extern const int DOS_CODE_PAGE_COUNT;

// The code page of that number, or null (437 has no record: its table is
// CP437_UNICODE).
const dos_code_page *dos_code_page_find(int number);

// The character CODE stands for in PAGE; a null PAGE is code page 437.
// 0 for a code the page leaves unassigned.
uint16_t code_page_character(const dos_code_page *page, uint8_t code);

// Writes the UTF-8 bytes of a character below U+10000 (every code page's
// characters are) to out and returns their count, 1 to 3.
size_t utf8_put(uint32_t character, char *out);
