/*
 * Turns text-mode lines into ANSI text and terminal bytes into key words. AnsiLine and the parser
 * keep to their own data, while TerminalKeys changes the process's standard input and signal
 * handlers. Read switches the terminal to raw mode on its first call, feeds what arrives to the
 * parser and tells it when nothing more is waiting. The saved settings and signal actions are
 * globals because a signal handler has no object to ask, so one TerminalKeys at a time can hold
 * the terminal.
 */
#include "hosts/sdl/terminal.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "hosts/common/terminal_text.h"
#include "pc/code_page_437.h"
#include "pc/key_words.h"

namespace kestran::sdl {

namespace {
// ANSI colour numbers of the 16 PC colours (foreground; background adds 10).
constexpr std::array<int, 16> kAnsiColour = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr std::uint8_t kPlainAttribute = 0x07;

// Starts from a full reset, so the result doesn't depend on the style before it. Colours of the
// plain attribute are left out, which leaves the terminal's own defaults. For example 0x1E has
// foreground 14 and background 1 and gives ESC[0;93;44m; 0x8C gives ESC[0;5;91m.
std::string Style(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4 & 0x07;
  std::string style = "\x1b[0";
  if ((attribute & 0x80) != 0) style += ";5";
  if (foreground != 7) style += ";" + std::to_string(kAnsiColour[static_cast<std::size_t>(foreground)]);
  if (background != 0) style += ";" + std::to_string(kAnsiColour[static_cast<std::size_t>(background)] + 10);
  return style + "m";
}

// A name the key table doesn't know gives 0, not an error.
std::uint16_t Named(std::string_view name) { return pc::WordForKeyName(name).value_or(0); }

// termios as it was before the keys were read, for the signal handler.
struct termios gSavedTerminal;
// Nonzero only while gSavedTerminal holds settings to put back, which is what the handler relies
// on. The type is one a handler may read while the main code writes it.
volatile std::sig_atomic_t gTerminalRaw = 0;
constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, kEndingSignals.size()> gSavedActions;

// The signal is blocked while its own handler runs, so the raised one takes its default action
// once this returns. The parent then sees a process ended by that signal, not an ordinary exit.
extern "C" void RestoreTerminalAndDie(int signalNumber) {
  if (gTerminalRaw != 0) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}
}  // namespace

std::string AnsiLine(std::string_view text, std::span<const std::uint8_t> attributes) {
  // Trailing blanks go whatever their attribute, so a coloured background doesn't reach past the
  // last visible character.
  std::size_t length = text.size();
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) --length;
  std::string out;
  std::uint8_t current = kPlainAttribute;
  for (std::size_t i = 0; i < length; ++i) {
    // Characters beyond the end of the attributes are plain.
    const std::uint8_t attribute = i < attributes.size() ? attributes[i] : kPlainAttribute;
    if (attribute != current) {
      out += Style(attribute);
      current = attribute;
    }
    // Converted one character at a time, so that a colour change can fall between any two.
    out += common::TerminalLine(text.substr(i, 1));
  }
  if (current != kPlainAttribute) out += "\x1b[0m";
  return out;
}

void TerminalKeyParser::Feed(std::string_view bytes, std::vector<std::uint16_t>& words) {
  pending_.append(bytes);
  Take(words);
}

void TerminalKeyParser::EndOfInput(std::vector<std::uint16_t>& words) {
  Take(words);
  if (pending_ == "\x1b") words.push_back(Named("Esc"));
  pending_.clear();
}

