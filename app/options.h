#pragma once
// The host's command line: options, then the DOS command line of the shell.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/display_hardware.h"
#include "pc/dos.h"

namespace kestran::app {

enum class HandoffMode { Auto, Tty, Exec, Print, File };

struct DriveMapping {
  char letter = 'C';
  std::string directory;
};

struct HostOptions {
  std::vector<std::string> words;  // MENU and /PASSWORD, as typed
  std::vector<DriveMapping> drives;
  bool headless = false;
  std::optional<std::string> tapePath;  // "-" for standard input; the first of tapePaths
  std::vector<std::string> tapePaths;   // one per start with --loop
  bool loop = false;                    // run the launched command and start again
  std::string shotsDirectory = ".";
  std::optional<pc::DosDate> clockDate;
  std::uint32_t clockTicks = 0;
  std::string displayName = "vga";
  pc::DisplayHardware display = pc::DisplayHardware::Vga();
  bool noMouse = false;
  HandoffMode handoff = HandoffMode::Auto;
  std::string handoffFile;
  std::optional<std::string> soundLogPath;
  std::optional<std::string> passwordFile;
  // The password read once at start (app/password_sources), for every start
  // of --loop: from --password-file (code page 437), from KESTRAN_PASSWORD
  // (as given; nothing when unset or empty).
  std::optional<std::string> passwordFromFile;
  std::optional<std::string> passwordFromEnvironment;
  // The window host.
  bool fullscreen = false;
  int scale = 0;  // 0 (--scale fit): the picture's fit to the screen; else a whole scale
  bool captureMouse = false;
  bool fast = false;
  std::optional<std::string> recordPath;
};

struct ParseOutcome {
  std::optional<HostOptions> options;  // set when the program should run
  int exitCode = 0;                    // otherwise: 0 after --help or --version, 2 for a bad option
};

ParseOutcome ParseHostOptions(int argc, char** argv);

// 'YYYY-MM-DD HH:MM:SS' to a date and the tick count that reads as that time.
bool ParseClock(const std::string& text, pc::DosDate& date, std::uint32_t& ticks);

}  // namespace kestran::app
