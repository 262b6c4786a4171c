// Host keys to BIOS key words: the word each key and combination stores, text
// input through code page 437, Alt's flag, and the gamepad.
#include "hosts/sdl/key_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "pc/keyboard_bios.h"

namespace kestran::sdl {
namespace {

// Feeds hand-made SDL events to a KeyTranslator and compares what it appends to the output list
// with the expected BIOS words, which hold the scan code in the high byte and the character in the
// low byte. A key and its text arrive as separate events, so much of the checking is that the pair
// yields its word once, not twice or never. The translator remembers things between events, such
// as held Alt keys and the stick's position, so each test makes its own and the order of events
// matters.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // The texts used here are far shorter than the array, so strncpy pads them with zeros and they
  // end properly.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// Presses a key the way SDL reports it: the key event, then the text the
// host's keyboard layout makes of it (if any), then the release.
std::vector<common::HostInput> Press(KeyTranslator& keys, SDL_Keycode key, Uint16 modifiers, const char* text) {
  // All three events write to the same list, so a word stored twice, or once more on release,
  // shows up in the comparison.
  std::vector<common::HostInput> out;
  keys.Translate(KeyEvent(SDL_KEYDOWN, key, modifiers), out);
  if (text != nullptr) keys.Translate(Text(text), out);
  keys.Translate(KeyEvent(SDL_KEYUP, key, modifiers), out);
  return out;
}

struct KeyCase {
  const char* what;
  SDL_Keycode key;
  Uint16 modifiers;
  const char* text;  // what text input delivers with it
  // Empty where the key stores nothing; more than one where a single text event carries several
  // characters.
  std::vector<std::uint16_t> words;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class KeyWordTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyWordTest, StoresTheBiosWord) {
  const KeyCase& c = GetParam();
  KeyTranslator keys;
  std::vector<std::uint16_t> words;
  for (const common::HostInput& input : Press(keys, c.key, c.modifiers, c.text)) {
    // The Alt cases set Alt only in the modifiers and never press the Alt key itself, so no Alt
    // input may appear among the results. A wrong kind ends the test here, before its word is
    // compared.
    ASSERT_EQ(input.kind, common::InputKind::Key) << c.what;
    words.push_back(input.word);
  }
  EXPECT_EQ(words, c.words) << c.what;
}

// In 0x1E61 the scan code is 1E and the character 61, "a"; Shift changes only the low byte, to
// 0x1E41. The scan code for text follows the character: "ab" typed with the A key gives 0x1E61 and
// then 0x3062, with B's own code. A character without a key there, such as the one stored as
// 0x0082, gets scan code 0. Tests are named by index because the descriptions hold spaces and
// punctuation, so a case added in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWordTest,
    ::testing::Values(
        KeyCase{"a letter through text input", SDLK_a, KMOD_NONE, "a", {0x1E61}},
        KeyCase{"a capital through text input", SDLK_a, KMOD_LSHIFT, "A", {0x1E41}},
        KeyCase{"Caps Lock is the layout's business", SDLK_a, KMOD_CAPS, "A", {0x1E41}},
        KeyCase{"a digit", SDLK_7, KMOD_NONE, "7", {0x0837}},
        KeyCase{"a shifted digit", SDLK_7, KMOD_LSHIFT, "&", {0x0826}},
        KeyCase{"the space bar", SDLK_SPACE, KMOD_NONE, " ", {0x3920}},
        KeyCase{"punctuation", SDLK_SLASH, KMOD_LSHIFT, "?", {0x353F}},
        KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, nullptr, {0x1C0D}},
        KeyCase{"Esc", SDLK_ESCAPE, KMOD_NONE, nullptr, {0x011B}},
        KeyCase{"Tab", SDLK_TAB, KMOD_NONE, nullptr, {0x0F09}},
        KeyCase{"Shift+Tab", SDLK_TAB, KMOD_RSHIFT, nullptr, {0x0F00}},
        KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, nullptr, {0x0E08}},
        KeyCase{"Up", SDLK_UP, KMOD_NONE, nullptr, {0x48E0}},
        KeyCase{"Home", SDLK_HOME, KMOD_NONE, nullptr, {0x47E0}},
        KeyCase{"End", SDLK_END, KMOD_NONE, nullptr, {0x4FE0}},
        KeyCase{"Page Up", SDLK_PAGEUP, KMOD_NONE, nullptr, {0x49E0}},
        KeyCase{"Page Down", SDLK_PAGEDOWN, KMOD_NONE, nullptr, {0x51E0}},
        KeyCase{"F1", SDLK_F1, KMOD_NONE, nullptr, {0x3B00}},
        KeyCase{"Shift+F1", SDLK_F1, KMOD_LSHIFT, nullptr, {0x5400}},
        KeyCase{"F12", SDLK_F12, KMOD_NONE, nullptr, {0x8600}},
        KeyCase{"Alt+C: character 0, the letter's scan code, no text", SDLK_c, KMOD_LALT, "c", {0x2E00}},
        KeyCase{"Alt+W with the right Alt key", SDLK_w, KMOD_RALT, "w", {0x1100}},
        KeyCase{"Alt+N", SDLK_n, KMOD_LALT, nullptr, {0x3100}},
        KeyCase{"Alt and Ctrl together count as Alt", SDLK_s, KMOD_LALT | KMOD_LCTRL, nullptr, {0x1F00}},
        KeyCase{"Ctrl+C", SDLK_c, KMOD_LCTRL, nullptr, {0x2E03}},
        KeyCase{"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, nullptr, {0x1C0A}},
        KeyCase{"Ctrl+1 stores nothing", SDLK_1, KMOD_LCTRL, "1", {}},
        KeyCase{"Alt+Tab stores nothing", SDLK_TAB, KMOD_LALT, nullptr, {}},
        KeyCase{"keypad 8 without Num Lock is Up", SDLK_KP_8, KMOD_NONE, nullptr, {0x4800}},
        KeyCase{"keypad 8 with Num Lock is the digit, typed once", SDLK_KP_8, KMOD_NUM, "8", {0x4838}},
        KeyCase{"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, nullptr, {0xE00D}},
        KeyCase{"keypad plus, typed once", SDLK_KP_PLUS, KMOD_NUM, "+", {0x4E2B}},
        KeyCase{"a character of code page 437 from another layout", 0xE9, KMOD_NONE, "\xC3\xA9", {0x0082}},
        KeyCase{"a character that code page 437 lacks", 0x20AC, KMOD_NONE, "\xE2\x82\xAC", {}},
        KeyCase{"an input method's text of two characters", SDLK_a, KMOD_NONE, "ab", {0x1E61, 0x3062}},
        KeyCase{"a modifier key alone stores nothing", SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {}},
        KeyCase{"Print Screen stores nothing", SDLK_PRINTSCREEN, KMOD_NONE, nullptr, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& caseInfo) { return "case" + std::to_string(caseInfo.index); });

TEST(KeyWordTest, ExtendedKeysReachTheShellWithCharacterZero) {
  // The grey cursor keys are stored with E0; the BIOS reports them with 0, so
  // the shell's KeyCode of Up is -72.
  KeyTranslator keys;
  const std::vector<common::HostInput> up = Press(keys, SDLK_UP, KMOD_NONE, nullptr);
  // Must stop the test on failure, since up[0] is read next.
  ASSERT_EQ(up.size(), 1u);
  // 0x48E0 becomes 0x4800: the scan code 0x48, which is 72, stays and only the low byte is
  // cleared.
  EXPECT_EQ(pc::StandardKeyWord(up[0].word), 0x4800);
}

TEST(KeyWordTest, HeldKeysRepeat) {
  KeyTranslator keys;
  std::vector<common::HostInput> out;
  // SDL reports a held key as further key-down events with repeat set and no release between them.
  // One press and two repeats must give three words.
  SDL_Event repeat = KeyEvent(SDL_KEYDOWN, SDLK_DOWN);
  repeat.key.repeat = 1;
  keys.Translate(KeyEvent(SDL_KEYDOWN, SDLK_DOWN), out);
  keys.Translate(repeat, out);
  keys.Translate(repeat, out);
  EXPECT_EQ(out.size(), 3u);
}

TEST(KeyWordTest, TextAfterAnAltLetterIsNotTypedLaterEither) {
  // Alt+C's text is dropped, but the next letter's text counts again.
  KeyTranslator keys;
  std::vector<common::HostInput> out;
  keys.Translate(KeyEvent(SDL_KEYDOWN, SDLK_c, KMOD_LALT), out);
  keys.Translate(Text("c"), out);
  // There is no release of C before this, so the dropping of text has to end with the next key
  // press at the latest. The "d" then gives 0x2064, scan code 20 and character 64.
  keys.Translate(KeyEvent(SDL_KEYDOWN, SDLK_d, KMOD_NONE), out);
  keys.Translate(Text("d"), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].word, 0x2E00);
  EXPECT_EQ(out[1].word, 0x2064);
}

TEST(KeyWordTest, TheRightAltIsAltGrWhereTheLayoutMakesAnotherCharacter) {
  struct Case {
    SDL_Keycode key;
    const char* text;
    std::vector<std::uint16_t> words;
  };
  // The key press alone can't tell Alt from AltGr; the text that follows does. The same letter as
  // the key, or no text, means Alt. Another character means AltGr, and the word is that
  // character's: "@" gives 0x0340, with the scan code of the 2 key and not of Q. For the euro sign
  // nothing at all is stored, and it must not fall back to Alt+E.
  const Case cases[] = {
      {SDLK_c, "c", {0x2E00}},      // a US layout: the right Alt is Alt
      {SDLK_c, nullptr, {0x2E00}},  // no text at all
      {SDLK_q, "@", {0x0340}},      // a German layout: AltGr+Q types @
      {SDLK_e, "\xE2\x82\xAC", {}}, // AltGr+E types a euro sign, which code page 437 lacks
  };
  for (const Case& c : cases) {
    KeyTranslator keys;
    std::vector<common::HostInput> out;
    keys.Translate(KeyEvent(SDL_KEYDOWN, SDLK_RALT, KMOD_RALT), out);
    // Pressing Alt itself reports an Alt input, which is not a key word and would spoil the
    // comparison.
    out.clear();
    keys.Translate(KeyEvent(SDL_KEYDOWN, c.key, KMOD_RALT), out);
    if (c.text != nullptr) keys.Translate(Text(c.text), out);
    // Without a text event, the release is the last chance to store the Alt word, so the words are
    // collected only after it.
    keys.Translate(KeyEvent(SDL_KEYUP, c.key, KMOD_RALT), out);
    std::vector<std::uint16_t> words;
    for (const common::HostInput& input : out) words.push_back(input.word);
    EXPECT_EQ(words, c.words) << (c.text != nullptr ? c.text : "(no text)");
  }
}

TEST(AltFlagTest, FollowsEitherAltKey) {
  KeyTranslator keys;
  std::vector<common::HostInput> out;
  keys.Translate(KeyEvent(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT), out);
  keys.Translate(KeyEvent(SDL_KEYDOWN, SDLK_RALT, KMOD_LALT | KMOD_RALT), out);
  // The left key goes up while the right is still down, so the flag must stay. A single on/off
  // state cleared by either release would fail here.
  keys.Translate(KeyEvent(SDL_KEYUP, SDLK_LALT, KMOD_RALT), out);
  EXPECT_TRUE(keys.AltHeld());
  keys.Translate(KeyEvent(SDL_KEYUP, SDLK_RALT), out);
  // Held from the first press until both keys are up; nothing in between.
  EXPECT_EQ(out, (std::vector<common::HostInput>{common::HostInput::Alt(true), common::HostInput::Alt(false)}));
}

TEST(AltFlagTest, IsLetGoWhenTheWindowLosesTheKeyboard) {
  KeyTranslator keys;
  std::vector<common::HostInput> out;
  keys.Translate(KeyEvent(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT), out);
  keys.ReleaseAll(out);
  // The second call finds nothing held and must add nothing, so Alt(false) appears once.
  keys.ReleaseAll(out);
  EXPECT_EQ(out, (std::vector<common::HostInput>{common::HostInput::Alt(true), common::HostInput::Alt(false)}));
  EXPECT_FALSE(keys.AltHeld());
}

SDL_Event PadButton(Uint8 button) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERBUTTONDOWN;
  event.cbutton.button = button;
  return event;
}

