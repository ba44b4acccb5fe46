// The PC services the programs call: ports, BIOS and DOS interrupts, far
// memory, interrupt control, the keyboard interrupt, directory search, drives
// and the program's own path. Real mode answers them in pc/dos; the simulated
// board answers them in pc/host. Nothing here depends on the machine.
#pragma once

#include <stdint.h>

// ---- I/O ports --------------------------------------------------------------
uint8_t port_in(uint16_t port);
uint16_t port_in_word(uint16_t port);
void port_out(uint16_t port, uint8_t value);
void port_out_word(uint16_t port, uint16_t value);

// ---- Software interrupts ----------------------------------------------------
// Register record for BIOS and DOS calls. DS is always the program's data
// segment; a buffer passed in ES comes from far_address_of() or a DOS block.
// clang-format off
struct cpu_regs {
    union { uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint16_t dx; struct { uint8_t dl, dh; }; };
    uint16_t si, di, bp, es;
    uint16_t flags;  // after the call: the processor flags it returned with
};
// clang-format on

enum {
    CPU_CARRY_FLAG = 0x0001,
    CPU_ZERO_FLAG = 0x0040,
};

enum {
    INT_VIDEO = 0x10,     // BIOS video service and VESA extension
    INT_KEYBOARD = 0x16,  // BIOS keyboard service
    INT_DOS = 0x21,       // DOS services
};

// Issues INT vector with the registers of r and stores the registers it
// returned with back into r. Only the vectors named above are supported.
void call_interrupt(uint8_t vector, cpu_regs *r);

// ---- Far memory -------------------------------------------------------------
struct far_ptr {
    uint16_t seg, off;
};

// The segment:offset at which the BIOS sees a buffer of the program's own data
// (valid until the next few calls; take it just before the interrupt call).
far_ptr far_address_of(const void *near_data);

uint8_t far_read_byte(uint16_t seg, uint16_t off);
uint16_t far_read_word(uint16_t seg, uint16_t off);
void far_write_byte(uint16_t seg, uint16_t off, uint8_t value);
void far_write_word(uint16_t seg, uint16_t off, uint16_t value);
// Block transfers never cross the end of a 64 KiB segment: off + count <= 65536.
void far_read(void *dst, uint16_t seg, uint16_t off, uint16_t count);
void far_write(uint16_t seg, uint16_t off, const void *src, uint16_t count);
void far_fill(uint16_t seg, uint16_t off, uint8_t value, uint16_t count);
void far_copy(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off,
              uint16_t count);

// A block of conventional memory from DOS, in 16-byte paragraphs; returns its
// segment, or 0 when DOS has not that much free.
uint16_t dos_alloc(uint16_t paragraphs);
void dos_free(uint16_t seg);

// ---- Interrupt control and the keyboard interrupt ---------------------------
void disable_interrupts();
void enable_interrupts();

// Points interrupt 9 (keyboard IRQ 1) at handler, keeping the vector it
// replaces; the handler runs with interrupts off and must acknowledge the
// keyboard and the interrupt controller itself. Removing restores the vector.
void install_keyboard_handler(void (*handler)());
void remove_keyboard_handler();

// ---- Directories and drives -------------------------------------------------
enum {
    DOS_ATTR_READ_ONLY = 0x01,
    DOS_ATTR_HIDDEN = 0x02,
    DOS_ATTR_SYSTEM = 0x04,
    DOS_ATTR_VOLUME = 0x08,
    DOS_ATTR_DIRECTORY = 0x10,
    DOS_ATTR_ARCHIVE = 0x20,
};

// DOS error numbers the services return (0 = success).
enum {
    DOS_OK = 0,
    DOS_ERR_FILE_NOT_FOUND = 2,
    DOS_ERR_PATH_NOT_FOUND = 3,
    DOS_ERR_TOO_MANY_FILES = 4,
    DOS_ERR_ACCESS_DENIED = 5,
    DOS_ERR_INVALID_DRIVE = 15,
    DOS_ERR_NO_MORE_FILES = 18,
    DOS_ERR_FILE_EXISTS = 80,
};

