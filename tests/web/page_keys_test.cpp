// The page's keyboard events as BIOS words of a US keyboard: one table of
// events and the words (or Alt changes) the shell is given, the words as
// the PC keyboard table (pc/key_words, shared/ref/pc-keyboard-words.tsv) has them.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/web/page_keys.h"

namespace kestran::web {
namespace {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kNumLock = 8;

PageEvent KeyDown(const char* code, const char* key, int modifiers = 0) {
  PageEvent event;
  event.kind = PageEventKind::KeyDown;
  event.code = code;
  event.key = key;
  event.shift = (modifiers & kShift) != 0;
  event.ctrl = (modifiers & kCtrl) != 0;
  event.alt = (modifiers & kAlt) != 0;
  event.numLock = (modifiers & kNumLock) != 0;
  return event;
}

std::vector<std::uint16_t> Words(const PageEvent& event) {
  PageKeys keys;
  std::vector<common::HostInput> out;
  keys.Translate(event, out);
  std::vector<std::uint16_t> words;
  for (const common::HostInput& input : out) {
    EXPECT_EQ(input.kind, common::InputKind::Key);
    words.push_back(input.word);
  }
  return words;
}

TEST(PageKeys, GivesTheWordsOfAUsKeyboard) {
  struct Case {
    PageEvent event;
    std::vector<std::uint16_t> words;
  };
  const Case cases[] = {
      {KeyDown("KeyA", "a"), {0x1E61}},
      {KeyDown("KeyA", "A", kShift), {0x1E41}},
      {KeyDown("KeyA", "a", kCtrl), {0x1E01}},
      {KeyDown("KeyC", "c", kAlt), {0x2E00}},                   // the calendar
      {KeyDown("KeyC", "ç", kAlt), {0x2E00}},                   // Alt goes by the key's place, not the layout's character
      {KeyDown("KeyQ", "a"), {0x1E61}},                         // a typed character goes by the layout (AZERTY's A)
      {KeyDown("Digit2", "@", kShift), {0x0340}},
      {KeyDown("Digit2", "@", kCtrl | kAlt), {0x0340}},          // AltGr types its character
      {KeyDown("Space", " "), {0x3920}},
      {KeyDown("Enter", "Enter"), {0x1C0D}},
      {KeyDown("Escape", "Escape"), {0x011B}},
      {KeyDown("Tab", "Tab"), {0x0F09}},
      {KeyDown("Tab", "Tab", kShift), {0x0F00}},
      {KeyDown("Tab", "Tab", kAlt), {}},                        // the BIOS stores nothing
      {KeyDown("Backspace", "Backspace"), {0x0E08}},
      {KeyDown("ArrowUp", "ArrowUp"), {0x48E0}},
      {KeyDown("ArrowRight", "ArrowRight"), {0x4DE0}},
      {KeyDown("PageDown", "PageDown"), {0x51E0}},
      {KeyDown("Home", "Home"), {0x47E0}},
      {KeyDown("F1", "F1"), {0x3B00}},
      {KeyDown("F10", "F10", kShift), {0x5D00}},
      {KeyDown("F12", "F12"), {0x8600}},
      {KeyDown("Numpad8", "ArrowUp"), {0x4800}},                // the keypad's own words
      {KeyDown("Numpad8", "8", kNumLock), {0x4838}},
      {KeyDown("NumpadEnter", "Enter"), {0xE00D}},
      {KeyDown("Equal", "+", kShift), {0x0D2B}},
      {KeyDown("Slash", "/"), {0x352F}},
      {KeyDown("KeyE", "é"), {0x0082}},                          // é is 82h in code page 437, typed with no scan code
      {KeyDown("KeyE", "€"), {}},                                // code page 437 has no euro
      {KeyDown("ShiftLeft", "Shift", kShift), {}},
      {KeyDown("CapsLock", "CapsLock"), {}},
      {KeyDown("KeyA", "Dead"), {}},                             // a dead key types nothing yet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Words(c.event), c.words) << c.event.code << " " << c.event.key;
  }
}

TEST(PageKeys, HoldsAltFromEitherKeyUntilBothAreUpOrThePageLosesTheKeyboard) {
  PageKeys keys;
  std::vector<common::HostInput> out;
  auto event = [](PageEventKind kind, const char* code) {
    PageEvent e;
    e.kind = kind;
    e.code = code;
    return e;
  };
  keys.Translate(event(PageEventKind::KeyDown, "AltLeft"), out);
  keys.Translate(event(PageEventKind::KeyDown, "AltRight"), out);
  keys.Translate(event(PageEventKind::KeyUp, "AltLeft"), out);
  keys.Translate(event(PageEventKind::KeyUp, "AltRight"), out);
  keys.Translate(event(PageEventKind::KeyDown, "AltLeft"), out);
  keys.Translate(event(PageEventKind::Blur, ""), out);
  keys.Translate(event(PageEventKind::KeyUp, "AltLeft"), out);
  const std::vector<common::HostInput> expected = {common::HostInput::Alt(true), common::HostInput::Alt(false),
                                                common::HostInput::Alt(true), common::HostInput::Alt(false)};
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace kestran::web
