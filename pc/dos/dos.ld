/* MZ executable, small model (linked as ELF, then copied out as binary). The file is a 32-byte header, the code (CS:0,
   padded to a paragraph), then the initialised data (DS:0). The header
   describes exactly this image, so data appended after it is never loaded.
   DS = SS is the load segment plus the code paragraphs; bss, heap and stack
   fill the rest of that 64 KiB segment, which the header's minimum
   allocation reserves. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 0x2000;
MIN_HEAP = 0x1000;
SEGMENT = 0x10000;
HEADER_SIZE = 32;

MEMORY {
    HEADER (r)  : ORIGIN = 0, LENGTH = 32
    CODE (rx)   : ORIGIN = 0, LENGTH = 64K
    DATA (rw)   : ORIGIN = 0, LENGTH = 64K
}

SECTIONS {
    .header : AT(0) {
        SHORT(0x5A4D)                         /* "MZ" */
        SHORT(__file_size % 512)              /* bytes in the last page */
        SHORT((__file_size + 511) / 512)      /* 512-byte pages */
        SHORT(0)                              /* relocations */
        SHORT(HEADER_SIZE / 16)               /* header paragraphs */
        SHORT(__min_alloc)                    /* paragraphs after the image */
        SHORT(0xFFFF)                         /* maximum (shrunk at start) */
        SHORT(__code_paragraphs)              /* SS, relative */
        SHORT(__stack_top)                    /* SP */
        SHORT(0)                              /* checksum */
        SHORT(_start)                         /* IP */
        SHORT(0)                              /* CS, relative */
        SHORT(0x1C)                           /* relocation table */
        SHORT(0)                              /* overlay */
        LONG(0)
    } > HEADER

    .text 0 : AT(HEADER_SIZE) {
        KEEP(*(.text.crt0))
        *(.text .text.*)
        . = ALIGN(16);
    } > CODE
    __code_paragraphs = SIZEOF(.text) / 16;

    .data 0 : AT(HEADER_SIZE + SIZEOF(.text)) {
        *(.rodata .rodata.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        *(.data .data.*)
        . = ALIGN(2);
    } > DATA
    __file_size = HEADER_SIZE + SIZEOF(.text) + SIZEOF(.data);
    __min_alloc = (SEGMENT - SIZEOF(.data)) / 16;

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(2);
        __bss_end = .;
    } > DATA

    __heap_start = __bss_end;
    __heap_end = SEGMENT - STACK_SIZE;
    __stack_top = SEGMENT - 2;

    /* Tables of position-independent code; a real-mode program has none. */
    .unused 0 : {
        *(.got) *(.got.plt) *(.igot.plt) *(.iplt) *(.plt) *(.rel.*)
    } > DATA
    ASSERT(SIZEOF(.unused) == 0, "position-independent code in a DOS program")

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame)
    }

    ASSERT(SIZEOF(.text) <= SEGMENT, "code exceeds 64 KiB")
    ASSERT(__heap_start + MIN_HEAP <= __heap_end,
           "data + bss + heap + stack exceed 64 KiB")
}
