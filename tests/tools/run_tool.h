/*
 * Turns a list of words into one quoted shell command, waits for it to end and gathers its exit
 * code and both output streams from files left in the directory.
 */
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

inline ProgramOutcome RunTool(const std::filesystem::path& directory, const std::vector<std::string>& words) {
  std::string command = "cd " + ShellQuoted(directory.string()) + " && " + ShellQuoted(KESTRAN_MENU_BINARY);
  for (const std::string& word : words) command += " " + ShellQuoted(word);
  // Empty input keeps the tool from waiting on a terminal.
  command += " </dev/null >tool-stdout.txt 2>tool-stderr.txt";
  const int status = std::system(command.c_str());
  auto read = [&](const char* name) {
    std::ifstream in(directory / name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ProgramOutcome outcome;
  // A tool ended by a signal has no exit status, so exitCode keeps its initial value.
  if (status != -1 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.output = read("tool-stdout.txt");
  outcome.errors = read("tool-stderr.txt");
  return outcome;
}

// Replaces what the file held; binary mode keeps the bytes unchanged.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace kestran::testing
