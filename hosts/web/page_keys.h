#pragma once
// The page's keyboard events to BIOS key words of a US keyboard, through the
// key-word table the tape and the window host use (pc/key_words). A key that
// types a character with neither Alt nor Ctrl (or with AltGr) types it in
// the page's keyboard layout, through code page 437; every other key and
// combination is named by its place on the keyboard (KeyboardEvent.code).
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/common/host_input.h"
#include "hosts/web/page_event.h"

namespace kestran::web {

// The key-word table's name of a key by its KeyboardEvent.code, with no
// modifier; empty for a key with no word of its own (Shift, Caps Lock, ...).
// numLock: whether the keypad types digits.
std::string_view KeyNameOfCode(std::string_view code, bool numLock);

// The one character a KeyboardEvent.key types ("a", "é", " "), as code page
// 437; nothing for a named key ("Enter", "ArrowUp"), a dead key or a
// character code page 437 lacks.
std::optional<char> CharacterOfKey(std::string_view key);

class PageKeys {
 public:
  // Appends what the event means to the shell (keys, Alt held or let go);
  // events that are no keyboard input leave `out` alone.
  void Translate(const PageEvent& event, std::vector<common::HostInput>& out);
  bool AltHeld() const { return leftAlt_ || rightAlt_; }

 private:
  void AltChanged(bool wasHeld, std::vector<common::HostInput>& out) const;

  bool leftAlt_ = false;
  bool rightAlt_ = false;
};

}  // namespace kestran::web
