#include "app/launch_plan.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/handoff.h"
#include "pc/code_page_437.h"

namespace kestran::app {

namespace {

bool Runnable(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// A program's path as the shell would find it: a name with a "/" as it
// stands, any other on PATH.
std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) return Runnable(name) ? std::optional<std::string>(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = directories.find(':');
    const std::string directory(directories.substr(0, colon));
    const std::filesystem::path candidate = std::filesystem::path(directory.empty() ? "." : directory) / name;
    if (Runnable(candidate)) return candidate.string();
    if (colon == std::string_view::npos) return std::nullopt;
    directories.remove_prefix(colon + 1);
  }
}

std::optional<std::string> FindTerminal() {
  if (const char* chosen = std::getenv("TERMINAL"); chosen != nullptr && *chosen != '\0') {
    if (auto found = FindProgram(chosen)) return found;
  }
  for (const char* name : {"x-terminal-emulator", "xterm"}) {
    if (auto found = FindProgram(name)) return found;
  }
  return std::nullopt;
}

// The directory's problem, or empty when it is one to run in.
std::string DirectoryProblem(const std::string& directory) {
  std::error_code error;
  if (std::filesystem::is_directory(directory, error)) {
    if (access(directory.c_str(), X_OK) == 0) return {};
    return "the directory " + directory + ": " + std::strerror(errno);
  }
  return "the directory " + directory + ": " +
         (error ? error.message() : std::filesystem::exists(directory, error) ? "not a directory"
                                                                               : "No such file or directory");
}

}  // namespace

HostLaunch LaunchOf(const std::string& keysCommand, const LaunchState& launch) {
  if (!launch.fromCommandFile) return {HostCommand(keysCommand), {}, false};
  return {launch.command, launch.directory, launch.terminal};
}

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string ExpandHome(const std::string& directory) {
  if (directory != "~" && directory.rfind("~/", 0) != 0) return directory;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return directory;
  return std::string(home) + directory.substr(1);
}

std::string LaunchLine(const HostLaunch& launch) {
  if (launch.directory.empty()) return launch.command;
  return "(cd -- " + ShellQuoted(ExpandHome(launch.directory)) + " && " + launch.command + ")";
}

std::string ShownOnTheDesktop(std::string_view utf8) {
  std::string shown;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> character = pc::NextCharacter(utf8, at);
    const std::optional<std::uint8_t> code = character ? pc::CodePage437Of(*character) : std::nullopt;
    shown.push_back(code && *code >= 32 ? static_cast<char>(*code) : '?');
  }
  return shown;
}

bool InTerminal() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

bool PlanLaunch(const HostLaunch& launch, bool inTerminal, LaunchProgram& program, std::string& problem) {
  program = {};
  if (!launch.directory.empty()) {
    program.directory = ExpandHome(launch.directory);
    if (problem = DirectoryProblem(program.directory); !problem.empty()) return false;
  }
  if (launch.terminal && !inTerminal) {
    const std::optional<std::string> terminal = FindTerminal();
    if (!terminal) {
      problem = "no terminal window found ($TERMINAL, x-terminal-emulator, xterm) for \"" + launch.command + "\"";
      return false;
    }
    program.argv = {*terminal, "-e", "/bin/sh", "-c", std::string(kTerminalScript), "sh", launch.command};
    return true;
  }
  program.argv = {"/bin/sh", "-c", launch.command};
  return true;
}

}  // namespace kestran::app
