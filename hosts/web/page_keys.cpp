#include "hosts/web/page_keys.h"

#include <array>
#include <utility>

#include "pc/code_page_437.h"
#include "pc/key_words.h"

namespace kestran::web {

namespace {
// KeyboardEvent.code to the key-word table's names, for the keys whose
// names differ or that have no letter or digit of their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 35> kNamedCodes = {{
    {"Enter", "Enter"},         {"Escape", "Esc"},          {"Backspace", "Backspace"},
    {"Tab", "Tab"},             {"Space", "Space"},         {"Minus", "Minus"},
    {"Equal", "Equals"},        {"BracketLeft", "LBracket"}, {"BracketRight", "RBracket"},
    {"Semicolon", "Semicolon"}, {"Quote", "Apostrophe"},    {"Backquote", "Backquote"},
    {"Backslash", "Backslash"}, {"IntlBackslash", "Backslash"}, {"Comma", "Comma"},
    {"Period", "Period"},       {"Slash", "Slash"},         {"Home", "Home"},
    {"End", "End"},             {"PageUp", "PgUp"},         {"PageDown", "PgDn"},
    {"ArrowUp", "Up"},          {"ArrowDown", "Down"},      {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},    {"Insert", "Ins"},          {"Delete", "Del"},
    {"NumpadEnter", "KP_Enter"}, {"NumpadDivide", "KP_Slash"}, {"NumpadMultiply", "KP_Star"},
    {"NumpadSubtract", "KP_Minus"}, {"NumpadAdd", "KP_Plus"}, {"F10", "F10"},
    {"F11", "F11"},             {"F12", "F12"},
}};

// The keypad's digit keys: cursor keys, or digits while Num Lock is on.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kKeypad = {{
    {"Numpad0", "KP_Ins(0)"},  {"Numpad1", "KP_End(1)"},   {"Numpad2", "KP_Down(2)"}, {"Numpad3", "KP_PgDn(3)"},
    {"Numpad4", "KP_Left(4)"}, {"Numpad5", "KP_5"},        {"Numpad6", "KP_Right(6)"}, {"Numpad7", "KP_Home(7)"},
    {"Numpad8", "KP_Up(8)"},   {"Numpad9", "KP_PgUp(9)"}, {"NumpadDecimal", "KP_Del(.)"},
}};
constexpr std::array<std::string_view, 11> kKeypadNumLockOn = {
    "KP_Ins(0)_NumLockOn",  "KP_End(1)_NumLockOn",  "KP_Down(2)_NumLockOn", "KP_PgDn(3)_NumLockOn",
    "KP_Left(4)_NumLockOn", "KP_5_NumLockOn",       "KP_Right(6)_NumLockOn", "KP_Home(7)_NumLockOn",
    "KP_Up(8)_NumLockOn",   "KP_PgUp(9)_NumLockOn", "KP_Del(.)_NumLockOn",
};

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// One code point of UTF-8 and nothing after it; nothing for anything else.
std::optional<char32_t> OnlyCodePoint(std::string_view utf8) {
  std::size_t at = 0;
  const std::optional<char32_t> point = pc::NextCharacter(utf8, at);
  return at == utf8.size() ? point : std::nullopt;
}
}  // namespace

std::string_view KeyNameOfCode(std::string_view code, bool numLock) {
  if (StartsWith(code, "Key") && code.size() == 4) {
    const std::size_t at = kLetters.find(code[3]);
    if (at != std::string_view::npos) return kLetters.substr(at, 1);
  }
  if (StartsWith(code, "Digit") && code.size() == 6) {
    const std::size_t at = kDigits.find(code[5]);
    if (at != std::string_view::npos) return kDigits.substr(at, 1);
  }
  if (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') return code;
  for (const auto& [page, table] : kNamedCodes) {
    if (page == code) return table;
  }
  for (std::size_t i = 0; i < kKeypad.size(); ++i) {
    if (kKeypad[i].first == code) return numLock ? kKeypadNumLockOn[i] : kKeypad[i].second;
  }
  return {};
}

std::optional<char> CharacterOfKey(std::string_view key) {
  const std::optional<char32_t> point = OnlyCodePoint(key);
  if (!point) return std::nullopt;
  const std::optional<std::uint8_t> code = pc::CodePage437Of(*point);
  if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
  return static_cast<char>(*code);
}

void PageKeys::AltChanged(bool wasHeld, std::vector<common::HostInput>& out) const {
  if (AltHeld() != wasHeld) out.push_back(common::HostInput::Alt(AltHeld()));
}

void PageKeys::Translate(const PageEvent& event, std::vector<common::HostInput>& out) {
  const bool wasHeld = AltHeld();
  switch (event.kind) {
    case PageEventKind::Blur:
      leftAlt_ = rightAlt_ = false;
      AltChanged(wasHeld, out);
      return;
    case PageEventKind::KeyUp:
      if (event.code == "AltLeft") leftAlt_ = false;
      if (event.code == "AltRight") rightAlt_ = false;
      AltChanged(wasHeld, out);
      return;
    case PageEventKind::KeyDown:
      break;
    default:
      return;
  }
  if (event.code == "AltLeft" || event.code == "AltRight") {
    (event.code == "AltLeft" ? leftAlt_ : rightAlt_) = true;
    AltChanged(wasHeld, out);
    return;
  }
  // A dead key (an accent waiting for its letter) types nothing by itself.
  if (event.key == "Dead") return;
  // A character typed in the page's layout: with neither Alt nor Ctrl, or
  // with both (AltGr, as European layouts type @ or {). The keypad stores
  // words of its own, whatever it types.
  const bool keypad = StartsWith(event.code, "Numpad");
  const bool altGraph = event.alt && event.ctrl;
  if (!keypad && (altGraph || (!event.alt && !event.ctrl)) && OnlyCodePoint(event.key)) {
    // A character that code page 437 lacks types nothing.
    if (const std::optional<char> character = CharacterOfKey(event.key)) {
      if (const auto word = pc::WordForCharacter(*character)) out.push_back(common::HostInput::Key(*word));
    }
    return;
  }
  const std::string_view name = KeyNameOfCode(event.code, event.numLock);
  if (name.empty()) return;
  const pc::KeyWords* key = pc::FindKey(name);
  if (key == nullptr) return;
  const pc::KeyModifier modifier = event.alt     ? pc::KeyModifier::Alt
                                   : event.ctrl  ? pc::KeyModifier::Ctrl
                                   : event.shift ? pc::KeyModifier::Shift
                                                 : pc::KeyModifier::None;
  // The BIOS stores nothing for some combinations (Alt+Tab, Ctrl+1).
  if (const std::uint16_t word = key->Word(modifier); word != 0) out.push_back(common::HostInput::Key(word));
}

}  // namespace kestran::web