// Takes whole keys off the front of pending_ and returns early when the bytes left may be the
// start of a longer one. They stay there for the next Feed, so a key split over two reads still
// comes out once.
void TerminalKeyParser::Take(std::vector<std::uint16_t>& words) {
  struct Sequence {
    std::string_view bytes;
    std::string_view key;
  };
  static constexpr Sequence kSequences[] = {
      {"\x1b[A", "Up"},     {"\x1b[B", "Down"},   {"\x1b[C", "Right"},  {"\x1b[D", "Left"},   {"\x1bOA", "Up"},
      {"\x1bOB", "Down"},   {"\x1bOC", "Right"},  {"\x1bOD", "Left"},   {"\x1b[H", "Home"},   {"\x1b[F", "End"},
      {"\x1bOH", "Home"},   {"\x1bOF", "End"},    {"\x1b[1~", "Home"},  {"\x1b[7~", "Home"},  {"\x1b[4~", "End"},
      {"\x1b[8~", "End"},   {"\x1b[5~", "PgUp"},  {"\x1b[6~", "PgDn"},  {"\x1b[2~", "Ins"},   {"\x1b[3~", "Del"},
      {"\x1bOP", "F1"},     {"\x1bOQ", "F2"},     {"\x1bOR", "F3"},     {"\x1bOS", "F4"},     {"\x1b[11~", "F1"},
      {"\x1b[12~", "F2"},   {"\x1b[13~", "F3"},   {"\x1b[14~", "F4"},   {"\x1b[15~", "F5"},   {"\x1b[17~", "F6"},
      {"\x1b[18~", "F7"},   {"\x1b[19~", "F8"},   {"\x1b[20~", "F9"},   {"\x1b[21~", "F10"},  {"\x1b[23~", "F11"},
      {"\x1b[24~", "F12"},  {"\x1b[Z", "Shift+Tab"},
  };
  while (!pending_.empty()) {
    const auto lead = static_cast<unsigned char>(pending_[0]);
    if (lead == 0x1B) {
      if (pending_.size() == 1) return;  // more may follow
      bool known = false;
      bool partial = false;
      for (const Sequence& sequence : kSequences) {
        if (pending_.rfind(sequence.bytes, 0) == 0) {
          words.push_back(Named(sequence.key));
          pending_.erase(0, sequence.bytes.size());
          known = true;
          break;
        }
        // ESC[1, for example, begins both ESC[1~ and ESC[11~, so it has to wait for more bytes.
        if (sequence.bytes.rfind(pending_, 0) == 0) partial = true;
      }
      if (known) continue;
      if (partial) return;
      const auto next = static_cast<unsigned char>(pending_[1]);
      if (next == '[' || next == 'O') {
        // An unknown sequence: skip up to its final byte.
        std::size_t end = 2;
        while (end < pending_.size() && !(pending_[end] >= 0x40 && pending_[end] <= 0x7E)) ++end;
        if (end >= pending_.size()) return;
        // With ESC[1;5C the scan passes 1, ; and 5 and stops at C, so all six bytes go and none of
        // them is typed as text.
        pending_.erase(0, end + 1);
        continue;
      }
      const char letter[2] = {static_cast<char>(next), 0};
      const auto alt = pc::WordForKeyName(std::string("Alt+") + letter);
      words.push_back(alt ? *alt : Named("Esc"));
      // Without such an Alt key only the escape byte is used up, as Esc; the byte after it is read
      // as a key of its own in the next round.
      pending_.erase(0, alt ? 2 : 1);
      continue;
    }
    if (lead == '\r' || lead == '\n') {
      words.push_back(Named("Enter"));
    } else if (lead == '\t') {
      words.push_back(Named("Tab"));
    } else if (lead == 0x7F || lead == 0x08) {
      words.push_back(Named("Backspace"));
    } else if (lead >= 1 && lead <= 26) {
      // Bytes 1 to 26 are Ctrl+A to Ctrl+Z, so 3 gives C. Tab, Enter and Backspace share this
      // range and must be tested first.
      const char letter[2] = {static_cast<char>('A' + lead - 1), 0};
      if (const auto word = pc::WordForKeyName(std::string("Ctrl+") + letter)) words.push_back(*word);
    } else if (lead >= 0x80) {
      // A UTF-8 character: wait until it is complete.
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (pending_.size() < length) return;
      // The lead byte's payload bits come first, then six from each byte after it: C3 A9 gives 3,
      // then 3 << 6 | 0x29 = 0xE9, which is é.
      char32_t point = length == 4 ? (lead & 0x07u) : length == 3 ? (lead & 0x0Fu) : (lead & 0x1Fu);
      for (std::size_t k = 1; k < length; ++k) point = point << 6 | (static_cast<unsigned char>(pending_[k]) & 0x3Fu);
      // A character that code page 437 lacks, or one that maps to a control code, gives no key,
      // but its bytes are still removed.
      if (const auto code = pc::CodePage437Of(point); code && *code >= 0x20) {
        if (const auto word = pc::WordForCharacter(static_cast<char>(*code))) words.push_back(*word);
      }
      pending_.erase(0, length);
      continue;
    } else if (const auto word = pc::WordForCharacter(static_cast<char>(lead))) {
      words.push_back(*word);
    }
    pending_.erase(0, 1);
  }
}

void TerminalKeys::Enter() {
  if (raw_) return;
  // Fails when standard input is no terminal; raw_ then stays false, Restore has nothing to undo,
  // and Read still takes the bytes.
  if (tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0) return;
  struct termios raw = gSavedTerminal;
  // Keys arrive one by one and unechoed; Ctrl+C still ends the program.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  gTerminalRaw = 1;
  struct sigaction action = {};
  action.sa_handler = RestoreTerminalAndDie;
  sigemptyset(&action.sa_mask);
  // A signal the program already catches (to end the run cleanly, which
  // restores the terminal too) keeps its handler.
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    // Every old action is saved, also where the handler isn't replaced, because Restore puts all
    // of them back.
    sigaction(kEndingSignals[i], nullptr, &gSavedActions[i]);
    if (gSavedActions[i].sa_handler == SIG_DFL) sigaction(kEndingSignals[i], &action, nullptr);
  }
  raw_ = true;
}

void TerminalKeys::Restore() {
  if (!raw_) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &gSavedActions[i], nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  gTerminalRaw = 0;
  raw_ = false;
}

void TerminalKeys::Read(int timeoutMs, std::vector<std::uint16_t>& words) {
  Enter();
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, timeoutMs) <= 0 || (input.revents & POLLIN) == 0) return;
  char bytes[64];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count <= 0) return;
  parser_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), words);
  // An escape sequence arrives in one piece; a lone Esc is the key.
  struct pollfd more = {STDIN_FILENO, POLLIN, 0};
  // Bytes still waiting, as when more than 64 came at once, keep an unfinished sequence pending
  // for the next Read. Otherwise a lone Esc becomes a key and any other unfinished rest is
  // dropped.
  if (poll(&more, 1, 0) <= 0) parser_.EndOfInput(words);
}

}  // namespace kestran::sdl
