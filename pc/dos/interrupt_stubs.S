/* The interrupt call and the interrupt stubs the C++ runtime installs. They
   call C++ only through the handler pointers below, which the runtime sets,
   so this file depends on no other. C++ code is 32-bit code with operand
   prefixes: it is called with calll, returns with retl and takes arguments in
   EAX, EDX, ECX. */
    .code16
    .set ISR_STACK_SIZE, 512

/* Our data segment, reachable from interrupt handlers through CS; the entry
   stores it. */
    .section .text.__pc_data_seg, "ax"
    .globl __pc_data_seg
__pc_data_seg:
    .word 0

/* void __pc_intcall(cpu_regs *r (EAX), vector (DL)): loads AX..DI, BP and ES
   from the record, issues the interrupt, stores them and the flags back.
   The vector selects one of three int instructions. */
    .section .text.__pc_intcall, "ax"
    .globl __pc_intcall
__pc_intcall:
    pushal
    pushw %es
    pushl %eax
    cmpb $0x10, %dl
    je 1f
    cmpb $0x16, %dl
    je 2f
    call load_regs
    int $0x21
    jmp 3f
1:  call load_regs
    int $0x10
    jmp 3f
2:  call load_regs
    int $0x16
3:  pushfw
    pushw %bx
    movw %ss, %bx
    movw %bx, %ds
    movzwl %sp, %esp
    movl 4(%esp), %ebx
    popw 2(%ebx)
    popw 16(%ebx)
    movw %ax, 0(%ebx)
    movw %cx, 4(%ebx)
    movw %dx, 6(%ebx)
    movw %si, 8(%ebx)
    movw %di, 10(%ebx)
    movw %bp, 12(%ebx)
    movw %es, 14(%ebx)
    popl %eax
    popw %es
    popal
    cld
    retl

/* Loads the registers from the record at EAX (a 16-bit near call). */
load_regs:
    movl %eax, %ebx
    movw 14(%ebx), %es
    movw 12(%ebx), %bp
    movw 10(%ebx), %di
    movw 8(%ebx), %si
    movw 6(%ebx), %dx
    movw 4(%ebx), %cx
    movw 0(%ebx), %ax
    movw 2(%ebx), %bx
    ret

/* Keyboard interrupt (IRQ 1): saves the interrupted state, switches to our
   data segment and a private stack, calls the C++ handler, returns. */
    .section .text.__pc_keyboard_isr, "ax"
    .globl __pc_keyboard_isr
__pc_keyboard_isr:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %cs:__pc_data_seg, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ss, isr_saved_ss
    movl %esp, isr_saved_esp
    movw %ax, %ss
    movl $isr_stack + ISR_STACK_SIZE, %esp
    cld
    calll *__pc_keyboard_handler
    movw isr_saved_ss, %ss
    movl isr_saved_esp, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    iret

/* Ctrl-C (INT 23h): never returns to DOS; ends through the normal exit path
   on a fresh stack, which restores every hooked vector. */
    .section .text.__pc_ctrl_c_isr, "ax"
    .globl __pc_ctrl_c_isr
__pc_ctrl_c_isr:
    movw %cs:__pc_data_seg, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movl $__stack_top, %esp
    cld
    sti
    calll *__pc_ctrl_c_handler

/* Critical error (INT 24h): answer "fail", so the DOS call returns an error. */
    .section .text.__pc_critical_isr, "ax"
    .globl __pc_critical_isr
__pc_critical_isr:
    movb $3, %al
    iret

    .section .bss.isr, "aw", @nobits
    .balign 4
isr_stack:      .skip ISR_STACK_SIZE
isr_saved_esp:  .long 0
isr_saved_ss:   .word 0

/* The C++ routines the keyboard and Ctrl-C stubs call (near addresses), each
   in its own section, so that a program that never installs the keyboard
   handler keeps neither it nor the stack above. */
    .section .bss.__pc_keyboard_handler, "aw", @nobits
    .balign 4
    .globl __pc_keyboard_handler
__pc_keyboard_handler:  .long 0

    .section .bss.__pc_ctrl_c_handler, "aw", @nobits
    .balign 4
    .globl __pc_ctrl_c_handler
__pc_ctrl_c_handler:    .long 0

    .section .note.GNU-stack, "", @progbits
