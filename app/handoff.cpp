#include "app/handoff.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

#include "hosts/common/output_file.h"
#include "hosts/common/terminal_text.h"
#include "pc/code_page_437.h"

namespace kestran::app {

namespace {

// Pushes the command and a line end into the controlling terminal's input, so
// the shell that started kestran reads it as typed. Fails with the reason
// where there is no terminal or the kernel refuses it (TIOCSTI is off on many
// systems).
bool PushIntoTerminal(const std::string& command, std::string& reason) {
  if (isatty(STDIN_FILENO) == 0) {
    reason = "standard input is no terminal";
    return false;
  }
  const std::string line = command + "\n";
  for (char c : line) {
    if (ioctl(STDIN_FILENO, TIOCSTI, &c) != 0) {
      reason = std::string("the terminal refuses typed-in input (TIOCSTI: ") + std::strerror(errno) + ")";
      return false;
    }
  }
  return true;
}

[[noreturn]] void ExecProgram(const LaunchProgram& program) {
  std::cout.flush();
  if (!program.directory.empty() && chdir(program.directory.c_str()) != 0) {
    std::cerr << "kestran: cannot enter the directory " << program.directory << ": " << std::strerror(errno)
              << "; nothing was run\n";
    std::_Exit(kLaunchRefusedExitCode);
  }
  std::vector<char*> argv;
  std::vector<std::string> words = program.argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(words[0].c_str(), argv.data());
  std::cerr << "kestran: cannot run " << words[0] << ": " << std::strerror(errno) << "\n";
  std::_Exit(127);
}

// Written as the shots are: beside the name and renamed into place, never
// through a link, nothing half-written left.
int WriteCommandFile(const std::string& command, const std::string& file) {
  common::OutputFile out;
  if (out.Open(file)) {
    out.Stream() << command << "\n";
    if (out.Commit()) return 0;
  }
  std::cerr << "kestran: cannot write the command to " << common::HostTextShown(out.Failure(), 1024) << "\n";
  return common::kOutputFailedExitCode;
}

}  // namespace

std::string HostCommand(const std::string& commandCodePage437) {
  std::string printable;
  for (char c : commandCodePage437) {
    if (static_cast<unsigned char>(c) >= 32) printable.push_back(c);
  }
  return pc::ToUtf8(printable);
}

bool RemoveOldCommandFile(const std::string& file, std::string& reason) {
  struct stat name = {};
  if (lstat(file.c_str(), &name) != 0) return true;  // none there
  struct stat target = {};
  const bool regular = S_ISREG(name.st_mode) || (S_ISLNK(name.st_mode) && stat(file.c_str(), &target) == 0 &&
                                                 S_ISREG(target.st_mode));
  if (!regular) return true;  // a device, a pipe, a directory: a launch writes into it or fails
  if (unlink(file.c_str()) != 0 && errno != ENOENT) {
    reason = "cannot remove the old command file " + common::HostTextShown(file) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

int HandOff(const HostLaunch& launch, HandoffMode mode, const std::string& file, HandoffHost host) {
  const std::string line = LaunchLine(launch);
  std::string reason;
  if (mode == HandoffMode::Auto && host == HandoffHost::Headless) mode = HandoffMode::Print;
  // A directory that is not there is told before anything is handed over;
  // only a command run here may need a terminal window.
  LaunchProgram program;
  const bool runsHere = mode == HandoffMode::Exec || mode == HandoffMode::Auto;
  if (!PlanLaunch(launch, runsHere ? InTerminal() : true, program, reason)) {
    std::cerr << "kestran: " << reason << "; nothing was run\n";
    return kLaunchRefusedExitCode;
  }
  if (mode == HandoffMode::Auto) {
    // tty where the kernel lets us push the command into the terminal, else exec.
    if (PushIntoTerminal(line, reason)) return 0;
    mode = HandoffMode::Exec;
  }
  switch (mode) {
    case HandoffMode::Print:
      std::cout << line << "\n" << std::flush;
      return 0;
    case HandoffMode::File:
      return WriteCommandFile(line, file);
    case HandoffMode::Tty:
      if (PushIntoTerminal(line, reason)) return 0;
      // Asked for by name: the command is not run some other way.
      std::cerr << "kestran: --handoff tty: " << reason
                << "; the command was not run (--handoff auto runs it with exec instead)\n";
      return kHandoffRefusedExitCode;
    case HandoffMode::Exec:
      ExecProgram(program);
    case HandoffMode::Auto:
      break;
  }
  return 0;
}

}  // namespace kestran::app
