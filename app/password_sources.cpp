#include "app/password_sources.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/input_files.h"
#include "app/typed_back_password.h"
#include "hosts/common/terminal_text.h"

extern char** environ;

namespace kestran::app {

namespace {
constexpr std::size_t kDosCommandTailLimit = 126;
constexpr std::string_view kVariable = "KESTRAN_PASSWORD";
}  // namespace

void WarnPasswordCut() {
  // Once a process: --loop builds the command tail again for every start.
  static bool warned = false;
  if (warned) return;
  warned = true;
  std::cerr << "kestran: the DOS-access password is longer than " << kLongestPassword << " characters: only its first "
            << kLongestPassword << " count\n";
}

std::optional<std::string> TakeEnvironmentPassword() {
  std::optional<std::string> value;
  std::vector<char*> values;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > kVariable.size() && text.substr(0, kVariable.size()) == kVariable &&
        text[kVariable.size()] == '=') {
      if (!value) value.emplace(text.substr(kVariable.size() + 1));  // the one getenv gives
      values.push_back(*entry + kVariable.size() + 1);
    }
  }
  unsetenv(std::string(kVariable).c_str());
  // No longer in environ, the strings are ours to clear: those of the first
  // environment lie on the initial stack, which /proc/PID/environ reads.
  for (char* text : values) std::memset(text, 0, std::strlen(text));
  if (value && value->empty()) value.reset();
  return value;
}

bool ReadPasswordFileOnce(HostOptions& options, std::string& reason) {
  if (!options.passwordFile || options.passwordFromFile) return true;
  std::string password;
  std::string why;
  bool cut = false;
  if (!ReadPasswordFile(*options.passwordFile, password, why, &cut)) {
    reason = "the password file " + common::HostTextShown(*options.passwordFile) + ": " + why;
    return false;
  }
  if (cut) WarnPasswordCut();
  options.passwordFromFile = std::move(password);
  return true;
}

bool AddPassword(const HostOptions& options, std::string& tail, std::string& reason, bool* cut) {
  if (cut != nullptr) *cut = false;
  // DOS ends the command line at a carriage return: a /PASSWORD after one
  // would not be seen.
  if (tail.find('\r') != std::string::npos) {
    reason = "the command line holds a carriage return, where DOS ends it";
    return false;
  }
  const std::size_t slash = tail.find('/');
  std::vector<std::string> places;
  if (slash != std::string::npos) places.emplace_back("/PASSWORD on the command line");
  if (options.passwordFile) places.emplace_back("--password-file");
  if (options.passwordFromEnvironment) places.emplace_back("KESTRAN_PASSWORD");
  if (places.size() > 1) {
    // One would silently win over the other, and "MENU/" would mean no password at all.
    reason = "the DOS-access password is given in more than one place (";
    for (std::size_t i = 0; i < places.size(); ++i) reason += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + places[i];
    reason += "): give it in one";
    if (slash != std::string::npos) reason += " (a '/' in the command line starts /PASSWORD, as at DOS)";
    return false;
  }
  std::string password;
  std::string why;
  if (slash != std::string::npos) {
    // As the shell reads it: everything after the first '/'. Nothing there
    // (or blanks alone) is no password, as at DOS.
    const std::string given = tail.substr(slash + 1);
    if (given.find_first_not_of(' ') == std::string::npos) return true;
    if (!PasswordTypedBack(given, password, why, cut)) {
      reason = "the /PASSWORD on the command line " + why;
      return false;
    }
    tail.resize(slash + 1);
    tail += password;
  } else if (options.passwordFile) {
    // Read at start (ReadPasswordFileOnce); read here for a caller that did not.
    if (options.passwordFromFile) {
      password = *options.passwordFromFile;
    } else if (!ReadPasswordFile(*options.passwordFile, password, why, cut)) {
      reason = "the password file " + common::HostTextShown(*options.passwordFile) + ": " + why;
      return false;
    }
    tail += " /" + password;
  } else if (options.passwordFromEnvironment) {
    if (!PasswordTypedBack(*options.passwordFromEnvironment, password, why, cut)) {
      reason = "KESTRAN_PASSWORD " + why;
      return false;
    }
    tail += " /" + password;
  } else {
    return true;
  }
  if (tail.size() > kDosCommandTailLimit) {
    reason = "the command line with the password is longer than the " + std::to_string(kDosCommandTailLimit) +
             " characters DOS passes, so the password would be cut";
    return false;
  }
  return true;
}

}  // namespace kestran::app
