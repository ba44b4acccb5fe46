/* The sampling profiler's timer interrupt (INT 8): records the CS:IP it
   interrupted into a far block of 4-byte samples (IP, then CS) until the
   block is full, and passes every chain_every-th tick on to the old handler,
   so that the BIOS clock keeps its rate while the timer runs faster. Its
   state lives in the code segment: the handler cannot know our DS. */
    .code16
    .set SAMPLE_BYTES, 4
    .set BLOCK_END, 0x10000 - SAMPLE_BYTES
    .set PIC_COMMAND, 0x20
    .set END_OF_INTERRUPT, 0x20

    .section .text.profile_isr, "ax"
    .globl profile_isr
profile_isr:
    pushw %ax
    pushw %bx
    pushw %es
    pushw %bp
    movw %sp, %bp
    movw %cs:sample_segment, %es
    movw %cs:sample_offset, %bx
    cmpw $BLOCK_END, %bx
    jae 1f
    movw 8(%bp), %ax                /* interrupted IP */
    movw %ax, %es:(%bx)
    movw 10(%bp), %ax               /* interrupted CS */
    movw %ax, %es:2(%bx)
    addw $SAMPLE_BYTES, %bx
    movw %bx, %cs:sample_offset
1:  decw %cs:chain_countdown
    jz 2f
    movb $END_OF_INTERRUPT, %al
    outb %al, $PIC_COMMAND
    popw %bp
    popw %es
    popw %bx
    popw %ax
    iret
2:  movw %cs:chain_every, %ax
    movw %ax, %cs:chain_countdown
    popw %bp
    popw %es
    popw %bx
    popw %ax
    ljmp *%cs:old_handler

/* void profile_setup(uint16_t segment (EAX), uint32_t old_handler (EDX),
   uint16_t chain_every (ECX)): an empty block, ready for the first sample. */
    .globl profile_setup
profile_setup:
    movw %ax, %cs:sample_segment
    movw $0, %cs:sample_offset
    movl %edx, %cs:old_handler
    movw %cx, %cs:chain_every
    movw %cx, %cs:chain_countdown
    retl

/* uint16_t profile_bytes(): bytes of samples recorded. */
    .globl profile_bytes
profile_bytes:
    movzwl %cs:sample_offset, %eax
    retl

    .balign 4
old_handler:     .long 0
sample_segment:  .word 0
sample_offset:   .word 0
chain_every:     .word 1
chain_countdown: .word 1

    .section .note.GNU-stack, "", @progbits
