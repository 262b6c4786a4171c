#pragma once
// The PC's character set, code page 437, and its Unicode forms for hosts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestran::pc {

enum class ControlCharacters {
  Keep,   // codes below 32 pass through as ASCII controls
  Show,   // codes below 32 become the symbols the screen shows for them
};

char32_t UnicodeOf(std::uint8_t code);
std::optional<std::uint8_t> CodePage437Of(char32_t character);
std::string ToUtf8(std::string_view codePage437, ControlCharacters control = ControlCharacters::Keep);

// The character of UTF-8 that starts at `at`, and `at` moved past it;
// nothing for a malformed or overlong sequence, a surrogate or a code beyond
// U+10FFFF (`at` then moved one byte on). One character has one form: an
// overlong one could hide a '/' or a blank.
std::optional<char32_t> NextCharacter(std::string_view utf8, std::size_t& at);

// UTF-8 text as code page 437, each character the code that shows it.
enum class Utf8Reading {
  Done,
  NotUtf8,           // a malformed or overlong sequence, a surrogate, beyond U+10FFFF
  MissingCharacter,  // a character code page 437 has no code for
};
Utf8Reading FromUtf8(std::string_view utf8, std::string& codePage437);

}  // namespace kestran::pc
