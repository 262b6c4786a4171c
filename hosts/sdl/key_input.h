#pragma once
// Host keys to BIOS key words. Keys that type a character (letters, digits,
// punctuation, the space bar, whatever the keyboard layout makes of them)
// arrive as SDL text input and are mapped to code page 437; the other keys
// and every combination with Alt or Ctrl are named by their key event and
// looked up in the key-word table that the tape uses too (pc/key_words).
// A gamepad drives the shell as arrows, Enter, Esc, F1, PgUp and PgDn.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/common/host_input.h"

namespace kestran::sdl {

// The key-word table's name of a host key, with no modifier; empty when the
// key has no word of its own (modifier keys, Print Screen, ...).
// numLock: whether the keypad types digits.
std::string_view KeyNameOf(SDL_Keycode key, bool numLock);

// The word a key press stores, for keys that do not type through text input;
// nothing when the key is left to text input or stores nothing.
// handled says whether the key press was taken here (its text, if any, must
// then be ignored).
std::optional<std::uint16_t> WordForKeyPress(SDL_Keycode key, std::uint16_t modifiers, bool& handled);

// The words that typing this UTF-8 text stores; characters that code page
// 437 lacks are left out.
std::vector<std::uint16_t> WordsForText(std::string_view utf8);

class KeyTranslator {
 public:
  // Appends what the event means to the shell; events that are no keyboard
  // or gamepad input leave `out` alone.
  void Translate(const SDL_Event& event, std::vector<common::HostInput>& out);
  // The window lost the keyboard: no key is held any more.
  void ReleaseAll(std::vector<common::HostInput>& out);
  bool AltHeld() const { return leftAlt_ || rightAlt_; }

 private:
  void AltChanged(bool wasHeld, std::vector<common::HostInput>& out) const;
  void Axis(int axis, int value, std::vector<common::HostInput>& out);

  bool leftAlt_ = false;
  bool rightAlt_ = false;
  // The last key press was taken by its key event: the text it types, if
  // any, is not typed a second time.
  bool textTaken_ = false;
  // A character key pressed with the right Alt alone, and its Alt word.
  SDL_Keycode altGraphKey_ = 0;
  std::optional<std::uint16_t> altGraphWord_;
  // Where each stick axis points: -1, 0 or 1.
  int stickX_ = 0;
  int stickY_ = 0;
};

}  // namespace kestran::sdl
