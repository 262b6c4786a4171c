#pragma once
// The BIOS key words of a US keyboard, and the key names that the tape and the
// window host share: Enter, Esc, Tab, Backspace, Space, Up, Down, Left, Right,
// Home, End, PgUp, PgDn, F1..F12, a printable character, with Alt+, Ctrl+ and
// Shift+ in front (Alt+C, Shift+Tab).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kestran::pc {

enum class KeyModifier { None, Shift, Ctrl, Alt };

struct KeyWords {
  std::string_view name;
  std::uint16_t plain;
  std::uint16_t shift;
  std::uint16_t ctrl;
  std::uint16_t alt;

  // 0 where the BIOS stores nothing for that combination.
  std::uint16_t Word(KeyModifier modifier) const;
};

std::span<const KeyWords> AllKeyWords();
const KeyWords* FindKey(std::string_view name);  // by name, case-insensitive
// The word for a key name with optional modifiers; nothing for an unknown
// name or a combination the BIOS ignores.
std::optional<std::uint16_t> WordForKeyName(std::string_view name);
// The word that typing this character stores.
std::optional<std::uint16_t> WordForCharacter(char character);

}  // namespace kestran::pc
