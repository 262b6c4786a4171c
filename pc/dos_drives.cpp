// DOS drives over host directories: mapping a letter to a directory (held
// open from then on), turning a DOS name into the directory of the drive it
// lies in, and the attributes DOS shows for a host entry.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include "pc/dos.h"
#include "pc/dos_beneath.h"
#include "pc/dos_host.h"
#include "pc/dos_internal.h"
#include "pc/dos_names.h"

namespace kestran::pc {

namespace fs = std::filesystem;
using namespace dos_names;
using namespace dos_host;

// These four are defaulted here, where HostRoot is a complete type, because destroying the
// unique_ptr that holds a drive's root needs its full definition.
Dos::Drive::Drive() = default;
Dos::Drive::Drive(Drive&&) noexcept = default;
Dos::Drive& Dos::Drive::operator=(Drive&&) noexcept = default;
Dos::Drive::~Drive() = default;

// The new Drive is built completely before it is stored, so a failure on the way leaves an earlier
// mapping of the letter as it was.
bool Dos::MapDrive(char letter, const std::string& hostDirectory, DriveAccess access) {
  const int index = Upper(letter) - 'A';
  if (index < 0 || index >= 26) return false;
  std::error_code error;
  const fs::path root = fs::canonical(hostDirectory, error);
  if (error) return false;
  // The root is opened by its canonical path, which HostRoot keeps and the Within tests here and
  // in DosNameOf compare against.
  HostRoot held = HostRoot::Open(root);
  if (!held.IsOpen()) return false;
  Drive drive;
  drive.root = std::make_unique<HostRoot>(std::move(held));
  drive.access = access;
  // The drive starts in the process's own directory if that lies below the root: with root
  // /srv/dos and /srv/dos/menus/de current, the components are menus and de. A failure here does
  // not fail the mapping; the drive then starts at its root. If current_path fails it gives an
  // empty path, which canonical refuses in turn.
  const fs::path here = fs::canonical(fs::current_path(error), error);
  if (!error && Within(here, root)) {
    std::vector<std::string> components;
    for (const fs::path& part : here.lexically_relative(root)) {
      if (part != ".") components.push_back(part.string());
    }
    // The length is measured as DOS would show it, separators included ("MENUS\DE" is 8). A longer
    // directory is dropped whole, not cut, and the drive starts at its root.
    if (JoinUpper(components).size() <= kLongestDirectory) drive.current = std::move(components);
  }
  drives_[static_cast<std::size_t>(index)] = std::move(drive);
  return true;
}

// The current drive is not changed. If it was the one unmapped, names without a letter fail in
// Resolve with kPathNotFound.
void Dos::UnmapDrive(char letter) {
  const int index = Upper(letter) - 'A';
  if (index >= 0 && index < 26) drives_[static_cast<std::size_t>(index)].reset();
}

std::optional<std::string> Dos::DriveRoot(char letter) const {
  const int index = Upper(letter) - 'A';
  if (index < 0 || index >= 26 || !drives_[static_cast<std::size_t>(index)]) return std::nullopt;
  return drives_[static_cast<std::size_t>(index)]->root->Path().string();
}

std::optional<std::string> Dos::DosNameOf(const std::string& hostPath) const {
  std::error_code error;
  const fs::path absolute = fs::absolute(hostPath, error);
  if (error) return std::nullopt;
  // Roots are canonical, so links must be resolved here too before the comparison. The weak form
  // lets the tail of the path be missing, so a file yet to be created also gets a name.
  const fs::path path = fs::weakly_canonical(absolute, error);
  if (error) return std::nullopt;
  std::optional<std::size_t> best;
  std::size_t bestDepth = 0;
  for (std::size_t index = 0; index < drives_.size(); ++index) {
    if (!drives_[index]) continue;
    const fs::path& root = drives_[index]->root->Path();
    if (!Within(path, root)) continue;
    const auto depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    // The deepest root wins: with C: on /srv and D: on /srv/dos, /srv/dos/a.txt has depths 2 and 3
    // and becomes D:\A.TXT. On equal depth the earlier letter stays.
    if (!best || depth > bestDepth) {
      best = index;
      bestDepth = depth;
    }
  }
  if (!best) return std::nullopt;
  std::vector<std::string> components;
  for (const fs::path& part : path.lexically_relative(drives_[*best]->root->Path())) {
    if (part != "." && !part.empty()) components.push_back(part.string());
  }
  std::string name{static_cast<char>('A' + *best), ':', '\\'};
  return name + JoinUpper(components);
}

// Directories on the way must exist, but the last component is handed back unchecked, since it may
// be a wildcard or a file not there yet. After a failure the location may be partly filled and
// must not be used.
Dos::Outcome Dos::Resolve(std::string_view name, Location& location) const {
  std::uint8_t drive = currentDrive_;
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = Upper(name[0]);
    if (letter < 'A' || letter > 'Z') return Outcome::Failure(dos_error::kPathNotFound);
    drive = static_cast<std::uint8_t>(letter - 'A');
    name.remove_prefix(2);
  }
  if (!drives_[drive]) return Outcome::Failure(dos_error::kPathNotFound);
  const Drive& mapped = *drives_[drive];
  const HostRoot& root = *mapped.root;
  // A root directory that has gone is reported as a critical error, unlike a letter that was never
  // mapped.
  const std::optional<HostEntry> rootEntry = Inspect(root, {});
  if (!rootEntry || !rootEntry->directory) return Outcome::Critical(CriticalError::DriveNotReady);

