/*
 * Writes input as tape lines, holding back what may still grow. The caller sets the elapsed ticks
 * before an input; the input's method first writes them as a wait, then its own step. Typed
 * characters gather in text_ until a tick or another kind of step comes between them, and password
 * keys leave only their time. Held text and a left-out password are never pending together, since
 * each path writes the other out first.
 */
#include "hosts/common/tape_recorder.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "hosts/common/tape.h"
#include "pc/key_words.h"

namespace kestran::common {

namespace {
constexpr const char* kButtonNames[] = {"left", "right", "middle"};

// A character that a `type` step can carry: no blank (type trims its text)
// and no control code.
bool Typeable(std::uint8_t character) { return character > 0x20 && character != 0x7F; }
}  // namespace

std::optional<std::string> TapeLineForKey(std::uint16_t word) {
  const auto character = static_cast<std::uint8_t>(word & 0xFF);
  // Different key words can carry the same character, so the character must lead back to this very
  // word; otherwise the key is looked up by name below.
  if (Typeable(character) && pc::WordForCharacter(static_cast<char>(character)) == word) {
    return "type " + std::string(1, static_cast<char>(character));
  }
  static constexpr std::array<std::pair<pc::KeyModifier, const char*>, 4> kModifiers = {{
      {pc::KeyModifier::None, ""},
      {pc::KeyModifier::Shift, "Shift+"},
      {pc::KeyModifier::Ctrl, "Ctrl+"},
      {pc::KeyModifier::Alt, "Alt+"},
  }};
  // No modifier is tried first, so a word that a key gives both with and without one gets the
  // plain name.
  for (const auto& [modifier, prefix] : kModifiers) {
    for (const pc::KeyWords& key : pc::AllKeyWords()) {
      if (key.Word(modifier) != word) continue;
      const std::string name = std::string(prefix) + std::string(key.name);
      // Single letters name the character they type, not their key.
      if (pc::WordForKeyName(name) == word) return "key " + name;
    }
  }
  return std::nullopt;
}

void TapeRecorder::Header(const std::string& commandTail, const std::string& clock) {
  // The DOS-access password follows the first "/" of the command tail.
  const std::size_t slash = commandTail.find('/');
  // Without a slash this takes the whole tail.
  std::string menu = commandTail.substr(0, slash);
  while (!menu.empty() && menu.back() == ' ') menu.pop_back();
  out_ << "# A session in the Kestran window, recorded with --record.\n"
       << "# Play it back with the same menu, drives and options:\n"
       << "#   kestran --headless --tape THIS-FILE --clock '" << clock << "' " << menu << "\n";
  if (slash != std::string::npos) {
    out_ << "# The run had a DOS-access password, which is not recorded: give it again\n"
         << "# (--password-file FILE, KESTRAN_PASSWORD, or /PASSWORD after the menu).\n";
  }
  out_ << "# Keys typed at a password prompt are not recorded either; a comment stands\n"
       << "# in their place, where they must be added by hand for the replay to go on.\n"
       << "# Add a `shot NAME` line where a picture is wanted.\n";
  out_.flush();
}

// Flushed line by line, so finished steps do not wait in the stream's buffer; text still gathering
// in text_ is not out yet.
void TapeRecorder::Line(const std::string& text) {
  out_ << text << "\n";
  out_.flush();
}

void TapeRecorder::FlushText() {
  if (text_.empty()) return;
  Line("type " + text_);
  text_.clear();
}

void TapeRecorder::FlushLeftOut() {
  if (!leftOut_) return;
  leftOut_ = false;
  Waits(leftOutTicks_);
  leftOutTicks_ = 0;
  Line("# a password was typed here and left out of the recording; to replay past this prompt,");
  Line("# add its keys by hand: type PASSWORD, then key Enter");
}

// 2000000 ticks become `wait 1573040t` and `wait 426960t`, as ParseTape refuses a longer single
// wait.
void TapeRecorder::Waits(std::uint32_t ticks) {
  while (ticks > 0) {
    const std::uint32_t step = std::min(ticks, common::kLongestWaitTicks);
    Line("wait " + std::to_string(step) + "t");
    ticks -= step;
  }
}

void TapeRecorder::FlushTicks() {
  // The left-out password came before the ticks now in ticks_, so its wait and comment go first.
  FlushLeftOut();
  // With no tick passed the text stays open: a and b at once, then c after 3 ticks, give `type
  // ab`, `wait 3t`, `type c`.
  if (ticks_ == 0) return;
  FlushText();
  Waits(ticks_);
  ticks_ = 0;
}

void TapeRecorder::PasswordKey() {
  // Text typed before the prompt opened stays in front of it; the time at the
  // prompt is kept as one wait, so that the clock of the replay is kept too.
  FlushText();
  leftOut_ = true;
  // Elapsed sets ticks_ anew for each key, so the sum is kept here: keys after 5, 3 and 4 ticks
  // leave one wait of 12.
  leftOutTicks_ += ticks_;
  ticks_ = 0;
}

void TapeRecorder::Key(std::uint16_t word) {
  FlushTicks();
  const auto line = TapeLineForKey(word);
  if (!line) {
    FlushText();
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", word);
    // Only a comment stands for this key, so a replay does not give it, though the wait before it
    // is kept.
    Line(std::string("# a key the tape cannot name (key word ") + hex + ")");
    return;
  }
  if (line->rfind("type ", 0) == 0) {
    text_ += line->substr(5);
    return;
  }
  FlushText();
  Line(*line);
}

void TapeRecorder::Move(int x, int y) {
  FlushTicks();
  FlushText();
  Line("move " + std::to_string(x) + " " + std::to_string(y));
}

void TapeRecorder::Button(int button, bool down) {
  if (button < 0 || button > 2) return;
  FlushTicks();
  FlushText();
  Line(std::string(down ? "press " : "release ") + kButtonNames[button]);
}

void TapeRecorder::Alt(bool held) {
  FlushTicks();
  FlushText();
  Line(held ? "hold alt" : "let alt");
}

void TapeRecorder::Finish(std::uint32_t ticks) {
  FlushText();
  FlushLeftOut();
  // Set only after the flushes above, so that these ticks land behind the last step; with 0 ticks
  // FlushTicks would not write the text.
  ticks_ = ticks;
  FlushTicks();
}

}  // namespace kestran::common
