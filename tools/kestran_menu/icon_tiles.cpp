/*
 * Turns an icon's picture into a tile, through a cache of finished tiles on disk. Tile stats the
 * picture, derives the cache file's name from what it finds, and converts only when that file is
 * missing or does not hold a valid tile. A new result is then stored for the next run. Trouble
 * with the cache is not reported: it leads to a conversion, while a failure to stat or convert the
 * picture returns its reason.
 */
#include "tools/kestran_menu/icon_tiles.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "tools/kestran_menu/picture_file.h"
#include "tools/kestran_menu/tile_picture.h"

namespace kestran::menu {

namespace {

// Changes whenever a conversion would give other pixels.
constexpr const char* kConversion = "kestran-tile-1";

std::string CacheName(const std::string& path, const struct stat& info, Dither dither) {
  // The zero bytes keep neighbouring fields apart: without them, path "a1" with size 2 and path
  // "a" with size 12 would run together as the same text. A path cannot hold a zero byte itself.
  const std::string key = std::string(kConversion) + '\0' + path + '\0' + std::to_string(info.st_size) + '\0' +
                          std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec) + '\0' +
                          std::to_string(info.st_ino) + '\0' + std::to_string(static_cast<int>(dither));
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()), key.size());
  std::string name = std::string(digest) + ".tile";
  g_free(digest);
  return name;
}

bool ReadCached(const std::string& file, TileImage& tile) {
  const int descriptor = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  // One byte more than a tile, to see a file that is longer.
  std::array<std::uint8_t, TileImage::kSize + 1> bytes{};
  const ssize_t got = ::read(descriptor, bytes.data(), bytes.size());
  close(descriptor);
  // A short read, an error (-1) and a longer file all count as not cached; `tile` is assigned only
  // after the header check as well.
  if (got != static_cast<ssize_t>(TileImage::kSize)) return false;
  TileImage read;
  std::memcpy(read.bytes.data(), bytes.data(), TileImage::kSize);
  if (!HasTileHeader(read)) return false;
  tile = read;
  return true;
}

// Kept whole or not at all; a cache that cannot be written costs only time.
void WriteCached(const std::string& directory, const std::string& file, const TileImage& tile) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  // The temporary file lies beside the final one, so that rename can replace it in one step and a
  // reader sees a whole tile or none. The process number keeps two runs from sharing it, and
  // O_EXCL gives up if it exists already.
  const std::string temporary = file + ".new" + std::to_string(getpid());
  const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  const bool written = write(descriptor, tile.bytes.data(), TileImage::kSize) == static_cast<ssize_t>(TileImage::kSize);
  // close comes first so that it runs in every case; the rename is reached only after a full write
  // and a clean close, and any failure removes the temporary file.
  if (close(descriptor) != 0 || !written || rename(temporary.c_str(), file.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace

IconTiles::IconTiles(std::string cache, Dither dither) : cache_(std::move(cache)), dither_(dither) {}

std::string IconTiles::Tile(const std::string& path, TileImage& tile) {
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
  const std::string cached = cache_.empty() ? std::string() : cache_ + "/" + CacheName(path, info, dither_);
  if (!cached.empty() && ReadCached(cached, tile)) return {};
  bool scaled = false;
  if (std::string reason = TileFromPicture(path, dither_, Fit::Contain, tile, scaled); !reason.empty()) return reason;
  // Counted only here, so tiles taken from the cache are not in Converted().
  ++converted_;
  if (!cached.empty()) WriteCached(cache_, cached, tile);
  return {};
}

TileImage PlainIconTile() {
  // A window: a blue title bar over a light grey body in a black frame.
  TilePixels pixels{};
  for (int y = 4; y < 28; ++y) {
    for (int x = 3; x < 29; ++x) {
      const bool frame = y == 4 || y == 27 || x == 3 || x == 28;
      // Rows 5 to 8 inside the frame are the title bar and rows 9 to 26 the body; the pixels
      // around the window keep the value 0.
      pixels[static_cast<std::size_t>(y * 32 + x)] = frame ? 8 : (y < 9 ? 1 : 7);
    }
  }
  return EncodeTile(pixels);
}

}  // namespace kestran::menu
