#include "app/help_text.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

namespace kestran::app {

namespace {
constexpr std::size_t kNarrowest = 40;
constexpr std::size_t kWithoutTerminal = 80;

bool EndsParagraph(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line.empty() || line.back() == '.' || line.back() == ':';
}

std::size_t LeadingBlanks(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

// Words of `text` after `first` (an option's name and its padding, or the
// indent) wrapped at `width`, each later line indented by `indent`.
void Flow(std::string_view first, std::string_view text, std::size_t width, std::size_t indent, std::string& out) {
  std::string line(first);
  bool lineHasWord = false;
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    const bool fits = line.size() + (lineHasWord ? 1 : 0) + word.size() <= width;
    if (lineHasWord && !fits) {
      out += line + "\n";
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
  }
  out += line + "\n";
}
}  // namespace

std::size_t HelpWidth() {
  std::size_t width = 0;
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr && *columns != '\0') {
    char* end = nullptr;
    const long value = std::strtol(columns, &end, 10);
    if (*end == '\0' && value > 0) width = static_cast<std::size_t>(value);
  }
  if (width == 0 && isatty(STDOUT_FILENO) != 0) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) width = size.ws_col;
  }
  if (width == 0) width = kWithoutTerminal;
  return width < kNarrowest ? kNarrowest : width;
}

std::string WrapHelp(const std::string& text, std::size_t width, std::size_t optionColumn) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string& line = lines[i];
    if (line.empty()) {
      out += "\n";
      ++i;
      continue;
    }
    const std::size_t blanks = LeadingBlanks(line);
    if (blanks > 0 && blanks < optionColumn) {
      // An option: its name, then its description and the description's
      // continuation lines, which start at the column.
      std::size_t descriptionAt = std::string::npos;
      if (line.size() > optionColumn && line[optionColumn - 1] == ' ' && line[optionColumn] != ' ') {
        descriptionAt = optionColumn;
      }
      std::string name = descriptionAt == std::string::npos ? line : line.substr(0, descriptionAt);
      std::string description = descriptionAt == std::string::npos ? "" : line.substr(descriptionAt);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      ++i;
      while (i < lines.size() && LeadingBlanks(lines[i]) >= optionColumn) {
        description += " " + lines[i].substr(LeadingBlanks(lines[i]));
        ++i;
      }
      if (description.empty()) {
        out += name + "\n";
      } else if (name.size() + 1 >= optionColumn) {
        // A name that fills its column: its description starts below it.
        out += name + "\n";
        Flow(std::string(optionColumn, ' '), description, width, optionColumn, out);
      } else {
        name.resize(optionColumn, ' ');
        Flow(name, description, width, optionColumn, out);
      }
      continue;
    }
    // Prose: lines joined until one ends a sentence or a heading.
    std::string paragraph = line;
    while (!EndsParagraph(lines[i]) && i + 1 < lines.size() && !lines[i + 1].empty() &&
           LeadingBlanks(lines[i + 1]) == 0) {
      ++i;
      paragraph += " " + lines[i];
    }
    ++i;
    Flow("", paragraph, width, 0, out);
  }
  return out;
}

}  // namespace kestran::app
