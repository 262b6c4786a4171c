/*
 * Compares the key tables with the 16-bit words a PC BIOS stores, scan code in the high byte and
 * character in the low byte. The same words are reached by three routes: an entry found by name
 * and asked for a modifier, a name such as "Alt+C", and a single character to be typed. A
 * combination that stores nothing is 0 in an entry but an empty optional from the other two
 * routes, and the tests keep the two forms apart.
 */
#include "pc/key_words.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace kestran::testing {
namespace {

using Word = std::optional<std::uint16_t>;

// Rows of the reference table of a US keyboard's BIOS words: plain, Shift,
// Ctrl, Alt; 0 where the BIOS stores nothing.
struct ReferenceRow {
  // The name is used as it stands for finding the entry and, behind a modifier prefix, for the
  // lookup by name.
  const char* name;
  std::uint16_t plain, shift, ctrl, alt;
};
// The rows are picked for their differences. Ctrl+2 gives 0x0300, a real word whose character is
// zero, while Ctrl+1 gives nothing. F11 and F12 do not continue the codes of F1 to F10, and the
// grey keys carry E0h where a character would be.
constexpr ReferenceRow kReference[] = {
    {"Esc", 0x011B, 0x011B, 0x011B, 0x01F0},
    {"1", 0x0231, 0x0221, 0, 0x7800},
    {"2", 0x0332, 0x0340, 0x0300, 0x7900},
    {"6", 0x0736, 0x075E, 0x071E, 0x7D00},
    {"Minus", 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {"Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
    {"Tab", 0x0F09, 0x0F00, 0x9400, 0},
    {"Q", 0x1071, 0x1051, 0x1011, 0x1000},
    {"Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {"A", 0x1E61, 0x1E41, 0x1E01, 0x1E00},
    {"C", 0x2E63, 0x2E43, 0x2E03, 0x2E00},
    {"Semicolon", 0x273B, 0x273A, 0, 0x27F0},
    {"Backslash", 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
    {"Slash", 0x352F, 0x353F, 0, 0x35F0},
    {"Space", 0x3920, 0x3920, 0x3920, 0x3920},
    {"F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {"F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {"Home", 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {"Up", 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {"PgDn", 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {"KP_Enter", 0xE00D, 0xE00D, 0xE00A, 0xA600},
    {"KP_5", 0x4CF0, 0x4C35, 0x8F00, 0},
    {"KP_Del(.)_NumLockOn", 0x532E, 0x5300, 0x9300, 0},
};

// Turns the table's 0 into the empty optional that the lookup by name gives for a combination
// without a word.
Word Expected(std::uint16_t word) { return word == 0 ? std::nullopt : Word(word); }

TEST(KeyWords, NamedKeysWithEachModifierGiveTheReferenceWords) {
  for (const ReferenceRow& row : kReference) {
    SCOPED_TRACE(row.name);
    const std::string name = row.name;
    const pc::KeyWords* key = pc::FindKey(name);
    // Has to be an ASSERT, as the entry is used right below.
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Word(pc::KeyModifier::None), row.plain);
    EXPECT_EQ(key->Word(pc::KeyModifier::Shift), row.shift);
    EXPECT_EQ(key->Word(pc::KeyModifier::Ctrl), row.ctrl);
    EXPECT_EQ(key->Word(pc::KeyModifier::Alt), row.alt);

    // A single capital letter is the shifted character; the plain key is its small letter.
    const bool letter = name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]));
    // For "Q" the plain word 0x1071 is asked for as "q", because "Q" alone means 0x1051. Names
    // such as "1" or "F1" are not single letters and stay unchanged.
    const std::string plainName = letter ? std::string(1, static_cast<char>(std::tolower(name[0]))) : name;
    EXPECT_EQ(pc::WordForKeyName(plainName), Expected(row.plain));
    EXPECT_EQ(pc::WordForKeyName("Shift+" + name), Expected(row.shift));
    // Behind a modifier the capital does not add Shift: "Ctrl+Q" is the plain Ctrl word 0x1011.
    EXPECT_EQ(pc::WordForKeyName("Ctrl+" + name), Expected(row.ctrl));
    EXPECT_EQ(pc::WordForKeyName("Alt+" + name), Expected(row.alt));
  }
}

TEST(KeyWords, TheTapesKeyNames) {
  struct Case {
    const char* name;
    std::uint16_t word;
  };
  // Case is ignored in longer names and behind a modifier, but it decides between "a" and "A". A
  // lone "+" is the character 0x0D2B and not a separator, and "#" is found although it needs
  // Shift.
  const Case cases[] = {
      {"Enter", 0x1C0D}, {"Esc", 0x011B},   {"Tab", 0x0F09},  {"Backspace", 0x0E08}, {"Space", 0x3920},
      {"Up", 0x48E0},    {"Down", 0x50E0},  {"Left", 0x4BE0}, {"Right", 0x4DE0},     {"Home", 0x47E0},
      {"End", 0x4FE0},   {"PgUp", 0x49E0},  {"PgDn", 0x51E0}, {"F1", 0x3B00},        {"F2", 0x3C00},
      {"F5", 0x3F00},    {"F9", 0x4300},    {"F10", 0x4400},  {"F11", 0x8500},       {"F12", 0x8600},
      {"enter", 0x1C0D}, {"ESC", 0x011B},   {"pgdn", 0x51E0}, {"f1", 0x3B00},
      {"Alt+C", 0x2E00}, {"alt+c", 0x2E00}, {"ALT+W", 0x1100}, {"Alt+F1", 0x6800},
      {"Shift+Tab", 0x0F00}, {"Ctrl+Tab", 0x9400}, {"Ctrl+Enter", 0x1C0A}, {"Ctrl+c", 0x2E03},
      {"Shift+a", 0x1E41}, {"Shift+1", 0x0221},
      {"a", 0x1E61}, {"A", 0x1E41}, {"z", 0x2C7A}, {"Z", 0x2C5A}, {"1", 0x0231}, {"0", 0x0B30},
      {"+", 0x0D2B}, {"#", 0x0423}, {"-", 0x0C2D}, {"/", 0x352F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pc::WordForKeyName(c.name), Word(c.word));
  }
}

TEST(KeyWords, NamesAndCombinationsThatStoreNothingAreRefused) {
  // Two kinds of refusal are mixed here. Some names are not keys at all, such as "F13", "ab" or a
  // modifier with nothing behind it; others are real keys whose word for that modifier is missing,
  // such as "Ctrl+1" and "Alt+Tab".
  const char* refused[] = {
      "",       "Alt+",   "Shift+", "Ctrl+1", "Ctrl+5",  "Ctrl+Semicolon", "Alt+Tab", "Alt+Enter",
      "F13",    "F0",     "Enterr", "ab",     "Hyper+C", "Alt+é",          "Alt+Shift",
  };
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(pc::WordForKeyName(name).has_value());
  }
}

TEST(KeyWords, CharactersAreTypedWithTheKeyAndShiftThatGiveThem) {
  struct Case {
    char character;
    std::uint16_t word;
  };
  // Pairs from one key share the scan code: '5' is 0x0635 and '%' is 0x0625. A wrong choice of
  // Shift would therefore show in the low byte only.
  const Case cases[] = {
      {'a', 0x1E61},  {'q', 0x1071}, {'Q', 0x1051}, {'M', 0x324D}, {'5', 0x0635}, {'%', 0x0625},
      {'!', 0x0221},  {'@', 0x0340}, {')', 0x0B29}, {' ', 0x3920}, {'\\', 0x2B5C}, {'|', 0x2B7C},
      {'~', 0x297E},  {'"', 0x2822}, {'?', 0x353F}, {'.', 0x342E}, {'_', 0x0C5F}, {'{', 0x1A7B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.character));
    EXPECT_EQ(pc::WordForCharacter(c.character), Word(c.word));
  }
}

TEST(KeyWords, OtherCodePageCharactersAreStoredWithScanCodeZero) {
  EXPECT_EQ(pc::WordForCharacter('\x82'), Word(0x0082));  // é
  EXPECT_EQ(pc::WordForCharacter('\xDB'), Word(0x00DB));  // full block
  // 0x7F cannot be typed as a character, although Ctrl+Backspace stores it as 0x0E7F.
  EXPECT_FALSE(pc::WordForCharacter('\x7F').has_value());
}

TEST(KeyWords, NamesAreFoundWhateverTheirCase) {
  // Without this check two failed lookups would compare equal below, null with null.
  ASSERT_NE(pc::FindKey("backspace"), nullptr);
  // Comparing the pointers shows that both spellings lead to the same entry, not just to equal
  // words.
  EXPECT_EQ(pc::FindKey("backspace"), pc::FindKey("BACKSPACE"));
  EXPECT_EQ(pc::FindKey("kp_enter")->plain, 0xE00D);
  EXPECT_EQ(pc::FindKey("NoSuchKey"), nullptr);
}

}  // namespace
}  // namespace kestran::testing
