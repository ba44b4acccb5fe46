// The hardware contract in real mode: ports, interrupts, far memory, DOS
// memory blocks, interrupt vectors, directory search, drives and the own path.
#include <stdio.h>
#include <string.h>

#include "runtime.h"

enum {
    VEC_KEYBOARD = 0x09,
    VEC_CTRL_C = 0x23,
    VEC_CRITICAL = 0x24,
    TRUENAME_SIZE = 128,
    DOS_DIR_SIZE = 64,
    FCB_SIZE = 37,
};

uint8_t port_in(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

uint16_t port_in_word(uint16_t port) {
    uint16_t v;
    asm volatile("inw %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void port_out(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

void port_out_word(uint16_t port, uint16_t value) {
    asm volatile("outw %0, %w1" : : "a"(value), "Nd"(port));
}

void call_interrupt(uint8_t vector, cpu_regs *r) { __pc_intcall(r, vector); }

static uint16_t data_segment() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

far_ptr far_address_of(const void *near_data) {
    return far_ptr{data_segment(), (uint16_t)(uintptr_t)near_data};
}

// Far accesses load FS with the segment; the compiler never uses FS itself.
uint8_t far_read_byte(uint16_t seg, uint16_t off) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(v)
                 : "r"(seg), "r"((uint32_t)off)
                 : "memory");
    return v;
}

uint16_t far_read_word(uint16_t seg, uint16_t off) {
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %w0"
                 : "=r"(v)
                 : "r"(seg), "r"((uint32_t)off)
                 : "memory");
    return v;
}

void far_write_byte(uint16_t seg, uint16_t off, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
                 :
                 : "r"(seg), "r"((uint32_t)off), "q"(value)
                 : "memory");
}

void far_write_word(uint16_t seg, uint16_t off, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
                 :
                 : "r"(seg), "r"((uint32_t)off), "r"(value)
                 : "memory");
}

void far_read(void *dst, uint16_t seg, uint16_t off, uint16_t count) {
    uint32_t si = off, di = (uintptr_t)dst, cx = count;
    asm volatile("movw %w3, %%fs\n\trep movsb %%fs:(%%esi), %%es:(%%edi)"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "r"(seg)
                 : "memory");
}

// ES is switched to the target segment and back inside one statement. Both
// move doublewords first, then the last count % 4 bytes: a quarter of the
// steps, which the video memory clear after every mode set and each row of
// a picture feel.
void far_write(uint16_t seg, uint16_t off, const void *src, uint16_t count) {
    uint32_t si = (uintptr_t)src, di = off, cx = count / 4u, rest = count % 4u;
    asm volatile("pushw %%es\n\tmovw %w4, %%es\n\t"
                 "rep movsl (%%esi), %%es:(%%edi)\n\tmovl %3, %%ecx\n\t"
                 "rep movsb (%%esi), %%es:(%%edi)\n\tpopw %%es"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "r"(rest), "r"(seg)
                 : "memory");
}

void far_fill(uint16_t seg, uint16_t off, uint8_t value, uint16_t count) {
    uint32_t di = off, cx = count / 4u, rest = count % 4u;
    uint32_t pattern = value * 0x01010101u;
    asm volatile("pushw %%es\n\tmovw %w4, %%es\n\t"
                 "rep stosl %%eax, %%es:(%%edi)\n\tmovl %3, %%ecx\n\t"
                 "rep stosb %%al, %%es:(%%edi)\n\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : "a"(pattern), "r"(rest), "r"(seg)
                 : "memory");
}

void far_copy(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off,
              uint16_t count) {
    uint32_t si = src_off, di = dst_off, cx = count;
    asm volatile("movw %w4, %%fs\n\tpushw %%es\n\tmovw %w3, %%es\n\t"
                 "rep movsb %%fs:(%%esi), %%es:(%%edi)\n\tpopw %%es"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "r"(dst_seg), "r"(src_seg)
                 : "memory");
}

uint16_t dos_alloc(uint16_t paragraphs) {
    cpu_regs r = {};
    r.ah = DOS_ALLOC;
    r.bx = paragraphs;
    int seg = dos_call(&r);
    return seg < 0 ? 0 : (uint16_t)seg;
}

