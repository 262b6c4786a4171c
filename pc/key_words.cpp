/*
 * Turns characters and key names into the words a BIOS would store for them, using one table of US
 * keys with a column per modifier. FindKey is the common lookup: WordForCharacter reaches a row
 * through the letter, the digit or the kCharacters entry, while WordForKeyName first strips
 * modifier prefixes and then reads the column they select. An unmodified single character other
 * than a digit goes on to WordForCharacter, where its case counts.
 */
#include "pc/key_words.h"

#include <cctype>
#include <string>

namespace kestran::pc {

namespace {
// Zero can mark a gap because no key in the table stores it. KeyWords::Word hands it out
// unchanged; WordForKeyName turns it into an empty result, so "Ctrl+1" gives nothing.
constexpr std::uint16_t kNoWord = 0;

// The word a PC BIOS stores in its keyboard ring for each key of a US
// keyboard (scan code high, character low), plain and with Shift, Ctrl and
// Alt; 0 where the BIOS stores nothing.
constexpr KeyWords kKeys[] = {
    {"Esc", 0x011B, 0x011B, 0x011B, 0x01F0},
    {"1", 0x0231, 0x0221, kNoWord, 0x7800},
    {"2", 0x0332, 0x0340, 0x0300, 0x7900},
    {"3", 0x0433, 0x0423, kNoWord, 0x7A00},
    {"4", 0x0534, 0x0524, kNoWord, 0x7B00},
    {"5", 0x0635, 0x0625, kNoWord, 0x7C00},
    {"6", 0x0736, 0x075E, 0x071E, 0x7D00},
    {"7", 0x0837, 0x0826, kNoWord, 0x7E00},
    {"8", 0x0938, 0x092A, kNoWord, 0x7F00},
    {"9", 0x0A39, 0x0A28, kNoWord, 0x8000},
    {"0", 0x0B30, 0x0B29, kNoWord, 0x8100},
    {"Minus", 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {"Equals", 0x0D3D, 0x0D2B, kNoWord, 0x8300},
    {"Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
    {"Tab", 0x0F09, 0x0F00, 0x9400, kNoWord},
    {"Q", 0x1071, 0x1051, 0x1011, 0x1000},
    {"W", 0x1177, 0x1157, 0x1117, 0x1100},
    {"E", 0x1265, 0x1245, 0x1205, 0x1200},
    {"R", 0x1372, 0x1352, 0x1312, 0x1300},
    {"T", 0x1474, 0x1454, 0x1414, 0x1400},
    {"Y", 0x1579, 0x1559, 0x1519, 0x1500},
    {"U", 0x1675, 0x1655, 0x1615, 0x1600},
    {"I", 0x1769, 0x1749, 0x1709, 0x1700},
    {"O", 0x186F, 0x184F, 0x180F, 0x1800},
    {"P", 0x1970, 0x1950, 0x1910, 0x1900},
    {"LBracket", 0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},
    {"RBracket", 0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},
    {"Enter", 0x1C0D, 0x1C0D, 0x1C0A, kNoWord},
    {"A", 0x1E61, 0x1E41, 0x1E01, 0x1E00},
    {"S", 0x1F73, 0x1F53, 0x1F13, 0x1F00},
    {"D", 0x2064, 0x2044, 0x2004, 0x2000},
    {"F", 0x2166, 0x2146, 0x2106, 0x2100},
    {"G", 0x2267, 0x2247, 0x2207, 0x2200},
    {"H", 0x2368, 0x2348, 0x2308, 0x2300},
    {"J", 0x246A, 0x244A, 0x240A, 0x2400},
    {"K", 0x256B, 0x254B, 0x250B, 0x2500},
    {"L", 0x266C, 0x264C, 0x260C, 0x2600},
    {"Semicolon", 0x273B, 0x273A, kNoWord, 0x27F0},
    {"Apostrophe", 0x2827, 0x2822, kNoWord, 0x28F0},
    {"Backquote", 0x2960, 0x297E, kNoWord, 0x29F0},
    {"Backslash", 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
    {"Z", 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    {"X", 0x2D78, 0x2D58, 0x2D18, 0x2D00},
    {"C", 0x2E63, 0x2E43, 0x2E03, 0x2E00},
    {"V", 0x2F76, 0x2F56, 0x2F16, 0x2F00},
    {"B", 0x3062, 0x3042, 0x3002, 0x3000},
    {"N", 0x316E, 0x314E, 0x310E, 0x3100},
    {"M", 0x326D, 0x324D, 0x320D, 0x3200},
    {"Comma", 0x332C, 0x333C, kNoWord, 0x33F0},
    {"Period", 0x342E, 0x343E, kNoWord, 0x34F0},
    {"Slash", 0x352F, 0x353F, kNoWord, 0x35F0},
    {"Space", 0x3920, 0x3920, 0x3920, 0x3920},
    {"F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {"F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {"F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {"F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {"F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {"F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {"Home", 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {"Up", 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {"PgUp", 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {"Left", 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {"Right", 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {"End", 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {"Down", 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {"PgDn", 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {"Ins", 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {"Del", 0x53E0, 0x53E0, 0x93E0, 0xA300},
    {"KP_Enter", 0xE00D, 0xE00D, 0xE00A, 0xA600},
    {"KP_Slash", 0xE02F, 0xE02F, 0x9500, 0xA400},
    {"KP_Home(7)", 0x4700, 0x4737, 0x7700, kNoWord},
    {"KP_Up(8)", 0x4800, 0x4838, 0x8D00, kNoWord},
    {"KP_PgUp(9)", 0x4900, 0x4939, 0x8400, kNoWord},
    {"KP_Left(4)", 0x4B00, 0x4B34, 0x7300, kNoWord},
    {"KP_5", 0x4CF0, 0x4C35, 0x8F00, kNoWord},
    {"KP_Right(6)", 0x4D00, 0x4D36, 0x7400, kNoWord},
    {"KP_End(1)", 0x4F00, 0x4F31, 0x7500, kNoWord},
    {"KP_Down(2)", 0x5000, 0x5032, 0x9100, kNoWord},
    {"KP_PgDn(3)", 0x5100, 0x5133, 0x7600, kNoWord},
    {"KP_Ins(0)", 0x5200, 0x5230, 0x9200, kNoWord},
    {"KP_Del(.)", 0x5300, 0x532E, 0x9300, kNoWord},
    {"KP_Star", 0x372A, 0x372A, 0x9600, 0x37F0},
    {"KP_Minus", 0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},
    {"KP_Plus", 0x4E2B, 0x4E2B, 0x9000, 0x4EF0},
    {"KP_Home(7)_NumLockOn", 0x4737, 0x4700, 0x7700, kNoWord},
    {"KP_Up(8)_NumLockOn", 0x4838, 0x4800, 0x8D00, kNoWord},
    {"KP_PgUp(9)_NumLockOn", 0x4939, 0x4900, 0x8400, kNoWord},
    {"KP_Left(4)_NumLockOn", 0x4B34, 0x4B00, 0x7300, kNoWord},
    {"KP_5_NumLockOn", 0x4C35, 0x4CF0, 0x8F00, kNoWord},
    {"KP_Right(6)_NumLockOn", 0x4D36, 0x4D00, 0x7400, kNoWord},
    {"KP_End(1)_NumLockOn", 0x4F31, 0x4F00, 0x7500, kNoWord},
    {"KP_Down(2)_NumLockOn", 0x5032, 0x5000, 0x9100, kNoWord},
    {"KP_PgDn(3)_NumLockOn", 0x5133, 0x5100, 0x7600, kNoWord},
    {"KP_Ins(0)_NumLockOn", 0x5230, 0x5200, 0x9200, kNoWord},
    {"KP_Del(.)_NumLockOn", 0x532E, 0x5300, 0x9300, kNoWord},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast keeps std::tolower defined for bytes of 80h and above, which are negative where
    // char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Printable characters and the key (and Shift state) that types them.
struct CharacterKey {
  char character;
  // Must be the name of a row in kKeys: WordForCharacter uses the row it finds without testing for
  // null.
  std::string_view key;
  bool shift;
};
// Letters and digits are left out because WordForCharacter handles them before it searches here.
// Together with them the entries cover the printable ASCII characters.
constexpr CharacterKey kCharacters[] = {
    {'-', "Minus", false}, {'_', "Minus", true},   {'=', "Equals", false},   {'+', "Equals", true},
    {'[', "LBracket", false}, {'{', "LBracket", true}, {']', "RBracket", false}, {'}', "RBracket", true},
    {';', "Semicolon", false}, {':', "Semicolon", true}, {'\'', "Apostrophe", false}, {'"', "Apostrophe", true},
    {'`', "Backquote", false}, {'~', "Backquote", true}, {'\\', "Backslash", false}, {'|', "Backslash", true},
    {',', "Comma", false}, {'<', "Comma", true},   {'.', "Period", false},   {'>', "Period", true},
    {'/', "Slash", false}, {'?', "Slash", true},   {' ', "Space", false},    {'!', "1", true},
    {'@', "2", true},      {'#', "3", true},       {'$', "4", true},         {'%', "5", true},
    {'^', "6", true},      {'&', "7", true},       {'*', "8", true},         {'(', "9", true},
    {')', "0", true},
};
}  // namespace

std::span<const KeyWords> AllKeyWords() { return kKeys; }

// Returns a pointer into the constant table, valid for the whole run and not to be freed; null
// means no such name. "a" and "A" give the same row, so the caller has to choose the column.
const KeyWords* FindKey(std::string_view name) {
  for (const KeyWords& key : kKeys) {
    if (SameName(key.name, name)) return &key;
  }
  return nullptr;
}

// None leaves the switch and takes the plain word. For F1 the results are 3B00h plain, 5400h with
// Shift, 5E00h with Ctrl and 6800h with Alt.
std::uint16_t KeyWords::Word(KeyModifier modifier) const {
  switch (modifier) {
    case KeyModifier::Shift: return shift;
    case KeyModifier::Ctrl: return ctrl;
    case KeyModifier::Alt: return alt;
    case KeyModifier::None: break;
  }
  return plain;
}

std::optional<std::uint16_t> WordForCharacter(char character) {
  const auto c = static_cast<unsigned char>(character);
  if (std::isalpha(c)) {
    // FindKey takes text, so the character becomes a one-letter string ended by the 0. The lookup
    // ignores case, so the case picks the column instead: 'a' gives 1E61h and 'A' gives 1E41h.
    const char upper[2] = {static_cast<char>(std::toupper(c)), 0};
    const KeyWords* key = FindKey(upper);
    return std::isupper(c) ? key->shift : key->plain;
  }
  if (std::isdigit(c)) {
    const char digit[2] = {character, 0};
    return FindKey(digit)->plain;
  }
  for (const CharacterKey& entry : kCharacters) {
    if (entry.character == character) {
      // '%' leads to the key "5" with Shift, hence 0625h.
      const KeyWords* key = FindKey(entry.key);
      return entry.shift ? key->shift : key->plain;
    }
  }
  // Any other character of code page 437 is typed as on the numeric pad with
  // Alt held: the BIOS stores it with scan code 0.
  if (c >= 0x80 || c < 0x20) return static_cast<std::uint16_t>(c);
  // In the default locale only 7Fh gets this far: the other codes are letters, digits, symbols of
  // the table or in the two ranges just tested.
  return std::nullopt;
}

// Peels prefixes off the front, then looks up what is left. Each prefix replaces the one before,
// so modifiers do not combine: "Ctrl+Alt+C" gives the Alt word 2E00h.
std::optional<std::uint16_t> WordForKeyName(std::string_view name) {
  KeyModifier modifier = KeyModifier::None;
  for (;;) {
    const auto plus = name.find('+');
    // A plus at the front is not the end of a prefix, so "+" alone survives to be typed as 0D2Bh.
    if (plus == std::string_view::npos || plus == 0 || name.size() == 1) break;
    const std::string_view prefix = name.substr(0, plus);
    if (SameName(prefix, "Alt")) {
      modifier = KeyModifier::Alt;
    } else if (SameName(prefix, "Ctrl")) {
      modifier = KeyModifier::Ctrl;
    } else if (SameName(prefix, "Shift")) {
      modifier = KeyModifier::Shift;
    } else {
      // An unknown prefix stays in the name. No row name contains a plus, so the lookup fails and
      // the result is empty.
      break;
    }
    name.remove_prefix(plus + 1);
  }
  // A prefix with nothing behind it, such as "Alt+".
  if (name.empty()) return std::nullopt;
  // A lone letter without a modifier must skip the row, which would give the plain word for either
  // case; "A" has to become 1E41h. Digits have no case and may use it. With a modifier the
  // letter's case no longer matters: "Alt+c" and "Alt+C" are both 2E00h.
  if (const KeyWords* key = FindKey(name); key != nullptr && (name.size() > 1 || modifier != KeyModifier::None ||
                                                               std::isdigit(static_cast<unsigned char>(name[0])))) {
    const std::uint16_t word = key->Word(modifier);
    if (word == kNoWord) return std::nullopt;
    return word;
  }
  if (name.size() == 1) {
    if (modifier != KeyModifier::None) {
      const KeyWords* key = FindKey(name);
      if (key == nullptr) return std::nullopt;
      const std::uint16_t word = key->Word(modifier);
      if (word == kNoWord) return std::nullopt;
      return word;
    }
    return WordForCharacter(name[0]);
  }
  return std::nullopt;
}

}  // namespace kestran::pc
