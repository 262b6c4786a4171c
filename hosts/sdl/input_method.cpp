#include "hosts/sdl/input_method.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

// Xlib last: its macros (None, Bool, Status, ...) would clash with what follows it.
#include <X11/Xlib.h>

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

// Xlib's functions, looked up in the libX11 that SDL has loaded for its x11
// driver: the program links no Xlib of its own.
template <typename Function>
Function* Look(void* library, const char* name) {
  return reinterpret_cast<Function*>(dlsym(library, name));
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
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  auto* openDisplay = Look<decltype(XOpenDisplay)>(library, "XOpenDisplay");
  auto* keycodes = Look<decltype(XDisplayKeycodes)>(library, "XDisplayKeycodes");
  auto* mapping = Look<decltype(XGetKeyboardMapping)>(library, "XGetKeyboardMapping");
  auto* release = Look<decltype(XFree)>(library, "XFree");
  auto* closeDisplay = Look<decltype(XCloseDisplay)>(library, "XCloseDisplay");
  std::optional<std::vector<std::uint32_t>> map;
  Display* display = nullptr;
  if (openDisplay != nullptr && keycodes != nullptr && mapping != nullptr && release != nullptr &&
      closeDisplay != nullptr) {
    display = openDisplay(nullptr);
  }
  if (display != nullptr) {
    int lowest = 0;
    int highest = 0;
    keycodes(display, &lowest, &highest);
    int perKeycode = 0;
    const int count = highest - lowest + 1;
    if (count > 0 && lowest >= 0 && highest <= 255) {
      if (KeySym* keysyms = mapping(display, static_cast<KeyCode>(lowest), count, &perKeycode)) {
        const auto total = static_cast<std::size_t>(count) * static_cast<std::size_t>(perKeycode > 0 ? perKeycode : 0);
        map.emplace();
        map->reserve(total);
        for (std::size_t i = 0; i < total; ++i) map->push_back(static_cast<std::uint32_t>(keysyms[i]));
        release(keysyms);
      }
    }
    closeDisplay(display);
  }
  dlclose(library);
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
