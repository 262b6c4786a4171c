#include "hosts/common/terminal_text.h"

#include "pc/code_page_437.h"

namespace kestran::common {

std::string TerminalLine(std::string_view codePage437) {
  return pc::ToUtf8(codePage437, pc::ControlCharacters::Show);
}

std::string TerminalConsoleText(std::string_view codePage437) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= codePage437.size(); ++i) {
    const bool atEnd = i == codePage437.size();
    if (!atEnd && codePage437[i] != '\r' && codePage437[i] != '\n') continue;
    out += TerminalLine(codePage437.substr(start, i - start));
    if (!atEnd && codePage437[i] == '\n') out += '\n';
    start = i + 1;
  }
  return out;
}

}  // namespace kestran::common
