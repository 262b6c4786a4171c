/*
 * Makes text of unknown content printable on a terminal: bytes that are not well-formed UTF-8,
 * control characters and characters that change the order or lines of the text come out as visible
 * escapes. MessageText escapes first and shortens afterwards, so its limits apply to what is
 * really printed.
 */
#include "tools/kestran_menu/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace kestran::menu {

namespace {

// The length of the well-formed UTF-8 sequence at `at` (shortest form, no
// surrogates, at most U+10FFFF) and its code point; 0 when there is none.
std::size_t SequenceAt(std::string_view text, std::size_t at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return 0;
  }
  // `at` is inside the text, so the subtraction cannot wrap.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  // Overlong forms fall below `smallest`: E0 80 80 gives 0, under 0x800. F4 90 80 80 gives
  // 0x110000, above the last code point. `code` is set even when 0 is returned, so it counts only
  // with a length.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The direction marks, embeddings, overrides and isolates, which can make text appear in another
// order than it is stored, and the line and paragraph separators U+2028 and U+2029.
bool Reorders(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string ForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char escape[16];
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = SequenceAt(text, at, code);
    if (length == 0) {
      // Only one byte is escaped and passed over, so a good character right after it is still
      // found: FF 41 becomes "\xff" and "A".
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(text[at])));
      out += escape;
      ++at;
      continue;
    }
    // Newline and tab are escaped as well, so the result stays on one line.
    if (code < 0x20 || code == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(code));
      out += escape;
    } else if ((code >= 0x80 && code <= 0x9F) || Reorders(code)) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
      out += escape;
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::string MessageText(std::string_view text) {
  constexpr std::size_t kHead = 1024;
  constexpr std::size_t kTail = 256;
  std::string out = ForTerminal(text);
  // The 64 spare bytes leave room for the notice, so that shortening does not make a text longer.
  if (out.size() <= kHead + kTail + 64) return out;
  // Escaped, the text is ASCII and whole UTF-8 characters: cut between two.
  auto boundary = [&out](std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(out[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  // Both cuts move back by at most three bytes to the start of a character. For 2000 bytes of
  // ASCII the head ends at 1024, the tail starts at 1744, and the notice says 720 bytes, counted
  // after escaping.
  const std::size_t head = boundary(kHead);
  const std::size_t tail = boundary(out.size() - kTail);
  return out.substr(0, head) + " ... (" + std::to_string(tail - head) + " bytes left out) ... " + out.substr(tail);
}

}  // namespace kestran::menu
