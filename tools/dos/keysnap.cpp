// KEYSNAP DIR PROGRAM [KEY...]: runs PROGRAM (a full file name) and, each
// time it reads a key from the BIOS (INT 16h AH=00h/10h) with none waiting,
// writes the text screen (the 4000 bytes at B800:0000) to DIR\SNAPnn.BIN
// (01, 02, ...) and then puts the next KEY into the BIOS buffer (Esc once the
// keys are used up). Writes PROGRAM's exit code, in decimal, to DIR\EXIT.TXT.
// A KEY is a number, decimal or 0x hex: scan code << 8 | character; @FILE
// takes the keys from FILE, separated by blanks or line ends (a DOS command
// line holds 126 characters). This is what the board's snap= and keys=
// settings do, for comparing screens.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dos_exec.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    INT_KEYBOARD_VECTOR = 0x16,
    KEYS_MAX = 64,
    KEY_LINE_MAX = 128,
    SNAPSHOTS_MAX = 99,
    SCREEN_BYTES = 4000,
    PATH_MAX_LENGTH = 80,
    ESC_KEY = 0x011B,
};

extern "C" {
void keysnap_hook();
extern uint32_t keysnap_previous;  // in the code segment
extern void (*keysnap_reader)();   // what the hook runs before a key read
}

static struct {
    const char *folder;
    uint16_t keys[KEYS_MAX];
    int key_count, next_key, snapshots;
    uint8_t screen[SCREEN_BYTES];
} snap;

static uint16_t code_segment() {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

static void write_screen() {
    char path[PATH_MAX_LENGTH];
    snprintf(path, sizeof path, "%s\\SNAP%02d.BIN", snap.folder, ++snap.snapshots);
    far_read(snap.screen, TEXT_SEGMENT, 0, SCREEN_BYTES);
    FILE *out = fopen(path, "wb");
    if (out == NULL) return;
    fwrite(snap.screen, 1, SCREEN_BYTES, out);
    fclose(out);
}

// Appends a key at the buffer's tail (the buffer is empty here).
static void store_key(uint16_t key) {
    uint16_t tail = far_read_word(BDA_SEG, BDA_KEY_TAIL);
    uint16_t next = (uint16_t)(tail + 2 == BDA_KEY_BUFFER_END ? BDA_KEY_BUFFER : tail + 2);
    far_write_word(BDA_SEG, tail, key);
    far_write_word(BDA_SEG, BDA_KEY_TAIL, next);
}

// Called by the hook before each BIOS key read.
static void keysnap_on_read() {
    if (far_read_word(BDA_SEG, BDA_KEY_HEAD) != far_read_word(BDA_SEG, BDA_KEY_TAIL)) return;
    if (snap.snapshots < SNAPSHOTS_MAX) write_screen();
    store_key(snap.next_key < snap.key_count ? snap.keys[snap.next_key++] : (uint16_t)ESC_KEY);
}

static void add_key(unsigned long key) {
    if (snap.key_count < KEYS_MAX) snap.keys[snap.key_count++] = (uint16_t)key;
}

// Keys from a file, any number a line; what is no number is passed over.
static bool add_keys_from(const char *name) {
    FILE *in = fopen(name, "r");
    if (in == NULL) return false;
    char line[KEY_LINE_MAX];
    while (fgets(line, sizeof line, in) != NULL)
        for (char *p = line, *end; *p != '\0'; p = end) {
            unsigned long key = strtoul(p, &end, 0);
            if (end == p)
                end = p + 1;
            else
                add_key(key);
        }
    fclose(in);
    return true;
}

static void set_keyboard_vector(uint32_t seg_off) {
    disable_interrupts();
    far_write_word(0, INT_KEYBOARD_VECTOR * 4, (uint16_t)seg_off);
    far_write_word(0, INT_KEYBOARD_VECTOR * 4 + 2, (uint16_t)(seg_off >> 16));
    enable_interrupts();
}

static uint32_t keyboard_vector() {
    return far_read_word(0, INT_KEYBOARD_VECTOR * 4) |
           (uint32_t)far_read_word(0, INT_KEYBOARD_VECTOR * 4 + 2) << 16;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: KEYSNAP DIR PROGRAM [KEY... | @FILE] (up to 64 keys)\n");
        return 2;
    }
    snap.folder = argv[1];
    for (int i = 3; i < argc; i++) {
        if (argv[i][0] != '@')
            add_key(strtoul(argv[i], NULL, 0));
        else if (!add_keys_from(argv[i] + 1))
            return 2;
    }
    keysnap_reader = keysnap_on_read;
    uint32_t previous = keyboard_vector();
    far_write_word(code_segment(), (uint16_t)(uintptr_t)&keysnap_previous, (uint16_t)previous);
    far_write_word(code_segment(), (uint16_t)(uintptr_t)&keysnap_previous + 2,
                   (uint16_t)(previous >> 16));
    set_keyboard_vector((uint32_t)code_segment() << 16 | (uint16_t)(uintptr_t)keysnap_hook);
    int error;
    int code = run_program(argv[2], 0, argv, &error);
    set_keyboard_vector(previous);
    char path[PATH_MAX_LENGTH];
    snprintf(path, sizeof path, "%s\\EXIT.TXT", snap.folder);
    return report_exec(path, code, error, "");
}
