#pragma once
// The DOS-access password comes from one place: /PASSWORD in the command
// line, --password-file or KESTRAN_PASSWORD. The file and the environment are
// read once, at start, for every start of --loop; the variable is taken out
// of the environment before anything is launched.
#include <optional>
#include <string>

#include "app/options.h"

namespace kestran::app {

// KESTRAN_PASSWORD's value (nothing when it is unset or empty), removed from
// the environment and overwritten where the process's first environment
// holds it (what /proc/PID/environ shows), so that no launched command and no
// other user can read it there.
std::optional<std::string> TakeEnvironmentPassword();

// Reads --password-file into options.passwordFromFile, once (with
// WarnPasswordCut when it is longer than 10 characters). False with the
// reason when the file cannot be read or its password cannot be used.
bool ReadPasswordFileOnce(HostOptions& options, std::string& reason);

// Completes the DOS command tail (the words as typed, host paths converted)
// with the password: /PASSWORD as the shell will read it (after the tail's
// first '/', UTF-8 turned into code page 437), or the one from the file or
// the environment added, its first 10 characters when it is longer (`cut`
// says so). False with the reason when the password comes from more than one
// place, cannot be typed back at the password prompt, or would be cut with
// the tail.
bool AddPassword(const HostOptions& options, std::string& tail, std::string& reason, bool* cut = nullptr);

// One line on standard error, once a process, that only the first 10
// characters of the password count; never the password.
void WarnPasswordCut();

}  // namespace kestran::app
