; DISKMILL.COM sample image: a stand-in for the Diskmill formatter.
;
; It is not a formatter. It carries the two areas that diskmill-setup configures, in the
; same layout as the real formatter image, and when run under DOS it prints what they hold:
; the machine class byte, the drive table and the OEM name of the boot sector. Every value
; is read from the program's own bytes at run time, so a copy that diskmill-setup has
; configured prints what the configuration run wrote into it.
;
; Build: nasm -f bin -o DISKMILL.COM diskmill.asm

        cpu     8086
        org     100h

ENTRY_SIZE      equ 8
ENTRY_COUNT     equ 8
COMPATICARD     equ 40h

start:
        cld
        mov     dx, banner
        call    print_string

        ; machine class byte
        mov     dx, class_text
        call    print_string
        mov     al, [machine_class]
        call    print_hex_byte
        mov     dx, class_unknown
        mov     al, [machine_class]
        cmp     al, 00h
        jne     .not_xt
        mov     dx, class_xt
.not_xt:
        cmp     al, 01h
        jne     .not_at
        mov     dx, class_at
.not_at:
        cmp     al, 0FFh
        jne     .class_named
        mov     dx, class_hd
.class_named:
        call    print_string

        ; 64 bytes of 0xFF: no explicit configuration
        mov     si, drive_table
        mov     cx, ENTRY_SIZE * ENTRY_COUNT
.scan:
        lodsb
        cmp     al, 0FFh
        jne     .configured
        loop    .scan
        mov     dx, drives_at_run_time
        call    print_string
        jmp     boot_name

.configured:
        mov     si, drive_table
        mov     byte [entry_number], 1
        mov     byte [filled_count], 0
.entry:
        cmp     byte [si], 0FFh         ; letter 0xFF: empty entry
        je      .next_entry
        inc     byte [filled_count]
        call    print_entry
.next_entry:
        add     si, ENTRY_SIZE
        inc     byte [entry_number]
        cmp     byte [entry_number], ENTRY_COUNT
        jbe     .entry
        cmp     byte [filled_count], 0
        jne     boot_name
        mov     dx, drives_none
        call    print_string

boot_name:
        ; OEM name: bytes 3-10 of the boot sector slot
        mov     dx, oem_text
        call    print_string
        mov     si, boot_slot + 3
        mov     cx, 8
.oem_char:
        lodsb
        cmp     al, ' '
        jb      .unprintable
        cmp     al, '~'
        jbe     .printable
.unprintable:
        mov     al, '.'
.printable:
        call    print_char
        loop    .oem_char
        mov     dx, crlf
        call    print_string

        mov     ax, 4C00h
        int     21h

; Prints the entry at SI as one line:
;   Drive 1: A: unit 0, port 3F0, 1.44M 3.5", step 6 ms, flags --
print_entry:
        mov     dx, drive_text
        call    print_string
        mov     al, [entry_number]
        add     al, '0'
        call    print_char
        mov     dx, colon_space
        call    print_string
        mov     al, [si]                ; letter
        call    print_char
        mov     dx, unit_text
        call    print_string
        mov     al, [si + 1]            ; unit
        xor     ah, ah
        call    print_decimal
        mov     dx, port_text
        call    print_string
        mov     ax, [si + 2]            ; port, little-endian
        call    print_port
        mov     dx, comma_space
        call    print_string
        mov     bl, [si + 4]            ; type
        cmp     bl, TYPE_COUNT
        jae     .unknown_type
        xor     bh, bh
        shl     bx, 1
        mov     dx, [type_names + bx]
        call    print_string
        jmp     .step
.unknown_type:
        mov     dx, type_text
        call    print_string
        mov     al, bl
        call    print_hex_byte
.step:
        mov     dx, step_text
        call    print_string
        mov     al, [si + 5]            ; step rate in units of 2 ms
        xor     ah, ah
        shl     ax, 1
        call    print_decimal
        mov     dx, flags_text
        call    print_string
        mov     al, [si + 6]            ; flags
        mov     dx, flags_none
        cmp     al, 0
        je      .flags_named
        mov     dx, flags_cc
        cmp     al, COMPATICARD
        je      .flags_named
        call    print_hex_byte
        jmp     .end_line
.flags_named:
        call    print_string
.end_line:
        mov     dx, crlf
        jmp     print_string

; AX as hexadecimal, at least three digits (3F0, 370, 1234)
print_port:
        push    ax
        test    ah, 0F0h
        jz      .three
        mov     al, ah
        call    print_hex_byte
        pop     ax
        jmp     print_hex_byte
.three:
        mov     al, ah
        call    print_hex_digit
        pop     ax
        jmp     print_hex_byte

; AL as two hexadecimal digits
print_hex_byte:
        push    ax
        mov     cl, 4
        shr     al, cl
        call    print_hex_digit
        pop     ax
