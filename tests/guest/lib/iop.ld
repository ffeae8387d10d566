/* Guest test programs for the IOP: one loadable image at the usual address. */
ENTRY(_start)
SECTIONS
{
  . = 0x00010000;
  .text   : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data   : { *(.data .data.*) *(.sdata .sdata.*) }
  _gp = ALIGN(16) + 0x7ff0;
  . = ALIGN(4);
  __bss_start = .;
  .bss    : { *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) }
  . = ALIGN(4);
  _end = .;
  __stack_top = 0x001F0000;
  /DISCARD/ : { *(.MIPS.abiflags) *(.reginfo) *(.comment) *(.note*) *(.pdr) *(.gnu.attributes) *(.mdebug*) }
}
