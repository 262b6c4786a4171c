#include "app/command_job.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

#include "app/handoff.h"
#include "hosts/common/ending_signals.h"

extern char** environ;

namespace kestran::app {

namespace {

// The first of standard input, output and error that is a terminal, or -1.
int Terminal() {
  for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (isatty(descriptor) != 0) return descriptor;
  }
  return -1;
}

bool HoldsTerminal(int terminal, pid_t group) { return terminal >= 0 && tcgetpgrp(terminal) == group; }

// Starts the program (/bin/sh -c COMMAND, or a terminal window) in its
// directory and a process group of its own, with the signal mask kestran
// had; the group gets the terminal first where kestran holds it.
int Spawn(const LaunchProgram& program, const sigset_t& mask, int terminal, pid_t& child) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (HoldsTerminal(terminal, getpgrp())) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);
  if (!program.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, program.directory.c_str());
  std::vector<std::string> words = program.argv;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int error = posix_spawn(&child, words[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// The command stopped (Ctrl+Z, or it read the terminal without holding it):
// kestran takes the terminal back and stops as well, so the shell that
// started it sees the job stopped; once continued, the command goes on,
// with the terminal again where kestran holds it.
void FollowStop(int terminal, pid_t child, int stopSignal) {
  if (HoldsTerminal(terminal, child)) tcsetpgrp(terminal, getpgrp());
  raise(SIGTSTP);
  const bool foreground = HoldsTerminal(terminal, getpgrp());
  if (foreground) tcsetpgrp(terminal, child);
  // Without the terminal, a command stopped for reading it would only stop
  // again (kestran cannot be stopped where no shell would continue it).
  const bool wouldStopAgain = !foreground && terminal >= 0 && (stopSignal == SIGTTIN || stopSignal == SIGTTOU);
  if (!wouldStopAgain) killpg(child, SIGCONT);
}

}  // namespace

CommandEnd RunCommandAndWait(const LaunchProgram& command) {
  std::cout.flush();
  std::cerr.flush();
  CommandEnd end;

  // The child's end and the ending signals are taken with sigwaitinfo, so
  // none is lost between a look and a wait; SIGTTOU is held back too, as
  // kestran gives the terminal back while it is not the foreground job.
  sigset_t waitFor;
  sigemptyset(&waitFor);
  sigaddset(&waitFor, SIGCHLD);
  for (int signalNumber : common::kEndingSignals) {
    struct sigaction action = {};
    // One ignored from the start (nohup) stays ignored: held back, it would
    // still be queued.
    if (sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      sigaddset(&waitFor, signalNumber);
    }
  }
  sigset_t blocked = waitFor;
  sigaddset(&blocked, SIGTTOU);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &blocked, &before);
  // With SIGCHLD ignored the child would be reaped unseen.
  struct sigaction childDefault = {};
  childDefault.sa_handler = SIG_DFL;
  sigemptyset(&childDefault.sa_mask);
  struct sigaction childBefore = {};
  sigaction(SIGCHLD, &childDefault, &childBefore);

  const int terminal = Terminal();
  pid_t child = -1;
  int error = Spawn(command, before, terminal, child);
  if (error != 0 && HoldsTerminal(terminal, getpgrp())) {
    error = Spawn(command, before, -1, child);  // the terminal could not be handed over: run it without
  }
  if (error != 0) {
    std::cerr << "kestran: cannot start " << command.argv[0]
              << (command.directory.empty() ? "" : " in " + command.directory) << ": " << std::strerror(error) << "\n";
  } else {
    bool ended = false;
    while (!ended) {
      siginfo_t info = {};
      const int got = sigwaitinfo(&waitFor, &info);
      if (got < 0) {
        if (errno == EINTR) continue;
        std::cerr << "kestran: cannot wait for the command: " << std::strerror(errno) << "\n";
        break;
      }
      if (got != SIGCHLD) {
        // Passed on to the whole command, stopped or not; kestran ends
        // with it once the command has ended.
        if (end.endingSignal == 0) end.endingSignal = got;
        killpg(child, got);
        killpg(child, SIGCONT);
        continue;
      }
      // One SIGCHLD may stand for several changes: every one is taken.
      for (;;) {
        int status = 0;
        const pid_t changed = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (changed == 0 || (changed < 0 && errno == EINTR)) break;
        if (changed < 0) {
          std::cerr << "kestran: cannot wait for the command: " << std::strerror(errno) << "\n";
          ended = true;
          break;
        }
        if (WIFSTOPPED(status)) {
          FollowStop(terminal, child, WSTOPSIG(status));
          continue;
        }
        end.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        ended = true;
        break;
      }
    }
    if (HoldsTerminal(terminal, child)) tcsetpgrp(terminal, getpgrp());
  }

  sigaction(SIGCHLD, &childBefore, nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (end.endingSignal != 0) common::NoteEndingSignal(end.endingSignal);
  return end;
}

}  // namespace kestran::app
