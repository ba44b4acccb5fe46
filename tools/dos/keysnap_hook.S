/* KEYSNAP's hook of INT 16h (BIOS keyboard service). A read (AH = 00h or
   10h) first runs the routine keysnap_reader points at on KEYSNAP's own data
   segment and stack; every call then goes on to the previous handler with
   the caller's registers. */
    .code16
    .set HOOK_STACK_SIZE, 2048

    .section .text.keysnap_hook, "ax"
    .globl keysnap_hook
keysnap_hook:
    cmpb $0x00, %ah
    je 1f
    cmpb $0x10, %ah
    je 1f
    ljmp *%cs:keysnap_previous
1:  pushal
    pushw %ds
    pushw %es
    movw %cs:__pc_data_seg, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ss, hook_saved_ss
    movl %esp, hook_saved_esp
    movw %ax, %ss
    movl $hook_stack + HOOK_STACK_SIZE, %esp
    cld
    calll *keysnap_reader
    movw hook_saved_ss, %ss
    movl hook_saved_esp, %esp
    popw %es
    popw %ds
    popal
    ljmp *%cs:keysnap_previous

/* The previous INT 16h vector, offset then segment, reached through CS. */
    .globl keysnap_previous
keysnap_previous:
    .long 0

    .section .bss.keysnap_hook, "aw", @nobits
    .balign 4
    .globl keysnap_reader
keysnap_reader:
    .skip 4
hook_saved_ss:
    .skip 2
hook_saved_esp:
    .skip 4
hook_stack:
    .skip HOOK_STACK_SIZE
    .section .note.GNU-stack, "", @progbits
