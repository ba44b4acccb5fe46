// Internals shared by the files of the DOS runtime (not for the programs).
#pragma once

#include <stdint.h>

#include "pc/pc.h"
#include "pc/pc_names.h"

extern "C" {
// Assembly routines and data of interrupt_stubs.S and the linker script.
void __pc_intcall(cpu_regs *r, uint32_t vector);
extern void (*__pc_keyboard_handler)();  // what the keyboard stub calls
extern void (*__pc_ctrl_c_handler)();    // what the Ctrl-C stub calls
void __pc_keyboard_isr();
void __pc_ctrl_c_isr();
void __pc_critical_isr();
extern char __heap_start[], __heap_end[];
}

// Issues INT 21h with the record; returns -1 when DOS set the carry flag
// (the error number is then in r.ax), otherwise AX.
int dos_call(cpu_regs *r);

// Hooks the DOS break and critical-error vectors, a break ending the program
// through on_ctrl_c (which never returns); restore puts back every vector the
// program hooked (the keyboard one too).
void hook_dos_vectors(void (*on_ctrl_c)());
void restore_vectors();

// Ctrl-C or Ctrl-Break seen by DOS: deletes an unfinished file and exits.
[[noreturn]] void end_on_break();

// Writes every buffered stream out (at exit).
void flush_all_streams();
// Closes every stream the program opened (standard streams stay).
void close_file_streams();
