// The start-up of DMSETUP.COM and its interrupt handlers.
//
// DOS loads a command file at offset 100h of its segment with CS = DS = ES = SS = that
// segment. The start-up checks the processor with 8086 instructions only, shrinks the memory
// block to the one segment, moves the stack to the segment's top, zeroes .bss, marks the
// stack so that its deepest use can be measured, runs the constructors and calls dos_main.

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    // An 8086 or 8088 keeps bits 12-15 of FLAGS set; a 286 in real mode keeps them clear.
    pushf
    pushf
    popw %ax
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je no_386
    movw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    popf
    testw $0x7000, %ax
    jz no_386
    jmp cpu_checked

no_386:
    movw $needs_386, %dx
    jmp say_and_end
no_memory:
    movw $needs_memory, %dx
say_and_end:
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21

    .globl __8086_end
__8086_end:

    .section .rodata.start, "a"
needs_386:
    .ascii "DMSETUP needs a 386 or later.\r\n$"
needs_memory:
    .ascii "DMSETUP: not enough memory.\r\n$"

    .section .text.start, "ax"
cpu_checked:
    // A 386 or later from here on.
    movw $0x4A00, %ax          // the memory block: one segment, or all there is
    movw $0x1000, %bx
    int $0x21
    jnc 1f
    movw $0x4A00, %ax          // BX: the most it can grow to
    int $0x21
1:  movzwl %bx, %eax
    shll $4, %eax
    cmpl $0x10000, %eax
    jbe 2f
    movl $0x10000, %eax
2:  andl $0xFFFFFFFC, %eax
    movl $__least_memory, %edx
    cmpl %edx, %eax
    jb no_memory
    movl %eax, memory_top      // .data, so not cleared below
    leal -4(%eax), %esp        // below 10000h, the upper half of ESP clear

    cld
    movl $__bss_start, %edi    // .bss
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorb %al, %al
    rep stosb
    movl memory_top, %ecx      // the stack, marked
    movl %ecx, %edi
    subl $__stack_size, %edi
    movl %edi, stack_limit
    subl %edi, %ecx
    movb $0x5A, %al
    rep stosb

    movl $__init_array_start, %esi
3:  cmpl $__init_array_end, %esi
    jae 4f
    pushl %esi
    calll *(%esi)
    popl %esi
    addl $4, %esi
    jmp 3b
4:  calll dos_main
    movw $0x4C00, %ax
    int $0x21

// INT 23h (Ctrl-C, Ctrl-Break seen by DOS): during a DOS line input the run ends as Ctrl-Break
// at a typed answer does; anywhere else it is ignored and DOS carries on with its call.
    .section .text.handlers, "ax"
    .globl ctrl_c_handler
ctrl_c_handler:
    cmpb $0, %cs:in_line_input
    jne 1f
    iret
1:  pushw %cs
    popw %ds
    pushw %cs
    popw %es
    movzwl %sp, %esp
    calll ctrl_c_ends_run      // does not return

// INT 1Bh (Ctrl-Break from the BIOS): DOS hears of it only during a DOS line input; at the
// program's own questions the BIOS break flag and the keystroke it leaves are enough.
    .globl ctrl_break_handler
ctrl_break_handler:
    cmpb $0, %cs:in_line_input
    je 1f
    ljmp *%cs:old_ctrl_break
1:  iret

// INT 16h during a scripted DOS line input: the keys DOS reads come from the key script.
// Functions 00h, 01h, 10h and 11h are answered by script_keyboard_interrupt on the program's
// own stack (below where the line input started); the rest go to the BIOS.
    .globl keyboard_hook
keyboard_hook:
    cmpb $0x00, %ah
    je 1f
    cmpb $0x10, %ah
    je 1f
    cmpb $0x01, %ah
    je 1f
    cmpb $0x11, %ah
    je 1f
    ljmp *%cs:old_keyboard
1:  movw %ss, %cs:hook_ss
    movl %esp, %cs:hook_esp
    cli
    pushw %cs
    popw %ss
    movl %cs:hook_stack, %esp
    sti
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    movzbl %ah, %eax           // the argument, in EAX (-mregparm=3)
    calll script_keyboard_interrupt
    movl %eax, hook_result
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    cli
    movw %cs:hook_ss, %ss
    movl %cs:hook_esp, %esp
    sti
    movw %cs:hook_result, %ax
    cmpb $0, %cs:hook_result+2     // ZF set: no key waits
    lret $2

    .section .bss.handlers, "aw", @nobits
    .globl old_keyboard, old_ctrl_break, hook_stack
    .p2align 2
old_keyboard:   .long 0
old_ctrl_break: .long 0
hook_stack:     .long 0
hook_esp:       .long 0
hook_result:    .long 0
hook_ss:        .word 0

    .section .data.start, "aw"
    .globl memory_top, stack_limit
    .p2align 2
memory_top:     .long 0
stack_limit:    .long 0
