#include "app/handoff.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "pc/code_page_437.h"

namespace kestran::app {

namespace {

// Pushes the command and a line end into the controlling terminal's input, so
// the shell that started kestran reads it as typed. Fails where the kernel
// refuses it (TIOCSTI is off on many systems).
bool PushIntoTerminal(const std::string& command) {
  if (isatty(STDIN_FILENO) == 0) return false;
  const std::string line = command + "\n";
  for (char c : line) {
    if (ioctl(STDIN_FILENO, TIOCSTI, &c) != 0) return false;
  }
  return true;
}

[[noreturn]] void ExecShell(const std::string& command) {
  std::cout.flush();
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  std::cerr << "kestran: cannot run /bin/sh: " << std::strerror(errno) << "\n";
  std::_Exit(127);
}

}  // namespace

std::string HostCommand(const std::string& commandCodePage437) {
  std::string printable;
  for (char c : commandCodePage437) {
    if (static_cast<unsigned char>(c) >= 32) printable.push_back(c);
  }
  return pc::ToUtf8(printable);
}

int HandOff(const std::string& commandCodePage437, HandoffMode mode, const std::string& file, HandoffHost host) {
  const std::string command = HostCommand(commandCodePage437);
  if (mode == HandoffMode::Auto) {
    if (host == HandoffHost::Headless) {
      mode = HandoffMode::Print;
    } else {
      // tty where the kernel lets us push the command into the terminal, else exec.
      if (PushIntoTerminal(command)) return 0;
      mode = HandoffMode::Exec;
    }
  }
  switch (mode) {
    case HandoffMode::Print:
      std::cout << command << "\n" << std::flush;
      return 0;
    case HandoffMode::File: {
      std::ofstream out(file, std::ios::trunc);
      out << command << "\n";
      out.flush();
      if (!out) {
        std::cerr << "kestran: cannot write the command to " << file << "\n";
        return 2;
      }
      return 0;
    }
    case HandoffMode::Tty:
      if (PushIntoTerminal(command)) return 0;
      std::cerr << "kestran: the terminal refuses typed-in input here (TIOCSTI); running the command instead\n";
      ExecShell(command);
    case HandoffMode::Exec:
      ExecShell(command);
    case HandoffMode::Auto:
      break;
  }
  return 0;
}

}  // namespace kestran::app
