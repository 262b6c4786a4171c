/*
 * Turns the host options into one run of the shell that a tape drives, and hands the launched
 * command on when that run ended well. StartHeadless checks the tape, the directories and the
 * command tail first, then builds a session, runs it and sorts the result into a StartOutcome.
 * BuildCommandTail and StartHeadless each call MachineSettings, so the menu path is converted with
 * the same drives the machine gets, as long as the working directory does not change in between.
 * RunHeadless adds the hand-off.
 */
#include "app/run_headless.h"

#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/handoff.h"
#include "app/input_files.h"
#include "app/menu_argument.h"
#include "app/password_sources.h"
#include "hosts/common/ending_signals.h"
#include "hosts/common/output_file.h"
#include "hosts/common/terminal_text.h"
#include "hosts/headless/session.h"

namespace kestran::app {

namespace {
// In characters, without the closing carriage return: DOS keeps 128 bytes for the tail, and the
// count byte and the carriage return take two of them.
constexpr std::size_t kDosCommandTailLimit = 126;
}  // namespace

// The reason is the system's message when the query itself failed, and the fixed text when the
// path exists as something else, such as a regular file. On success it is left untouched.
bool IsDirectory(const std::string& path, std::string& reason) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return true;
  reason = error ? error.message() : "not a directory";
  return false;
}

// Stops at the first bad directory, so the reason names one drive; no --drive at all passes.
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
    // A --drive replaces whatever already has its letter, so letters stay unique and the last of
    // two mappings for one letter wins.
    std::erase_if(machine.drives, [&](const pc::DriveMapping& known) { return known.letter == drive.letter; });
    machine.drives.push_back({drive.letter, drive.directory, pc::DriveAccess::ReadWrite});
  }
  // Asked only after the --drive mappings are in, because the answer depends on the drives known
  // so far. Without a letter the current drive stays as it was.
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
    // 64 bits wide, so that the product with the ticks of a day cannot overflow. Multiplying
    // before dividing keeps the fraction: at noon, 43200 seconds give half of kTicksPerDay, where
    // dividing first would give 0.
    const auto seconds = static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    machine.ticksSinceMidnight = static_cast<std::uint32_t>(seconds * pc::kTicksPerDay / 86400u);
  }
  return machine;
}

// A menu's TOML description given where the built menu file belongs: its
// name ends in .toml, or it begins as a description does, and its size is
// no whole number of records.
bool IsMenuDescription(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // A remainder of 0 or 1 rules a description out, whatever the file's name: sizes 1110 and 1111
  // end here, 1200 (remainder 90) goes on. An empty file ends here too.
  if (error || size % 555 <= 1) return false;
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".toml") return true;
  std::ifstream file(path, std::ios::binary);
  std::string start(64, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  // A file shorter than 64 bytes leaves zero bytes behind what was read; they are dropped before
  // the text is looked at.
  start.resize(static_cast<std::size_t>(file.gcount()));
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  return first != std::string::npos && (start.compare(first, 8, "[[icon]]") == 0 || start[first] == '#');
}

