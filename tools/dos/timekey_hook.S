/* TIMEKEY's hook of INT 1Ch (the BIOS timer tick's user call): counts the
   ticks down and, at zero, puts the key into the BIOS keyboard buffer
   (INT 16h AH=05h); then goes on to the previous handler. Its variables
   live in the code segment, reached through CS. */
    .code16

    .section .text.timekey_hook, "ax"
    .globl timekey_hook
timekey_hook:
    cmpw $0, %cs:timekey_ticks
    je 1f
    decw %cs:timekey_ticks
    jnz 1f
    pushw %ax
    pushw %cx
    movb $0x05, %ah
    movw %cs:timekey_key, %cx
    int $0x16
    popw %cx
    popw %ax
1:  ljmp *%cs:timekey_previous

/* The previous INT 1Ch vector (offset, segment), the ticks left and the key. */
    .globl timekey_previous, timekey_ticks, timekey_key
timekey_previous:
    .long 0
timekey_ticks:
    .word 0
timekey_key:
    .word 0
    .section .note.GNU-stack, "", @progbits
