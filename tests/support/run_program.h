#pragma once
// Runs the kestran program as a user does, through the shell, and collects
// its exit code, standard output and standard error.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/temporary_directory.h"

namespace kestran::testing {

struct ProgramOutcome {
  int exitCode = -1;
  std::string output;
  std::string errors;
};

// A word quoted for /bin/sh.
inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs KESTRAN_BINARY with `words` in `directory` (where stdout.txt and
// stderr.txt are left), with standard input from /dev/null and `environment`
// ("NAME=value ...") in front.
inline ProgramOutcome RunProgram(const std::filesystem::path& directory, const std::vector<std::string>& words,
                                 const std::string& environment = "") {
  std::string command = "cd " + ShellQuoted(directory.string()) + " && " + environment + " " +
                        ShellQuoted(KESTRAN_BINARY);
  for (const std::string& word : words) command += " " + ShellQuoted(word);
  command += " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  ProgramOutcome outcome;
  if (status != -1 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.output = ReadWholeFile(directory / "stdout.txt");
  outcome.errors = ReadWholeFile(directory / "stderr.txt");
  return outcome;
}

}  // namespace kestran::testing
