/*
 * Turns SDL keyboard, text and gamepad events into HostInput entries appended to a caller's list.
 * A key press goes through WordForKeyPress, which either finds a key word by the key's name or
 * leaves the key to the SDL_TEXTINPUT event that follows, whose characters WordsForText converts.
 * KeyTranslator keeps the state between events: which Alt keys are down, where the stick stands,
 * whether the text of the current press is already accounted for, and a right-Alt key still
 * waiting for its text. Events must therefore reach Translate in the order SDL delivered them.
 */
#include "hosts/sdl/key_input.h"

#include <cctype>

#include "pc/code_page_437.h"
#include "pc/key_words.h"

namespace kestran::sdl {

namespace {
// A stick counts as pushed beyond this deflection and as back once it is
// within the smaller one, so that a stick held near the edge sends one key.
constexpr int kStickPushed = 16384;
constexpr int kStickReleased = 8192;

// Looks the name up in the PC key table. An unknown name and a combination whose word is 0 both
// give nullopt, so callers never push a zero word.
std::optional<std::uint16_t> NamedWord(std::string_view name, pc::KeyModifier modifier) {
  const pc::KeyWords* key = pc::FindKey(name);
  if (key == nullptr) return std::nullopt;
  const std::uint16_t word = key->Word(modifier);
  if (word == 0) return std::nullopt;
  return word;
}

bool TypesText(SDL_Keycode key) {
  // Keys of the layout's characters have their character as key code; the
  // others carry the scancode flag.
  return key >= 0x20 && key != SDLK_DELETE && (key & SDLK_SCANCODE_MASK) == 0;
}

// UTF-8 to code points; a broken sequence gives U+FFFD.
std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> points;
  // NextCharacter moves this position on; the loop ends only because it does so for a broken
  // sequence too.
  std::size_t at = 0;
  while (at < utf8.size()) points.push_back(pc::NextCharacter(utf8, at).value_or(U'\uFFFD'));
  return points;
}
}  // namespace

// The names are the lookup keys for pc::FindKey, so their spelling has to match that table
// exactly. All of them are string literals, so the returned view stays valid. An empty view means
// the key has no name here.
std::string_view KeyNameOf(SDL_Keycode key, bool numLock) {
  if (key >= SDLK_a && key <= SDLK_z) {
    static constexpr std::string_view kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                                    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // SDL's letter codes are consecutive ASCII, so the offset is the index: SDLK_c - SDLK_a is 2,
    // which gives "C".
    return kLetters[key - SDLK_a];
  }
  if (key >= SDLK_0 && key <= SDLK_9) {
    static constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    return kDigits[key - SDLK_0];
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    static constexpr std::string_view kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                         "F7", "F8", "F9", "F10", "F11", "F12"};
    return kFunctionKeys[key - SDLK_F1];
  }
  switch (key) {
    case SDLK_RETURN: return "Enter";
    case SDLK_ESCAPE: return "Esc";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_SPACE: return "Space";
    case SDLK_MINUS: return "Minus";
    case SDLK_EQUALS: return "Equals";
    case SDLK_LEFTBRACKET: return "LBracket";
    case SDLK_RIGHTBRACKET: return "RBracket";
    case SDLK_SEMICOLON: return "Semicolon";
    case SDLK_QUOTE: return "Apostrophe";
    case SDLK_BACKQUOTE: return "Backquote";
    case SDLK_BACKSLASH: return "Backslash";
    case SDLK_COMMA: return "Comma";
    case SDLK_PERIOD: return "Period";
    case SDLK_SLASH: return "Slash";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PgUp";
    case SDLK_PAGEDOWN: return "PgDn";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_INSERT: return "Ins";
    case SDLK_DELETE: return "Del";
    case SDLK_KP_ENTER: return "KP_Enter";
    case SDLK_KP_DIVIDE: return "KP_Slash";
    case SDLK_KP_MULTIPLY: return "KP_Star";
    case SDLK_KP_MINUS: return "KP_Minus";
    case SDLK_KP_PLUS: return "KP_Plus";
    default: break;
  }
  // The keypad's digit keys: cursor keys, or digits while Num Lock is on.
  switch (key) {
    case SDLK_KP_0: return numLock ? "KP_Ins(0)_NumLockOn" : "KP_Ins(0)";
    case SDLK_KP_1: return numLock ? "KP_End(1)_NumLockOn" : "KP_End(1)";
    case SDLK_KP_2: return numLock ? "KP_Down(2)_NumLockOn" : "KP_Down(2)";
    case SDLK_KP_3: return numLock ? "KP_PgDn(3)_NumLockOn" : "KP_PgDn(3)";
    case SDLK_KP_4: return numLock ? "KP_Left(4)_NumLockOn" : "KP_Left(4)";
    case SDLK_KP_5: return numLock ? "KP_5_NumLockOn" : "KP_5";
    case SDLK_KP_6: return numLock ? "KP_Right(6)_NumLockOn" : "KP_Right(6)";
    case SDLK_KP_7: return numLock ? "KP_Home(7)_NumLockOn" : "KP_Home(7)";
    case SDLK_KP_8: return numLock ? "KP_Up(8)_NumLockOn" : "KP_Up(8)";
    case SDLK_KP_9: return numLock ? "KP_PgUp(9)_NumLockOn" : "KP_PgUp(9)";
    case SDLK_KP_PERIOD: return numLock ? "KP_Del(.)_NumLockOn" : "KP_Del(.)";
    default: return {};
  }
}

