/*
 * Encodes a frame as an 8-bit palette PNG, passing libpng's bytes to an OutputFile that is
 * committed only after encoding succeeds. WritePng checks the frame and owns the C++ objects,
 * while EncodePng makes the encoding calls that may jump out on an error. Failures come back as
 * text.
 */
#include "hosts/headless/png_file.h"

#include <png.h>

#include <vector>

#include "hosts/common/output_file.h"

namespace kestran::headless {

namespace {
// libpng reports its errors with longjmp, which skips C++ destructors: the
// functions below hold no object with one, and the callback ends a failed
// write through png_error.
extern "C" void WriteToOutput(png_structp png, png_bytep bytes, png_size_t length) {
  auto* output = static_cast<common::OutputFile*>(png_get_io_ptr(png));
  // png_error does not return: it reaches StopQuietly, which jumps back into EncodePng.
  if (!output->Write(std::string_view(reinterpret_cast<const char*>(bytes), length))) png_error(png, "write failed");
}

extern "C" void FlushNothing(png_structp) {}

// The failure is reported by the caller, in one line; libpng prints nothing.
extern "C" void StopQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
extern "C" void IgnoreWarning(png_structp, png_const_charp) {}

// Encodes the rows; false when libpng gave up.
bool EncodePng(png_structp png, png_infop info, common::OutputFile* output, const pc::Frame& frame, png_bytep* rows,
               const png_color* palette) {
  // Returns 0 when first called and 1 after a jump, so it must come before the calls that can
  // fail.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, output, WriteToOutput, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}
}  // namespace

std::string WritePng(const std::string& path, const pc::Frame& frame) {
  // Every row pointer built below must stay inside the pixels: 320 by 200 needs at least 64000 of
  // them.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
    return path + ": no picture to write";
  }
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = pc::kDefaultPalette[static_cast<std::size_t>(i)];
    // Red is in the high byte: 0x12AB34 splits into 0x12, 0xAB and 0x34.
    palette[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8 & 0xFF),
                  static_cast<png_byte>(rgb & 0xFF)};
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y) {
    // Rows point into the frame without a copy; libpng's signature wants them non-const but
    // writing only reads them.
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * frame.width);
  }
  common::OutputFile output;
  if (!output.Open(path)) return output.Failure();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopQuietly, IgnoreWarning);
  if (png == nullptr) return path + ": out of memory";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return path + ": out of memory";
  }
  const bool encoded = EncodePng(png, info, &output, frame, rows.data(), palette);
  // A jump ends inside EncodePng, so both outcomes pass here and free the structs once.
  png_destroy_write_struct(&png, &info);
  if (!encoded) {
    // The output's own reason is more exact, and it is copied before Discard.
    const std::string failure = output.Failed() ? output.Failure() : path + ": writing the PNG failed";
    output.Discard();
    return failure;
  }
  if (!output.Commit()) return output.Failure();
  return {};
}

}  // namespace kestran::headless
