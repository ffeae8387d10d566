/* Guest test programs for the EE: one loadable image at the usual address. */
ENTRY(_start)
SECTIONS
{
  . = 0x00100000;
  .text   : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data   : { *(.data .data.*) *(.sdata .sdata.*) }
  _gp = ALIGN(16) + 0x7ff0;
  . = ALIGN(4);
  __bss_start = .;
  .bss    : { *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) }
  . = ALIGN(4);
  _end = .;
  __stack_top = 0x01F00000;
  /DISCARD/ : { *(.MIPS.abiflags) *(.reginfo) *(.comment) *(.note*) *(.pdr) *(.gnu.attributes) *(.mdebug*) }
}
