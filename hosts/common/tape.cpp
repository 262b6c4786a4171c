/*
 * Turns the text of a tape into a list of steps, or into the first error met. ParseTape cuts the
 * text into lines and hands each to ParseLine, which appends the line's steps and answers with a
 * message that is empty when the line is good. A line can give several steps or none, so ParseTape
 * afterwards stamps the line number on whatever was added. Durations go through ParseDuration,
 * which callers elsewhere can use too.
 */
#include "hosts/common/tape.h"

#include <charconv>
#include <cmath>

#include "pc/addresses.h"
#include "pc/key_words.h"

namespace kestran::common {

namespace {

// The carriage return goes too, so a tape with CRLF line ends parses like one with plain line
// feeds.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The words are views into the caller's text and live no longer than it does; ParseLine copies
// what a step keeps.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!(text = Trim(text)).empty()) {
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

// The whole word must be a number in the range of int: -3 passes, while 12x, +5 and an empty word
// give nothing.
std::optional<int> Number(std::string_view word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<int> Button(std::string_view word) {
  if (word == "left") return 0;
  if (word == "right") return 1;
  if (word == "middle") return 2;
  return std::nullopt;
}

std::optional<TapeStep> Position(std::string_view xWord, std::string_view yWord) {
  const auto x = Number(xWord);
  const auto y = Number(yWord);
  if (!x || !y) return std::nullopt;
  TapeStep step;
  step.kind = StepKind::Move;
  step.x = *x;
  step.y = *y;
  return step;
}

// Appends the steps of one line; returns an error message or an empty string.
std::string ParseLine(std::string_view line, std::vector<TapeStep>& steps) {
  // '#' starts a comment, except in the text of a type step, which is typed as it stands.
  std::string_view content = Trim(line);
  // A bare `type` has lost its trailing blank to Trim and does not match here; it gets its error
  // further down.
  if (!(content.substr(0, 5) == "type " || content.substr(0, 5) == "type\t")) {
    content = content.substr(0, content.find('#'));
  }
  content = Trim(content);
  if (content.empty()) return {};
  const std::vector<std::string_view> words = Words(content);
  const std::string_view verb = words[0];
  TapeStep step;

  if (verb == "type") {
    // Cut from the content and not from the words, so that blanks inside the text are kept as they
    // stand.
    std::string_view text = Trim(content.substr(4));
    if (text.empty()) return "type needs text";
    for (char c : text) {
      const auto word = pc::WordForCharacter(c);
      // Steps already appended for earlier characters stay in the list; ParseTape drops the whole
      // tape on an error.
      if (!word) return std::string("cannot type the character '") + c + "'";
      step.kind = StepKind::Key;
      step.keyWord = *word;
      steps.push_back(step);
    }
    return {};
  }
  if (verb == "key") {
    if (words.size() != 2) return "key needs one key name (Enter, Esc, F1, Alt+C, a, ...)";
    const auto word = pc::WordForKeyName(words[1]);
    if (!word) return "unknown key '" + std::string(words[1]) + "'";
    step.kind = StepKind::Key;
    step.keyWord = *word;
    steps.push_back(step);
    return {};
  }
  if (verb == "move") {
    if (words.size() != 3) return "move needs X Y";
    auto move = Position(words[1], words[2]);
    if (!move) return "move needs whole numbers X Y";
    steps.push_back(*move);
    return {};
  }
  if (verb == "press" || verb == "release" || verb == "click") {
    const bool needsPosition = verb == "click";
    if (words.size() < 2) return std::string(verb) + " needs a button: left, right or middle";
    const auto button = Button(words[1]);
    if (!button) return "unknown button '" + std::string(words[1]) + "' (left, right or middle)";
    const bool hasPosition = words.size() == 4;
    // Leaves two or four words as the lengths that pass: `press left` and `press left 10 20` are
    // good, `press left 10` is not, and `click left` fails for want of a position.
    if ((verb == "release" && words.size() != 2) || (needsPosition && !hasPosition) ||
        (!hasPosition && words.size() != 2)) {
      return verb == "release" ? "release takes only a button" : std::string(verb) + " takes B X Y";
    }
    if (hasPosition) {
      auto move = Position(words[2], words[3]);
      if (!move) return std::string(verb) + " needs whole numbers X Y";
      // The position becomes a Move step of its own ahead of the button, so `click left 10 20`
      // gives Move, Press, Release.
      steps.push_back(*move);
    }
    step.button = *button;
    step.kind = verb == "release" ? StepKind::Release : StepKind::Press;
    steps.push_back(step);
    if (verb == "click") {
      step.kind = StepKind::Release;
      steps.push_back(step);
    }
    return {};
  }
  if (verb == "hold" || verb == "let") {
    if (words.size() != 2 || words[1] != "alt") return std::string(verb) + " takes only: alt";
    step.kind = verb == "hold" ? StepKind::HoldAlt : StepKind::LetAlt;
    steps.push_back(step);
    return {};
  }
  if (verb == "wait") {
    if (words.size() != 2) return "wait needs a duration: 300s, 500ms or 18t";
    const auto ticks = ParseDuration(words[1]);
    if (!ticks) return "bad duration '" + std::string(words[1]) + "' (300s, 500ms or 18t)";
    // 86400s comes to exactly 1573040 ticks and still passes; 86401s comes to 1573058 and fails.
    if (*ticks > kLongestWaitTicks) {
      return "wait " + std::string(words[1]) + " is longer than a day (86400s, " + std::to_string(kLongestWaitTicks) +
             "t): write a longer time as several waits";
    }
    step.kind = StepKind::Wait;
    step.ticks = *ticks;
    steps.push_back(step);
    return {};
  }
  if (verb == "shot") {
    if (words.size() != 2) return "shot needs one NAME";
    for (char c : words[1]) {
      const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
      // The two directory names need a check of their own, since '.' is an allowed character.
      if (!safe || words[1] == "." || words[1] == "..") return "a shot NAME holds only letters, digits, '-', '_' and '.'";
    }
    step.kind = StepKind::Shot;
    step.name = std::string(words[1]);
    steps.push_back(step);
    return {};
  }
  return "unknown step '" + std::string(verb) + "'";
}

}  // namespace

// Splits the word into a number and a unit, scales to ticks and rounds down: 500ms is 500 *
// 1573040 / 86400000 = 9.1, so 9 ticks. The unit is required, and a sign is refused because it is
// no digit.
std::optional<std::uint32_t> ParseDuration(std::string_view word) {
  std::string_view unit;
  std::size_t digits = 0;
  while (digits < word.size() && ((word[digits] >= '0' && word[digits] <= '9') || word[digits] == '.')) ++digits;
  unit = word.substr(digits);
  const std::string number(word.substr(0, digits));
  if (number.empty()) return std::nullopt;
  double value = 0;
  try {
    std::size_t used = 0;
    value = std::stod(number, &used);
    // stod stops at a second point: of 1.2.3 it uses 3 characters out of 5, so the word is
    // refused. A lone point makes it throw.
    if (used != number.size()) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  // The ticks that the timer gives within the duration: one that would come
  // after its end does not count (300s is 5461 ticks, the 5462nd comes at
  // 300.003 s). Multiplying before dividing keeps whole-day spans exact.
  constexpr double kTicksPerDay = static_cast<double>(pc::kTicksPerDay);
  double ticks = 0;
  if (unit == "t") {
    ticks = value;
  } else if (unit == "s") {
    ticks = value * kTicksPerDay / 86400.0;
  } else if (unit == "ms") {
    ticks = value * kTicksPerDay / 86400000.0;
  } else {
    return std::nullopt;
  }
  // The upper bound keeps the value within 32 bits for the cast below.
  if (ticks < 0 || ticks > 1e9) return std::nullopt;
  // The small addition lifts a product that rounding left just under a whole number, which floor
  // would otherwise take one tick down.
  return static_cast<std::uint32_t>(std::floor(ticks + 1e-9));
}

std::optional<Tape> ParseTape(std::string_view text, TapeError& error) {
  Tape tape;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    // On a last line without a line feed, `end` is npos and substr takes all that is left.
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t before = tape.steps.size();
    if (line.size() > kLongestTapeLine) {
      error = {lineNumber, "longer than " + std::to_string(kLongestTapeLine) + " characters"};
      return std::nullopt;
    }
    const std::string message = ParseLine(line, tape.steps);
    if (!message.empty()) {
      error = {lineNumber, message};
      return std::nullopt;
    }
    // The steps from `before` on came from this line; all three of a click get the same number.
    for (std::size_t i = before; i < tape.steps.size(); ++i) tape.steps[i].line = lineNumber;
  }
  return tape;
}

}  // namespace kestran::common
