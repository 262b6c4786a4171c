/*
 * Finds the applications the session would show and turns each into an Application record.
 * ScanApplications lists the applications folders, the user's first, and CollectEntries finds the
 * entry files of each with their IDs. The first entry of an ID goes on to ReadEntry, which checks
 * the file, fills the record and asks GIO whether it is shown; CategoryOf picks its category. The
 * order of the folders matters, since an ID once taken is not read again. Reasons for leaving an
 * entry out and the paths looked at gather in the one ApplicationScan that is returned.
 */
#include "tools/kestran_menu/desktop_entries.h"

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "desktop/menu_commands.h"
#include "tools/kestran_menu/exec_line.h"

namespace kestran::menu {

namespace {

// An entry larger than this is no desktop entry.
constexpr std::uintmax_t kLargestEntry = 1u << 20;

// Takes ownership of text GLib allocated: the characters are copied, then freed. Null becomes an
// empty string, so callers cannot tell a missing key from an empty one.
std::string Owned(gchar* text) {
  std::string value = text != nullptr ? text : "";
  g_free(text);
  return value;
}

// The entries under one applications folder, sub-folders giving the ID its
// prefix ("kde/foo.desktop" is "kde-foo.desktop"), in name order.
void CollectEntries(const std::filesystem::path& root, std::vector<std::pair<std::string, std::string>>& entries,
                    std::vector<std::string>& lookedIn) {
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    // A folder that does not exist is still noted as looked in.
    lookedIn.push_back(root.string());
    return;
  }
  std::vector<std::filesystem::path> files;
  lookedIn.push_back(root.string());
  // The walk reports through the error code instead of throwing; an error ends it and the files
  // found so far are kept. Linked folders are noted but not entered, the iterator's default.
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error)) {
      lookedIn.push_back(it->path().string());
      continue;
    }
    if (it->path().extension() == ".desktop") files.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes the result repeatable. It also settles which
  // of two files with one ID wins: a/b.desktop and a-b.desktop both become a-b.desktop, and the
  // first sorts ahead because paths compare part by part.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string id = std::filesystem::relative(file, root, error).string();
    std::replace(id.begin(), id.end(), '/', '-');
    entries.emplace_back(id, file.string());
  }
}

// The index of the first main category in the entry's own order, not the table's, or -1. For
// "GTK;Network;Office;" GTK matches nothing and Network gives 5, so Office is never looked at.
// Names must match whole and in case.
int CategoryOf(const char* categories) {
  if (categories == nullptr) return -1;
  const std::vector<MainCategory>& main = MainCategories();
  std::string list = categories;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    // A last item without its semicolon runs to the end of the text; start then passes the size
    // and the loop stops.
    if (end == std::string::npos) end = list.size();
    const std::string category = list.substr(start, end - start);
    for (std::size_t i = 0; i < main.size(); ++i) {
      if (category == main[i].name) return static_cast<int>(i);
    }
    start = end + 1;
  }
  return -1;
}

