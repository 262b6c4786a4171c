// The password prompt: what it gives back for what is typed, and what it shows.
#include "platform/password_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/session.h"
#include "pc/machine.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

// Pixels of colour 15 in the 8x16 cell at text row 1, column `column`.
int WhitePixelsInCell(const pc::Machine& machine, int column) {
  int white = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) white += PixelAt(machine, (column - 1) * 8 + x, y) == 15 ? 1 : 0;
  }
  return white;
}

struct Asked {
  std::string answer;
  std::unique_ptr<headless::Session> session;
};

// Asks on a graphics screen painted in colour 4, with the tape's steps.
Asked Ask(const std::string& tape) {
  Asked asked;
  headless::SessionOptions options;
  options.tape = tape;
  asked.session = std::make_unique<headless::Session>(options);
  asked.session->RunCode([&](ShellState& state) {
    SetScreenMode(state, ScreenMode::Graphics);
    for (int p = 0; p < 4; ++p) {
      for (int i = 0; i < 80 * 480; ++i) state.machine->VgaAdapter().MutablePlane(p)[i] = p == 2 ? 0xFF : 0x00;
    }
    asked.answer = AskPassword(state);
  });
  return asked;
}

TEST(AskPassword, GivesBackWhatWasTypedByTheRulesOfTheCursor) {
  struct Case {
    const char* tape;
    const char* answer;
  };
  const Case cases[] = {
      {"key Enter", ""},
      {"type secret\nkey Enter", "SECRET"},
      {"type a1-z!\nkey Enter", "A1-Z!"},
      {"type abc\nkey Backspace\nkey Enter", "AB"},
      {"key Backspace\ntype x\nkey Enter", "X"},
      {"type a\nkey Home\nkey Backspace\nkey Enter", ""},           // Backspace on position 2 blanks position 1
      {"type abcdefghijk\nkey Enter", "ABCDEFGHIK"},                // the eleventh replaced the tenth
      {"type abcdefghij\nkey Backspace\nkey Enter", "ABCDEFGH J"},  // the ninth blanked, the tenth stays
      {"type ab\nkey Space\nkey Esc\nkey Tab\nkey F1\nkey Left\ntype c\nkey Enter", "ABC"},  // ignored keys
      {"type \xE9\nkey Enter", "\xE9"},                               // code page 437 characters above 127
  };
  for (const Case& c : cases) {
    Asked asked = Ask(c.tape);
    EXPECT_EQ(asked.answer, c.answer) << c.tape;
  }
}

TEST(AskPassword, ClearsTheScreenAsksTopLeftAndEchoesStarsFromColumn12) {
  Asked asked = Ask("type abc\nkey Backspace\nkey Enter");
  const pc::Machine& machine = asked.session->Machine();
  // Everything outside the first text row is black: the screen was cleared.
  int coloured = 0;
  for (int y = 16; y < 480; y += 3) {
    for (int x = 0; x < 640; x += 3) coloured += PixelAt(machine, x, y) != 0 ? 1 : 0;
  }
  EXPECT_EQ(coloured, 0);
  // "Password ?" in white from column 1; column 11 is blank.
  EXPECT_GT(WhitePixelsInCell(machine, 1), 0);   // P
  EXPECT_EQ(WhitePixelsInCell(machine, 9), 0);   // the blank before "?"
  EXPECT_GT(WhitePixelsInCell(machine, 10), 0);  // ?
  EXPECT_EQ(WhitePixelsInCell(machine, 11), 0);
  // Two stars stay; the third was printed over with a blank.
  EXPECT_GT(WhitePixelsInCell(machine, 12), 0);
  EXPECT_EQ(WhitePixelsInCell(machine, 12), WhitePixelsInCell(machine, 13));
  EXPECT_EQ(WhitePixelsInCell(machine, 14), 0);
  for (int x = 0; x < 640; ++x) EXPECT_NE(PixelAt(machine, x, 8), 4) << x;
  EXPECT_FALSE(machine.Mouse().PointerVisible());
}

TEST(AskPassword, AfterTenCharactersTheTenthStarIsPrintedAgainAtColumn21) {
  Asked asked = Ask("type abcdefghijkl\nkey Enter");
  const pc::Machine& machine = asked.session->Machine();
  EXPECT_GT(WhitePixelsInCell(machine, 21), 0);
  EXPECT_EQ(WhitePixelsInCell(machine, 22), 0);
  EXPECT_EQ(asked.answer, "ABCDEFGHIL");
}

}  // namespace
}  // namespace kestran::testing

namespace kestran::testing {
namespace {

TEST(AskPassword, TellsTheMachineWhileItIsOpen) {
  // Hosts keep the keys typed at the prompt out of what they write: the
  // machine says that it is open at every key it reads, and not before or after.
  headless::SessionOptions options;
  options.tape = "key Enter\ntype ab\nkey Enter\nkey Enter\n";
  std::vector<bool> atSteps;
  options.host.afterStep = [&atSteps](pc::Machine& machine, const common::TapeStep&) {
    atSteps.push_back(machine.PasswordPromptOpen());
  };
  headless::Session session(options);
  bool after = true;
  session.RunCode([&](ShellState& state) {
    SetScreenMode(state, ScreenMode::Graphics);
    ReadKey(state);
    AskPassword(state);
    after = state.machine->PasswordPromptOpen();
    ReadKey(state);
  });
  EXPECT_EQ(atSteps, (std::vector<bool>{false, true, true, true, false}));
  EXPECT_FALSE(after);
}

}  // namespace
}  // namespace kestran::testing
