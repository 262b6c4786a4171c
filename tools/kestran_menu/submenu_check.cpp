/*
 * Follows a sub-menu's name from the menu directory to a file and judges that file by its kind and
 * size. The name is cut to its first 14 characters, trimmed and split into parts; each part is
 * then looked up beneath the file system's root, in the directory that the parts before it led to.
 * The first obstacle ends the walk with a message, and an empty string means that the last part
 * passed.
 */
#include "tools/kestran_menu/submenu_check.h"

#include <optional>
#include <system_error>
#include <vector>

#include "pc/dos_beneath.h"
#include "pc/dos_host.h"
#include "pc/dos_names.h"
#include "state/types.h"
#include "tools/kestran_menu/record_text.h"

namespace kestran::menu {

namespace fs = std::filesystem;

namespace {

// Kestran opens a sub-menu by the first 14 characters of its target.
constexpr std::size_t kSubmenuNameLength = 14;

// The end of the name counts as a separator, which closes the last part. Leading, doubled and
// trailing separators give no empty parts. The parts point into `name`, which has to outlive them.
std::vector<std::string_view> Parts(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= name.size(); ++at) {
    if (at == name.size() || pc::dos_names::IsSeparator(name[at])) {
      if (at > start) parts.push_back(name.substr(start, at - start));
      start = at + 1;
    }
  }
  return parts;
}

}  // namespace

std::string CheckSubmenu(const fs::path& menuDirectory, std::string_view targetField) {
  // Cut first, then trimmed: "REPORTS.MNU   X" is cut to 14 characters that end in blanks, and
  // trimming leaves "REPORTS.MNU".
  const std::string name(TrimRight(targetField.substr(0, std::min(targetField.size(), kSubmenuNameLength))));
  std::error_code error;
  // Canonical, so that ".." takes the parent of the directory itself.
  fs::path directory = fs::weakly_canonical(menuDirectory.empty() ? fs::path(".") : menuDirectory, error);
  const std::string where = menuDirectory.empty() ? std::string("the current directory") : menuDirectory.string();
  const std::string ending = "; Kestran ends when this icon is opened, unless the file is made first";
  const std::string missing = "\"" + name + "\" is not in " + where + ", where Kestran looks for it" + ending;
  if (error) return missing;
  // Looked for as DOS looks: beneath a directory handle, each part found
  // without regard to case.
  const pc::dos_host::HostRoot root = pc::dos_host::HostRoot::Open(directory.root_path());
  if (!root.IsOpen()) return missing;
  fs::path relative = directory.relative_path();
  const std::vector<std::string_view> parts = Parts(name);
  // A target of only blanks, NULs or separators names nothing to look for.
  if (parts.empty()) return missing;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part == "." || part == "..") {
      if (last) return "\"" + name + "\" names a directory, not a menu file" + ending;
      // At the root the parent of an empty path is empty again, so ".." stays there.
      if (part == "..") relative = relative.parent_path();
      continue;
    }
    const std::optional<pc::dos_host::NamedEntry> found = pc::dos_host::FindNamed(root, relative, part);
    if (!found) return missing;
    if (!last) {
      if (!found->entry.directory) return missing;
      // The next part is looked up beneath the path that FindNamed gave back, not beneath the
      // spelling in the target.
      relative = found->relative;
      continue;
    }
    if (found->entry.directory) {
      return "\"" + name + "\" in " + where + " is a directory, not a menu file" + ending;
    }
    // Tested apart from the next check, since a size of 0 leaves no remainder and would pass it.
    if (found->entry.size == 0) return "\"" + name + "\" in " + where + " is empty" + ending;
    // One byte beyond whole records is let through: 1110 and 1111 bytes pass, 1112 leaves 2 and is
    // refused.
    if (found->entry.size % IconRecord::kSize > 1) {
      return "\"" + name + "\" in " + where + " is no menu file (" + std::to_string(found->entry.size) +
             " bytes, no whole number of 555-byte records)" + ending;
    }
  }
  return {};
}

}  // namespace kestran::menu
