#pragma once
// Included last by every source file of the shell (core, desktop, accessories,
// saver, platform). The shell reaches the machine only through pc::Machine, so
// the compiler refuses the host's own services here. Use instead:
//   files and console   -> pc::Machine's DOS functions (desktop/dos_files.h)
//   time                -> TickCount and the DOS date and time (platform/)
//   ending the program  -> the DOS exit function (pc::Machine::Dos().Exit)
//   input and output    -> the keyboard, mouse and video services (platform/)
// The build also compiles every shell header on its own with this file in
// front of it (see cmake/KestranLayers.cmake), so headers are held to it too.

// Host headers that no standard header the shell uses pulls in. (<unistd.h>
// and <time.h> come with <memory> and <iterator>, so their calls are refused
// one by one below instead.)
// libstdc++ (GCC's) and libc++ (the web's, emscripten's) each mark their
// headers; the C headers' marks are glibc's and musl's alike. libc++ brings
// <chrono> and <fcntl.h> with every container header (through its thread
// support), so there only their calls are refused, one by one below.
#if defined(_GLIBCXX_IOSTREAM) || defined(_GLIBCXX_FSTREAM) || defined(_GLIBCXX_CHRONO) || \
    defined(_GLIBCXX_THREAD) || defined(_GLIBCXX_FILESYSTEM) || defined(_LIBCPP_IOSTREAM) || \
    defined(_LIBCPP_FSTREAM) || defined(_LIBCPP_THREAD) || defined(_LIBCPP_FILESYSTEM) || \
    (defined(_FCNTL_H) && !defined(_LIBCPP_VERSION)) || defined(_SYS_STAT_H) || defined(_DIRENT_H) || \
    defined(_SYS_TIME_H) || defined(_SIGNAL_H) || defined(SDL_h_)
#error "a shell file includes a host header (streams, files, clocks, threads, signals or SDL): use the machine through pc/"
#endif

// Standard C files and console. (remove stays open for std::remove, the
// algorithm; a file is removed with unlink, refused below.)
#pragma GCC poison fopen freopen fclose fread fwrite fgets fputs fgetc fputc fseek ftell fflush tmpfile
#pragma GCC poison printf fprintf puts putchar getchar perror rename
// Streams and the host's file system.
#pragma GCC poison cout cerr clog cin ifstream ofstream fstream filebuf filesystem
// POSIX files and directories.
#pragma GCC poison open openat creat read write close lseek pread pwrite fstat lstat opendir readdir closedir
#pragma GCC poison mkdir rmdir unlink chdir getcwd chmod ftruncate dup dup2 pipe
// Host time.
#pragma GCC poison time clock sleep usleep nanosleep gettimeofday clock_gettime localtime localtime_r
#pragma GCC poison gmtime gmtime_r mktime strftime steady_clock system_clock high_resolution_clock
#pragma GCC poison sleep_for sleep_until this_thread
// Processes, the environment and signals.
#pragma GCC poison exit _Exit quick_exit abort atexit getenv setenv putenv system fork execv execvp
#pragma GCC poison execl execlp popen pclose getpid kill raise signal sigaction
// Host randomness.
#pragma GCC poison rand srand random_device
// SDL, the window host's library.
#pragma GCC poison SDL_Init SDL_Quit SDL_Delay SDL_GetTicks SDL_GetTicks64 SDL_PollEvent SDL_WaitEvent
#pragma GCC poison SDL_WaitEventTimeout SDL_CreateWindow SDL_RWFromFile SDL_GetPerformanceCounter
// The machine's host side: keys, mouse moves and time come from the host
// between time slices; the shell reads them through the BIOS and the driver.
// (ReplaceWaitingKeys stays open: stuffing a command longer than the ring is
// the shell's own use of the controller's queue.)
#pragma GCC poison KeyPressed AltPressed AltReleased DeliverWaitingKeys
#pragma GCC poison TakeAllKeys WaitingKeyCount AdvanceTicks SetClock AttachHost MutablePlane MutableMemory
#pragma GCC poison MoveTo MoveByMickeys SetButton PressButton ReleaseButton SetAttached