void dos_free(uint16_t seg) {
    cpu_regs r = {};
    r.ah = DOS_FREE;
    r.es = seg;
    dos_call(&r);
}

void disable_interrupts() { asm volatile("cli" ::: "memory"); }
void enable_interrupts() { asm volatile("sti" ::: "memory"); }

// ---- Interrupt vectors ------------------------------------------------------
// Vectors are read and written in the table at 0000:0000 with interrupts off.
static uint32_t get_vector(uint8_t n) {
    return far_read_word(0, n * 4) | (uint32_t)far_read_word(0, n * 4 + 2) << 16;
}

static void set_vector(uint8_t n, uint32_t seg_off) {
    disable_interrupts();
    far_write_word(0, n * 4, (uint16_t)seg_off);
    far_write_word(0, n * 4 + 2, seg_off >> 16);
    enable_interrupts();
}

static uint32_t code_address(void (*routine)()) {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return (uint32_t)cs << 16 | (uint16_t)(uintptr_t)routine;
}

// Vectors the program replaced, with what was there before (0 = not hooked).
static struct { uint32_t keyboard, ctrl_c, critical; } saved_vectors;

void install_keyboard_handler(void (*handler)()) {
    if (saved_vectors.keyboard) remove_keyboard_handler();
    __pc_keyboard_handler = handler;
    saved_vectors.keyboard = get_vector(VEC_KEYBOARD);
    set_vector(VEC_KEYBOARD, code_address(__pc_keyboard_isr));
}

void remove_keyboard_handler() {
    if (!saved_vectors.keyboard) return;
    set_vector(VEC_KEYBOARD, saved_vectors.keyboard);
    saved_vectors.keyboard = 0;
}

void hook_dos_vectors(void (*on_ctrl_c)()) {
    __pc_ctrl_c_handler = on_ctrl_c;
    saved_vectors.ctrl_c = get_vector(VEC_CTRL_C);
    saved_vectors.critical = get_vector(VEC_CRITICAL);
    set_vector(VEC_CTRL_C, code_address(__pc_ctrl_c_isr));
    set_vector(VEC_CRITICAL, code_address(__pc_critical_isr));
}

void restore_vectors() {
    remove_keyboard_handler();
    if (saved_vectors.ctrl_c) {
        set_vector(VEC_CTRL_C, saved_vectors.ctrl_c);
        set_vector(VEC_CRITICAL, saved_vectors.critical);
        saved_vectors.ctrl_c = 0;
    }
}

// ---- Directory search -------------------------------------------------------
// DOS fills a 43-byte DTA; our record is laid out by the compiler, so the
// fields are copied. The search state travels in found->reserved.
struct __attribute__((packed)) dos_dta {
    uint8_t reserved[21];
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
    char name[13];
};
static dos_dta dta;

static int find_call(cpu_regs *r, dos_find *found) {
    cpu_regs set = {};
    set.ah = DOS_SET_DTA;
    set.dx = (uint16_t)(uintptr_t)&dta;
    dos_call(&set);
    if (dos_call(r) < 0) return r->ax;
    memcpy(found->reserved, dta.reserved, sizeof dta.reserved);
    found->attributes = dta.attributes;
    found->time = dta.time;
    found->date = dta.date;
    found->size = dta.size;
    memcpy(found->name, dta.name, sizeof dta.name);
    found->name[12] = 0;
    return DOS_OK;
}

int dos_find_first(const char *pattern, uint8_t attributes, dos_find *found) {
    cpu_regs r = {};
    r.ah = DOS_FIND_FIRST;
    r.cx = attributes;
    r.dx = (uint16_t)(uintptr_t)pattern;
    return find_call(&r, found);
}

int dos_find_next(dos_find *found) {
    memcpy(dta.reserved, found->reserved, sizeof dta.reserved);
    cpu_regs r = {};
    r.ah = DOS_FIND_NEXT;
    return find_call(&r, found);
}

// ---- Drives and directories -------------------------------------------------
int dos_get_drive() {
    cpu_regs r = {};
    r.ah = DOS_GET_DRIVE;
    dos_call(&r);
    return r.al;
}

void dos_set_drive(int drive) {
    cpu_regs r = {};
    r.ah = DOS_SET_DRIVE;
    r.dl = (uint8_t)drive;
    dos_call(&r);
}