print_hex_digit:                        ; low four bits of AL
        push    ax
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     .digit
        add     al, 'A' - '9' - 1
.digit:
        call    print_char
        pop     ax
        ret

; AX as an unsigned decimal number
print_decimal:
        push    cx
        push    dx
        mov     bx, 10
        xor     cx, cx
.divide:
        xor     dx, dx
        div     bx
        push    dx
        inc     cx
        test    ax, ax
        jnz     .divide
.emit:
        pop     ax
        add     al, '0'
        call    print_char
        loop    .emit
        pop     dx
        pop     cx
        ret

; DX: a NUL-terminated string, written to standard output
print_string:
        push    si
        mov     si, dx
.char:
        lodsb
        test    al, al
        jz      .done
        call    print_char
        jmp     .char
.done:
        pop     si
        ret

; AL to standard output (redirectable)
print_char:
        push    ax
        push    dx
        mov     dl, al
        mov     ah, 02h
        int     21h
        pop     dx
        pop     ax
        ret

banner:         db "Diskmill sample image (not a formatter)", 13, 10, 0
class_text:     db "Machine class: ", 0
class_xt:       db " (XT class)", 13, 10, 0
class_at:       db " (AT class)", 13, 10, 0
class_hd:       db " (high density)", 13, 10, 0
class_unknown:  db " (unknown)", 13, 10, 0
drives_at_run_time: db "Drives: found at run time (no explicit configuration)", 13, 10, 0
drives_none:    db "Drives: none configured", 13, 10, 0
drive_text:     db "Drive ", 0
colon_space:    db ": ", 0
unit_text:      db ": unit ", 0
port_text:      db ", port ", 0
comma_space:    db ", ", 0
type_text:      db "type ", 0
step_text:      db ", step ", 0
flags_text:     db " ms, flags ", 0
flags_none:     db "--", 0
flags_cc:       db "CC", 0
oem_text:       db "Boot sector OEM name: ", 0
crlf:           db 13, 10, 0

type_names:     dw type_0, type_1, type_2, type_3, type_4, type_5
TYPE_COUNT      equ ($ - type_names) / 2
type_0:         db "Unknown type", 0
type_1:         db '360K 5.25"', 0
type_2:         db '1.2M 5.25"', 0
type_3:         db '720K 3.5"', 0
type_4:         db '1.44M 3.5"', 0
type_5:         db '8"', 0

entry_number:   db 0
filled_count:   db 0

; ---------------------------------------------------------------------------------------
; The boot sector slot: the marker, a NUL, then the 512-byte sector the formatter writes
; on the disks it formats. diskmill-setup may replace the whole sector.
; ---------------------------------------------------------------------------------------
        db      "BOOT$SECTOR", 0
boot_slot:
        jmp     short boot_code
        nop
        db      "DISKMILL"              ; OEM name
        dw      512                     ; bytes per sector
        db      1                       ; sectors per cluster
        dw      1                       ; reserved sectors
        db      2                       ; FATs
        dw      224                     ; root directory entries
        dw      2880                    ; sectors
        db      0F0h                    ; media descriptor
        dw      9                       ; sectors per FAT
        dw      18                      ; sectors per track
        dw      2                       ; heads
        dd      0                       ; hidden sectors
        dd      0                       ; sectors (32-bit), unused below 65536
        db      0                       ; drive number
        db      0                       ; reserved
        db      29h                     ; extended boot signature
        dd      1A2B3C4Dh               ; serial number
        db      "NO NAME    "           ; volume label
        db      "FAT12   "              ; file system type

; Runs at 0000:7C00 when someone boots from a formatted disk: say so, wait for a key,
; and let the BIOS try the next boot device.
boot_code:
        cli
        xor     ax, ax
        mov     ss, ax
        mov     sp, 7C00h
        mov     ds, ax
        sti
        cld
        mov     si, 7C00h + (boot_message - boot_slot)
.next:
        lodsb
        test    al, al
        jz      .wait
        mov     ah, 0Eh
        mov     bx, 0007h
        int     10h
        jmp     .next
.wait:
        xor     ah, ah
        int     16h
        int     19h

boot_message:
        db      13, 10, "This disk is not a system disk.", 13, 10
        db      "Insert a system disk and press any key to restart.", 13, 10, 0

        times   510 - ($ - boot_slot) db 0
        dw      0AA55h

; ---------------------------------------------------------------------------------------
; The configuration block: the marker, a NUL, the machine class byte and the drive table
; (eight 8-byte entries: letter, unit, port, type, step rate, flags, BIOS unit). 64 bytes
; of 0xFF mean no explicit configuration.
; ---------------------------------------------------------------------------------------
        db      "DISK$INSTALL", 0
machine_class:
        db      00h
drive_table:
        times   ENTRY_SIZE * ENTRY_COUNT db 0FFh
