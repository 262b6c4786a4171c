/*
 * Sends picture rows straight to an X11 window, bypassing SDL's surface. Attach accepts only a
 * window whose pixels match a 32-bit SDL format, and Resize then provides a band of memory.
 * ShowRow paints rows into the band, which goes out when it is full or the next row cannot join
 * it. Flush has to end each round, because the last rows wait in the band until then. The display
 * and the window stay SDL's; the graphics context, format and band are released by Detach.
 */
#include "hosts/sdl/x11_present.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "hosts/sdl/x11_library.h"

// Xlib last: its macros (None, Bool, Status, ...) would clash with what follows it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kestran::sdl {

namespace {

// Shifts the lowest set bit down to bit 0: 0xFF0000 becomes 0xFF and passes, 0xF800 becomes 0x1F
// and fails. Zero is tested first, since its 64 trailing zeros would make the shift undefined.
bool EightBitsInARow(std::uint64_t mask) { return mask != 0 && (mask >> std::countr_zero(mask)) == 0xFF; }

}  // namespace

Uint32 X11PixelFormatFor(const X11VisualFacts& facts) {
  const bool channelled =
      facts.visualClass == X11VisualClass::kTrueColor || facts.visualClass == X11VisualClass::kDirectColor;
  if (!channelled || (facts.depth != 24 && facts.depth != 32) || facts.bitsPerPixel != 32) {
    return SDL_PIXELFORMAT_UNKNOWN;
  }
  const std::uint64_t channels = facts.redMask | facts.greenMask | facts.blueMask;
  const std::uint64_t depthBits = (std::uint64_t{1} << facts.depth) - 1;
  // Overlapping channels would leave fewer than 24 bits in the union, so the bit count proves the
  // three are disjoint.
  if (!EightBitsInARow(facts.redMask) || !EightBitsInARow(facts.greenMask) || !EightBitsInARow(facts.blueMask) ||
      std::popcount(channels) != 24 || (channels & ~depthBits) != 0) {
    return SDL_PIXELFORMAT_UNKNOWN;
  }
  // A 32-bit visual's other eight bits are its alpha: painted opaque.
  const auto alpha = facts.depth == 32 ? static_cast<Uint32>(depthBits & ~channels) : Uint32{0};
  const Uint32 format = SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(facts.redMask),
                                                   static_cast<Uint32>(facts.greenMask),
                                                   static_cast<Uint32>(facts.blueMask), alpha);
  // Masks that SDL has no format for give the unknown format, which has zero bytes per pixel.
  if (SDL_BYTESPERPIXEL(format) != 4) return SDL_PIXELFORMAT_UNKNOWN;
  return format;
}

int X11BandRows(int width, int scale) {
  // A row 640 pixels wide takes 2560 bytes, and at least one row is given even when it exceeds the
  // budget. With scale 3, 50 rows are cut to 48, a whole number of scaled picture rows.
  int rows = std::max(1, kX11BandBytes / (std::max(width, 1) * 4));
  if (scale > 1 && rows >= scale) rows -= rows % scale;
  return rows;
}

// Attach casts Xlib's class number straight to X11VisualClass, which works only while the
// numberings agree.
static_assert(static_cast<int>(X11VisualClass::kStaticGray) == StaticGray &&
              static_cast<int>(X11VisualClass::kPseudoColor) == PseudoColor &&
              static_cast<int>(X11VisualClass::kTrueColor) == TrueColor &&
              static_cast<int>(X11VisualClass::kDirectColor) == DirectColor);

// The image points into the band's pixels, so replacing the band means setting up the image again.
// The band stays null until Resize first sees a window with pixels.
struct X11Window::Connection {
  Display* display = nullptr;
  Window window = 0;
  int depth = 0;
  GC gc = nullptr;
  SDL_PixelFormat* format = nullptr;
  unsigned long black = 0;
  SDL_Surface* band = nullptr;  // the rows painted and sent, as wide as the window
  XImage image{};               // the band, as Xlib sees it
};

X11Window::X11Window() = default;