// One directory entry found by a search, as DOS returns it in the DTA.
struct dos_find {
    uint8_t reserved[21];  // search state, kept between find first and next
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
    char name[13];  // 8.3 name, zero-terminated
};

// Find first and find next with an attribute mask; return a DOS error number.
int dos_find_first(const char *pattern, uint8_t attributes, dos_find *found);
int dos_find_next(dos_find *found);

// Current drive (0 = A:) and directory of a drive (0 = current, 1 = A:), the
// latter without drive letter or leading backslash, as DOS returns it.
int dos_get_drive();
void dos_set_drive(int drive);
int dos_get_directory(int drive, char *buffer, int size);
int dos_change_directory(const char *path);
// Whether the letter names a drive (parse file name on "X:").
bool dos_drive_exists(char letter);
// Whether two names lead to the same file (DOS compares their canonical,
// fully qualified forms; a name that does not exist names no file yet).
bool dos_same_file(const char *a, const char *b);
// Whether two names are one name: the same canonical, fully qualified form,
// whether or not a file has it. Under DOS, which has no links, that is
// dos_same_file; on the host a link or a second name of a file is a name of
// its own, though dos_same_file finds the file behind it.
#ifdef PC_DOS
#define dos_same_name dos_same_file
#else
bool dos_same_name(const char *a, const char *b);
#endif

// ---- Writing a file in place -------------------------------------------------
// What stands at a name (found as fopen finds it): nothing yet, a file, or
// something no program may write over (a folder, a device, a pipe).
enum {
    DOS_NAME_FREE,
    DOS_NAME_FILE,
    DOS_NAME_OTHER,
};
int dos_name_kind(const char *name);

// Puts the complete, closed file `from` in place of `to` in the same folder,
// replacing a file named `to`; returns a DOS error number. DOS cannot rename
// over a file, so there the old one is deleted just before the rename. The
// last part of `to` is taken as written: on the host a file whose name
// differs from it only in case is another file and stays. Where files have
// permission bits, `from` takes those of the regular file it replaces (a new
// name keeps the bits it was created with), and a program also gets execute
// bits for each class that may read it. On the host `from` must be the file
// the program created new last (fopen mode "wbx"): anything else found at
// its name is refused, and so is a rename after which that file is not what
// stands at `to`.
int dos_replace_file(const char *from, const char *to, bool program);

// Removes a file that a program created new (fopen mode "wbx") and left
// behind when it ended without finishing it; returns whether it did. On the
// host that is a regular file of the running user's, not a link, that no
// program holds open for writing and that nobody has written for a minute;
// under DOS, where one program runs at a time, any file of the name.
bool dos_remove_abandoned(const char *name);

// Names a file the program is still writing (0 forgets it): when the user
// breaks the program off (Ctrl-C; on the host also SIGINT, SIGTERM, SIGHUP
// and SIGQUIT), the file is closed and deleted before the program ends. On
// the host a file created new (fopen mode "wbx") is so named from the
// moment it exists, so that no break between its creation and this call
// leaves it behind. On the
// host a write beyond the file size limit fails from then on rather than
// ending the program (SIGXFSZ is ignored), for the writer to clean up.
void delete_on_break(const char *name);

// ---- The running program ----------------------------------------------------
// The full path of the running program's file, from the first command-line
// word as the system passes it.
const char *program_path(const char *argv0);

// Whether a command-line word that begins with "/" names a path rather than
// an option: on a system whose paths begin with "/", when it holds a second
// "/" or names an existing file. Never under DOS, where "/" starts options.
bool argument_names_path(const char *word);

// Whether file names keep the letter case they were typed in, as on Linux,
// rather than being upper-case as DOS keeps them.
bool file_names_keep_case();