  location.drive = drive;
  location.directory = !name.empty() && IsSeparator(name[0]) ? std::vector<std::string>{} : mapped.current;
  location.last.clear();
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The loop runs one step past the end to store the final part. "\A\B" gives "", "A" and "B"; a
  // trailing separator gives an empty last part, which leaves location.last empty.
  for (std::size_t at = 0; at <= name.size(); ++at) {
    if (at == name.size() || IsSeparator(name[at])) {
      parts.push_back(name.substr(start, at - start));
      start = at + 1;
    }
  }
  if (!location.directory.empty()) {  // the root was looked at above
    const std::optional<HostEntry> here = Inspect(root, RelativeDirectoryOf(location));
    if (!here || !here->directory) return Outcome::Failure(dos_error::kPathNotFound);
  }

  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = WithoutEmptyExtension(parts[i]);
    const bool last = i + 1 == parts.size();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root, ".." is the root: nothing above a drive is reachable.
      if (!location.directory.empty()) location.directory.pop_back();
      continue;
    }
    if (last) {
      location.last = std::string(part);
      break;
    }
    if (HasWildcards(part)) return Outcome::Failure(dos_error::kPathNotFound);
    // The host's own spelling is stored, not the caller's, so the next lookup starts from a
    // directory name that exists on the host.
    const std::optional<NamedEntry> found = FindNamed(root, RelativeDirectoryOf(location), part);
    if (!found || !found->entry.directory) return Outcome::Failure(dos_error::kPathNotFound);
    location.directory.push_back(found->name);
  }
  return Outcome::Success(0);
}

std::uint8_t Dos::AttributesOf(const std::string& key, const std::string& name, bool directory,
                               bool readOnly) const {
  std::uint8_t attributes = directory ? file_attribute::kDirectory : file_attribute::kArchive;
  const auto kept = keptAttributes_.find(key);
  if (kept != keptAttributes_.end()) {
    // Kept attributes replace all the bits in kKeptAttributes, so a kept value of zero also clears
    // the archive bit. The two tests below only add bits: a dot name stays hidden and an
    // unwritable entry read-only whatever was kept.
    attributes = static_cast<std::uint8_t>((attributes & ~kKeptAttributes) | kept->second);
  }
  if (!name.empty() && name[0] == '.') attributes |= file_attribute::kHidden;
  if (readOnly) attributes |= file_attribute::kReadOnly;
  return attributes;
}

std::string Dos::RelativeDirectoryOf(const Location& location) const {
  fs::path directory;
  for (const std::string& component : location.directory) directory /= component;
  return directory.string();
}

}  // namespace kestran::pc