X11Window::~X11Window() { Detach(); }

bool X11Window::Attach(SDL_Window* window) {
  Detach();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return false;
  // WindowPresenter sets this hint to 0 at default priority, so true here means that a stronger
  // setting, such as the user's environment, asked for SDL's accelerated path.
  if (SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE)) return false;
  // Without a libX11 of its own to open, SDL's surface shows the picture.
  if (!OpenX11Library().empty()) return false;
  SDL_SysWMinfo info;
  // SDL checks this version to know which structure layout the caller was built with, so it is
  // filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Window xWindow = info.info.x11.window;
  XWindowAttributes attributes{};
  if (display == nullptr || XGetWindowAttributes(display, xWindow, &attributes) == 0 || attributes.visual == nullptr) {
    return false;
  }
  X11VisualFacts facts;
  facts.depth = attributes.depth;
  facts.visualClass = static_cast<X11VisualClass>(attributes.visual->c_class);
  facts.redMask = attributes.visual->red_mask;
  facts.greenMask = attributes.visual->green_mask;
  facts.blueMask = attributes.visual->blue_mask;
  int count = 0;
  if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
    // Depth counts the meaningful bits, not the storage: pixels of depth 24 may take 24 or 32
    // bits, and only 32 is accepted.
    for (int i = 0; i < count; ++i) {
      if (formats[i].depth == facts.depth) facts.bitsPerPixel = formats[i].bits_per_pixel;
    }
    XFree(formats);
  }
  // Anything else would be converted pixel by pixel by Xlib, or refused by
  // the server (a BadMatch ends the program): SDL's surface shows it.
  const Uint32 format = X11PixelFormatFor(facts);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
  auto x = std::make_unique<Connection>();
  x->format = SDL_AllocFormat(format);
  if (x->format == nullptr) return false;
  x->display = display;
  x->window = xWindow;
  x->depth = facts.depth;
  x->gc = XCreateGC(display, xWindow, 0, nullptr);
  x->black = SDL_MapRGB(x->format, 0, 0, 0);
  // Stored last, so that every earlier failure leaves the window detached.
  x_ = std::move(x);
  return true;
}

// Rows still in the band are dropped, not sent. This has to run while SDL's display is still open,
// because XFreeGC uses it; a second call does nothing.
void X11Window::Detach() {
  if (x_ == nullptr) return;
  if (x_->gc != nullptr) XFreeGC(x_->display, x_->gc);
  if (x_->band != nullptr) SDL_FreeSurface(x_->band);
  SDL_FreeFormat(x_->format);
  x_.reset();
  width_ = 0;
  height_ = 0;
  bandRows_ = 0;
  sent_ = false;
}

const SDL_PixelFormat* X11Window::Format() const { return x_ != nullptr ? x_->format : nullptr; }

// False tells the caller to fall back to SDL's surface. Waiting rows are discarded, so the whole
// picture has to be shown again afterwards, as WindowPresenter does.
bool X11Window::Resize(int width, int height) {
  if (x_ == nullptr) return false;
  // A window of no pixels (for a moment, while it is set up) shows nothing.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  bandRows_ = 0;
  // The band's size depends on the width alone, so a change of height keeps it.
  if (width_ == 0 || height_ == 0 || (x_->band != nullptr && x_->band->w == width)) return true;
  if (x_->band != nullptr) SDL_FreeSurface(x_->band);
  x_->band = SDL_CreateRGBSurfaceWithFormat(0, width, X11BandRows(width, 1), 32, x_->format->format);
  if (x_->band == nullptr) return false;
  XImage& image = x_->image;
  image = XImage{};
  image.width = x_->band->w;
  image.height = x_->band->h;
  image.format = ZPixmap;
  image.data = static_cast<char*>(x_->band->pixels);
  // The pixels as they lie in memory: Xlib swaps them if the server's order differs.
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = x_->depth;
  image.bytes_per_line = x_->band->pitch;
  image.bits_per_pixel = 32;
  image.red_mask = x_->format->Rmask;
  image.green_mask = x_->format->Gmask;
  image.blue_mask = x_->format->Bmask;
  return XInitImage(&image) != 0;
}

