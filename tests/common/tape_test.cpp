/*
 * Runs short tape scripts through ParseTape and single words through ParseDuration, and compares
 * the steps, tick counts and error reports that come back. ParseTape answers with an optional tape
 * and fills in the line and message of the TapeError passed to it when a line is bad. Tests of
 * good tapes go through Steps, which turns a refusal into a test failure, and tests of typed text
 * go on through KeyWords to compare plain key words. Tests of bad tapes call the parser directly,
 * since there a refusal is the expected result.
 */
#include "hosts/common/tape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestran::testing {
namespace {

using common::StepKind;
using common::TapeStep;

// A refused tape fails the test with the parser's own line and message, then yields an empty list.
// EXPECT does not stop the caller, so a test that indexes the result must assert its size first.
std::vector<TapeStep> Steps(std::string_view text) {
  common::TapeError error;
  const auto tape = common::ParseTape(text, error);
  EXPECT_TRUE(tape.has_value()) << "line " << error.line << ": " << error.message;
  return tape ? tape->steps : std::vector<TapeStep>{};
}

// A step of another kind fails the test, but its word is still collected, so the list keeps one
// entry per step and the comparison after it shows where the odd one stood.
std::vector<std::uint16_t> KeyWords(const std::vector<TapeStep>& steps) {
  std::vector<std::uint16_t> words;
  for (const TapeStep& step : steps) {
    EXPECT_EQ(step.kind, StepKind::Key);
    words.push_back(step.keyWord);
  }
  return words;
}

TEST(Tape, EveryKindOfStep) {
  const auto steps = Steps(
      "key Alt+C\n"
      "move 10 20\n"
      "press right\n"
      "press middle 30 40\n"
      "release right\n"
      "hold alt\n"
      "let alt\n"
      "wait 18t\n"
      "shot desk-top_1.0\n");
  // Nine lines give ten steps, because the press with a place becomes two. The assertion must stop
  // the test here, or the indexing below would run past a shorter list.
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_EQ(steps[0].kind, StepKind::Key);
  // A key word has the scan code in its high byte and the character in its low byte. Alt+C has C's
  // scan code 0x2E and no character, hence 0.
  EXPECT_EQ(steps[0].keyWord, 0x2E00);
  EXPECT_EQ(steps[1].kind, StepKind::Move);
  EXPECT_EQ(steps[1].x, 10);
  EXPECT_EQ(steps[1].y, 20);
  EXPECT_EQ(steps[2].kind, StepKind::Press);
  // Buttons count left 0, right 1, middle 2, so the middle button is not number 1.
  EXPECT_EQ(steps[2].button, 1);
  // press with a place moves there first
  EXPECT_EQ(steps[3].kind, StepKind::Move);
  EXPECT_EQ(steps[3].x, 30);
  EXPECT_EQ(steps[3].y, 40);
  EXPECT_EQ(steps[4].kind, StepKind::Press);
  EXPECT_EQ(steps[4].button, 2);
  EXPECT_EQ(steps[5].kind, StepKind::Release);
  EXPECT_EQ(steps[5].button, 1);
  EXPECT_EQ(steps[6].kind, StepKind::HoldAlt);
  EXPECT_EQ(steps[7].kind, StepKind::LetAlt);
  EXPECT_EQ(steps[8].kind, StepKind::Wait);
  EXPECT_EQ(steps[8].ticks, 18u);
  EXPECT_EQ(steps[9].kind, StepKind::Shot);
  EXPECT_EQ(steps[9].name, "desk-top_1.0");
  // Each step knows its line; both steps of the press line share one.
  const int lines[] = {1, 2, 3, 4, 4, 5, 6, 7, 8, 9};
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].line, lines[i]) << i;
}

TEST(Tape, ClickIsAMoveAPressAndARelease) {
  const auto steps = Steps("click left 100 200");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].kind, StepKind::Move);
  EXPECT_EQ(steps[0].x, 100);
  EXPECT_EQ(steps[0].y, 200);
  EXPECT_EQ(steps[1].kind, StepKind::Press);
  EXPECT_EQ(steps[1].button, 0);
  EXPECT_EQ(steps[2].kind, StepKind::Release);
  EXPECT_EQ(steps[2].button, 0);
}

TEST(Tape, TypeGivesOneKeyPerCharacter) {
  // Shift changes only the low byte: 1 is 0x0231 and ! is 0x0221, both with scan code 0x02. The
  // blank inside the text is typed as a key of its own, 0x3920.
  EXPECT_EQ(KeyWords(Steps("type Ab 1!")), (std::vector<std::uint16_t>{0x1E41, 0x3062, 0x3920, 0x0231, 0x0221}));
}

TEST(Tape, CommentsBlankLinesAndLineEndsAreSkipped) {
  const auto steps = Steps(
      "# a tape\n"
      "\n"
      "   \t\n"
      "key Enter   # the notice\r\n"
      "\tkey Esc\r\n"
      "wait 1t#no space before the comment\n");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].keyWord, 0x1C0D);
  EXPECT_EQ(steps[0].line, 4);
  EXPECT_EQ(steps[1].keyWord, 0x011B);
  EXPECT_EQ(steps[2].ticks, 1u);
  EXPECT_EQ(steps[2].line, 6);
  EXPECT_TRUE(Steps("").empty());
  EXPECT_TRUE(Steps("# only a comment").empty());
}