bool BuildCommandTail(const HostOptions& options, std::string& tail, std::string& reason) {
  tail.clear();
  // Looked at before the path is converted, while the word is still the host path as typed.
  if (!options.words.empty() && IsMenuDescription(options.words[0])) {
    // stem() drops the directory as well as the extension: menus/games.toml suggests games.MNU in
    // the working directory.
    const std::string menu = std::filesystem::path(options.words[0]).stem().string() + ".MNU";
    reason = options.words[0] + " is a menu's description, not a menu file; build the menu from it first: "
             "kestran-menu build " + options.words[0] + " -o " + menu + ", then run kestran " + menu;
    return false;
  }
  // Converted in a copy, since MachineSettings reads options.words again when StartHeadless fills
  // in the session's settings.
  std::vector<std::string> words = options.words;
  const pc::MachineOptions machine = MachineSettings(options);
  if (!ConvertHostMenuPath(machine, words, reason)) return false;
  if (!words.empty() && machine.currentDrive != 'C') {
    // Only the part before the first '/' is shown, so that a password typed right behind the
    // menu's name is not printed.
    std::cerr << "kestran: the working directory is outside drive C: or deeper than DOS's 63 characters; it is drive "
              << machine.currentDrive << ": for this run, where " << common::HostTextShown(words[0].substr(0, words[0].find('/')))
              << " is looked for\n";
  }
  for (const std::string& word : words) {
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  bool cut = false;
  // The password goes in before the tail is shortened, since AddPassword refuses one that the
  // limit would cut; shortening first would hide that case from it.
  if (!AddPassword(options, tail, reason, &cut)) return false;
  if (cut) WarnPasswordCut();
  if (tail.size() > kDosCommandTailLimit) tail.resize(kDosCommandTailLimit);
  return true;
}

StartOutcome StartHeadless(const HostOptions& options, const std::string& tapePath, StartNotice notice,
                           const ComeBackState& back) {
  StartOutcome outcome;
  // Starts out as a failure with exit code 2, so that an early return hands nothing over; stopped
  // is cleared only at the very end, once every check on the result has passed.
  outcome.stopped = true;
  outcome.exitCode = 2;
  // A step that failed because an ending signal broke into a blocking call
  // (a tape or a sound log that is a FIFO, with --loop's later starts): the
  // run ends for the signal, without the failure's message.
  auto fail = [&outcome](const std::string& message) {
    if (const int signalNumber = common::EndingSignal(); signalNumber != 0) {
      outcome.exitCode = common::ExitStatusForSignal(signalNumber);
    } else {
      std::cerr << "kestran: " << message << "\n";
    }
    return outcome;
  };
  std::string tapeText;
  std::string why;
  if (!ReadBoundedFile(tapePath, kTapeSizeLimit, tapeText, why)) {
    return fail("cannot read the tape " + common::HostTextShown(tapePath) + ": " + why + " (see kestran --help)");
  }
  if (!IsDirectory(options.shotsDirectory, why)) {
    return fail("--shots " + common::HostTextShown(options.shotsDirectory) + ": " + why + " (see kestran --help)");
  }
  std::string reason;
  if (!CheckDrives(options, reason)) return fail(reason);
  std::string tail;
  if (!BuildCommandTail(options, tail, reason)) return fail(reason);
  // With --loop each start writes the sound log anew.
  common::OutputFile soundLog;
  // Opened only after the options have passed, so a start refused for its tape, drives or tail
  // does not touch the log.
  if (options.soundLogPath && !soundLog.Open(*options.soundLogPath)) {
    return fail("cannot write the sound log " + common::HostTextShown(soundLog.Failure(), 1024));
  }

  headless::SessionOptions settings;
  settings.tape = std::move(tapeText);
  settings.machine = MachineSettings(options);
  settings.host.shotsDirectory = options.shotsDirectory;
  // --handoff print keeps standard output for the command alone, as the
  // window host does: the text screen goes to standard error.
  const bool outputForCommand = options.handoff == HandoffMode::Print;
  settings.host.textOutput = outputForCommand ? &std::cerr : &std::cout;
  settings.host.errors = &std::cerr;
  // A fatal message reaches standard error too where standard output is not
  // a terminal (a supervisor's log, or a pipe that takes the command alone);
  // one the text screen already wrote there is not written twice.
  if (isatty(STDOUT_FILENO) == 0 || outputForCommand) settings.host.fatalMessages = &std::cerr;
  // Points into soundLog, which is declared before the session and so outlives it.
  settings.host.soundLog = options.soundLogPath ? &soundLog.Stream() : nullptr;
  // An optional, so that the session can be built inside the try block and used after it. Only
  // std::invalid_argument is turned into a tape message; other exceptions pass through to the
  // caller.
  std::optional<headless::Session> session;
  try {
    session.emplace(std::move(settings));
  } catch (const std::invalid_argument& bad) {
    return fail("tape " + common::HostTextShown(tapePath) + ": " + bad.what());
  }
  if (const int line = session->SkippedMouseStepLine(); line != 0) {
    std::cerr << "kestran: tape " << common::HostTextShown(tapePath) << " line " << line
              << ": the machine has no mouse (--no-mouse), so this and every later mouse step is skipped\n";
  }
  common::CatchEndingSignals();
  // Set before Run, so that the shell has the way back from its first step.
  session->State().comeBack = back;
  const headless::SessionResult result = session->Run(tail, notice);
  // What was logged up to the end is kept, also when a signal ended the run.
  // A write that an ending signal broke into (a FIFO read slowly) ends the
  // run for the signal.
  if (options.soundLogPath && !soundLog.Commit()) {
    if (const int signalNumber = common::EndingSignal(); signalNumber != 0 && soundLog.Interrupted()) {
      outcome.exitCode = common::ExitStatusForSignal(signalNumber);
      return outcome;
    }
    std::cerr << "kestran: cannot write the sound log " << common::HostTextShown(soundLog.Failure(), 1024) << "\n";
    outcome.exitCode = common::kOutputFailedExitCode;
    return outcome;
  }
  if (result.signalNumber != 0) {
    outcome.exitCode = common::ExitStatusForSignal(result.signalNumber);
    return outcome;
  }
  if (session->Host().ShotFailed()) {
    outcome.exitCode = common::kOutputFailedExitCode;
    return outcome;
  }
  outcome.exitCode = result.exitCode;
  // The exit code is the session's from here on, but stopped is still true, so even a code of 0
  // launches nothing.
  if (result.untakenStepLine != 0) {
    std::cerr << "kestran: tape " << common::HostTextShown(tapePath) << " line " << result.untakenStepLine
              << ": the shell never took this step in an hour of virtual time\n";
    return outcome;
  }
  if (result.tapeRanOut) {
    std::cerr << "kestran: the tape ran out while the shell waits for input\n";
    return outcome;
  }
  outcome.stopped = false;
  outcome.command = result.command;
  outcome.commandComplete = result.commandComplete;
  outcome.launch = result.launch;
  outcome.comeBack = result.comeBack;
  return outcome;
}

// Needs options.tapePath to be set, as it is dereferenced unchecked. The hand-off takes a run that
// was not stopped, exit code 0 and a complete command; otherwise the exit code is returned as it
// is.
int RunHeadless(const HostOptions& options) {
  const StartOutcome outcome = StartHeadless(options, *options.tapePath, StartNotice::Show);
  if (!outcome.stopped && outcome.exitCode == 0 && outcome.commandComplete) {
    return HandOff(LaunchOf(outcome.command, outcome.launch), options.handoff, options.handoffFile,
                   HandoffHost::Headless);
  }
  return outcome.exitCode;
}

}  // namespace kestran::app
