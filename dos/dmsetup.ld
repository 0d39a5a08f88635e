/* DMSETUP.COM: code, data, the heap and the stack in one 64K segment, the image at 100h.
   The heap takes the image buffer; the link fails when it would meet the stack. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__stack_size = 4096;
__heap_size = 32760;

SECTIONS
{
    . = 0x100;
    .text : {
        *(.text.start)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    __file_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    __heap_start = __bss_end;
    /* The least memory the program starts in (without the heap it then cannot allocate, it
       says so itself), and what it needs in all. */
    __least_memory = __heap_start + __stack_size;
    ASSERT(__heap_start + __heap_size + __stack_size <= 0x10000,
           "DMSETUP: the heap would meet the stack")

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.*) }
}
