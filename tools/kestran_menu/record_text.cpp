/*
 * Converts label and file name text between UTF-8 and code page 437, and cuts, counts and
 * hex-codes the bytes of record fields. The strict conversion to code page 437 refuses what it
 * cannot map and names the character, while PlainLabel replaces such characters and lists each
 * change. Transliteration switches the calling thread's locale for the length of one call. The
 * functions keep no other state, and the ones that return a string_view point into the caller's
 * bytes.
 */
#include "tools/kestran_menu/record_text.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "pc/code_page_437.h"

namespace kestran::menu {

namespace {

// Decodes one UTF-8 character at `at`; nullopt for a malformed sequence.
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& at) {
  // `at` has to be inside the text. It moves only on success, so after a failure it still marks
  // the bad sequence.
  const auto lead = static_cast<unsigned char>(text[at]);
  int extra = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + static_cast<std::size_t>(extra) >= text.size() && extra > 0) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each following byte adds six bits: for C3 A9 the lead leaves 3, and 3 << 6 | 0x29 is 0xE9,
    // é.
    value = (value << 6) | (next & 0x3Fu);
  }
  at += static_cast<std::size_t>(extra) + 1;
  return value;
}

std::string Describe(char32_t character) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(character));
  return buffer;
}

}  // namespace

std::optional<std::string> ToCodePage437(std::string_view utf8, std::string& problem) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t start = at;
    const std::optional<char32_t> character = NextCharacter(utf8, at);
    if (!character) {
      problem = "bytes that are not UTF-8";
      return std::nullopt;
    }
    const std::optional<std::uint8_t> code = pc::CodePage437Of(*character);
    // Code 0 is refused too: a NUL at the end of a field would be trimmed away as padding.
    if (!code || *code == 0) {
      problem = "the character " + Describe(*character);
      // A control character is named by its number alone, so that it does not get into the message
      // raw.
      if (*character >= 0x20) problem += " '" + std::string(utf8.substr(start, at - start)) + "'";
      problem += ", which code page 437 lacks";
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*code));
  }
  return out;
}

std::optional<std::string> ReadableText(std::string_view codePage437) {
  for (const char byte : codePage437) {
    const auto code = static_cast<std::uint8_t>(byte);
    // The code has to survive the way to Unicode and back; otherwise the text shown could not be
    // turned into the same bytes again.
    const std::optional<std::uint8_t> back = pc::CodePage437Of(pc::UnicodeOf(code));
    if (code == 0 || !back || *back != code) return std::nullopt;
  }
  return pc::ToUtf8(codePage437, pc::ControlCharacters::Show);
}

namespace {

// The character's plain ASCII form by iconv's transliteration, in the
// C.UTF-8 locale (whose tables the environment's locale cannot change); "?"
// where it has none. Nothing where this iconv cannot transliterate at all
// (the web's C library).
std::optional<std::string> Transliterated(std::string_view character) {
  // Made once and kept for the life of the program. If it cannot be made, the thread's own locale
  // stays in use.
  static const locale_t plainLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const locale_t before = plainLocale != nullptr ? uselocale(plainLocale) : static_cast<locale_t>(nullptr);
  std::optional<std::string> plain;
  if (iconv_t converter = iconv_open("ASCII//TRANSLIT", "UTF-8"); converter != reinterpret_cast<iconv_t>(-1)) {
    // iconv takes a pointer to non-const input, hence the copy.
    std::string in(character);
    char out[32];
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    char* outAt = out;
    std::size_t outLeft = sizeof out;
    // A conversion that fails or yields nothing counts as no plain form.
    if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) && outAt != out) {
      plain.emplace(out, static_cast<std::size_t>(outAt - out));
    }
    iconv_close(converter);
  }
  // uselocale acts on the calling thread alone; without this step the rest of its work would go on
  // in the C.UTF-8 locale.
  if (before != nullptr) uselocale(before);
  return plain;
}

}  // namespace

std::string PlainLabel(std::string_view utf8, std::vector<std::string>& replaced) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> character = pc::NextCharacter(utf8, at);
    const std::string_view text = utf8.substr(start, at - start);
    const std::optional<std::uint8_t> code = character ? pc::CodePage437Of(*character) : std::nullopt;
    // Codes below 128 are in the desktop's font and need no change.
    if (!character || (code && *code < 128)) {
      out += text;  // shown as it is (or refused later as no UTF-8)
      continue;
    }
    const std::optional<std::string> plain = Transliterated(text);
    // Without a plain form a code page 437 character stays, shown as a blank.
    const std::string kept = plain ? *plain : code ? std::string(text) : std::string("?");
    // Three outcomes: "é as e" with a plain form, "... as ?" with neither a plain form nor a code,
    // and "é shown as a blank" when only the code exists.
    const std::string change = std::string(text) + (plain || !code ? " as " + kept : " shown as a blank");
    // Each change is listed once, in order of first appearance, however often the character
    // occurs.
    if (std::find(replaced.begin(), replaced.end(), change) == replaced.end()) replaced.push_back(change);
    out += kept;
  }
  return out;
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    // Counts the bytes that start a character: é is C3 A9, and only C3 counts.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The result points into `field` and is valid only as long as its bytes are; a field of nothing
// but blanks and NULs gives an empty view.
std::string_view TrimRight(std::string_view field) {
  std::size_t end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  return field.substr(0, end);
}

// Sizes are bytes, which are characters only in code page 437. The search runs down from index 10,
// so the first line gets as much as fits: "Word Processor" splits at index 4 into "Word" and
// "Processor", 9 characters.
LabelLines WrapLabel(std::string_view label) {
  constexpr std::size_t kLine = 10;
  if (label.size() <= kLine) return {std::string(label), {}, false};
  // The last blank that leaves at most 10 characters on each side.
  for (std::size_t blank = std::min(kLine, label.size() - 1) + 1; blank-- > 0;) {
    if (label[blank] == ' ' && label.size() - blank - 1 <= kLine) {
      return {std::string(TrimRight(label.substr(0, blank))), std::string(label.substr(blank + 1)), false};
    }
  }
  // "Spreadsheet" has no blank and becomes "Spreadshee" and "t". Anything past the twentieth
  // character is dropped.
  return {std::string(label.substr(0, kLine)), std::string(label.substr(kLine, kLine)), true};
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char byte : bytes) {
    // Unsigned first: a char of 0x80 or above may be negative and would index before the digits.
    const auto value = static_cast<unsigned char>(byte);
    out.push_back(kDigits[value >> 4]);
    out.push_back(kDigits[value & 15]);
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex, std::size_t length) {
  // This also makes the number of digits even, so hex[i + 1] below stays inside the text.
  if (hex.size() != length * 2) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "e9" gives 14 * 16 + 9 = 233.
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return out;
}

}  // namespace kestran::menu
