#pragma once
// The text fields of a record: UTF-8 in descriptions, code page 437 in files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestran::menu {

// UTF-8 -> code page 437. On failure returns nullopt and says which
// character (or byte) could not be taken in `problem`.
std::optional<std::string> ToCodePage437(std::string_view utf8, std::string& problem);

// Code page 437 -> UTF-8, codes 1..31 and 127 as the symbols the screen
// shows for them. Nullopt when a code has no character that maps back to it
// (NUL), so that the text cannot be written readably.
std::optional<std::string> ReadableText(std::string_view codePage437);

// A label as the desktop can show it: each character that code page 437
// lacks or holds at 128 and above (the desktop's 8x8 font has codes 0 to 127
// only) as its nearest plain form (iconv's transliteration to ASCII: é as e,
// ß as ss, "?" where there is none; where the C library cannot
// transliterate, as on the web, a code page 437 character stays and shows
// as a blank). `replaced` lists what was changed, as "é as e" each, for the
// warning.
std::string PlainLabel(std::string_view utf8, std::vector<std::string>& replaced);

// Number of characters (code points) of valid UTF-8.
std::size_t CharacterCount(std::string_view utf8);

// Trailing blanks and NULs removed, as the shell reads a field.
std::string_view TrimRight(std::string_view field);

// A label of up to 20 characters as the two 10-character lines the desktop
// shows: split at a blank where both parts fit, else cut after the tenth.
struct LabelLines {
  std::string first;
  std::string second;
  bool cut = false;  // no blank allowed a split: the text was cut into 10 + 10
};
LabelLines WrapLabel(std::string_view codePage437);

std::string Hex(std::string_view bytes);
// Nullopt unless the text is exactly `length` bytes of hex digits pairs.
std::optional<std::string> FromHex(std::string_view hex, std::size_t length);

}  // namespace kestran::menu
