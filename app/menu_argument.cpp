#include "app/menu_argument.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "hosts/common/terminal_text.h"

namespace kestran::app {

namespace {
namespace fs = std::filesystem;

// The error_code form does not throw on a file system error; an unreadable path simply counts as
// no directory.
bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Whether the word is meant as a host path rather than "NAME/PASSWORD": the
// part before its first '/' is an existing directory, or (for a word that
// starts with '/', which DOS would read as a password alone) the whole path
// exists, with or without the default extension.
bool NamesHostPath(const std::string& word) {
  const auto slash = word.find('/');
  if (slash == std::string::npos) return false;
  // "demo/main.mnu" is a host path if demo is a directory here; otherwise demo is the menu name
  // and the rest its password.
  if (slash > 0) return IsDirectory(word.substr(0, slash));
  const fs::path path(word);
  // The last test accepts a missing file in an existing directory, such as "/srv/menus/NEW", but
  // not one directly under the root, so "/SECRET" stays a password.
  return Exists(path) || Exists(word + ".mnu") || Exists(word + ".MNU") ||
         (IsDirectory(path.parent_path()) && path.parent_path() != fs::path("/"));
}
}  // namespace

std::optional<char> DriveForWorkingDirectory(const pc::MachineOptions& machine, const std::vector<std::string>& words) {
  if (words.empty() || NamesHostPath(words[0])) return std::nullopt;
  const std::string name = words[0].substr(0, words[0].find('/'));
  const bool relative = !name.empty() && name.find(':') == std::string::npos && name[0] != '\\';
  if (!relative) return std::nullopt;
  std::error_code error;
  // Both this path and the drive's root are made canonical, since the comparison below goes by
  // name alone and symbolic links would mislead it.
  const fs::path here = fs::canonical(fs::current_path(error), error);
  if (error) return std::nullopt;
  const char current = static_cast<char>(std::toupper(static_cast<unsigned char>(machine.currentDrive)));
  for (const pc::DriveMapping& drive : machine.drives) {
    if (static_cast<char>(std::toupper(static_cast<unsigned char>(drive.letter))) != current) continue;
    const fs::path root = fs::canonical(drive.hostDirectory, error);
    if (error) return std::nullopt;
    const fs::path inside = here.lexically_relative(root);
    // With root /home/me, the directory /home/me/menus gives "menus", while /srv gives "../../srv"
    // and so lies outside.
    if (!inside.empty() && *inside.begin() != "..") {
      std::string dosDirectory;
      for (const fs::path& part : inside) {
        if (part == ".") continue;
        if (!dosDirectory.empty()) dosDirectory += '\\';
        dosDirectory += part.string();
      }
      // The current drive already reaches the working directory, so no extra drive is needed. At
      // the root itself the text is empty and fits.
      if (dosDirectory.size() <= kLongestDosDirectory) return std::nullopt;
    }
  }
  // Letters are tried from Z down to D; A, B and C are never given out.
  for (char letter = 'Z'; letter > 'C'; --letter) {
    const bool taken = std::any_of(machine.drives.begin(), machine.drives.end(), [&](const pc::DriveMapping& drive) {
      return std::toupper(static_cast<unsigned char>(drive.letter)) == letter;
    });
    if (!taken) return letter;
  }
  return std::nullopt;
}

bool ConvertHostMenuPath(const pc::MachineOptions& machine, std::vector<std::string>& words, std::string& reason) {
  if (words.empty()) return true;
  if (!NamesHostPath(words[0])) {
    // A DOS name the file services cannot take: the shell will say the file is
    // missing; say why and what helps.
    const std::string name = words[0].substr(0, words[0].find('/'));
    if (name.size() > kLongestDosName) {
      std::cerr << "kestran: the menu name is " << name.size() << " characters long; the DOS file services take "
                << kLongestDosName << " at most: map its directory to a drive (--drive M=DIR) and give M:\\NAME\n";
    }
    return true;
  }
  std::error_code error;
  const fs::path absolute = fs::absolute(fs::path(words[0]), error).lexically_normal();
  const fs::path directory = absolute.parent_path();
  const std::string leaf = absolute.filename().string();
  if (leaf.empty()) {
    reason = common::HostTextShown(words[0]) + " names a directory, not an icon menu file";
    return false;
  }
  pc::Machine names(machine);
  const std::optional<std::string> dosDirectory = names.DosServices().DosNameOf(directory.string());
  if (!dosDirectory) {
    reason = common::HostTextShown(words[0]) + " lies on no DOS drive: map its directory with --drive L=DIR";
    return false;
  }
  std::string dosName = *dosDirectory;
  if (dosName.empty() || dosName.back() != '\\') dosName += '\\';
  dosName += leaf;
  if (dosName.size() > kLongestDosName) {
    reason = "the DOS name " + common::HostTextShown(dosName) + " is " + std::to_string(dosName.size()) +
             " characters long, more than the " + std::to_string(kLongestDosName) +
             " the file services take: map the menu's directory to a drive, for example --drive M=" +
             common::HostTextShown(directory.string()) + " and give M:\\" + common::HostTextShown(leaf);
    return false;
  }
  words[0] = dosName;
  return true;
}

}  // namespace kestran::app
