#include "app/run_headless.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/handoff.h"
#include "app/menu_argument.h"
#include "hosts/headless/session.h"

namespace kestran::app {

namespace {
constexpr std::size_t kDosCommandTailLimit = 126;

bool ReadWholeFile(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
}  // namespace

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
  if (tail.find('/') == std::string::npos) {
    std::string password;
    if (options.passwordFile) {
      std::ifstream in(*options.passwordFile);
      if (!in) {
        reason = "cannot read the password file " + *options.passwordFile;
        return false;
      }
      std::getline(in, password);
      if (!password.empty() && password.back() == '\r') password.pop_back();
    } else if (const char* fromEnvironment = std::getenv("KESTRAN_PASSWORD")) {
      password = fromEnvironment;
    }
    if (!password.empty()) tail += " /" + password;
  }
  if (tail.size() > kDosCommandTailLimit) tail.resize(kDosCommandTailLimit);
  return true;
}

StartOutcome StartHeadless(const HostOptions& options, const std::string& tapePath, StartNotice notice) {
  StartOutcome outcome;
  outcome.stopped = true;
  outcome.exitCode = 2;
  std::string tapeText;
  if (!ReadWholeFile(tapePath, tapeText)) {
    std::cerr << "kestran: cannot read the tape " << tapePath << " (see kestran --help)\n";
    return outcome;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(options.shotsDirectory, error)) {
    std::cerr << "kestran: --shots " << options.shotsDirectory << " is not a directory (see kestran --help)\n";
    return outcome;
  }
  std::ofstream soundLog;
  if (options.soundLogPath) {
    // A later start of --loop adds to the log of the first.
    soundLog.open(*options.soundLogPath, notice == StartNotice::Show ? std::ios::trunc : std::ios::app);
    if (!soundLog) {
      std::cerr << "kestran: cannot write the sound log " << *options.soundLogPath << "\n";
      return outcome;
    }
  }
  for (const DriveMapping& drive : options.drives) {
    if (!std::filesystem::is_directory(drive.directory, error)) {
      std::cerr << "kestran: --drive " << drive.letter << "=" << drive.directory << ": not a directory\n";
      return outcome;
    }
  }
  std::string tail;
  std::string reason;
  if (!BuildCommandTail(options, tail, reason)) {
    std::cerr << "kestran: " << reason << "\n";
    return outcome;
  }

  headless::SessionOptions settings;
  settings.tape = std::move(tapeText);
  settings.machine = MachineSettings(options);
  settings.host.shotsDirectory = options.shotsDirectory;
  settings.host.textOutput = &std::cout;
  settings.host.errors = &std::cerr;
  settings.host.soundLog = options.soundLogPath ? &soundLog : nullptr;
  std::optional<headless::Session> session;
  try {
    session.emplace(std::move(settings));
  } catch (const std::invalid_argument& bad) {
    std::cerr << "kestran: tape " << tapePath << " " << bad.what() << "\n";
    return outcome;
  }
  const headless::SessionResult result = session->Run(tail, notice);
  outcome.exitCode = result.exitCode;
  outcome.stopped = result.tapeRanOut;
  if (result.tapeRanOut) {
    std::cerr << "kestran: the tape ran out while the shell waits for input\n";
    return outcome;
  }
  outcome.command = result.command;
  outcome.commandComplete = result.commandComplete;
  return outcome;
}

int RunHeadless(const HostOptions& options) {
  const StartOutcome outcome = StartHeadless(options, *options.tapePath, StartNotice::Show);
  if (!outcome.stopped && outcome.exitCode == 0 && outcome.commandComplete) {
    return HandOff(outcome.command, options.handoff, options.handoffFile, HandoffHost::Headless);
  }
  return outcome.exitCode;
}

}  // namespace kestran::app
