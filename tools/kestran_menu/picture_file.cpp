#include "tools/kestran_menu/picture_file.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/kestran_menu/input_file.h"
#include "tools/kestran_menu/tile_picture.h"

namespace kestran::menu {

namespace {

constexpr int kSide = TileImage::kSide;
// A raster larger than this is decoded at this size where its loader can
// (JPEG), and averaged down from it: more would change no pixel of a tile.
constexpr int kDecodeSide = 512;
// Each write to the loader is small, so that a picture refused by its
// header has decoded little.
constexpr std::size_t kFeedBytes = 4096;

struct LoadState {
  Fit fit = Fit::Contain;
  bool tooLarge = false;
  int width = 0;
  int height = 0;
};

// Where the loader knows the picture's size: refuse what is too large, and
// ask a scalable picture (SVG) to be drawn at the tile's size, so that
// librsvg draws its edges for 32 pixels rather than they be averaged.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  state->width = width;
  state->height = height;
  if (width <= 0 || height <= 0 || width > kLargestPictureSide || height > kLargestPictureSide) {
    state->tooLarge = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);
    return;
  }
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  const bool scalable = format != nullptr && gdk_pixbuf_format_is_scalable(format);
  const int side = scalable ? kSide : kDecodeSide;
  if (!scalable && width <= side && height <= side) return;
  if (scalable && state->fit == Fit::Fill) {
    gdk_pixbuf_loader_set_size(loader, kSide, kSide);
    return;
  }
  const double scale = std::min(static_cast<double>(side) / width, static_cast<double>(side) / height);
  gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::lround(width * scale))),
                             std::max(1, static_cast<int>(std::lround(height * scale))));
}

// The pixbuf's pixels over black (an icon's pixels replace what lies
// beneath it on the desktop).
RgbPicture OverBlack(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  RgbPicture picture{width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
  for (int y = 0; y < height; ++y) {
    const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guint8* p = row + x * channels;
      const int a = alpha ? p[3] : 255;
      auto over = [a](int value) { return static_cast<std::uint8_t>((value * a + 127) / 255); };
      picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = {
          over(p[0]), over(p[1]), over(p[2])};
    }
  }
  return picture;
}

bool HasPngName(const std::string& path) {
  if (path.size() < 4) return false;
  gchar* extension = g_ascii_strdown(path.c_str() + path.size() - 4, -1);
  const bool png = std::strcmp(extension, ".png") == 0;
  g_free(extension);
  return png;
}

bool IsPng(const std::string& bytes) { return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }

// The bytes of a regular file of at most kLargestPictureFile bytes; opened
// without waiting, so that a FIFO with no writer cannot hold the run.
std::string ReadPicture(const std::string& path, std::string& bytes) {
  std::size_t size = 0;
  std::string reason;
  const int descriptor = OpenRegularFile(path, size, reason);
  if (descriptor < 0) return reason;
  if (static_cast<std::uintmax_t>(size) > kLargestPictureFile) {
    reason = "larger than " + WithCommas(kLargestPictureFile) + " bytes, more than any picture worth reading for a 32x32 icon";
  } else {
    char chunk[65536];
    while (bytes.size() <= kLargestPictureFile) {
      const ssize_t got = read(descriptor, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        reason = std::strerror(errno);
        break;
      }
      if (got == 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    if (reason.empty() && bytes.size() > kLargestPictureFile) reason = "grew beyond " + WithCommas(kLargestPictureFile) + " bytes while read";
  }
  close(descriptor);
  return reason;
}

// The loader for the format the file's extension names: guessing from the
// bytes asks the session's MIME database, which a session may not list
// (XDG_DATA_DIRS without /usr/share).
GdkPixbufLoader* LoaderFor(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    gchar* extension = g_ascii_strdown(path.c_str() + dot + 1, -1);
    GSList* formats = gdk_pixbuf_get_formats();
    GdkPixbufLoader* loader = nullptr;
    for (GSList* item = formats; item != nullptr && loader == nullptr; item = item->next) {
      auto* format = static_cast<GdkPixbufFormat*>(item->data);
      gchar** extensions = gdk_pixbuf_format_get_extensions(format);
      for (gchar** known = extensions; *known != nullptr && loader == nullptr; ++known) {
        if (std::strcmp(*known, extension) != 0) continue;
        gchar* name = gdk_pixbuf_format_get_name(format);
        loader = gdk_pixbuf_loader_new_with_type(name, nullptr);
        g_free(name);
      }
      g_strfreev(extensions);
    }
    g_slist_free(formats);
    g_free(extension);
    if (loader != nullptr) return loader;
  }
  return gdk_pixbuf_loader_new();
}

std::string Decode(const std::string& path, const std::string& bytes, Fit fit, RgbPicture& picture) {
  LoadState state;
  state.fit = fit;
  GdkPixbufLoader* loader = LoaderFor(path);
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &state);
  GError* error = nullptr;
  bool written = true;
  for (std::size_t at = 0; at < bytes.size() && written && !state.tooLarge; at += kFeedBytes) {
    const std::size_t length = std::min(kFeedBytes, bytes.size() - at);
    written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), length, &error) != FALSE;
  }
  GError* closeError = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader, written && !state.tooLarge ? &closeError : nullptr) != FALSE;
  std::string reason;
  if (state.tooLarge) {
    reason = std::to_string(state.width) + "x" + std::to_string(state.height) + " pixels, more than " +
             std::to_string(kLargestPictureSide) + " on a side: not read";
  } else if (!written || !closed) {
    const GError* shown = error != nullptr ? error : closeError;
    reason = shown != nullptr ? std::string("not a picture that can be read: ") + shown->message
                              : std::string("not a picture that can be read");
  } else if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader); pixbuf == nullptr) {
    reason = "not a picture that can be read";
  } else {
    picture = OverBlack(pixbuf);
  }
  if (error != nullptr) g_error_free(error);
  if (closeError != nullptr) g_error_free(closeError);
  g_object_unref(loader);
  return reason;
}

}  // namespace

std::string LoadTilePicture(const std::string& path, Fit fit, RgbPicture& tile, bool& scaled) {
  std::string bytes;
  std::string reason = ReadPicture(path, bytes);
  if (!reason.empty()) return reason;
  RgbPicture picture;
  // PNG through libpng, as every menu before read its pictures, so that
  // those menus build the same bytes; a .png that is none gets libpng's word
  // for it, as before (and as the web page's builder says).
  if (IsPng(bytes) || HasPngName(path)) reason = ReadPng(path, picture);
  else reason = Decode(path, bytes, fit, picture);
  if (!reason.empty()) return reason;
  scaled = picture.width != kSide || picture.height != kSide;
  tile = FitToTile(picture, fit);
  return {};
}

}  // namespace kestran::menu