void X11Window::FillBars(const PictureLayout& layout) {
  if (x_ == nullptr) return;
  const int right = layout.left + kPictureWidth * layout.scale;
  const int bottom = layout.top + kPictureHeight * layout.scale;
  XRectangle bars[4];
  int count = 0;
  auto add = [&](int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, width_);
    x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, 0, height_);
    // A picture larger than the window puts its edges outside; clamping collapses such a bar to
    // nothing and it is skipped.
    if (x0 >= x1 || y0 >= y1) return;
    bars[count++] = {static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0),
                     static_cast<unsigned short>(y1 - y0)};
  };
  add(0, 0, width_, layout.top);                    // above
  add(0, bottom, width_, height_);                  // below
  add(0, layout.top, layout.left, bottom);          // left
  add(right, layout.top, width_, bottom);           // right
  if (count == 0) return;
  XSetForeground(x_->display, x_->gc, x_->black);
  XFillRectangles(x_->display, x_->window, x_->gc, bars, count);
}

void X11Window::ShowRow(const SurfacePainter& painter, const std::uint8_t* row, int y, ColumnSpan columns,
                        const PictureLayout& layout) {
  if (x_ == nullptr || x_->band == nullptr || width_ == 0) return;
  const int scale = layout.scale;
  // With top 10 and scale 2, picture row 3 covers window rows 16 and 17. Both are painted from the
  // same source row, and parts outside the window are clipped.
  const int first = std::max(0, layout.top + y * scale);
  const int last = std::min(height_, layout.top + (y + 1) * scale);
  const int left = std::max({0, layout.left, layout.left + columns.left * scale});
  const int right = std::min({width_, layout.left + kPictureWidth * scale, layout.left + columns.right * scale});
  if (first >= last || left >= right) return;
  auto* pixels = static_cast<std::uint8_t*>(x_->band->pixels);
  for (int wy = first; wy < last; ++wy) {
    // A row joins the band only directly below the last one and with the same columns, because the
    // packed rows share one width and go out as one rectangle.
    const bool follows = bandRows_ > 0 && wy == bandTop_ + bandRows_ && left == bandLeft_ && right == bandRight_;
    // With an empty band SendBand does nothing, so the first row also passes through here and then
    // sets the band's origin.
    if (!follows || bandRows_ == x_->band->h) SendBand();
    if (bandRows_ == 0) {
      bandTop_ = wy;
      bandLeft_ = left;
      bandRight_ = right;
    }
    // The band's rows lie packed, each as wide as the run: Xlib then sends
    // them as they are, where rows narrower than the band's pitch would be
    // copied first into a buffer of Xlib's own (up to 128 KiB, kept).
    painter.PaintPixels(row, left, right, layout, pixels + static_cast<std::ptrdiff_t>(bandRows_) * (right - left) * 4);
    ++bandRows_;
  }
}

// The image is narrowed to the run being sent: 120 columns give 480 bytes per line. XPutImage has
// taken the pixels by the time it returns, so the band can be refilled at once.
void X11Window::SendBand() {
  if (bandRows_ == 0) return;
  XImage& image = x_->image;
  image.width = bandRight_ - bandLeft_;
  image.height = bandRows_;
  image.bytes_per_line = image.width * 4;
  XPutImage(x_->display, x_->window, x_->gc, &image, 0, 0, bandLeft_, bandTop_, static_cast<unsigned>(image.width),
            static_cast<unsigned>(bandRows_));
  bandRows_ = 0;
  sent_ = true;
}

// Returns whether any band went out since the last Flush, including those ShowRow sent on the way;
// WindowPresenter counts a frame only then. XFlush hands the requests over without waiting for the
// server to process them.
bool X11Window::Flush() {
  if (x_ == nullptr) return false;
  SendBand();
  XFlush(x_->display);
  const bool sent = sent_;
  sent_ = false;
  return sent;
}

}  // namespace kestran::sdl