// A nullopt result has two meanings, told apart by handled: false leaves the key to any text that
// follows, true means the press is dealt with although it yields no word, and its text must be
// ignored.
std::optional<std::uint16_t> WordForKeyPress(SDL_Keycode key, std::uint16_t modifiers, bool& handled) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  handled = false;
  // With neither Alt nor Ctrl, a key that types a character types it through
  // text input, in the keyboard layout and Caps Lock state of the host.
  if (!alt && !ctrl && TypesText(key)) return std::nullopt;
  const std::string_view name = KeyNameOf(key, numLock);
  if (name.empty()) {
    // A character key of another layout with Alt or Ctrl: the PC keyboard
    // has no such combination, and nothing is stored.
    handled = TypesText(key);
    return std::nullopt;
  }
  handled = true;
  // One modifier wins when several are held, Alt before Ctrl before Shift: Ctrl+Alt+F1 is looked
  // up as Alt+F1.
  const pc::KeyModifier modifier = alt    ? pc::KeyModifier::Alt
                                   : ctrl ? pc::KeyModifier::Ctrl
                                   : shift ? pc::KeyModifier::Shift
                                           : pc::KeyModifier::None;
  return NamedWord(name, modifier);
}

std::vector<std::uint16_t> WordsForText(std::string_view utf8) {
  std::vector<std::uint16_t> words;
  for (char32_t point : CodePoints(utf8)) {
    const auto code = pc::CodePage437Of(point);
    // Characters without a code page 437 equivalent and control codes are dropped silently, so the
    // result can be shorter than the text, or empty.
    if (!code || *code < 0x20) continue;
    if (const auto word = pc::WordForCharacter(static_cast<char>(*code))) words.push_back(*word);
  }
  return words;
}

// The caller has to read AltHeld() before it touches the flags and pass that in; an entry is
// pushed only if the state really differs, so a repeated Alt press adds nothing.
void KeyTranslator::AltChanged(bool wasHeld, std::vector<common::HostInput>& out) const {
  if (AltHeld() != wasHeld) out.push_back(common::HostInput::Alt(AltHeld()));
}

void KeyTranslator::ReleaseAll(std::vector<common::HostInput>& out) {
  const bool wasHeld = AltHeld();
  leftAlt_ = rightAlt_ = false;
  AltChanged(wasHeld, out);
}

void KeyTranslator::Axis(int axis, int value, std::vector<common::HostInput>& out) {
  int& state = axis == SDL_CONTROLLER_AXIS_LEFTX ? stickX_ : stickY_;
  // Starting from the old state makes deflections between the two thresholds change nothing.
  // Moving right, 20000 sends "Right", easing to 10000 keeps the state at 1, 8000 resets it to 0,
  // and only then does another 20000 send a second "Right".
  int now = state;
  if (value >= kStickPushed) {
    now = 1;
  } else if (value <= -kStickPushed) {
    now = -1;
  } else if (value > -kStickReleased && value < kStickReleased) {
    now = 0;
  }
  if (now == state) return;
  state = now;
  if (now == 0) return;
  // SDL's vertical axis grows downwards, so a positive value is "Down".
  const std::string_view name = axis == SDL_CONTROLLER_AXIS_LEFTX ? (now > 0 ? "Right" : "Left")
                                                                  : (now > 0 ? "Down" : "Up");
  if (const auto word = NamedWord(name, pc::KeyModifier::None)) out.push_back(common::HostInput::Key(*word));
}

