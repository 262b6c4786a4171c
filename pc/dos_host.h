#pragma once
// DOS over the host's files: what a host entry is to DOS, how a DOS name is
// found in a host directory without regard to case, which entries a drive can
// reach, and how host errors and DOS errors are reported.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pc/dos.h"

namespace kestran::pc::dos_host {

// A host file as DOS sees it: only regular files and directories exist.
struct HostEntry {
  bool directory = false;
  std::uint64_t size = 0;
  mode_t mode = 0;
  std::time_t modified = 0;
};

std::optional<HostEntry> Inspect(const std::filesystem::path& path);

// No write permission for anyone: the DOS read-only attribute. Tested on the
// bits, not by opening, since a privileged user may write anyway.
bool IsReadOnly(const HostEntry& entry);

// Whether a path lies at or below a root, part by part.
bool Within(const std::filesystem::path& path, const std::filesystem::path& root);

// An entry is seen through the drive only if it stays inside the drive's
// root: a symbolic link that leads out of it does not exist for DOS.
bool Reachable(const std::filesystem::path& path, const std::filesystem::path& root);

// The host name of the entry `name` in `directory`, matched without regard to
// case: the name as written first, then in lower case, then the first of the
// directory's names (in byte order) that matches.
std::optional<std::string> FindEntry(const std::filesystem::path& directory, const std::filesystem::path& root,
                                     std::string_view name);

// A named (not wildcard) file or directory found in a host directory.
struct NamedEntry {
  std::filesystem::path path;
  std::string name;  // its host name
  HostEntry entry;
};

std::optional<NamedEntry> FindNamed(const std::filesystem::path& directory, const std::filesystem::path& root,
                                    std::string_view name);

// Opens a host file that lies beneath the drive's root so that nothing can
// lead the open out of it at that moment: the path's real place is worked
// out first (links that stay inside the drive are followed), then it is
// opened from the root with no link and no ".." allowed on the way, so a
// directory swapped for a link meanwhile fails the open instead of escaping.
// Returns the descriptor, or -1 with errno set.
int OpenBeneath(const std::filesystem::path& root, const std::filesystem::path& path, int flags);

// The DOS error for a host errno.
std::uint16_t ErrorOfHost(int error);

// Class, suggested action and locus of an extended error.
DosExtendedError Describe(std::uint16_t error);

// A host modification time as the time and date words of a directory entry,
// in local time; nothing if the host cannot convert it.
struct DosStamp {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};
std::optional<DosStamp> StampOf(std::time_t modified);

}  // namespace kestran::pc::dos_host
