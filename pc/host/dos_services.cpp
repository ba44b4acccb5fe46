// DOS services of INT 21h that are not plain C stdio: console input (keys
// from the BIOS buffer; an extended key arrives as 0, then its scan code),
// character output, and parse file name as the drive test.
#include "pc/host/dos_services.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "pc/host/board_state.h"
#include "pc/host/keyboard.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    FCB_NAME_SIZE = 11,
    NAME_TEXT_MAX = 64,
    DOS_ERR_INVALID_FUNCTION = 1,
};

static bool char_available() {
    board_key key;
    return board.keyboard.dos_scan_pending || keyboard_key_available(&key);
}

static uint8_t read_char() {
    keyboard_unit *k = &board.keyboard;
    if (k->dos_scan_pending) {
        k->dos_scan_pending = false;
        return k->dos_scan;
    }
    board_key key = keyboard_read_key();
    if (key.ascii == 0) {
        k->dos_scan_pending = true;
        k->dos_scan = key.scan;
    }
    return key.ascii;
}

static void write_char(uint8_t c) {
    putchar(c);
    fflush(stdout);
}

// AH=06h: DL=FFh reads a character if one is there (ZF clear) or reports
// none (ZF set); any other DL is written.
static void direct_io(cpu_regs *r) {
    if (r->dl != DIRECT_IO_INPUT) {
        write_char(r->dl);
        return;
    }
    if (char_available()) {
        r->al = read_char();
        r->flags &= ~CPU_ZERO_FLAG;
    } else {
        r->al = 0;
        r->flags |= CPU_ZERO_FLAG;
    }
}

// Characters a DOS name may hold, and the wildcards.
static const char NAME_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~?*";

// Copies a field of a name into the FCB, blank-padded; "*" fills the rest
// with "?". Returns whether a wildcard was seen.
static bool fcb_field(const char **text, uint8_t *field, int width) {
    bool wild = false;
    int n = 0;
    for (; **text != '\0' && strchr(NAME_CHARS, toupper((unsigned char)**text)); (*text)++) {
        char c = **text;
        if (c == '*') {
            for (; n < width; n++)
                field[n] = '?';
        } else if (n < width) {
            field[n++] = (uint8_t)toupper((unsigned char)c);
        }
        wild = wild || c == '*' || c == '?';
    }
    for (; n < width; n++)
        field[n] = ' ';
    return wild;
}

// AX=29xxh: parses the name at DS:SI into the FCB at ES:DI. DS is the data
// segment the program pinned last (far_address_of). AL: 0, 1 for wildcards,
// FFh for a drive that does not exist.
static void parse_name(cpu_regs *r) {
    char text[NAME_TEXT_MAX + 1] = {0};
    uint16_t ds = board.memory.last_pinned_seg;
    for (int i = 0; i < NAME_TEXT_MAX && (text[i] = (char)far_read_byte(ds, (uint16_t)(r->si + i)));
         i++) {}
    const char *p = text;
    uint8_t fcb[1 + FCB_NAME_SIZE] = {0};
    r->al = 0;
    if (isalpha((unsigned char)p[0]) && p[1] == ':') {
        fcb[0] = (uint8_t)(toupper((unsigned char)p[0]) - 'A' + 1);
        if (!dos_drive_exists(p[0])) r->al = PARSE_INVALID_DRIVE;
        p += 2;
    }
    bool wild = fcb_field(&p, fcb + 1, 8);
    if (*p == '.') {
        p++;
        wild = fcb_field(&p, fcb + 9, 3) || wild;
    } else {
        fcb_field(&p, fcb + 9, 3);
    }
    if (wild && r->al == 0) r->al = PARSE_WILDCARDS;
    r->si = (uint16_t)(r->si + (p - text));
    far_write(r->es, r->di, fcb, sizeof fcb);
}

void dos_call(cpu_regs *r) {
    switch (r->ah) {
    case DOS_READ_ECHO:
        r->al = read_char();
        write_char(r->al);
        break;
    case DOS_WRITE_CHAR: write_char(r->dl); break;
    case DOS_DIRECT_IO: direct_io(r); break;
    case DOS_READ_RAW:
    case DOS_READ_NO_ECHO: r->al = read_char(); break;
    case DOS_INPUT_STATUS: r->al = char_available() ? 0xFF : 0x00; break;
    case DOS_FLUSH_AND_READ:
        keyboard_flush();
        board.keyboard.dos_scan_pending = false;
        if (r->al == DOS_READ_ECHO || r->al == DOS_DIRECT_IO || r->al == DOS_READ_RAW ||
            r->al == DOS_READ_NO_ECHO) {
            r->ah = r->al;
            dos_call(r);
        }
        break;
    case DOS_PARSE_NAME: parse_name(r); break;
    default:
        r->ax = DOS_ERR_INVALID_FUNCTION;
        r->flags |= CPU_CARRY_FLAG;
        break;
    }
}
