/*
 * Checks the host options and turns them into the machine's settings and the DOS command tail.
 * BuildCommandTail calls MachineSettings itself, because the menu's host path can be converted
 * only against the drives of the run. It does not check that the drives' directories exist;
 * CheckDrives does that, and the caller has to ask it. Nothing is kept between calls, so each one
 * looks at the working directory and, without a set date, the clock again.
 */
#include "app/run_settings.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/menu_argument.h"
#include "app/password_sources.h"
#include "hosts/common/terminal_text.h"

namespace kestran::app {

namespace {
// The limit holds for the whole joined tail, password and spaces included.
constexpr std::size_t kDosCommandTailLimit = 126;
}  // namespace

bool IsDirectory(const std::string& path, std::string& reason) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return true;
  // An error code that is clear here means the query worked and the path is something other than a
  // directory.
  reason = error ? error.message() : "not a directory";
  return false;
}

bool CheckDrives(const HostOptions& options, std::string& reason) {
  for (const DriveMapping& drive : options.drives) {
    std::string why;
    if (!IsDirectory(drive.directory, why)) {
      reason = std::string("--drive ") + drive.letter + "=" + common::HostTextShown(drive.directory) + ": " + why;
      return false;
    }
  }
  return true;
}

pc::MachineOptions MachineSettings(const HostOptions& options) {
  pc::MachineOptions machine;
  machine.display = options.display;
  machine.mouseDriver = !options.noMouse;
  for (const DriveMapping& drive : options.drives) {
    // Removing the old entry first lets --drive take over a letter that is already mapped, instead
    // of listing it twice.
    std::erase_if(machine.drives, [&](const pc::DriveMapping& known) { return known.letter == drive.letter; });
    machine.drives.push_back({drive.letter, drive.directory, pc::DriveAccess::ReadWrite});
  }
  if (const auto letter = DriveForWorkingDirectory(machine, options.words)) {
    std::error_code unused;
    machine.drives.push_back({*letter, std::filesystem::current_path(unused).string(), pc::DriveAccess::ReadWrite});
    machine.currentDrive = *letter;
  }
  // A given date brings its own tick count, so the host's clock is not mixed into it.
  if (options.clockDate) {
    machine.date = *options.clockDate;
    machine.ticksSinceMidnight = options.clockTicks;
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0: 95 and 0 become 1995 and 1.
    machine.date.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    machine.date.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    machine.date.day = static_cast<std::uint8_t>(local.tm_mday);
    const auto seconds = static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    machine.ticksSinceMidnight = static_cast<std::uint32_t>(seconds * pc::kTicksPerDay / 86400u);
  }
  return machine;
}

namespace {
// A menu's TOML description given where the built menu file belongs: its
// name ends in .toml, or it begins as a description does, and its size is
// no whole number of records.
bool IsMenuDescription(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // Tested before the name, so even a .toml file is let through as a menu when its size leaves a
  // remainder of 0 or 1.
  if (error || size % 555 <= 1) return false;
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".toml") return true;
  std::ifstream file(path, std::ios::binary);
  std::string start(64, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(file.gcount()));
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  // Blank space before the first mark is skipped, and text of blanks alone is no description. Near
  // the end of the text compare takes fewer than 8 characters, which then do not match.
  return first != std::string::npos && (start.compare(first, 8, "[[icon]]") == 0 || start[first] == '#');
}
}  // namespace

bool BuildCommandTail(const HostOptions& options, std::string& tail, std::string& reason) {
  tail.clear();
  if (!options.words.empty() && IsMenuDescription(options.words[0])) {
    const std::string menu = std::filesystem::path(options.words[0]).stem().string() + ".MNU";
    reason = options.words[0] + " is a menu's description, not a menu file; build the menu from it first: "
             "kestran-menu build " + options.words[0] + " -o " + menu + ", then run kestran " + menu;
    return false;
  }
  std::vector<std::string> words = options.words;
  const pc::MachineOptions machine = MachineSettings(options);
  // May rewrite the words, hence the copy; on failure the reason is already filled in.
  if (!ConvertHostMenuPath(machine, words, reason)) return false;
  if (!words.empty() && machine.currentDrive != 'C') {
    std::cerr << "kestran: the working directory is outside drive C: or deeper than DOS's 63 characters; it is drive "
              << machine.currentDrive << ": for this run, where " << common::HostTextShown(words[0].substr(0, words[0].find('/')))
              << " is looked for\n";
  }
  for (const std::string& word : words) {
    // One space between words and none in front, so no words leave the tail empty for AddPassword.
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  bool cut = false;
  if (!AddPassword(options, tail, reason, &cut)) return false;
  if (cut) WarnPasswordCut();
  // Cuts the end off without a message; the password has been checked against the limit by then.
  if (tail.size() > kDosCommandTailLimit) tail.resize(kDosCommandTailLimit);
  return true;
}

}  // namespace kestran::app
