#pragma once
// Xlib's compose table, read only where the keyboard can use it. SDL's x11
// driver opens Xlib's input method as its video starts; with no input method
// server that is Xlib's local one, which reads the whole compose table of
// the locale (under C.UTF-8 en_US.UTF-8's, some 5,700 sequences): about 48
// million instructions, three quarters of the start to the first frame. The
// table only turns sequences begun by a dead key or the Compose key into
// characters; a keyboard map without such keys never uses it. For such a
// keyboard the table is swapped for an empty one (XCOMPOSEFILE=/dev/null)
// while SDL's video starts, and the environment put back right after, so
// that the programs Kestran starts see the user's. Every other key types as
// before: Xlib's plain key look-up gives the same characters without a table.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kestran::sdl {

// Whether a key with this X keysym could begin a sequence of a compose
// table: Multi_key, the dead keys, and (to be safe) every character outside
// Latin-1, some of which begin sequences in Xlib's Greek, Arabic and Khmer
// tables. Latin-1 characters, the function, keypad and modifier keys, the
// ISO shift and group keys and vendors' keys never do.
bool MayBeginCompose(std::uint32_t keysym);

// What besides the keyboard map decides whether the table can go.
struct ComposeSituation {
  bool x11Video = false;          // SDL will start its x11 driver
  bool userTable = false;         // XCOMPOSEFILE is set, or there is a ~/.XCompose
  std::string_view characterLocale;  // LC_ALL, else LC_CTYPE, else LANG
};

ComposeSituation CurrentComposeSituation();

// Whether the locale's compose table can never be used: SDL's x11 driver,
// no table of the user's own, no key of the map (every keysym of every
// keycode) that may begin a sequence, and not the Amharic locale, whose
// table also begins sequences with the backslash key.
bool ComposeTableUnused(const ComposeSituation& situation, std::span<const std::uint32_t> keyboardMap);

// The X server's keyboard map (DISPLAY's), every keysym of every keycode,
// through a connection of its own, closed at once; nothing where XCB or the
// server cannot be had.
std::optional<std::vector<std::uint32_t>> ReadKeyboardMap();

using KeyboardMapReader = std::function<std::optional<std::vector<std::uint32_t>>()>;

// While one lives (around SDL's video start), XCOMPOSEFILE names an empty
// table where the compose table is unused; the environment is put back as
// it was when it goes. The map is read only where nothing else keeps the
// table.
class UnusedComposeTableSkipped {
 public:
  UnusedComposeTableSkipped() : UnusedComposeTableSkipped(CurrentComposeSituation(), ReadKeyboardMap) {}
  UnusedComposeTableSkipped(const ComposeSituation& situation, const KeyboardMapReader& readKeyboardMap);
  ~UnusedComposeTableSkipped();
  UnusedComposeTableSkipped(const UnusedComposeTableSkipped&) = delete;
  UnusedComposeTableSkipped& operator=(const UnusedComposeTableSkipped&) = delete;

  bool Skipped() const { return skipped_; }

 private:
  bool skipped_ = false;
};

}  // namespace kestran::sdl
