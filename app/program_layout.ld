/* Where the program's read-only data and code begin: each at a 64 KiB
   boundary, the blocks the kernel maps a program's pages in. The read-only
   data the session reads (63 KiB) is then one block, not two shared with the
   exception tables no session throws through. The code begins with the
   calls' jumps into the shared libraries (.plt, which every such call goes
   through), then the session's code (laid out first by app/code_order.txt):
   together they fill whole blocks from the first, where the jumps at the
   code's end took a block of their own. Inserted into the linker's own
   layout, which it otherwise keeps. */
SECTIONS {
  .rodata : ALIGN(0x10000) { *(.rodata .rodata.* .gnu.linkonce.r.*) }
} INSERT AFTER .gcc_except_table;
SECTIONS {
  .plt : ALIGN(0x10000) { *(.plt) }
} INSERT BEFORE .text;
