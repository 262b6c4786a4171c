// The tape that --record writes: every key word the window can give has a
// line that the headless host reads back as the same word, and the waits
// between inputs count only the ticks of input waits.
#include "hosts/common/tape_recorder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hosts/common/tape.h"
#include "hosts/sdl/key_input.h"
#include "pc/key_words.h"

namespace kestran::sdl {
namespace {

// The steps the headless host reads from the text (comments left out).
common::Tape Parse(const std::string& text) {
  common::TapeError error;
  auto tape = common::ParseTape(text, error);
  EXPECT_TRUE(tape.has_value()) << "line " << error.line << ": " << error.message << "\n" << text;
  return tape ? *tape : common::Tape{};
}

std::uint16_t ReadBack(std::uint16_t word) {
  const auto line = common::TapeLineForKey(word);
  if (!line) return 0;
  const common::Tape tape = Parse(*line);
  if (tape.steps.size() != 1 || tape.steps[0].kind != common::StepKind::Key) return 0;
  return tape.steps[0].keyWord;
}

TEST(TapeLineForKeyTest, EveryWordOfTheKeyTableReadsBackAsItself) {
  for (const pc::KeyWords& key : pc::AllKeyWords()) {
    for (pc::KeyModifier modifier :
         {pc::KeyModifier::None, pc::KeyModifier::Shift, pc::KeyModifier::Ctrl, pc::KeyModifier::Alt}) {
      const std::uint16_t word = key.Word(modifier);
      if (word == 0) continue;
      EXPECT_EQ(ReadBack(word), word) << key.name << " with modifier " << static_cast<int>(modifier) << ": "
                                      << common::TapeLineForKey(word).value_or("(no line)");
    }
  }
}

TEST(TapeLineForKeyTest, EveryCharacterOfCodePage437ThatCanBeTypedReadsBackAsItself) {
  for (int code = 0x20; code <= 0xFF; ++code) {
    const auto word = pc::WordForCharacter(static_cast<char>(code));
    if (!word) continue;
    EXPECT_EQ(ReadBack(*word), *word) << "character " << code;
  }
}

TEST(TapeLineForKeyTest, TheCommentSignAndTheBlankSurviveTheTape) {
  // '#' starts a comment in a key step and a blank would be trimmed from a
  // type step.
  EXPECT_EQ(ReadBack(*pc::WordForCharacter('#')), 0x0423);
  EXPECT_EQ(ReadBack(0x3920), 0x3920);
}

TEST(TapeRecorderTest, WritesStepsWithTheTicksBetweenThem) {
  std::ostringstream out;
  common::TapeRecorder recorder(out);
  // Each input comes with the ticks since the shell was ready for it.
  recorder.Elapsed(3);
  recorder.Key(*pc::WordForCharacter('a'));
  for (char c : std::string("b#")) {
    recorder.Elapsed(0);
    recorder.Key(*pc::WordForCharacter(c));
  }
  recorder.Elapsed(1);
  recorder.Key(0x1C0D);
  recorder.Elapsed(0);
  recorder.Key(0x2E00);
  recorder.Move(10, 20);
  recorder.Button(0, true);
  recorder.Button(0, false);
  recorder.Alt(true);
  recorder.Button(1, true);
  recorder.Alt(false);
  recorder.Finish(2);
  EXPECT_EQ(out.str(),
            "wait 3t\n"
            "type ab#\n"
            "wait 1t\n"
            "key Enter\n"
            "key Alt+C\n"
            "move 10 20\n"
            "press left\n"
            "release left\n"
            "hold alt\n"
            "press right\n"
            "let alt\n"
            "wait 2t\n");
  const common::Tape tape = Parse(out.str());
  ASSERT_EQ(tape.steps.size(), 14u);
  EXPECT_EQ(tape.steps[0].ticks, 3u);
  EXPECT_EQ(tape.steps[3].keyWord, 0x0423);
  EXPECT_EQ(tape.steps[6].keyWord, 0x2E00);
}

TEST(TapeRecorderTest, DaysIdleAreWrittenAsWaitsOfADayAtMostThatTheTapeReads) {
  std::ostringstream out;
  common::TapeRecorder recorder(out);
  // Three days and a bit on the desktop, a day and a tick at a password
  // prompt, a day to the end.
  recorder.Elapsed(3 * common::kLongestWaitTicks + 5);
  recorder.Key(0x1C0D);
  recorder.Elapsed(common::kLongestWaitTicks + 1);
  recorder.PasswordKey();
  recorder.Elapsed(0);
  recorder.Key(0x011B);
  recorder.Finish(common::kLongestWaitTicks);
  const std::string day = "wait " + std::to_string(common::kLongestWaitTicks) + "t\n";
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, (day + day + day + "wait 5t\nkey Enter\n" + day + "wait 1t\n").size()),
            day + day + day + "wait 5t\nkey Enter\n" + day + "wait 1t\n");
  EXPECT_NE(text.find("left out of the recording"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - ("key Esc\n" + day).size()), "key Esc\n" + day);
  std::uint64_t ticks = 0;
  for (const common::TapeStep& step : Parse(text).steps) ticks += step.ticks;
  EXPECT_EQ(ticks, 5u * common::kLongestWaitTicks + 6u);
}

