#pragma once
// Included last by every source file of the shell (core, desktop, accessories,
// saver, platform). The shell reaches the machine only through pc::Machine, so
// the compiler refuses the host's own services here. Use instead:
//   files and console   -> pc::Machine's DOS functions (desktop/dos_files.h)
//   time                -> TickCount and the DOS date and time (platform/)
//   ending the program  -> the DOS exit function (pc::Machine::Dos().Exit)
//   input and output    -> the keyboard, mouse and video services (platform/)
#pragma GCC poison fopen fclose fread fwrite printf fprintf puts putchar getchar
#pragma GCC poison exit abort getenv system time clock sleep usleep rand srand
#pragma GCC poison cout cerr cin
