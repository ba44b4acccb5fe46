/* Program entry: segments, bss, the memory block, then the C++ start.
   DOS enters with DS = ES = PSP and SS:SP from the MZ header (SS = our data
   segment). C++ code is 32-bit code with operand prefixes: it is called with
   calll, returns with retl and takes arguments in EAX, EDX, ECX. Nothing
   calls into this file; the interrupt call and stubs are interrupt_stubs.S. */
    .code16

    .section .text.crt0, "ax"
    .globl _start
_start:
    cli
    movw %ds, %bx                   /* PSP */
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    movzwl %sp, %esp
    sti
    cld
    movw %ax, %cs:__pc_data_seg

    movl $__bss_start, %edi         /* zero bss */
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorb %al, %al
    rep stosb
    movw %bx, __pc_psp_seg

    movw %ds, %ax                   /* keep PSP, code and 64 KiB of data */
    subw %bx, %ax
    addw $0x1000, %ax
    movw %ax, %bx
    movb $0x4A, %ah
    pushw %es
    movw __pc_psp_seg, %es
    int $0x21
    popw %es

    calll __pc_start                /* constructors, argv, main, exit */
    movw $0x4CFF, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
