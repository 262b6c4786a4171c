// kestran-menu's picture reading for the page's menu builder: the page has
// no libpng nor gdk-pixbuf, the browser decodes the pictures (PNG only). For each picture at PATH the
// page leaves its pixels, laid over black as the tool lays them, in
// kDecodedRoot + PATH (made absolute): "KPIX", the width and the height as
// 32-bit little-endian numbers, then red, green and blue row by row. The
// file at PATH itself is looked at as the tool looks at it, so that its
// reasons read the same: missing, not a regular file, not a PNG.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "state/types.h"
#include "tools/kestran_menu/input_file.h"
#include "tools/kestran_menu/picture_file.h"
#include "tools/kestran_menu/png_image.h"

namespace kestran::menu {

namespace {

constexpr std::string_view kDecodedRoot = "/decoded";
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// As the tool's libpng reading: a larger picture is no icon.
constexpr std::uint32_t kLargestSide = 4096;

std::uint32_t LittleEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The first bytes of the file: its reason when it cannot be read as a PNG.
std::string LookAtFile(const std::string& path) {
  std::size_t size = 0;
  std::string reason;
  const int descriptor = OpenRegularFile(path, size, reason);
  if (descriptor < 0) return reason;
  std::array<std::uint8_t, kPngSignature.size()> head{};
  const ssize_t got = read(descriptor, head.data(), head.size());
  const int error = errno;
  close(descriptor);
  if (got < 0) return std::strerror(error);
  if (static_cast<std::size_t>(got) < head.size()) return "the file ends too soon";
  // libpng's words: a damaged first half is no PNG, a damaged second half
  // is the line ends a text transfer changed.
  if (!std::equal(head.begin(), head.begin() + 4, kPngSignature.begin())) return "Not a PNG file";
  if (head != kPngSignature) return "PNG file corrupted by ASCII conversion";
  return {};
}

std::string DecodedPicturePath(const std::string& path) {
  return std::string(kDecodedRoot) + std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

std::string ReadPng(const std::string& path, RgbPicture& picture) {
  if (std::string reason = LookAtFile(path); !reason.empty()) return reason;
  std::ifstream decoded(DecodedPicturePath(path), std::ios::binary);
  if (!decoded) return "not a readable PNG";
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(decoded), std::istreambuf_iterator<char>()};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "KPIX", 4) != 0) return "not a readable PNG";
  const std::uint32_t width = LittleEndian32(bytes, 4);
  const std::uint32_t height = LittleEndian32(bytes, 8);
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return "Invalid IHDR data";
  const std::size_t count = static_cast<std::size_t>(width) * height;
  if (bytes.size() != 12 + count * 3) return "not a readable PNG";
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + 12 + i * 3;
    picture.pixels[i] = {p[0], p[1], p[2]};
  }
  return {};
}

// The page's pictures are the PNGs the browser decoded, fitted into the tile
// as the tool fits every picture.
std::string LoadTilePicture(const std::string& path, Fit fit, RgbPicture& tile, bool& scaled) {
  RgbPicture picture;
  if (std::string reason = ReadPng(path, picture); !reason.empty()) return reason;
  scaled = picture.width != TileImage::kSide || picture.height != TileImage::kSide;
  tile = FitToTile(picture, fit);
  return {};
}

}  // namespace kestran::menu