int dos_get_directory(int drive, char *buffer, int size) {
    char path[DOS_DIR_SIZE];
    cpu_regs r = {};
    r.ah = DOS_GET_DIR;
    r.dl = (uint8_t)drive;
    r.si = (uint16_t)(uintptr_t)path;
    if (dos_call(&r) < 0) return r.ax;
    if (size > 0) {
        strncpy(buffer, path, size - 1);
        buffer[size - 1] = 0;
    }
    return DOS_OK;
}

int dos_change_directory(const char *path) {
    cpu_regs r = {};
    r.ah = DOS_CHDIR;
    r.dx = (uint16_t)(uintptr_t)path;
    return dos_call(&r) < 0 ? r.ax : (int)DOS_OK;
}

// Parse file name (AX=2906h) answers AL=FFh for a letter that is no drive.
bool dos_drive_exists(char letter) {
    char name[3] = {letter, ':', 0};
    uint8_t fcb[FCB_SIZE];
    cpu_regs r = {};
    r.ax = DOS_PARSE_NAME << 8 | 0x06;
    r.si = (uint16_t)(uintptr_t)name;
    r.di = (uint16_t)(uintptr_t)fcb;
    r.es = data_segment();
    dos_call(&r);
    return r.al != PARSE_INVALID_DRIVE;
}

// The canonical, fully qualified form of a name (INT 21h AH=60h, TRUENAME);
// false when DOS cannot form it.
static bool true_name(const char *name, char *out) {
    cpu_regs r = {};
    r.ah = DOS_TRUENAME;
    r.si = (uint16_t)(uintptr_t)name;
    r.di = (uint16_t)(uintptr_t)out;
    r.es = data_segment();
    dos_call(&r);
    return !(r.flags & CPU_CARRY_FLAG);
}

bool dos_same_file(const char *a, const char *b) {
    char first[TRUENAME_SIZE], second[TRUENAME_SIZE];
    return true_name(a, first) && true_name(b, second) && strcmp(first, second) == 0;
}

// DOS 3.0 and later pass the full path as the first command-line word.
const char *program_path(const char *argv0) { return argv0; }

// Under DOS "/" always starts an option.
bool argument_names_path(const char *) { return false; }

// DOS keeps every name in upper case.
bool file_names_keep_case() { return false; }

// ---- Writing a file in place --------------------------------------------------

enum {
    IOCTL_DEVICE_INFO = 0x00,
    DEVICE_BIT = 0x80,
};

// A name that opens is a device when IOCTL says so (NUL, CON, ...), else a
// file; one that does not open but has attributes is a folder or a file
// DOS keeps from us; one without either is free.
int dos_name_kind(const char *name) {
    cpu_regs r = {};
    r.ax = DOS_OPEN << 8;
    r.dx = (uint16_t)(uintptr_t)name;
    int handle = dos_call(&r);
    if (handle >= 0) {
        cpu_regs info = {};
        info.ax = DOS_IOCTL << 8 | IOCTL_DEVICE_INFO;
        info.bx = (uint16_t)handle;
        bool device = dos_call(&info) >= 0 && (info.dx & DEVICE_BIT);
        cpu_regs close = {};
        close.ah = DOS_CLOSE;
        close.bx = (uint16_t)handle;
        dos_call(&close);
        return device ? DOS_NAME_OTHER : DOS_NAME_FILE;
    }
    cpu_regs attributes = {};
    attributes.ax = DOS_ATTRIBUTES << 8;
    attributes.dx = (uint16_t)(uintptr_t)name;
    if (dos_call(&attributes) < 0) return DOS_NAME_FREE;
    return DOS_NAME_OTHER;
}

// Rename (AH=56h) refuses an existing target: the old file goes first. DOS
// starts any file named .EXE, so a program needs no marking.
int dos_replace_file(const char *from, const char *to, bool) {
    remove(to);
    cpu_regs r = {};
    r.ah = DOS_RENAME;
    r.dx = (uint16_t)(uintptr_t)from;
    r.di = (uint16_t)(uintptr_t)to;
    r.es = data_segment();
    return dos_call(&r) < 0 ? r.ax : (int)DOS_OK;
}

// One program runs at a time: a file of the name is nobody's work in hand.
bool dos_remove_abandoned(const char *name) { return remove(name) == 0; }
