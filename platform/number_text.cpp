#include "platform/number_text.h"

#include <cstddef>

#include "state/forbidden.h"

namespace kestran {

std::int16_t ParseInt(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at == text.size()) return 0;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  if (at == text.size()) return 0;
  // Unsigned, so that a long run of digits wraps instead of overflowing.
  std::uint32_t accumulator = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    accumulator = accumulator * 10u + static_cast<std::uint32_t>(c - '0');
  }
  if (negative) accumulator = 0u - accumulator;
  // The low 16 bits, taken as signed: 99999 gives -31073.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(accumulator & 0xFFFFu));
}

}  // namespace kestran
