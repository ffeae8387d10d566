# The HLE BIOS calls as functions: t1 holds the call number, then the HLE
# word of the A0, B0 or C0 table runs the call, which returns to ra.
        .set    noreorder
        .text
        .macro  call name, table, number
        .globl  \name
\name:
        li      $t1, \number
        .word   0xEC000000 + \table
        .endm

        call    bios_strcmp, 1, 0x17
        call    bios_strncmp, 1, 0x18
        call    bios_strlen, 1, 0x1B
        call    bios_strchr, 1, 0x1E
        call    bios_strrchr, 1, 0x1F
        call    bios_strstr, 1, 0x24
        call    bios_strspn, 1, 0x21
        call    bios_strcspn, 1, 0x22
        call    bios_atoi, 1, 0x10
        call    bios_abs, 1, 0x0E
        call    bios_memcmp, 1, 0x2D
        call    bios_memset, 1, 0x2B
        call    bios_memcpy, 1, 0x2A
        call    bios_strcpy, 1, 0x19
        call    bios_strncpy, 1, 0x1A
        call    bios_strcat, 1, 0x15
        call    bios_toupper, 1, 0x25
        call    bios_printf, 1, 0x3F
        call    bios_init_heap, 1, 0x39
        call    bios_malloc, 1, 0x33
        call    bios_open, 1, 0x00
        call    bios_lseek, 1, 0x01
        call    bios_read, 1, 0x02
        call    bios_write, 1, 0x03
        call    bios_close, 1, 0x04
        call    bios_open_event, 2, 0x08
        call    bios_enable_event, 2, 0x0C
        call    bios_test_event, 2, 0x0B
        call    bios_deliver_event, 2, 0x07
        call    bios_open_th, 2, 0x0E
        call    bios_close_th, 2, 0x0F
        call    bios_firstfile, 2, 0x42
        call    bios_nextfile, 2, 0x43
        call    bios_delete, 2, 0x45
        call    bios_get_b0_table, 2, 0x57
        call    bios_enq_intr, 3, 0x02
