/*
 * Turns PNG files into RGB pixels and pixels into PNG files through libpng. Reading opens the
 * file, has libpng widen its pixels to four bytes each, and mixes those over black into the
 * caller's picture. Writing goes through one encoder that asks a callback for each row and
 * collects the PNG in a string; the output file is opened only once that string is complete. A
 * failure inside libpng jumps back to the setjmp of the function that started it, which frees the
 * libpng structs and returns the reason as text.
 */
#include "tools/kestran_menu/png_image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "hosts/common/output_file.h"
#include "tools/kestran_menu/input_file.h"

namespace kestran::menu {

namespace {

// unique_ptr calls no deleter on a null pointer, so fclose gets only streams that were opened.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports through these; the message is kept and the call unwinds by
// longjmp to the setjmp of the caller.
void OnError(png_structp png, png_const_charp message) {
  // The error pointer is the `reason` string given when the struct was created, so that string has
  // to outlive `png`.
  auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
  *reason = message;
  // libpng requires that an error handler never returns; the message has to be copied before this
  // jump.
  png_longjmp(png, 1);
}
// Warnings are dropped: without a handler of its own libpng would print them to stderr.
void OnWarning(png_structp, png_const_charp) {}

// Reads for libpng, telling why a read came short: the system's reason, or
// the end of a file cut short (libpng itself only says "Read Error").
void ReadFromFile(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, file) == length) return;
  // png_error does not come back, so libpng never goes on with a buffer that was filled only in
  // part.
  png_error(png, std::ferror(file) != 0 ? std::strerror(errno) : "the file ends too soon");
}

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// A string has nothing to flush, but a null function here would bring in libpng's default, which
// takes the io pointer for a FILE*.
void FlushNothing(png_structp) {}

// Larger pictures are not icons; the bound keeps a hostile header from
// asking for gigabytes.
constexpr png_uint_32 kLargestSide = 4096;

}  // namespace

std::string ReadPng(const std::string& path, RgbPicture& picture) {
  // Only a regular file is a picture, opened without waiting.
  std::size_t size = 0;
  std::string openReason;
  const int descriptor = OpenRegularFile(path, size, openReason);
  if (descriptor < 0) return openReason;
  // From here the stream owns the descriptor and closes it on every return; only when fdopen fails
  // is it still ours to close.
  File file(fdopen(descriptor, "rb"));
  if (!file) {
    // Kept before close, which may set errno itself.
    const int error = errno;
    close(descriptor);
    return std::strerror(error);
  }
  std::string reason;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, OnError, OnWarning);
  if (png == nullptr) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "out of memory";
  }
  // Both vectors are declared before setjmp, so a jump out of the decoding skips no destructor.
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> data;
  // Zero on the first pass; OnError's longjmp brings control back here with 1. It has to stand
  // before the calls below, since each of them may report an error.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return reason.empty() ? "not a readable PNG" : reason;
  }
  png_set_read_fn(png, file.get(), ReadFromFile);
  // Set before png_read_info, which checks the header against it. At the largest size, 4096 x
  // 4096, the decoded data takes 64 MiB.
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // These requests bring the colour types to 8-bit RGBA: palettes, low depths and tRNS
  // transparency are expanded, 16-bit samples cut to 8, grey made RGB, and an opaque alpha added
  // where there is none. They take effect in png_read_update_info, so the row size is asked for
  // after it.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t stride = png_get_rowbytes(png, info);
  // The blending loop below steps through `data` four bytes at a time and relies on this.
  if (stride != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected pixel layout");
  data.resize(stride * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = data.data() + stride * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  // The caller's picture is changed only from here on, so a failed read leaves it as it was.
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint8_t* p = data.data() + i * 4;
    const unsigned alpha = p[3];
    // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100,
    // and alpha 255 leaves 200 as it is.
    auto over_black = [alpha](std::uint8_t value) { return static_cast<std::uint8_t>((value * alpha + 127) / 255); };
    picture.pixels[i] = {over_black(p[0]), over_black(p[1]), over_black(p[2])};
  }
  return {};
}

namespace {

// Encodes the rows that `row` fills, in the given colour type and palette,
// into `out`.
std::string EncodePng(int width, int height, int colourType, bool withPalette,
                      const std::function<void(int, std::vector<png_byte>&)>& row, std::string& out) {
  out.clear();
  std::string reason;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, OnError, OnWarning);
  if (png == nullptr) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  // One row, three bytes a pixel for RGB and one for a palette number. It is reused for each row,
  // so `row` has to fill all of it.
  std::vector<png_byte> bytes(static_cast<std::size_t>(width) * (colourType == PNG_COLOR_TYPE_RGB ? 3 : 1));
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return reason.empty() ? "cannot make the PNG" : reason;
  }
  png_set_write_fn(png, &out, AppendToString, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  if (withPalette) {
    for (std::size_t i = 0; i < 16; ++i) palette[i] = {kPalette[i].red, kPalette[i].green, kPalette[i].blue};
    png_set_PLTE(png, info, palette, 16);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    row(y, bytes);
    png_write_row(png, bytes.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

std::string WriteWhole(const std::string& path, const std::string& reason, const std::string& bytes) {
  if (!reason.empty()) return path + ": " + reason;
  common::OutputFile file;
  // Stops at the first step that fails, so Commit is reached only after all bytes were written.
  if (!file.Open(path) || !file.Write(bytes) || !file.Commit()) return file.Failure();
  return {};
}

}  // namespace

std::string EncodeIndexedPng(int width, int height, const std::vector<std::uint8_t>& pixels, std::string& png) {
  // `pixels` has to hold at least width * height numbers; they are not checked here.
  return EncodePng(width, height, PNG_COLOR_TYPE_PALETTE, true, [&](int y, std::vector<png_byte>& row) {
    for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = pixels[static_cast<std::size_t>(y * width + x)];
  }, png);
}

std::string WriteIndexedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels) {
  std::string png;
  const std::string reason = EncodeIndexedPng(width, height, pixels, png);
  return WriteWhole(path, reason, png);
}

std::string WriteRgbPng(const std::string& path, const RgbPicture& picture) {
  std::string png;
  const std::string reason = EncodePng(picture.width, picture.height, PNG_COLOR_TYPE_RGB, false, [&](int y, std::vector<png_byte>& row) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb& p = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      row[static_cast<std::size_t>(x * 3)] = p.red;
      row[static_cast<std::size_t>(x * 3 + 1)] = p.green;
      row[static_cast<std::size_t>(x * 3 + 2)] = p.blue;
    }
  }, png);
  return WriteWhole(path, reason, png);
}

}  // namespace kestran::menu