TEST(Tape, AHashInTypedTextIsTyped) {
  EXPECT_EQ(KeyWords(Steps("type a#b")), (std::vector<std::uint16_t>{0x1E61, 0x0423, 0x3062}));
  // Blanks before the word type are dropped and one blank after it separates it from the text,
  // which here begins with the # itself.
  EXPECT_EQ(KeyWords(Steps("  type # x")), (std::vector<std::uint16_t>{0x0423, 0x3920, 0x2D78}));
}

TEST(Tape, TheLastLineNeedsNoLineEnd) {
  const auto steps = Steps("key a\nkey b");
  EXPECT_EQ(KeyWords(steps), (std::vector<std::uint16_t>{0x1E61, 0x3062}));
}

TEST(Tape, AWaitOfADayIsTheLongest) {
  const auto steps = Steps("wait 86400s\nwait 1573040t\n");
  ASSERT_EQ(steps.size(), 2u);
  // Both spellings reach exactly the limit, which is still allowed; one tick more is refused in
  // the table of bad lines below.
  EXPECT_EQ(steps[0].ticks, common::kLongestWaitTicks);
  EXPECT_EQ(steps[1].ticks, common::kLongestWaitTicks);
}

TEST(Tape, BadLinesAreReportedWithTheirNumberAndWhy) {
  struct Case {
    const char* tape;
    int line;
    // Only a part of the message, so its remaining words can change without touching the table.
    const char* inMessage;
  };
  const Case cases[] = {
      {"jump 1", 1, "unknown step 'jump'"},
      {"key Enter\n\nkey Enterr", 3, "unknown key 'Enterr'"},
      {"key", 1, "key needs one key name"},
      {"key Alt+Tab", 1, "unknown key 'Alt+Tab'"},
      {"key Ctrl+1", 1, "unknown key 'Ctrl+1'"},
      {"key a b", 1, "key needs one key name"},
      {"type", 1, "type needs text"},
      {"type   ", 1, "type needs text"},
      {"type a\x7F", 1, "cannot type the character"},
      {"move 10", 1, "move needs X Y"},
      {"move ten 20", 1, "whole numbers"},
      {"move 1.5 2", 1, "whole numbers"},
      {"press", 1, "needs a button"},
      {"press thumb", 1, "unknown button 'thumb'"},
      {"press left 10", 1, "press takes B X Y"},
      {"press left 10 x", 1, "whole numbers"},
      {"release", 1, "needs a button"},
      {"release left 1 2", 1, "release takes only a button"},
      {"click left", 1, "click takes B X Y"},
      {"click left 1", 1, "click takes B X Y"},
      {"click Left 1 2", 1, "unknown button 'Left'"},
      {"hold shift", 1, "hold takes only: alt"},
      {"let", 1, "let takes only: alt"},
      {"wait", 1, "wait needs a duration"},
      {"wait 5", 1, "bad duration '5'"},
      {"wait 5 s", 1, "wait needs a duration"},
      {"shot", 1, "shot needs one NAME"},
      {"shot a b", 1, "shot needs one NAME"},
      {"shot ../escape", 1, "a shot NAME holds only"},
      {"shot ..", 1, "a shot NAME holds only"},
      {"shot a/b", 1, "a shot NAME holds only"},
      {"Key Enter", 1, "unknown step 'Key'"},
      {"key a\nkey b\nwait 1x\nkey c\nbogus", 3, "bad duration '1x'"},
      {"wait 1573041t", 1, "wait 1573041t is longer than a day (86400s, 1573040t)"},
      {"key Enter\nwait 86400.1s", 2, "longer than a day"},
      {"wait 999999999t", 1, "longer than a day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tape);
    // A new error for each case, so that a line or message left by the case before cannot pass for
    // this one.
    common::TapeError error;
    EXPECT_FALSE(common::ParseTape(c.tape, error).has_value());
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.inMessage), std::string::npos) << error.message;
  }
}

TEST(TapeDuration, UnitsAreSecondsMillisecondsAndTicks) {
  struct Case {
    const char* word;
    std::uint32_t ticks;
  };
  // A day of 86400 seconds has 1573040 ticks, and fractions are cut off: 55 ms is 1.001 ticks and
  // gives 1, 54 ms is 0.98 and gives 0.
  const Case cases[] = {
      {"300s", 5461},   // the 5462nd tick comes a little after 300 seconds
      {"1s", 18},       {"0.5s", 9},    {"500ms", 9}, {"55ms", 1}, {"54ms", 0},
      {"18t", 18},      {"0t", 0},      {"0s", 0},    {"1t", 1},   {"86400s", 1573040},
      {"263.7s", 4801}, {"1000ms", 18}, {"3600s", 65543},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Zero ticks is a valid duration, so the comparison is with a filled optional: 0t must give
    // the value 0, not a refusal.
    EXPECT_EQ(common::ParseDuration(c.word), std::optional<std::uint32_t>(c.ticks));
  }
}

TEST(TapeDuration, BadDurationsAreRefused) {
  // A number needs a unit, a unit needs a number, and signs, blanks, exponents and capital units
  // are refused. The last word would need more ticks than 32 bits can hold.
  const char* bad[] = {"", "5", "s", "ms", "t", "-5s", "+5s", "5m", "5 s", "5S", "1e3s", "1.2.3s", ".s",
                       "5sec", "0x10t", "99999999999s"};
  for (const char* word : bad) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(common::ParseDuration(word).has_value());
  }
}

}  // namespace
}  // namespace kestran::testing
