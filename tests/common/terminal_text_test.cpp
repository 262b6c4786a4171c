/*
 * Turns the same code page 437 bytes into terminal text in two ways, TerminalLine for a single
 * line and TerminalConsoleText for console output, and checks that escape and other control codes
 * come out as visible characters.
 */
#include "hosts/common/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestran::testing {
namespace {

TEST(TerminalText, ControlsBecomeTheirPicturesAndOnlyTheConsolesLineEndsStay) {
  struct Case {
    std::string codePage437;
    std::string line;     // TerminalLine
    std::string console;  // TerminalConsoleText
  };
  // The bytes ending in NUL are given with their length, 5, since a string built from the bare
  // literal would stop before the NUL. A lone carriage return vanishes from console text but is a
  // note in a line.
  const std::vector<Case> cases = {
      {"plain text", "plain text", "plain text"},
      {"\x1b[2J", "\u2190[2J", "\u2190[2J"},
      {"\x1b]2;T\x07", "\u2190]2;T\u2022", "\u2190]2;T\u2022"},
      {"a\r\nb\r\n", "a\u266A\u25D9b\u266A\u25D9", "a\nb\n"},
      {std::string("\x01\x08\x09\x7F\0", 5), "\u263A\u25D8\u25CB\u2302 ", "\u263A\u25D8\u25CB\u2302 "},
      {"caf\x82 \xC9\xCD\xBB", "caf\u00E9 \u2554\u2550\u2557", "caf\u00E9 \u2554\u2550\u2557"},
      {"\r", "\u266A", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(common::TerminalLine(c.codePage437), c.line);
    EXPECT_EQ(common::TerminalConsoleText(c.codePage437), c.console);
  }
}

}  // namespace
}  // namespace kestran::testing
