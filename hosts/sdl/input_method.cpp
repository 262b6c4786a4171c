#include "hosts/sdl/input_method.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include <xcb/xcb.h>

namespace kestran::sdl {

namespace {
constexpr const char* kComposeFileVariable = "XCOMPOSEFILE";
constexpr const char* kEmptyTable = "/dev/null";

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

const char* FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (const char* value = std::getenv(name); Set(value)) return value;
  }
  return nullptr;
}

}  // namespace

bool MayBeginCompose(std::uint32_t keysym) {
  if (keysym <= 0xFF) return false;  // NoSymbol and Latin-1
  // Function, cursor, keypad and modifier keys; among them Multi_key, the Compose key.
  if (keysym >= 0xFF00 && keysym <= 0xFFFF) return keysym == 0xFF20;
  if (keysym >= 0xFE00 && keysym <= 0xFEFF) {
    // The dead keys, and the digraph keys (ch, c_h) of Czech and Slovak.
    const bool dead = (keysym >= 0xFE50 && keysym <= 0xFE6F) || (keysym >= 0xFE80 && keysym <= 0xFE93);
    return dead || (keysym >= 0xFEA0 && keysym <= 0xFEA5);
  }
  if (keysym >= 0x10000000) return false;  // vendors' keys (XF86, Sun, ...)
  return true;
}

ComposeSituation CurrentComposeSituation() {
  ComposeSituation situation;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  situation.x11Video = Set(std::getenv("DISPLAY")) && (!Set(driver) || std::string_view(driver) == "x11");
  bool userTable = std::getenv(kComposeFileVariable) != nullptr;
  if (const char* home = std::getenv("HOME"); !userTable && Set(home)) {
    userTable = access((std::string(home) + "/.XCompose").c_str(), F_OK) == 0;
  }
  situation.userTable = userTable;
  const char* locale = FirstSet({"LC_ALL", "LC_CTYPE", "LANG"});
  situation.characterLocale = locale != nullptr ? locale : "";
  return situation;
}

bool ComposeTableUnused(const ComposeSituation& situation, std::span<const std::uint32_t> keyboardMap) {
  if (!situation.x11Video || situation.userTable) return false;
  if (situation.characterLocale.starts_with("am_ET")) return false;
  for (std::uint32_t keysym : keyboardMap) {
    if (MayBeginCompose(keysym)) return false;
  }
  return true;
}

std::optional<std::vector<std::uint32_t>> ReadKeyboardMap() {
  // Through XCB, which Xlib stands on: its connection costs the set-up's one
  // round trip where Xlib's opening adds a few more.
  std::optional<std::vector<std::uint32_t>> map;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_setup_t* server = xcb_get_setup(connection);
    const int count = server->max_keycode - server->min_keycode + 1;
    if (count > 0) {
      const auto cookie = xcb_get_keyboard_mapping(connection, server->min_keycode, static_cast<std::uint8_t>(count));
      if (xcb_get_keyboard_mapping_reply_t* answer = xcb_get_keyboard_mapping_reply(connection, cookie, nullptr)) {
        const xcb_keysym_t* first = xcb_get_keyboard_mapping_keysyms(answer);
        map.emplace(first, first + std::max(xcb_get_keyboard_mapping_keysyms_length(answer), 0));
        std::free(answer);
      }
    }
  }
  xcb_disconnect(connection);  // also one that failed, as XCB asks
  return map;
}

UnusedComposeTableSkipped::UnusedComposeTableSkipped(const ComposeSituation& situation,
                                                     const KeyboardMapReader& readKeyboardMap) {
  // Only the keyboard is left to decide: an empty map decides nothing.
  if (!ComposeTableUnused(situation, {})) return;
  const auto map = readKeyboardMap();
  if (!map || map->empty() || !ComposeTableUnused(situation, *map)) return;
  skipped_ = setenv(kComposeFileVariable, kEmptyTable, 0) == 0;
}

UnusedComposeTableSkipped::~UnusedComposeTableSkipped() {
  if (skipped_) unsetenv(kComposeFileVariable);
}

}  // namespace kestran::sdl
