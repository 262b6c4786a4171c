#pragma once
// Runs the kestran program as a user does, through the shell, and collects
// its exit code, standard output and standard error.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/temporary_directory.h"

extern char** environ;

namespace kestran::testing {

// A cross build's suite (tests/CMakeLists.txt) runs its programs through
// qemu's user mode, where what the kernel shows of a process is qemu's.
#if defined(KESTRAN_TESTS_UNDER_EMULATOR)
inline constexpr bool kTestsRunUnderEmulator = true;
#else
inline constexpr bool kTestsRunUnderEmulator = false;
#endif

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

// Starts KESTRAN_BINARY with `words` in `directory` without waiting for it:
// standard input from /dev/null, output and errors to stdout.txt and
// stderr.txt there, SIGINT, SIGTERM and SIGHUP as a terminal's foreground job
// has them whatever the test runner did, and `environment` ("NAME=value"
// each) added to the test's own. Returns its process id, or -1.
inline pid_t StartProgram(const std::filesystem::path& directory, const std::vector<std::string>& words,
                          const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all = {KESTRAN_BINARY};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : all) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment;
  for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (directory / "stdout.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (directory / "stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signalNumber);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Waits for a program StartProgram started, up to `limit` (a bound for a
// program that hangs, not a measure of speed): its wait status, or nothing
// when it is still running, in which case it is killed and reaped.
inline std::optional<int> WaitForProgram(pid_t pid, std::chrono::seconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < giveUp) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return std::nullopt;
}

// Waits up to `limit` for the file to exist (the sign that a program got so far).
inline bool WaitForFile(const std::filesystem::path& path, std::chrono::seconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace kestran::testing
