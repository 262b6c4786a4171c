#pragma once
// Icon pictures made tiles once: each conversion is kept in a cache folder
// under a name made of the picture's path, its size and time stamps and the
// colour mode, so that a picture is read again only when it has changed.
#include <string>

#include "state/types.h"
#include "tools/kestran_menu/palette.h"

namespace kestran::menu {

class IconTiles {
 public:
  // An empty `cache` keeps nothing.
  IconTiles(std::string cache, Dither dither);

  // The tile of the picture at `path` (its aspect kept). Returns an empty
  // string on success, else the reason.
  std::string Tile(const std::string& path, TileImage& tile);

  int Converted() const { return converted_; }

 private:
  std::string cache_;
  Dither dither_;
  int converted_ = 0;
};

// The tile for an icon that has no picture anywhere: a plain window.
TileImage PlainIconTile();

}  // namespace kestran::menu
