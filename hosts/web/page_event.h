#pragma once
// What the page sends the web host: the keyboard's and the canvas's events
// as the browser gave them, and the page's own requests (a shot for the
// tests, a restart on the user's own menu files).
#include <string>

namespace kestran::web {

enum class PageEventKind {
  KeyDown,        // code, key, the modifiers
  KeyUp,          // code
  PointerMove,    // x, y in the picture's pixels
  PointerButton,  // x, y, button (0 left, 1 right, 2 middle), down
  Blur,           // the page lost the keyboard: no key is held any more
  Shot,           // text: the shot's name (the tests' recording)
  Restart,        // text: the drive's directory, a line feed, the menu's DOS name
};

struct PageEvent {
  PageEventKind kind = PageEventKind::KeyDown;
  std::string code;  // KeyboardEvent.code: the key's place on a US keyboard ("KeyA", "ArrowUp")
  std::string key;   // KeyboardEvent.key: what the layout makes of it ("a", "A", "ArrowUp")
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
  int x = 0;
  int y = 0;
  int button = 0;
  bool down = false;
  std::string text;
};

}  // namespace kestran::web