SDL_Event Stick(Uint8 axis, Sint16 value) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.axis = axis;
  event.caxis.value = value;
  return event;
}

// Takes only the words and ignores the kind of each input, so tests that use it don't check the
// kind.
std::vector<std::uint16_t> Words(const std::vector<common::HostInput>& inputs) {
  std::vector<std::uint16_t> words;
  for (const common::HostInput& input : inputs) words.push_back(input.word);
  return words;
}

TEST(GamepadTest, ButtonsAreKeys) {
  KeyTranslator keys;
  std::vector<common::HostInput> out;
  for (Uint8 button : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                       SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A,
                       SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                       SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_Y}) {
    keys.Translate(PadButton(button), out);
  }
  // Ten buttons give nine words, because Y, the last one pressed, stores nothing. The others send
  // the same words as the keyboard's keys: A is Enter (0x1C0D), B is Esc (0x011B), Start is F1
  // (0x3B00) and the shoulder buttons are Page Up and Page Down.
  EXPECT_EQ(Words(out), (std::vector<std::uint16_t>{0x48E0, 0x50E0, 0x4BE0, 0x4DE0, 0x1C0D, 0x011B, 0x3B00, 0x49E0,
                                                     0x51E0}));
}

TEST(GamepadTest, TheStickSendsOneArrowPerPush) {
  KeyTranslator keys;
  std::vector<common::HostInput> out;
  // Pushed right, wobbling near the edge, back to the middle, pushed again.
  constexpr Sint16 kValues[] = {0, 20000, 30000, 15000, 20000, 1000, 25000};
  // The first push gives one Right (0x4DE0) however far it goes. The drop to 15000 does not count
  // as letting go, so the following 20000 sends nothing; with a single limit between the two it
  // would send another. Only 1000 ends the push, and 25000 then sends the second Right.
  for (Sint16 value : kValues) {
    keys.Translate(Stick(SDL_CONTROLLER_AXIS_LEFTX, value), out);
  }
  // The X axis is still pushed at 25000, so this also shows that each axis keeps its own state. Up
  // is the negative direction in SDL, and -32768 is the edge case: its positive counterpart does
  // not fit in Sint16.
  keys.Translate(Stick(SDL_CONTROLLER_AXIS_LEFTY, -32768), out);
  EXPECT_EQ(Words(out), (std::vector<std::uint16_t>{0x4DE0, 0x4DE0, 0x48E0}));
}

}  // namespace
}  // namespace kestran::sdl
