/* Where the program's read-only data and code begin: each at a 64 KiB
   boundary, the blocks the kernel maps a program's pages in. The read-only
   data the session reads (63 KiB) is then one block, not two shared with the
   exception tables no session throws through; the session's code (laid out
   first by app/code_order.txt) fills whole blocks from the first. Inserted
   into the linker's own layout, which it otherwise keeps. */
SECTIONS {
  .rodata : ALIGN(0x10000) { *(.rodata .rodata.* .gnu.linkonce.r.*) }
} INSERT AFTER .gcc_except_table;
SECTIONS {
  .text : ALIGN(0x10000) { *(.text .text.*) }
} INSERT BEFORE .init;
