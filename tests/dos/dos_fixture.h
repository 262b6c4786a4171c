#pragma once
// A virtual PC whose drive C: is a fresh host directory, removed afterwards,
// and a shell state on it; helpers to lay out files in that directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fixtures/temporary_directory.h"
#include "pc/machine.h"
#include "state/shell_state.h"

namespace kestran::testing {

inline void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// No write permission for anyone: the DOS read-only attribute.
inline void MakeReadOnly(const std::filesystem::path& path) {
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::owner_write | perms::group_write | perms::others_write,
                               std::filesystem::perm_options::remove);
}

class DosDriveTest : public ::testing::Test {
 protected:
  DosDriveTest() {
    pc::MachineOptions options;
    options.drives = {pc::DriveMapping{'C', root_.Path().string(), pc::DriveAccess::ReadWrite}};
    machine_ = std::make_unique<pc::Machine>(options);
    state_.machine = machine_.get();
  }

  std::filesystem::path Host(const std::string& relative) const { return root_.Path() / relative; }
  void Put(const std::string& relative, const std::string& bytes) { WriteHostFile(Host(relative), bytes); }
  pc::Dos& Dos() { return machine_->DosServices(); }
  pc::Machine& Machine() { return *machine_; }
  ShellState& State() { return state_; }

 private:
  TemporaryDirectory root_;
  std::unique_ptr<pc::Machine> machine_;
  ShellState state_;
};

}  // namespace kestran::testing
