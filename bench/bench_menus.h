#pragma once
// Menu files for the benchmarks, built in code in a directory of their own:
// records whose images and labels differ from one another, so every slot
// draws real pixels and two lines of text.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "state/types.h"

namespace kestran::bench {

class BenchDirectory {
 public:
  BenchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestran-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory for the benchmark");
    path_ = pattern;
  }
  ~BenchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchDirectory(const BenchDirectory&) = delete;
  BenchDirectory& operator=(const BenchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Record `number`: a 32x32 image striped by the number, the label
// "ICON n    NO. n" and the target "RUNn".
inline IconRecord BenchRecord(int number) {
  IconRecord record;
  record.image.bytes[0] = TileImage::kSide;
  record.image.bytes[2] = TileImage::kSide;
  for (int row = 0; row < TileImage::kSide; ++row) {
    std::uint8_t* bytes = record.image.Row(row);
    for (int i = 0; i < TileImage::kRowBytes; ++i) bytes[i] = static_cast<std::uint8_t>(number * 37 + row * 11 + i);
  }
  std::string label = "ICON " + std::to_string(number);
  label.resize(10, ' ');
  label += "NO. " + std::to_string(number);
  label.resize(record.label.size(), ' ');
  label.copy(record.label.data(), record.label.size());
  std::string target = "RUN" + std::to_string(number);
  target.resize(record.target.size(), ' ');
  target.copy(record.target.data(), record.target.size());
  record.password.fill(' ');
  return record;
}

// Writes records first..last at their places in the file, which is `records`
// long (a sparse file where the host allows it).
inline void WriteBenchMenu(const std::filesystem::path& path, int records, int first, int last) {
  { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(records) * IconRecord::kSize);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(first - 1) * IconRecord::kSize);
  for (int r = first; r <= last; ++r) {
    const IconRecord record = BenchRecord(r);
    file.write(reinterpret_cast<const char*>(&record), IconRecord::kSize);
  }
}

}  // namespace kestran::bench
