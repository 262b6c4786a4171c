/*
 * Splits an Exec value into the arguments it stands for and writes arguments back as one line for
 * the shell. ParseExec goes through the text once, left to right, and gives either the full list
 * or nullopt with the reason in problem. ShellCommand joins such a list, passing each word through
 * QuoteAsWord, and ShellQuote does the same for a single word. Nothing is kept between calls.
 */
#include "tools/kestran_menu/exec_line.h"

#include <array>

namespace kestran::menu {

namespace {

// Only space and tab part arguments; a line break would stay inside a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// %f %F %u %U are the files or addresses opened, and none is; the
// deprecated ones are removed as the rules say.
bool DroppedCode(char code) {
  return code == 'f' || code == 'F' || code == 'u' || code == 'U' || code == 'd' || code == 'D' || code == 'n' ||
         code == 'N' || code == 'v' || code == 'm';
}

// Characters the shell takes literally inside a word. Anything else, such as a dollar sign, a star
// or a byte above ASCII, puts the whole word in quotes.
bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '/' || c == ',' || c == ':' || c == '+' || c == '@' || c == '%' || c == '=';
}

// Words /bin/sh reads as its own where a command starts.
bool IsShellWord(std::string_view word) {
  static constexpr std::array<std::string_view, 19> kWords = {"if", "then", "else", "elif", "fi", "case", "esac",
                                                              "for", "while", "until", "do", "done", "in",
                                                              "function", "select", "time", "{", "}", "!"};
  for (std::string_view shellWord : kWords) {
    if (word == shellWord) return true;
  }
  return false;
}

// An empty word comes out as a pair of quotes, since bare it would vanish from the command. first
// marks the place where the shell looks for assignments and its own words.
std::string QuoteAsWord(std::string_view word, bool first) {
  bool plain = !word.empty();
  for (const char c : word) plain = plain && IsPlain(c);
  // A first word with "=" would be an assignment, a shell word syntax.
  if (plain && first && (word.find('=') != std::string_view::npos || IsShellWord(word))) plain = false;
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one is
    // written and the quotes are opened again: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::optional<std::vector<std::string>> ParseExec(std::string_view exec, const ExecFields& fields,
                                                  std::string& problem) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    while (at < exec.size() && IsBlank(exec[at])) ++at;
    if (at >= exec.size()) break;
    std::string word;
    if (exec[at] == '"') {
      // Quoted: taken whole; field codes do not belong here and are kept,
      // but %% is still a percent sign.
      ++at;
      bool closed = false;
      while (at < exec.size()) {
        const char c = exec[at++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (at >= exec.size() || (exec[at] != '"' && exec[at] != '`' && exec[at] != '$' && exec[at] != '\\')) {
            problem = "a backslash in a quoted argument must come before \", `, $ or \\";
            return std::nullopt;
          }
          word += exec[at++];
          continue;
        }
        // Skips the second percent sign of a pair, so 100%% gives 100% while %f in quotes stays as
        // written.
        if (c == '%' && at < exec.size() && exec[at] == '%') ++at;
        word += c;
      }
      if (!closed) {
        problem = "a double quote is not closed";
        return std::nullopt;
      }
      if (at < exec.size() && !IsBlank(exec[at])) {
        problem = "a quoted argument must end at a blank (the quotes enclose a whole argument)";
        return std::nullopt;
      }
      // Added even when empty: a pair of quotes with nothing between them is an argument.
      words.push_back(word);
      continue;
    }
    bool onlyCode = false;  // the word is one field code alone
    const std::size_t start = at;
    // Remembered until the word ends, because %i becomes two arguments and can only be judged once
    // the whole word is known.
    bool expandsIcon = false;
    while (at < exec.size() && !IsBlank(exec[at])) {
      const char c = exec[at++];
      if (c == '"') {
        problem = "a double quote inside an argument (quotes must enclose a whole argument)";
        return std::nullopt;
      }
      if (c == '\\') {
        problem = "a backslash outside quotes (an argument with one must be quoted)";
        return std::nullopt;
      }
      if (c != '%') {
        word += c;
        continue;
      }
      if (at >= exec.size()) {
        problem = "a lone % at the end (a percent sign is written %%)";
        return std::nullopt;
      }
      const char code = exec[at++];
      if (code == '%') {
        word += '%';
      } else if (DroppedCode(code)) {
      } else if (code == 'c') {
        // Expanded text is not scanned again: a blank in the name does not split the argument, and
        // a percent sign in it is not read as a code.
        word += fields.name;
      } else if (code == 'k') {
        word += fields.location;
      } else if (code == 'i') {
        expandsIcon = true;
      } else {
        problem = std::string("unknown field code %") + code;
        return std::nullopt;
      }
    }
    // True for %f, two characters long; false for x%f, which is longer, and for %%, which is a
    // percent sign.
    onlyCode = at - start == 2 && exec[start] == '%' && exec[start + 1] != '%';
    if (expandsIcon) {
      if (!onlyCode) {
        problem = "%i must stand alone as an argument";
        return std::nullopt;
      }
      // Without an icon, %i leaves no argument at all, not even --icon.
      if (!fields.icon.empty()) {
        words.push_back("--icon");
        words.push_back(fields.icon);
      }
      continue;
    }
    // A code alone that stands for nothing leaves no argument; %c and %k
    // alone are an argument even when empty.
    if (onlyCode && DroppedCode(exec[start + 1])) continue;
    words.push_back(word);
  }
  // Reached by a blank line and also by one holding only dropped codes, such as %f alone.
  if (words.empty()) {
    problem = "it names no program";
    return std::nullopt;
  }
  return words;
}

// Quoted as a word that follows the program, so a=b and if come back bare. At the start of a
// command the shell would read those as its own.
std::string ShellQuote(std::string_view word) { return QuoteAsWord(word, false); }

std::string ShellCommand(const std::vector<std::string>& words) {
  std::string command;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) command += ' ';
    command += QuoteAsWord(words[i], i == 0);
  }
  return command;
}

}  // namespace kestran::menu
