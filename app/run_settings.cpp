#include "app/run_settings.h"

#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/menu_argument.h"
#include "app/password_sources.h"

namespace kestran::app {

namespace {
constexpr std::size_t kDosCommandTailLimit = 126;
}  // namespace

bool IsDirectory(const std::string& path, std::string& reason) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return true;
  reason = error ? error.message() : "not a directory";
  return false;
}

bool CheckDrives(const HostOptions& options, std::string& reason) {
  for (const DriveMapping& drive : options.drives) {
    std::string why;
    if (!IsDirectory(drive.directory, why)) {
      reason = std::string("--drive ") + drive.letter + "=" + drive.directory + ": " + why;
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
    std::erase_if(machine.drives, [&](const pc::DriveMapping& known) { return known.letter == drive.letter; });
    machine.drives.push_back({drive.letter, drive.directory, pc::DriveAccess::ReadWrite});
  }
  if (const auto letter = DriveForWorkingDirectory(machine, options.words)) {
    std::error_code unused;
    machine.drives.push_back({*letter, std::filesystem::current_path(unused).string(), pc::DriveAccess::ReadWrite});
    machine.currentDrive = *letter;
  }
  if (options.clockDate) {
    machine.date = *options.clockDate;
    machine.ticksSinceMidnight = options.clockTicks;
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    machine.date.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    machine.date.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    machine.date.day = static_cast<std::uint8_t>(local.tm_mday);
    const auto seconds = static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    machine.ticksSinceMidnight = static_cast<std::uint32_t>(seconds * pc::kTicksPerDay / 86400u);
  }
  return machine;
}

bool BuildCommandTail(const HostOptions& options, std::string& tail, std::string& reason) {
  tail.clear();
  std::vector<std::string> words = options.words;
  const pc::MachineOptions machine = MachineSettings(options);
  if (!ConvertHostMenuPath(machine, words, reason)) return false;
  if (!words.empty() && machine.currentDrive != 'C') {
    std::cerr << "kestran: the working directory is outside drive C: or deeper than DOS's 63 characters; it is drive "
              << machine.currentDrive << ": for this run, where " << words[0].substr(0, words[0].find('/'))
              << " is looked for\n";
  }
  for (const std::string& word : words) {
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  if (!AddPassword(options, tail, reason)) return false;
  if (tail.size() > kDosCommandTailLimit) tail.resize(kDosCommandTailLimit);
  return true;
}

}  // namespace kestran::app