// Reads one entry; false when it is not shown, with a warning where that is
// its fault.
bool ReadEntry(const std::string& id, const std::string& path, Application& application,
               std::vector<std::string>& warnings) {
  const std::string who = path + ": ";
  struct stat info = {};
  // stat follows links, so a link to a regular file is accepted and a dangling one is warned of.
  // Pipes and devices are turned away here, before an open or read could block on them.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    warnings.push_back(who + "not a file that can be read; left out");
    return false;
  }
  // Checked before loading, since GLib reads the whole file into memory. A file of exactly 1 MiB
  // still passes.
  if (static_cast<std::uintmax_t>(info.st_size) > kLargestEntry) {
    warnings.push_back(who + "larger than 1 MiB, more than any desktop entry; left out");
    return false;
  }
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  // Stays false through every branch that rejects the entry, so all of them share the one exit
  // that frees the key file.
  bool shown = false;
  const char* group = G_KEY_FILE_DESKTOP_GROUP;
  if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, &error)) {
    warnings.push_back(who + "not a desktop entry that can be read (" + error->message + "); left out");
    g_error_free(error);
  } else if (!g_key_file_has_group(file, group)) {
    warnings.push_back(who + "has no [Desktop Entry] group; left out");
  } else if (Owned(g_key_file_get_string(file, group, G_KEY_FILE_DESKTOP_KEY_TYPE, nullptr)) !=
                 G_KEY_FILE_DESKTOP_TYPE_APPLICATION ||
             g_key_file_get_boolean(file, group, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr)) {
    // A link, a directory or a hidden entry: none is an application shown.
  } else {
    application.id = id;
    application.file = path;
    // With no locale named, GLib takes the translation for the current one and falls back to the
    // plain key.
    application.name = Owned(g_key_file_get_locale_string(file, group, G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr));
    application.icon = Owned(g_key_file_get_locale_string(file, group, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr, nullptr));
    application.directory = Owned(g_key_file_get_string(file, group, G_KEY_FILE_DESKTOP_KEY_PATH, nullptr));
    application.terminal = g_key_file_get_boolean(file, group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, nullptr) != FALSE;
    // GLib undoes the key file's own escapes here, so ParseExec sees only the quoting that belongs
    // to Exec.
    const std::string exec = Owned(g_key_file_get_string(file, group, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    std::string problem;
    // Assigned inside the chain of conditions below: the branch that uses the words is reached
    // only when ParseExec returned some.
    std::optional<std::vector<std::string>> words;
    if (application.name.empty()) {
      warnings.push_back(who + "has no Name; left out");
    } else if (exec.empty()) {
      warnings.push_back(who + "has no Exec; left out");
    } else if (!(words = ParseExec(exec, {application.icon, application.name, path}, problem))) {
      warnings.push_back(who + "Exec \"" + exec + "\" is not valid: " + problem + "; left out");
    } else if (GDesktopAppInfo* appInfo = g_desktop_app_info_new_from_keyfile(file); appInfo != nullptr) {
      // GIO has checked TryExec and the program; it decides what the
      // session shows (NoDisplay, OnlyShowIn, NotShowIn).
      shown = g_app_info_should_show(G_APP_INFO(appInfo)) != FALSE;
      // The category text belongs to appInfo, so it must be read before the unref below.
      application.category = CategoryOf(g_desktop_app_info_get_categories(appInfo));
      application.command = ShellCommand(*words);
      g_object_unref(appInfo);
      // What a menu's command file cannot hold (a line break, a command of
      // more than 32 KiB) leaves the entry out rather than the whole menu.
      if (std::string why = CommandValueProblem(application.command, kLongestMenuCommand); shown && !why.empty()) {
        warnings.push_back(who + "its command cannot be kept in a menu: " + why + "; left out");
        shown = false;
      }
      // An empty Path is fine and skips the check. Testing shown first keeps entries the session
      // hides, or that were just refused for their command, from being warned of here.
      if (std::string why = CommandValueProblem(application.directory, kLongestMenuDirectory);
          shown && !application.directory.empty() && !why.empty()) {
        warnings.push_back(who + "its Path cannot be kept in a menu: " + why + "; left out");
        shown = false;
      }
    }
  }
  g_key_file_free(file);
  return shown;
}

}  // namespace

const std::vector<MainCategory>& MainCategories() {
  // Built on the first call and kept for the whole run, so the reference stays valid.
  // Application::category is a position in this table: moving a row changes what stored numbers
  // mean.
  static const std::vector<MainCategory> categories = {
      {"AudioVideo", "Sound & Video", "AUDIOVID.MNU", "applications-multimedia,multimedia-player,audio-x-generic"},
      {"Development", "Dev Tools", "DEVELOP.MNU", "applications-development"},
      {"Education", "Education", "EDUCATE.MNU", "applications-science"},
      {"Game", "Games", "GAMES.MNU", "applications-games"},
      {"Graphics", "Graphics", "GRAPHICS.MNU", "applications-graphics"},
      {"Network", "Internet", "NETWORK.MNU", "applications-internet"},
      {"Office", "Office", "OFFICE.MNU", "applications-office"},
      {"Science", "Science", "SCIENCE.MNU", "applications-science"},
      {"Settings", "Settings", "SETTINGS.MNU", "preferences-desktop,preferences-system"},
      {"System", "System", "SYSTEM.MNU", "applications-system"},
      {"Utility", "Utilities", "UTILITY.MNU", "applications-utilities"},
  };
  return categories;
}

ApplicationScan ScanApplications() {
  ApplicationScan scan;
  std::vector<std::string> roots = {std::string(g_get_user_data_dir()) + "/applications"};
  // GLib owns this null-terminated list, so it is not freed.
  for (const char* const* data = g_get_system_data_dirs(); *data != nullptr; ++data) {
    roots.push_back(std::string(*data) + "/applications");
  }
  // Shared by all the folders; a set made anew for each one would let a system entry appear beside
  // the user's of the same ID.
  std::set<std::string> taken;
  for (const std::string& root : roots) {
    std::vector<std::pair<std::string, std::string>> entries;
    CollectEntries(root, entries, scan.lookedIn);
    for (const auto& [id, path] : entries) {
      // The first folder's entry of an ID is the one: a user's shadows the
      // system's, shown or not.
      if (!taken.insert(id).second) continue;
      // Noted even if ReadEntry then rejects the file; entries shadowed by an earlier folder are
      // not noted.
      scan.lookedIn.push_back(path);
      Application application;
      // ReadEntry may leave the record half filled when it returns false, so a fresh one is made
      // for each entry and dropped on failure.
      if (ReadEntry(id, path, application, scan.warnings)) scan.applications.push_back(std::move(application));
    }
  }
  return scan;
}

}  // namespace kestran::menu
