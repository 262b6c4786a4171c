#pragma once
// The terminal that started Kestran: text-mode lines written with ANSI
// colours (the blinking red of the notice blinks and is red), the bell, and
// keys read from it while the shell waits in text mode.
#include <termios.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestran::sdl {

// A text-mode line with its attributes as ANSI text (code page 437 shown as
// UTF-8), trailing blanks removed, colours reset at its end; no line end.
std::string AnsiLine(std::string_view text, std::span<const std::uint8_t> attributes);

// Bytes from a terminal to BIOS key words: characters (UTF-8 to code page
// 437), Enter, Tab, Backspace, Esc, the cursor and function keys of the
// common escape sequences, Esc followed by a letter as Alt+letter.
class TerminalKeyParser {
 public:
  void Feed(std::string_view bytes, std::vector<std::uint16_t>& words);
  // Nothing more came after the bytes fed so far: a lone Esc is the Esc key.
  void EndOfInput(std::vector<std::uint16_t>& words);

 private:
  void Take(std::vector<std::uint16_t>& words);
  std::string pending_;
};

// Keeps the terminal unbuffered and silent while keys are read from it, and
// restores it when done or when the process is ended by a signal.
class TerminalKeys {
 public:
  TerminalKeys() = default;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;
  ~TerminalKeys() { Restore(); }

  // Waits up to timeoutMs for bytes and appends the keys they make.
  void Read(int timeoutMs, std::vector<std::uint16_t>& words);
  void Restore();

 private:
  void Enter();

  bool raw_ = false;
  TerminalKeyParser parser_;
};

}  // namespace kestran::sdl