TEST(TapeRecorderTest, TheHeaderIsCommentsOnly) {
  std::ostringstream out;
  common::TapeRecorder recorder(out);
  recorder.Header("C:\\MAIN /SECRET", "2024-12-20 10:00:00");
  EXPECT_TRUE(Parse(out.str()).steps.empty());
  EXPECT_NE(out.str().find("--clock '2024-12-20 10:00:00'"), std::string::npos);
}

TEST(TapeRecorderTest, TheHeaderNamesTheMenuButNeverTheAccessPassword) {
  struct Case {
    std::string tail;
    std::string command;  // the playback line's end
    bool passwordNote;
  };
  for (const Case& c : std::vector<Case>{{"C:\\MAIN /SECRET", "2024-12-20 10:00:00' C:\\MAIN\n", true},
                                         {"MENUS\\TOOLS/Pa55/word", "2024-12-20 10:00:00' MENUS\\TOOLS\n", true},
                                         {"C:\\MAIN", "2024-12-20 10:00:00' C:\\MAIN\n", false}}) {
    std::ostringstream out;
    common::TapeRecorder recorder(out);
    recorder.Header(c.tail, "2024-12-20 10:00:00");
    EXPECT_NE(out.str().find(c.command), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("SECRET"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Pa55"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("is not recorded: give it again") != std::string::npos, c.passwordNote) << out.str();
    EXPECT_TRUE(Parse(out.str()).steps.empty());
  }
}

TEST(TapeRecorderTest, KeysAtAPasswordPromptAreLeftOutAndMarkedWithTheirTime) {
  // Typed "ab" on the desktop, Enter; at the prompt four keys and Enter over
  // 7 ticks; then a move and Esc, as before.
  std::ostringstream out;
  common::TapeRecorder recorder(out);
  recorder.Elapsed(2);
  recorder.Key(*pc::WordForCharacter('a'));
  recorder.Elapsed(0);
  recorder.Key(*pc::WordForCharacter('b'));
  recorder.Elapsed(0);
  recorder.Key(0x1C0D);
  for (std::uint32_t ticks : {3u, 1u, 0u, 2u, 1u}) {
    recorder.Elapsed(ticks);
    recorder.PasswordKey();
  }
  recorder.Elapsed(4);
  recorder.Move(10, 20);
  recorder.Elapsed(0);
  recorder.Key(0x011B);
  // The prompt again, and the session ends there.
  recorder.Elapsed(5);
  recorder.PasswordKey();
  recorder.Finish(6);
  const std::string kLeftOut =
      "# a password was typed here and left out of the recording; to replay past this prompt,\n"
      "# add its keys by hand: type PASSWORD, then key Enter\n";
  EXPECT_EQ(out.str(), "wait 2t\n"
                       "type ab\n"
                       "key Enter\n"
                       "wait 7t\n" + kLeftOut +
                       "wait 4t\n"
                       "move 10 20\n"
                       "key Esc\n"
                       "wait 5t\n" + kLeftOut +
                       "wait 6t\n");
  // The ticks are all there: the replay's clock stays that of the session.
  std::uint32_t ticks = 0;
  for (const common::TapeStep& step : Parse(out.str()).steps) ticks += step.ticks;
  EXPECT_EQ(ticks, 2u + 7u + 4u + 5u + 6u);
}

TEST(TapeRecorderTest, TextTypedInTheWindowReadsBackAsTheSameKeys) {
  // What text input gives for a line typed in another layout, through the
  // recorder and the tape, arrives as the same words.
  const std::vector<std::uint16_t> typed = WordsForText("Caf\xC3\xA9 #1 \xC3\xB1!");
  std::ostringstream out;
  common::TapeRecorder recorder(out);
  for (std::uint16_t word : typed) recorder.Key(word);
  recorder.Finish(0);
  std::vector<std::uint16_t> readBack;
  for (const common::TapeStep& step : Parse(out.str()).steps) readBack.push_back(step.keyWord);
  EXPECT_EQ(readBack, typed);
}

}  // namespace
}  // namespace kestran::sdl
