/*
 * Turns a menu's commands into command-file text and back, and forms the keys and the file name
 * that tie them to the menu. ParseCommandFile and WriteCommandFile are counterparts around a map
 * from record number to command. They share no state, and problems come back as text, with an
 * empty string for success. The writer copies values as they are, so they must satisfy
 * CommandValueProblem beforehand if the parser is to accept the result.
 */
#include "desktop/menu_commands.h"

#include <string>

#include "pc/code_page_437.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr std::string_view kKeyPrefix = ": K";

// "K7" as the file names record 7: digits without a leading zero.
std::optional<std::uint32_t> RecordNumber(std::string_view digits) {
  // Five digits are enough for 32471 and keep the sum at 99999 or less, so it cannot overflow.
  // Refusing a leading zero also refuses record 0 and leaves each record one spelling.
  if (digits.empty() || digits.size() > 5 || digits[0] == '0') return std::nullopt;
  std::uint32_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (number > kMostCommandKeys) return std::nullopt;
  return number;
}

bool HasLowerCase(std::string_view text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

std::string LineReason(std::size_t line, const std::string& reason) {
  return "line " + std::to_string(line) + ": " + reason;
}

}  // namespace

std::string CommandKey(std::uint32_t record) { return std::string(kKeyPrefix) + std::to_string(record); }

std::optional<std::uint32_t> CommandKeyRecord(std::string_view target) {
  if (target.substr(0, kKeyPrefix.size()) != kKeyPrefix) return std::nullopt;
  return RecordNumber(target.substr(kKeyPrefix.size()));
}

std::string CommandFileName(std::string_view menuPath) {
  // The file name is split off first so that a dot in a directory is not taken for the extension:
  // "C:\A.B\MAIN" becomes "C:\A.B\MAIN.CMD".
  const std::size_t nameStart = menuPath.find_last_of("\\/") == std::string_view::npos
                                    ? 0
                                    : menuPath.find_last_of("\\/") + 1;
  const std::string_view name = menuPath.substr(nameStart);
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string result(menuPath.substr(0, nameStart));
  result += stem;
  result += HasLowerCase(name) ? ".cmd" : ".CMD";
  return result;
}

std::string CommandValueProblem(std::string_view value, std::size_t longest) {
  if (value.empty()) return "is empty";
  if (value.size() > longest) {
    return "is " + std::to_string(value.size()) + " bytes long; at most " + std::to_string(longest) + " are kept";
  }
  // The loop has no step of its own; NextCharacter has to move `at` past the character it decodes.
  for (std::size_t at = 0; at < value.size();) {
    const std::optional<char32_t> character = pc::NextCharacter(value, at);
    if (!character) return "is not UTF-8";
    // The test is on decoded characters because bytes 80h to 9Fh also occur inside ordinary UTF-8
    // sequences. It covers tab and line feed, which would otherwise split a value into fields or
    // lines.
    if (*character < 0x20 || *character == 0x7F || (*character >= 0x80 && *character <= 0x9F)) {
      return "holds a control character (a command is one line of text)";
    }
  }
  return {};
}

// On failure `entries` keeps what was read so far, possibly with the refused value, so use it only
// when the result is empty.
std::string ParseCommandFile(std::string_view text, std::map<std::uint32_t, MenuCommand>& entries) {
  entries.clear();
  if (text.size() > kLargestCommandFile) return "it is larger than any command file (16 MiB)";
  // Which optional fields each key has given, to refuse a second one.
  std::map<std::uint32_t, unsigned> seen;
  constexpr unsigned kCommandSeen = 1, kDirectorySeen = 2, kTerminalSeen = 4;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find('\n', start);
    // Requiring the final line feed reveals a last line cut in the middle, whose shortened command
    // could otherwise pass as whole.
    if (end == std::string_view::npos) return LineReason(lineNumber, "the file ends inside the line (cut short?)");
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (lineNumber == 1) {
      if (line != kCommandFileFirstLine) {
        return LineReason(1, "not a command file (its first line is not \"" + std::string(kCommandFileFirstLine) +
                                 "\")");
      }
      continue;
    }
    const std::size_t firstTab = line.find('\t');
    // Without a first tab the second is also npos, so one test covers both. Further tabs stay in
    // the value and are refused there.
    const std::size_t secondTab = firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
    if (secondTab == std::string_view::npos) return LineReason(lineNumber, "not KEY, FIELD and VALUE apart by tabs");
    const std::string_view key = line.substr(0, firstTab);
    const std::string_view field = line.substr(firstTab + 1, secondTab - firstTab - 1);
    const std::string_view value = line.substr(secondTab + 1);
    const std::optional<std::uint32_t> record =
        key.size() > 1 && key[0] == 'K' ? RecordNumber(key.substr(1)) : std::nullopt;
    if (!record) return LineReason(lineNumber, "the key is not K and a record number from 1 to 32471");
    // Both lookups create a missing entry, with no bits set in `fields`, so a key's lines may
    // stand apart and in any order.
    MenuCommand& entry = entries[*record];
    unsigned& fields = seen[*record];
    unsigned flag = 0;
    std::string problem;
    if (field == "command") {
      flag = kCommandSeen;
      problem = CommandValueProblem(value, kLongestMenuCommand);
      entry.command = std::string(value);
    } else if (field == "directory") {
      flag = kDirectorySeen;
      problem = CommandValueProblem(value, kLongestMenuDirectory);
      entry.directory = std::string(value);
    } else if (field == "terminal") {
      flag = kTerminalSeen;
      if (value != "true") problem = "is not \"true\"";
      entry.terminal = true;
    } else {
      return LineReason(lineNumber, "unknown field");
    }
    if (!problem.empty()) return LineReason(lineNumber, std::string(field) + " " + problem);
    // After a command and a directory `fields` is 3; another directory gives 3 & 2 = 2 and is
    // refused.
    if ((fields & flag) != 0) return LineReason(lineNumber, "a second " + std::string(field) + " for K" +
                                                               std::to_string(*record));
    fields |= flag;
  }
  if (lineNumber == 0) return "the file is empty";
  // A missing command shows only after the last line, as the other fields may come first:
  // directory and terminal alone give 6, and 6 & 1 is 0.
  for (const auto& [record, fields] : seen) {
    if ((fields & kCommandSeen) == 0) return "K" + std::to_string(record) + " has no command";
  }
  return {};
}

std::string WriteCommandFile(const std::map<std::uint32_t, MenuCommand>& entries) {
  std::string text(kCommandFileFirstLine);
  text += '\n';
  for (const auto& [record, entry] : entries) {
    const std::string key = "K" + std::to_string(record);
    text += key + "\tcommand\t" + entry.command + "\n";
    // An empty directory is left out because the parser refuses empty values; reading the file
    // back gives the same empty default.
    if (!entry.directory.empty()) text += key + "\tdirectory\t" + entry.directory + "\n";
    if (entry.terminal) text += key + "\tterminal\ttrue\n";
  }
  return text;
}

}  // namespace kestran
