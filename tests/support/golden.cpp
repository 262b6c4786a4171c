/*
 * Renders the machine's screen into a frame and compares it, palette index by palette index, with
 * a stored PNG that is first mapped back from RGB. When the renewal variable is set, the fresh
 * frame overwrites the stored picture and nothing is compared. A picture that cannot be read, a
 * different size and differing pixels each give their own message, and the rendered frame is then
 * written out for inspection.
 */
#include "support/golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "hosts/headless/png_file.h"
#include "pc/screen_output.h"
#include "support/pixel_report.h"

namespace kestran::testing {

// The three outputs are assigned only after libpng has decoded the whole picture, so a false
// return leaves the caller's values untouched.
bool ReadPalettePng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  // Read as RGB and map back to the 16 palette indices.
  image.format = PNG_FORMAT_RGB;
  // The size macro depends on the format, so the format must be set first; RGB gives three bytes
  // per pixel.
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t colour = static_cast<std::uint32_t>(rgb[i * 3]) << 16 |
                                 static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    // 0xFF lies outside the indices 0 to 15, so a colour missing from the palette shows up as a
    // difference instead of passing for a real index.
    std::uint8_t index = 0xFF;
    for (std::uint8_t k = 0; k < 16; ++k) {
      if (pc::kDefaultPalette[k] == colour) index = k;
    }
    pixels[i] = index;
  }
  return true;
}

std::string CompareWithGolden(const pc::Machine& machine, const std::string& name) {
  pc::Frame frame;
  pc::RenderScreen(machine, frame);
  const std::filesystem::path golden = std::filesystem::path(KESTRAN_TEST_DATA) / "golden" / (name + ".png");
  // Only the variable's presence counts; even an empty value renews.
  if (std::getenv("KESTRAN_RENEW_GOLDEN") != nullptr) {
    const std::string failure = headless::WritePng(golden.string(), frame);
    return failure.empty() ? std::string() : "cannot renew " + golden.string() + ": " + failure;
  }
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> expected;
  std::string difference;
  if (!ReadPalettePng(golden.string(), width, height, expected)) {
    difference = "no golden picture " + golden.string() + " (renew with KESTRAN_RENEW_GOLDEN=1)";
  } else if (width != frame.width || height != frame.height) {
    difference = "the golden picture is " + std::to_string(width) + "x" + std::to_string(height) + ", the screen " +
                 std::to_string(frame.width) + "x" + std::to_string(frame.height);
  } else {
    // Both pictures have the same size here, so one index formula serves both: in a 640-wide
    // picture (3, 2) is element 1283. The final 0 turns off the pixel list, since the message
    // needs just the count and the first position.
    const PixelDifferences differences = ComparePixels(
        width, height, [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y * width + x)]; },
        [&](int x, int y) { return expected[static_cast<std::size_t>(y * width + x)]; }, 0);
    if (differences.count == 0) return {};
    difference = std::to_string(differences.count) + " pixels differ from " + golden.string() + ", the first at (" +
                 std::to_string(differences.firstX) + ", " + std::to_string(differences.firstY) + ")";
  }
  const std::string actual = name + "-ACTUAL.png";
  headless::WritePng(actual, frame);
  return difference + "; the screen is in " + std::filesystem::absolute(actual).string();
}

}  // namespace kestran::testing
