#pragma once
// The files one command writes, written all or none. Every output is opened
// before any byte is written: a temporary file beside its name, or the name
// itself where that is a device, a pipe or standard output (hosts/headless/
// output_file.h: never through a link to a file). The temporary files are
// written first; then the outputs written in place get their bytes, each
// write and close checked; only then are the temporary files renamed over
// their names. Any failure before the renames removes the temporary files
// and the directories made for them, so nothing of the command is left
// behind (what reached a device or a pipe before a failure there stays).
//
//   OutputSet outputs(STDOUT_FILENO);
//   outputs.AddDirectory("MAIN-icons");
//   outputs.Add("MAIN-icons/001.png", png);
//   outputs.Add("-", description);              // "-" is standard output
//   if (std::string failure = outputs.Commit(); !failure.empty()) report(failure);
#include <filesystem>
#include <string>
#include <vector>

namespace kestran::menu {

// The directory where a file written to `path` lies: empty (the current
// directory) for standard output, a device or a pipe, which put the bytes
// nowhere beside their name.
std::filesystem::path DirectoryBeside(const std::string& path);

class OutputSet {
 public:
  // `standardOutput` is the descriptor "-" names.
  explicit OutputSet(int standardOutput);

  void Add(std::string path, std::string bytes);
  // A directory the outputs go into, made with its parents where missing.
  void AddDirectory(std::string path);

  // Empty when every output is in place, else "PATH: reason".
  std::string Commit();

 private:
  struct Output {
    std::string path;
    std::string bytes;
  };
  int standardOutput_;
  std::vector<std::string> directories_;
  std::vector<Output> outputs_;
};

}  // namespace kestran::menu
