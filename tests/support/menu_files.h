#pragma once
// Icon records and menu files built in code for tests: images that show which
// record they came from, text fields with a chosen padding, files of N
// records with or without the spare byte, and a temporary directory to hold
// them (map a DOS drive to it).
//
//   TemporaryDirectory directory;
//   WriteNumberedMenu(directory.File("MAIN.MNU"), 57);          // records 1..57
//   machine.DosServices().MapDrive('C', directory.Path().string());
//   EXPECT_EQ(TilePixel(NumberedImage(3), 0, 0), ...);
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "state/types.h"

namespace kestran::testing {

// --- Images --------------------------------------------------------------------

// The colour of pixel (x, y), 0..31 each, of a stored image.
inline int TilePixel(const TileImage& image, int x, int y) {
  const std::uint8_t* row = image.Row(y);
  int colour = 0;
  for (int plane = 0; plane < 4; ++plane) {
    const std::uint8_t byte = row[plane * TileImage::kPlaneRowBytes + x / 8];
    colour |= ((byte >> (7 - x % 8)) & 1) << plane;
  }
  return colour;
}

inline void SetTilePixel(TileImage& image, int x, int y, int colour) {
  std::uint8_t* row = image.Row(y);
  for (int plane = 0; plane < 4; ++plane) {
    std::uint8_t& byte = row[plane * TileImage::kPlaneRowBytes + x / 8];
    const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
    byte = static_cast<std::uint8_t>(((colour >> plane) & 1) != 0 ? byte | bit : byte & ~bit);
  }
}

// Sets the width and height words of the image's header.
inline void SetTileHeader(TileImage& image, std::uint16_t width, std::uint16_t height) {
  image.bytes[0] = static_cast<std::uint8_t>(width & 0xFF);
  image.bytes[1] = static_cast<std::uint8_t>(width >> 8);
  image.bytes[2] = static_cast<std::uint8_t>(height & 0xFF);
  image.bytes[3] = static_cast<std::uint8_t>(height >> 8);
}

// A 32x32 image, header included, whose pixel (x, y) is colour(x, y).
template <typename Colour>
TileImage MakeTile(Colour colour) {
  TileImage image;
  SetTileHeader(image, TileImage::kSide, TileImage::kSide);
  for (int y = 0; y < TileImage::kSide; ++y) {
    for (int x = 0; x < TileImage::kSide; ++x) SetTilePixel(image, x, y, colour(x, y));
  }
  return image;
}

inline TileImage SolidTile(int colour) {
  return MakeTile([colour](int, int) { return colour; });
}

// The image of record `number`: 4x4-pixel squares in sixteen colours, the
// square at (x, y) showing colour (number + x / 4 + y / 4) mod 16, so the
// images of records that lie less than 16 apart all differ, and every image
// uses all sixteen colours (a wrong plane or a shifted put shows).
inline int NumberedPixel(int number, int x, int y) { return (number + x / 4 + y / 4) & 15; }
inline TileImage NumberedImage(int number) {
  return MakeTile([number](int x, int y) { return NumberedPixel(number, x, y); });
}

// --- Records -------------------------------------------------------------------

enum class Padding : char { Blanks = ' ', Nuls = '\0' };

// A text field of fixed length: the text, cut to the field, then the padding.
template <std::size_t N>
std::array<char, N> Field(std::string_view text, Padding padding = Padding::Blanks) {
  std::array<char, N> field;
  field.fill(static_cast<char>(padding));
  std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
  return field;
}

struct RecordFields {
  std::string_view label;
  std::string_view target;
  std::string_view password;
  Padding padding = Padding::Blanks;
};

inline IconRecord MakeRecord(const TileImage& image, const RecordFields& fields) {
  IconRecord record;
  record.image = image;
  record.label = Field<20>(fields.label, fields.padding);
  record.target = Field<15>(fields.target, fields.padding);
  record.password = Field<4>(fields.password, fields.padding);
  return record;
}

// The label of record `number`: "ICON" and the number as line 1, "NO." and
// the number as line 2 ("ICON 7    NO. 7").
inline std::string NumberedLabel(int number) {
  const std::string n = std::to_string(number);
  std::string line1 = "ICON " + n;
  line1.resize(10, ' ');
  return line1 + "NO. " + n;
}
inline std::string NumberedTarget(int number) { return "RUN" + std::to_string(number); }

// Record `number` (from 1) of a numbered menu: NumberedImage, NumberedLabel,
// NumberedTarget and no password.
inline IconRecord NumberedRecord(int number) {
  const std::string label = NumberedLabel(number);
  const std::string target = NumberedTarget(number);
  return MakeRecord(NumberedImage(number), {label, target, ""});
}

inline std::vector<IconRecord> NumberedRecords(int count, int first = 1) {
  std::vector<IconRecord> records;
  for (int n = first; n < first + count; ++n) records.push_back(NumberedRecord(n));
  return records;
}

// --- Files ---------------------------------------------------------------------

// One byte after the last record, which the shell tolerates.
enum class SpareByte { No, Yes };

inline std::vector<std::uint8_t> RecordBytes(const IconRecord& record) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return {bytes, bytes + IconRecord::kSize};
}

inline void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

inline void WriteMenuFile(const std::filesystem::path& path, std::span<const IconRecord> records,
                          SpareByte spare = SpareByte::No) {
  std::vector<std::uint8_t> bytes;
  for (const IconRecord& record : records) {
    const std::vector<std::uint8_t> one = RecordBytes(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  if (spare == SpareByte::Yes) bytes.push_back(0x1A);
  WriteBytes(path, bytes);
}

// A menu file of records 1..count of NumberedRecord.
inline void WriteNumberedMenu(const std::filesystem::path& path, int count, SpareByte spare = SpareByte::No) {
  WriteMenuFile(path, NumberedRecords(count), spare);
}

// A wallpaper file PAPER.ICN of tiles 1..count, tile n being NumberedImage(n),
// whose stored choice (the password field of record 1) is `choice`, four
// characters as they stand on disk.
inline void WriteWallpaperFile(const std::filesystem::path& path, int count, std::string_view choice,
                               SpareByte spare = SpareByte::No) {
  std::vector<IconRecord> records = NumberedRecords(count);
  if (!records.empty()) records[0].password = Field<4>(choice);
  WriteMenuFile(path, records, spare);
}

// A file of `size` bytes whose contents do not matter (a sparse file where
// the host allows it, so a huge one costs nothing).
inline void WriteFileOfSize(const std::filesystem::path& path, std::uintmax_t size) {
  { std::ofstream file(path, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(path, size);
}

// Host files and their bytes, for checking that nothing changed on disk.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = base / ("kestran-test-" + std::to_string(seed()));
      if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot make a temporary directory");
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    // Read-only files made by a test must not keep their directory alive.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace kestran::testing
