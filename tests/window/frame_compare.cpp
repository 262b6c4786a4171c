// kestran_window_compare: compares what an X window shows (an xwd dump of the
// Kestran window) with a headless shot (PNG) of the same screen, pixel for
// pixel, apart from the areas given (the mouse pointer, which screenshots of
// video memory never hold).
//
//   kestran_window_compare WINDOW.xwd EXPECTED.png [--ignore X,Y,W,H]... [--actual OUT.png]
//                          [--window OUT.png]
//
// The window shows the picture by its fit to the window's size
// (hosts/common/picture_fit.h: a whole scale or the exact fit, centred); a
// 640x400 shot is a text screen, centred in the 640x480 picture. Every window
// pixel of a picture pixel's block must have its colour, and the bars around
// the picture are black. Exit code 0: the same; 1: different (the window's
// picture is written to --actual); 2: unreadable. --window writes the whole
// window as a PNG.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/common/picture_fit.h"

namespace {

// Pixels lie row by row without padding, so At(5, 2) in an image 640 wide reads index 1285. At
// checks no bounds: the caller keeps x and y inside the image.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

// Puts the byte at the lowest offset on top: 00 00 02 80 gives 640. The caller makes sure that
// four bytes follow from `at`.
std::uint32_t Big32(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16. The test for zero gives
// an empty mask the shift 0; without it the loop would never end.
int Shift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// An xwd dump of a TrueColor window (ZPixmap, 24 or 32 bits a pixel).
bool ReadXwd(const std::string& path, Image& image, std::string& why) {
  // A file that cannot be opened leaves `bytes` empty, so it is refused by the size check below.
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last header word read below ends before byte 80, so this one check covers all the Big32
  // calls.
  if (bytes.size() < 100) {
    why = "too short for an xwd dump";
    return false;
  }
  const std::uint32_t headerSize = Big32(bytes, 0);
  const std::uint32_t version = Big32(bytes, 4);
  const std::uint32_t format = Big32(bytes, 8);
  image.width = static_cast<int>(Big32(bytes, 16));
  image.height = static_cast<int>(Big32(bytes, 20));
  const std::uint32_t byteOrder = Big32(bytes, 28);  // 0 LSBFirst, 1 MSBFirst
  const std::uint32_t bitsPerPixel = Big32(bytes, 44);
  const std::uint32_t bytesPerLine = Big32(bytes, 48);
  const std::uint32_t redMask = Big32(bytes, 56);
  const std::uint32_t greenMask = Big32(bytes, 60);
  const std::uint32_t blueMask = Big32(bytes, 64);
  const std::uint32_t colours = Big32(bytes, 76);
  if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
    why = "not a 24- or 32-bit ZPixmap xwd dump";
    return false;
  }
  // The header's size includes the window's name and so varies. The colour map follows it with 12
  // bytes an entry, and the pixels come after both: a header of 107 bytes and 256 colours put them
  // at 3179.
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
  // Lines may be padded, so the size is reckoned from bytesPerLine, not from the width. This check
  // comes before the pixel loop because that loop indexes `bytes` unchecked.
  if (start + static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(image.height) > bytes.size()) {
    why = "the xwd dump is cut short";
    return false;
  }
  const std::size_t pixelBytes = bitsPerPixel / 8;
  image.rgb.resize(static_cast<std::size_t>(image.width * image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + static_cast<std::size_t>(x) * pixelBytes;
      std::uint32_t value = 0;
      for (std::size_t k = 0; k < pixelBytes; ++k) {
        // The value is built from its highest byte down, so an LSBFirst pixel is read from its
        // last byte back: 33 22 11 00 becomes 0x00112233.
        const std::size_t from = byteOrder == 0 ? at + pixelBytes - 1 - k : at + k;
        value = value << 8 | bytes[from];
      }
      // The masks also drop a fourth byte that holds no colour. With the mask 0xFF0000, 0x00112233
      // gives a red of 0x11.
      const std::uint32_t r = (value & redMask) >> Shift(redMask);
      const std::uint32_t g = (value & greenMask) >> Shift(greenMask);
      const std::uint32_t b = (value & blueMask) >> Shift(blueMask);
      image.rgb[static_cast<std::size_t>(y * image.width + x)] = r << 16 | g << 8 | b;
    }
  }
  return true;
}

bool ReadPng(const std::string& path, Image& image, std::string& why) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    why = png.message;
    return false;
  }
  // libpng converts the file's own pixel format, a palette for one, to three bytes a pixel. The
  // format has to be set before PNG_IMAGE_SIZE, which depends on it.
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows packed without gaps, which the 3 * i indexing below relies on.
  // libpng frees its own state here, whether the read succeeds or fails.
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
    why = png.message;
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(static_cast<std::size_t>(image.width * image.height));
  for (std::size_t i = 0; i < image.rgb.size(); ++i) {
    image.rgb[i] = static_cast<std::uint32_t>(pixels[3 * i]) << 16 | static_cast<std::uint32_t>(pixels[3 * i + 1]) << 8 |
                   pixels[3 * i + 2];
  }
  return true;
}

bool WritePng(const std::string& path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels;
  for (std::uint32_t rgb : image.rgb) {
    pixels.push_back(static_cast<png_byte>(rgb >> 16));
    pixels.push_back(static_cast<png_byte>(rgb >> 8 & 0xFF));
    pixels.push_back(static_cast<png_byte>(rgb & 0xFF));
  }
  return png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// An area in picture pixels, not window pixels, so it holds at every window size. The right and
// bottom edges are outside: 10,10,4,4 covers 10 to 13 each way, and a width or height of 0 covers
// nothing.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
  bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

}  // namespace

