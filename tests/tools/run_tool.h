#pragma once
// Runs kestran-menu as a user does, in a directory of the test's own.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace kestran::testing {

// How the shell around the run is set up: words run before it (a reader
// started in the background, a limit), and where its standard output goes
// ("&-": closed).
struct ToolShell {
  std::string before;
  std::string standardOutput = "tool-stdout.txt";
};

inline ProgramOutcome RunToolIn(const std::filesystem::path& directory, const std::vector<std::string>& words,
                                const ToolShell& shell) {
  std::string command = "cd " + ShellQuoted(directory.string()) + " || exit 125; " + shell.before + " " +
                        ShellQuoted(KESTRAN_MENU_BINARY);
  for (const std::string& word : words) command += " " + ShellQuoted(word);
  // The status is the tool's, after any reader started before it has ended.
  const std::string output = shell.standardOutput == "&-" ? std::string("&-") : ShellQuoted(shell.standardOutput);
  command += " </dev/null >" + output + " 2>tool-stderr.txt; status=$?; wait; exit $status";
  const int status = std::system(command.c_str());
  auto read = [&](const char* name) {
    std::ifstream in(directory / name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ProgramOutcome outcome;
  if (status != -1 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.output = read("tool-stdout.txt");
  outcome.errors = read("tool-stderr.txt");
  return outcome;
}

inline ProgramOutcome RunTool(const std::filesystem::path& directory, const std::vector<std::string>& words) {
  return RunToolIn(directory, words, ToolShell{});
}

// Replaces what the file held; binary mode keeps the bytes unchanged.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace kestran::testing
