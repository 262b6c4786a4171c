// The terminal: text-mode lines with ANSI colours and blinking, and keys read
// from a terminal's bytes.
#include "hosts/sdl/terminal.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestran::sdl {
namespace {

// One attribute byte per character of the text, so callers pass text.size() and the two run in
// step.
std::vector<std::uint8_t> Attributes(std::size_t count, std::uint8_t attribute) {
  return std::vector<std::uint8_t>(count, attribute);
}

TEST(AnsiLineTest, PlainTextStaysPlain) {
  const std::string text = "Type any key to continue ...   ";
  // The three trailing spaces are cut, and attribute 0x07 adds no escape sequence, not even a
  // closing reset.
  EXPECT_EQ(AnsiLine(text, Attributes(text.size(), 0x07)), "Type any key to continue ...");
}

TEST(AnsiLineTest, BlinkingRedBlinksAndIsRed) {
  // The notice's second line: colour 20 on 0, red and blinking.
  const std::string text = "Icons run programs";
  // 0x84 is the blink bit 0x80 plus colour 4. Red is 4 in a screen attribute but 1 in ANSI, hence
  // 31.
  EXPECT_EQ(AnsiLine(text, Attributes(text.size(), 0x84)), "\x1b[0;5;31mIcons run programs\x1b[0m");
}

TEST(AnsiLineTest, ColoursChangeWhereTheAttributeChanges) {
  const std::string text = "ab c";
  // 0x1E is yellow (14) on blue (1), giving 93 and 44. The space shares it with the b, so no
  // second sequence appears. Each sequence starts with 0, which keeps the blue from running on
  // under the c.
  const std::vector<std::uint8_t> attributes = {0x07, 0x1E, 0x1E, 0x0C};
  EXPECT_EQ(AnsiLine(text, attributes), "a\x1b[0;93;44mb \x1b[0;91mc\x1b[0m");
}

TEST(AnsiLineTest, CodePage437BecomesUtf8) {
  const std::string text = "\x82\xC9\xCD";
  EXPECT_EQ(AnsiLine(text, Attributes(text.size(), 0x07)), "\xC3\xA9\xE2\x95\x94\xE2\x95\x90");
}

// A sub-menu target holding ESC[2J or ESC]2;TITLE BEL is printed with the
// pictures the screen shows for those codes: nothing reaches the terminal
// as a control.
TEST(AnsiLineTest, ControlCodesArePrintedAsTheirPictures) {
  const std::string text = "X\x1b[2J\x1b]2;T\x07";
  const std::string line = AnsiLine(text, Attributes(text.size(), 0x07));
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and fail.
  for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control in: " << line;
  EXPECT_EQ(line.rfind("X\xE2\x86\x90[2J", 0), 0u) << line;  // ESC shows as its arrow
}

struct BytesCase {
  const char* what;
  std::string bytes;
  // Scan code in the high byte, character in the low: 0x1E61 is key 0x1E with 'a'. Empty when the
  // bytes give no key.
  std::vector<std::uint16_t> words;
};

// GoogleTest finds this by its name and argument type, and so prints the case's name instead of
// its raw bytes.
void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.what; }

class TerminalKeyTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(TerminalKeyTest, BytesBecomeKeyWords) {
  const BytesCase& c = GetParam();
  TerminalKeyParser parser;
  std::vector<std::uint16_t> words;
  parser.Feed(c.bytes, words);
  // A lone 0x1B could still begin a sequence; the end of input settles that it was Esc.
  parser.EndOfInput(words);
  EXPECT_EQ(words, c.words) << c.what;
}

// The literal "\x1b" "c" is split because c is a hex digit and would join the escape. The unknown
// sequence ends at its X, so the q after it still counts.
INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalKeyTest,
    ::testing::Values(BytesCase{"letters", "aZ", {0x1E61, 0x2C5A}}, BytesCase{"Enter as CR", "\r", {0x1C0D}},
                      BytesCase{"Enter as LF", "\n", {0x1C0D}}, BytesCase{"Backspace", "\x7f", {0x0E08}},
                      BytesCase{"Tab", "\t", {0x0F09}}, BytesCase{"a lone Esc", "\x1b", {0x011B}},
                      BytesCase{"Up", "\x1b[A", {0x48E0}}, BytesCase{"Up in application mode", "\x1bOA", {0x48E0}},
                      BytesCase{"Page Down", "\x1b[6~", {0x51E0}}, BytesCase{"F1", "\x1bOP", {0x3B00}},
                      BytesCase{"F12", "\x1b[24~", {0x8600}}, BytesCase{"Shift+Tab", "\x1b[Z", {0x0F00}},
                      BytesCase{"Esc and a letter is Alt+letter", "\x1b" "c", {0x2E00}},
                      BytesCase{"Ctrl+C", "\x03", {0x2E03}},
                      BytesCase{"an unknown sequence is skipped", "\x1b[99;5Xq", {0x1071}},
                      BytesCase{"UTF-8 to code page 437", "\xC3\xA9", {0x0082}},
                      BytesCase{"a character code page 437 lacks", "\xE2\x82\xAC", {}}));

TEST(TerminalKeyTest, SequencesSplitAcrossReadsAreJoined) {
  TerminalKeyParser parser;
  std::vector<std::uint16_t> words;
  parser.Feed("\x1b[", words);
  EXPECT_TRUE(words.empty());
  // The B completes Down, not a letter, and 0xC3 waits for its second byte. EndOfInput isn't
  // called here: finished keys must come from Feed alone.
  parser.Feed("B\xC3", words);
  parser.Feed("\xA9", words);
  EXPECT_EQ(words, (std::vector<std::uint16_t>{0x50E0, 0x0082}));
}

}  // namespace
}  // namespace kestran::sdl