void KeyTranslator::Translate(const SDL_Event& event, std::vector<common::HostInput>& out) {
  // A right-Alt key is pending from an earlier press; this event settles it before anything else
  // is translated, which keeps the output in typing order.
  if (altGraphKey_ != 0) {
    // A character key with the right Alt alone: Alt+key, unless the layout
    // made another character of it (AltGr, as on European keyboards).
    if (event.type == SDL_TEXTINPUT) {
      // With Q pending, text "q" or "Q" matches and sends the Alt+Q word, while "@" differs and is
      // sent as a character. Text that converts to no words counts as different, so nothing is
      // sent, not even the Alt word.
      const std::vector<std::uint16_t> words = WordsForText(event.text.text);
      const bool sameCharacter =
          words.size() == 1 && altGraphKey_ < 0x80 &&
          std::tolower(words[0] & 0xFF) == std::tolower(static_cast<int>(altGraphKey_));
      if (sameCharacter) {
        if (altGraphWord_) out.push_back(common::HostInput::Key(*altGraphWord_));
      } else {
        for (std::uint16_t word : words) out.push_back(common::HostInput::Key(word));
      }
      altGraphKey_ = 0;
      textTaken_ = true;
      return;
    }
    // No text came, so the press was a plain Alt combination. The current event is still
    // translated below.
    if (altGraphWord_) out.push_back(common::HostInput::Key(*altGraphWord_));
    altGraphKey_ = 0;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode key = event.key.keysym.sym;
      const bool down = event.type == SDL_KEYDOWN;
      if (key == SDLK_LALT || key == SDLK_RALT) {
        const bool wasHeld = AltHeld();
        (key == SDLK_LALT ? leftAlt_ : rightAlt_) = down;
        AltChanged(wasHeld, out);
        return;
      }
      if (!down) {
        // A key's text comes between its press and its release.
        textTaken_ = false;
        return;
      }
      bool handled = false;
      const Uint16 modifiers = event.key.keysym.mod;
      // Repeated SDL_KEYDOWN events are not filtered, so a held key yields a word for each repeat.
      const auto word = WordForKeyPress(key, modifiers, handled);
      if ((modifiers & KMOD_RALT) != 0 && (modifiers & (KMOD_LALT | KMOD_CTRL)) == 0 && TypesText(key)) {
        // Decided by the text that follows (or does not).
        altGraphKey_ = key;
        altGraphWord_ = word;
        textTaken_ = false;
        return;
      }
      // Keypad 5 with Num Lock on pushes its word here and is also followed by the text "5"; the
      // flag makes that text be skipped, or the digit would arrive twice.
      textTaken_ = handled;
      if (word) out.push_back(common::HostInput::Key(*word));
      return;
    }
    case SDL_TEXTINPUT: {
      if (textTaken_) return;
      // One text event may carry several characters, each becoming its own key entry.
      for (std::uint16_t word : WordsForText(event.text.text)) out.push_back(common::HostInput::Key(word));
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      // Gamepad buttons borrow the names of keyboard keys and are sent as unmodified presses;
      // buttons not listed send nothing.
      std::string_view name;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: name = "Up"; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: name = "Down"; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: name = "Left"; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: name = "Right"; break;
        case SDL_CONTROLLER_BUTTON_A: name = "Enter"; break;
        case SDL_CONTROLLER_BUTTON_B: name = "Esc"; break;
        case SDL_CONTROLLER_BUTTON_START: name = "F1"; break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: name = "PgUp"; break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: name = "PgDn"; break;
        default: return;
      }
      if (const auto word = NamedWord(name, pc::KeyModifier::None)) out.push_back(common::HostInput::Key(*word));
      return;
    }
    case SDL_CONTROLLERAXISMOTION:
      // Axis treats whatever is not the horizontal axis as the vertical one, so other axes, such
      // as triggers, must be kept out here.
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        Axis(event.caxis.axis, event.caxis.value, out);
      }
      return;
    default:
      return;
  }
}

}  // namespace kestran::sdl
