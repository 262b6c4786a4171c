// kestran-menu apps as a user meets it, the program run whole: 300 desktop
// entries with the icon theme's real icons (Adwaita's), built again with
// every icon in the cache of converted icons; the same with no cache (each
// icon read and converted); and a run that finds nothing changed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/temporary_directory.h"

namespace {

using kestran::testing::TemporaryDirectory;

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

constexpr int kEntries = 300;
const char* const kCategories[] = {"Utility", "System", "Game", "Graphics", "Network", "Office",
                                   "Development", "AudioVideo", "Education", "Settings"};

struct Session {
  Session() {
    std::vector<std::string> icons;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/icons/Adwaita/48x48/legacy", error)) {
      const std::string name = entry.path().stem().string();
      if (name.find("symbolic") == std::string::npos) icons.push_back(name);
    }
    std::sort(icons.begin(), icons.end());
    if (icons.empty()) icons.push_back("none");
    std::filesystem::create_directories(directory.File("data/applications"));
    std::filesystem::create_directories(directory.File("home"));
    for (int i = 0; i < kEntries; ++i) {
      directory.Write("data/applications/app-" + std::to_string(i) + ".desktop",
                      "[Desktop Entry]\nType=Application\nName=Application number " + std::to_string(i) +
                          "\nExec=/usr/bin/env --ignore-environment program-" + std::to_string(i) + " %U\nIcon=" +
                          icons[static_cast<std::size_t>(i) % icons.size()] + "\nCategories=" + kCategories[i % 10] +
                          ";\nTerminal=" + (i % 7 == 0 ? "true" : "false") + "\n");
    }
  }
  // The run's shell command; `words` after "apps -o DIR".
  std::string Command(const std::string& words) const {
    return "env -i HOME=" + ShellQuoted(directory.File("home").string()) + " PATH=/usr/bin:/bin XDG_DATA_HOME=" +
           ShellQuoted(directory.File("data").string()) + " XDG_DATA_DIRS=/usr/share XDG_CACHE_HOME=" +
           ShellQuoted(directory.File("cache").string()) + " " + ShellQuoted(KESTRAN_MENU_BINARY) + " apps -o " +
           ShellQuoted(directory.File("out").string()) + " --icon-theme Adwaita " + words + " 2>/dev/null";
  }
  TemporaryDirectory directory;
};

void Run(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("kestran-menu apps failed");
  }
}

// The entries read and the menus built again, every icon in the cache.
void BM_Apps300Entries(benchmark::State& state) {
  Session session;
  std::system(session.Command("--always").c_str());
  Run(state, session.Command("--always"));
}
BENCHMARK(BM_Apps300Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first run: each icon read and converted.
void BM_Apps300EntriesNoCache(benchmark::State& state) {
  Session session;
  Run(state, session.Command("--always --cache none"));
}
BENCHMARK(BM_Apps300EntriesNoCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing changed since the last run: nothing written.
void BM_AppsNothingChanged(benchmark::State& state) {
  Session session;
  std::system(session.Command("").c_str());
  Run(state, session.Command(""));
}
BENCHMARK(BM_AppsNothingChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
