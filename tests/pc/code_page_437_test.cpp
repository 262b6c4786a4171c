/*
 * Converts between code page 437 bytes and Unicode in both directions and checks the edges where
 * the two do not match one to one. ToUtf8 goes from bytes to text, FromUtf8 back again, and
 * UnicodeOf and CodePage437Of do the same for single characters. The codes below 0x20 are the
 * delicate part: ToUtf8 keeps them as controls unless told to show their symbols, while the way
 * back accepts only the symbols.
 */
#include "pc/code_page_437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestran::testing {
namespace {

TEST(CodePage437, BoxDrawingCharactersBecomeTheirUnicodeForms) {
  EXPECT_EQ(pc::ToUtf8("\xC9\xCD\xCD\xBB"), "╔══╗");
  EXPECT_EQ(pc::ToUtf8("\xBA\xB3\xC4\xC5"), "║│─┼");
  EXPECT_EQ(pc::ToUtf8("\xC8\xCD\xBC"), "╚═╝");
  EXPECT_EQ(pc::ToUtf8("\xDA\xBF\xC0\xD9"), "┌┐└┘");
  EXPECT_EQ(pc::ToUtf8("\xDB\xB0\xB1\xB2"), "█░▒▓");
}

TEST(CodePage437, AsciiStaysAsItIs) {
  std::string ascii;
  // Stops at 0x7E, because 0x7F is not kept as DEL but becomes the house sign checked in the next
  // test.
  for (int c = 0x20; c < 0x7F; ++c) ascii.push_back(static_cast<char>(c));
  EXPECT_EQ(pc::ToUtf8(ascii), ascii);
  EXPECT_EQ(pc::ToUtf8(""), "");
}

TEST(CodePage437, OtherCharactersTakeTwoOrThreeBytes) {
  // U+00C7 needs two bytes: its upper bits 00011 make 0xC3 and its lower six, 000111, make 0x87.
  EXPECT_EQ(pc::ToUtf8("\x80"), "\xC3\x87");      // Ç
  EXPECT_EQ(pc::ToUtf8("\xFF"), "\xC2\xA0");      // no-break space
  EXPECT_EQ(pc::ToUtf8("\x7F"), "\xE2\x8C\x82");  // ⌂
  EXPECT_EQ(pc::ToUtf8("caf\x82"), "café");
}

TEST(CodePage437, ControlCodesAreKeptOrShownAsTheirSymbols) {
  const std::string controls("\x01\x07\x0D\x1B", 4);
  EXPECT_EQ(pc::ToUtf8(controls), controls);
  EXPECT_EQ(pc::ToUtf8(controls, pc::ControlCharacters::Show), "☺•♪←");
  // The length is given because a plain literal would end at the zero byte. Code 0 has no symbol
  // and shows as a space.
  EXPECT_EQ(pc::ToUtf8(std::string("a\0b", 3), pc::ControlCharacters::Show), "a b");
}

TEST(CodePage437, EveryShownCharacterMapsBackToItsCode) {
  // Starts at 1: code 0 shows as a space, and a space maps back to 0x20, so 0 cannot make the
  // round trip. 0xFF can, as its no-break space is a character of its own.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t unicode = pc::UnicodeOf(static_cast<std::uint8_t>(code));
    EXPECT_EQ(pc::CodePage437Of(unicode), std::optional<std::uint8_t>(static_cast<std::uint8_t>(code)));
  }
}

TEST(CodePage437, CharactersOutsideTheCodePageHaveNoCode) {
  EXPECT_FALSE(pc::CodePage437Of(U'\u20AC').has_value());  // euro sign
  EXPECT_FALSE(pc::CodePage437Of(U'\u4E00').has_value());
  EXPECT_FALSE(pc::CodePage437Of(U'\x7F').has_value());    // DEL is no glyph
  EXPECT_FALSE(pc::CodePage437Of(U'\x0D').has_value());    // nor are the ASCII controls
  EXPECT_EQ(pc::CodePage437Of(U'A'), std::optional<std::uint8_t>(0x41));
  EXPECT_EQ(pc::CodePage437Of(U'\u2593'), std::optional<std::uint8_t>(0xB2));
}

// Keeps two failures apart: MissingCharacter is well-formed UTF-8 for a character the code page
// lacks, NotUtf8 is a byte sequence that breaks the encoding's rules.
TEST(CodePage437, Utf8IsReadBackIntoTheCodesThatShowIt) {
  struct Case {
    std::string utf8;
    pc::Utf8Reading reading;
    std::string codePage437;
  };
  const std::vector<Case> cases = {
      {"plain", pc::Utf8Reading::Done, "plain"},
      {"caf\u00E9 \u2554\u2550\u2557", pc::Utf8Reading::Done, "caf\x82 \xC9\xCD\xBB"},
      {"\u263A\u2302\u00A0", pc::Utf8Reading::Done, "\x01\x7F\xFF"},
      {"", pc::Utf8Reading::Done, ""},
      {"\u20AC", pc::Utf8Reading::MissingCharacter, ""},
      {"\U0001F600", pc::Utf8Reading::MissingCharacter, ""},
      {"\x1B", pc::Utf8Reading::MissingCharacter, ""},  // a control is no character of the screen's
      {"\xC3", pc::Utf8Reading::NotUtf8, ""},            // cut short
      {"\xC3(", pc::Utf8Reading::NotUtf8, ""},
      {"\x80", pc::Utf8Reading::NotUtf8, ""},
      {"\xC0\xAF", pc::Utf8Reading::NotUtf8, ""},         // '/' overlong
      {"\xE0\x80\xAF", pc::Utf8Reading::NotUtf8, ""},
      {"\xED\xA0\x80", pc::Utf8Reading::NotUtf8, ""},    // a surrogate
      {"\xF4\x90\x80\x80", pc::Utf8Reading::NotUtf8, ""},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", pc::Utf8Reading::NotUtf8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    // Filled beforehand so that a reading that appends instead of replacing is noticed, even for
    // the empty text. After a failure the output is not looked at.
    std::string codePage437 = "left over";
    const pc::Utf8Reading reading = pc::FromUtf8(c.utf8, codePage437);
    EXPECT_EQ(reading, c.reading);
    if (reading == pc::Utf8Reading::Done) {
      EXPECT_EQ(codePage437, c.codePage437);
    }
  }
}

}  // namespace
}  // namespace kestran::testing
