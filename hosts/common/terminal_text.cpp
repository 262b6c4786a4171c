/*
 * Turns text into UTF-8 for a terminal, with control codes shown as pictures. The console and host
 * variants cut their input into pieces and pass what needs translating through TerminalLine.
 */
#include "hosts/common/terminal_text.h"

#include <optional>

#include "pc/code_page_437.h"

namespace kestran::common {

std::string TerminalLine(std::string_view codePage437) {
  return pc::ToUtf8(codePage437, pc::ControlCharacters::Show);
}

std::string TerminalConsoleText(std::string_view codePage437) {
  std::string out;
  std::size_t start = 0;
  // Runs one step past the end so that a last piece without a line end is written too.
  for (std::size_t i = 0; i <= codePage437.size(); ++i) {
    const bool atEnd = i == codePage437.size();
    if (!atEnd && codePage437[i] != '\r' && codePage437[i] != '\n') continue;
    out += TerminalLine(codePage437.substr(start, i - start));
    if (!atEnd && codePage437[i] == '\n') out += '\n';
    start = i + 1;
  }
  return out;
}

std::string HostTextShown(std::string_view text, std::size_t shown) {
  std::string out;
  std::size_t at = 0;
  // The limit is tested where a character starts, so one that begins below it is kept whole and
  // may reach past it.
  while (at < text.size() && at < shown) {
    const std::size_t start = at;
    const std::optional<char32_t> character = pc::NextCharacter(text, at);
    if (!character || *character < 0x20 || *character == 0x7F || (*character >= 0x80 && *character <= 0x9F)) {
      // The byte as the PC shows that code (a C1 control: its first byte).
      at = start + 1;
      out += TerminalLine(text.substr(start, 1));
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace kestran::common