// Everything that can return 2 comes before the comparison, so an exit code of 1 always means that
// the pictures were compared and differ.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: kestran_window_compare WINDOW.xwd EXPECTED.png [--ignore X,Y,W,H]... [--actual OUT.png]"
                 " [--window OUT.png]\n";
    return 2;
  }
  std::vector<Area> ignored;
  std::string actualPath;
  std::string windowPath;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    // An option that comes last without its value fails this test and is reported as unknown.
    if (option == "--ignore" && i + 1 < argc) {
      Area area;
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &area.x, &area.y, &area.w, &area.h) != 4) {
        std::cerr << "kestran_window_compare: --ignore takes X,Y,W,H\n";
        return 2;
      }
      ignored.push_back(area);
    } else if (option == "--actual" && i + 1 < argc) {
      actualPath = argv[++i];
    } else if (option == "--window" && i + 1 < argc) {
      windowPath = argv[++i];
    } else {
      std::cerr << "kestran_window_compare: unknown option " << option << "\n";
      return 2;
    }
  }
  Image window;
  Image expected;
  std::string why;
  if (!ReadXwd(argv[1], window, why)) {
    std::cerr << "kestran_window_compare: " << argv[1] << ": " << why << "\n";
    return 2;
  }
  if (!ReadPng(argv[2], expected, why)) {
    std::cerr << "kestran_window_compare: " << argv[2] << ": " << why << "\n";
    return 2;
  }
  if (expected.width != 640 || (expected.height != 480 && expected.height != 400)) {
    std::cerr << "kestran_window_compare: " << argv[2] << " is not a 640x480 or 640x400 shot\n";
    return 2;
  }
  // Written before the comparison, so the window's PNG is there even when the two turn out the
  // same.
  if (!windowPath.empty() && !WritePng(windowPath, window)) {
    std::cerr << "kestran_window_compare: cannot write " << windowPath << "\n";
    return 2;
  }
  // The window's picture: its fit to the window's size.
  using kestran::common::PictureColumnStart;
  using kestran::common::PictureRowStart;
  const kestran::common::PictureFit fit = kestran::common::FitPicture(window.width, window.height);
  // Window::At is unchecked, so a picture reaching past the window's edge has to be refused before
  // the loops read its blocks.
  if (window.width < fit.left + fit.width || window.height < fit.top + fit.height) {
    std::cerr << "kestran_window_compare: the window (" << window.width << "x" << window.height
              << ") is smaller than the picture\n";
    return 2;
  }
  // A 400-line shot starts at row 40 of the picture and ends at row 439; a 480-line shot starts at
  // row 0.
  const int textTop = (480 - expected.height) / 2;
  Image seen;
  seen.width = 640;
  seen.height = 480;
  seen.rgb.resize(640u * 480u);
  long differing = 0;
  long unevenBlocks = 0;
  int firstX = -1;
  int firstY = -1;
  for (int y = 0; y < 480; ++y) {
    // A block ends where the next begins, since blocks need not all be the same size under the
    // exact fit. At a whole scale of 2 with no bars, picture pixel (3, 5) is window columns 6 to 7
    // and rows 10 to 11.
    const int top = PictureRowStart(fit, y);
    const int bottom = PictureRowStart(fit, y + 1);
    for (int x = 0; x < 640; ++x) {
      const int left = PictureColumnStart(fit, x);
      const int right = PictureColumnStart(fit, x + 1);
      const std::uint32_t shown = window.At(left, top);
      seen.rgb[static_cast<std::size_t>(y * 640 + x)] = shown;
      // The corner pixel stands for the block in `seen`, so the rest of the block is checked
      // against it; a stray pixel elsewhere in the block would otherwise go unnoticed.
      bool even = true;
      for (int wy = top; wy < bottom; ++wy) {
        for (int wx = left; wx < right; ++wx) even = even && window.At(wx, wy) == shown;
      }
      if (!even) ++unevenBlocks;
      // Skipped only after `seen` and unevenBlocks are updated: an ignored area still appears in
      // the --actual picture and in the uneven count, but cannot make the result differ.
      if (std::any_of(ignored.begin(), ignored.end(), [&](const Area& area) { return area.Holds(x, y); })) continue;
      const bool inShot = y >= textTop && y < textTop + expected.height;
      const std::uint32_t wanted = inShot ? expected.At(x, y - textTop) : 0;
      if (shown != wanted || !even) {
        // The old count is 0 only once, so this keeps the topmost difference, and the leftmost in
        // its row.
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    }
  }
  long barPixels = 0;
  for (int wy = 0; wy < window.height; ++wy) {
    for (int wx = 0; wx < window.width; ++wx) {
      const bool inPicture = wx >= fit.left && wx < fit.left + fit.width && wy >= fit.top && wy < fit.top + fit.height;
      if (!inPicture && window.At(wx, wy) != 0) ++barPixels;
    }
  }
  std::cout << "window " << window.width << "x" << window.height << ", picture " << fit.width << "x" << fit.height
            << " at (" << fit.left << ", " << fit.top << "): ";
  // unevenBlocks needs no test here: an uneven block outside the ignored areas is already in
  // `differing`.
  if (differing == 0 && barPixels == 0) {
    std::cout << "the same as " << argv[2] << "\n";
    return 0;
  }
  std::cout << differing << " pixels differ from " << argv[2] << ", the first at (" << firstX << ", " << firstY
            << "); " << unevenBlocks << " picture pixels are not one colour over their blocks; " << barPixels
            << " pixels of the bars are not black\n";
  if (!actualPath.empty() && WritePng(actualPath, seen)) std::cout << "the window's picture: " << actualPath << "\n";
  return 1;
}
