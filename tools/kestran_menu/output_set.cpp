#include "tools/kestran_menu/output_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "hosts/common/output_file.h"

namespace kestran::menu {

namespace fs = std::filesystem;

namespace {
// With standard output closed from the start, descriptor 1 is held by a
// pipe of the program's own (main.cpp): a name that leads to it
// (/dev/stdout, /proc/self/fd/1) would write into that pipe and succeed.
bool NamesHeldStandardOutput(const std::string& path) {
  struct stat named = {};
  struct stat held = {};
  return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &held) == 0 && S_ISFIFO(held.st_mode) &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}


constexpr const char* kStandardOutput = "-";

// Directories made on the way, removed again (deepest first) when the
// command fails; one that has gained other entries meanwhile stays.
class MadeDirectories {
 public:
  ~MadeDirectories() {
    if (keep_) return;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) rmdir(it->c_str());
  }
  void Keep() { keep_ = true; }

  // Empty on success, else "PATH: reason".
  std::string Make(const std::string& path) {
    fs::path partial;
    for (const fs::path& part : fs::path(path)) {
      partial /= part;
      struct stat info = {};
      if (stat(partial.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return partial.string() + ": is not a directory";
        continue;
      }
      if (errno != ENOENT) return partial.string() + ": " + std::strerror(errno);
      if (mkdir(partial.c_str(), 0777) != 0) return partial.string() + ": " + std::strerror(errno);
      made_.push_back(partial.string());
    }
    return {};
  }

 private:
  std::vector<std::string> made_;
  bool keep_ = false;
};

// The one spelling of a name that two outputs must not share: its directory
// as the system finds it, and the name itself as given (a link there is
// replaced, not followed).
std::string Identity(const std::string& path) {
  if (path == kStandardOutput) return path;
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error) return path;
  const fs::path directory = fs::weakly_canonical(absolute.parent_path(), error);
  return ((error ? absolute.parent_path() : directory) / absolute.filename()).string();
}

}  // namespace

fs::path DirectoryBeside(const std::string& path) {
  if (path.empty() || path == kStandardOutput) return {};
  struct stat info = {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return {};
  return fs::path(path).parent_path();
}

OutputSet::OutputSet(int standardOutput) : standardOutput_(standardOutput) {}

void OutputSet::Add(std::string path, std::string bytes) { outputs_.push_back({std::move(path), std::move(bytes)}); }

void OutputSet::AddDirectory(std::string path) { directories_.push_back(std::move(path)); }

std::string OutputSet::Commit() {
  std::set<std::string> names;
  for (const Output& output : outputs_) {
    if (!names.insert(Identity(output.path)).second) {
      return (output.path == kStandardOutput ? std::string("standard output") : output.path) +
             ": named for two outputs";
    }
  }
  MadeDirectories made;
  for (const std::string& directory : directories_) {
    if (std::string failure = made.Make(directory); !failure.empty()) return failure;
  }
  // Open everything first; a file that was not committed is removed when
  // `files` goes.
  std::vector<std::unique_ptr<common::OutputFile>> files;
  for (const Output& output : outputs_) {
    if (standardOutput_ < 0 && output.path != kStandardOutput && NamesHeldStandardOutput(output.path)) {
      return output.path + ": names standard output, which is closed";
    }
    auto file = std::make_unique<common::OutputFile>();
    const bool opened = output.path == kStandardOutput ? file->Adopt(standardOutput_, "standard output")
                                                       : file->Open(output.path);
    if (!opened) return file->Failure();
    files.push_back(std::move(file));
  }
  // The temporary files are written first, since they can still be taken
  // back; then what goes in place (devices, pipes, standard output) is
  // written and closed; the renames come last.
  std::vector<std::size_t> temporaries;
  std::vector<std::size_t> inPlace;
  for (std::size_t i = 0; i < files.size(); ++i) (files[i]->WritesInPlace() ? inPlace : temporaries).push_back(i);
  for (const std::size_t i : temporaries) {
    if (!files[i]->Write(outputs_[i].bytes)) return files[i]->Failure();
  }
  for (const std::size_t i : inPlace) {
    if (!files[i]->Write(outputs_[i].bytes) || !files[i]->Commit()) return files[i]->Failure();
  }
  for (const std::size_t i : temporaries) {
    if (!files[i]->Commit()) return files[i]->Failure();
  }
  made.Keep();
  return {};
}

}  // namespace kestran::menu
