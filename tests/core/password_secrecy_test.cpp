// No password is ever shown: two sessions that differ only in the password
// (the one stored or given and the one typed, of the same length, both right
// or both wrong) show the same screen at every wait and every step, write the
// same text and sounds, and hand over the same command, the icon's target;
// the prompt's echo cells only ever show "*" or nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "fonts/fonts.h"
#include "hosts/headless/session.h"
#include "pc/video_bios.h"
#include "support/menu_files.h"

namespace kestran::testing {
namespace {

std::uint64_t Fingerprint(const pc::Machine& machine) {
  std::uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  for (int plane = 0; plane < 4; ++plane) add(machine.VgaAdapter().Plane(plane), 38400);
  add(machine.Memory() + 0xB8000, 4000);  // the text screen
  const std::uint8_t mode = machine.VideoModeNumber();
  add(&mode, 1);
  return hash;
}

// The 8x16 cell at text row 1, column `column` of the graphics screen, as the
// rows of its set pixels.
std::array<std::uint8_t, 16> Cell(const pc::Machine& machine, int column) {
  std::array<std::uint8_t, 16> rows{};
  for (int y = 0; y < 16; ++y) {
    const std::size_t at = static_cast<std::size_t>(y * 80 + column - 1);
    for (int plane = 0; plane < 4; ++plane) rows[static_cast<std::size_t>(y)] |= machine.VgaAdapter().Plane(plane)[at];
  }
  return rows;
}

std::array<std::uint8_t, 16> Glyph(char c) {
  std::array<std::uint8_t, 16> rows{};
  std::memcpy(rows.data(), &fonts::kCellFont8x16[static_cast<std::uint8_t>(c) * 16], 16);
  return rows;
}

bool HoldsIgnoringCase(std::string text, std::string part) {
  for (std::string* s : {&text, &part}) {
    for (char& c : *s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text.find(part) != std::string::npos;
}

struct Seen {
  std::vector<std::uint64_t> screens;  // at every wait and every step, in order
  std::string text;
  std::string sounds;
  common::RunResult result;
  std::vector<std::string> echoes;  // what an echo cell showed that was neither "*" nor blank
};

Seen Play(const std::string& stored, const std::string& tail, const std::string& tape) {
  TemporaryDirectory drive;
  std::vector<IconRecord> records = NumberedRecords(5);
  records[0] = MakeRecord(NumberedImage(1), {"LOCKED", "RUNLOCK", stored});
  WriteMenuFile(drive.File("MAIN.MNU"), records);
  WriteMenuFile(drive.File("PAPER.ICN"), std::vector<IconRecord>{MakeRecord(NumberedImage(2), {"", "", "    "})});
  Seen seen;
  std::ostringstream text;
  std::ostringstream sounds;
  headless::SessionOptions options;
  options.tape = tape;
  options.machine.drives = {{'C', drive.Path().string(), pc::DriveAccess::ReadWrite}};
  options.machine.date = {2026, 12, 21};
  options.machine.ticksSinceMidnight = 600000;
  options.host.shotsDirectory = drive.Path().string();
  options.host.textOutput = &text;
  options.host.errors = &text;
  options.host.soundLog = &sounds;
  options.host.mostPollsPerStep = 8000;
  auto look = [&seen](pc::Machine& machine) {
    seen.screens.push_back(Fingerprint(machine));
    if (!machine.PasswordPromptOpen()) return;
    for (int column = 12; column <= 21; ++column) {
      const auto cell = Cell(machine, column);
      if (cell != Glyph('*') && cell != Glyph(' ')) seen.echoes.push_back("column " + std::to_string(column));
    }
  };
  options.host.onIdle = look;
  options.host.afterStep = [&look](pc::Machine& machine, const common::TapeStep&) { look(machine); };
  headless::Session session(std::move(options));
  seen.result = session.Run(tail);
  seen.text = text.str();
  seen.sounds = sounds.str();
  return seen;
}

// Each key of `typed` on its own step, with a pause between them.
std::string Typed(const std::string& typed) {
  std::string steps;
  for (char c : typed) steps += c == '\b' ? "key Backspace\nwait 2t\n" : std::string("type ") + c + "\nwait 2t\n";
  return steps + "key Enter\n";
}

struct Variant {
  std::string stored;  // the icon's password, or the access password after "/"
  std::string typed;   // '\b' is Backspace
};

enum class Ending { Launch, Exit, None };

struct Case {
  std::string name;
  bool accessPassword;  // else the icon's
  Variant one;
  Variant other;
  Ending ending;
};

TEST(PasswordSecrecy, TwoPasswordsOfOneLengthShowTheSameAtEveryStepAndNoneIsWritten) {
  const std::vector<Case> cases = {
      {"icon, right", false, {"QZXW", "qzxw"}, {"MNBV", "MNBV"}, Ending::Launch},
      {"icon, wrong", false, {"QZXW", "abcd"}, {"MNBV", "wxyz"}, Ending::None},
      {"icon, eleven keys and a Backspace", false, {"QZXW", "QZXWQZXWQZX\b"}, {"MNBV", "MNBVMNBVMNB\b"}, Ending::None},
      {"icon, stored in lower case, right", false, {"qz!w", "QZ!W"}, {"mn?v", "mn?v"}, Ending::Launch},
      {"access, right", true, {"SECRET", "secret"}, {"PUZZLE", "PUZZLE"}, Ending::Exit},
      {"access, wrong, then right at the saver", true, {"SECRET", "SECRFT\x01secret"}, {"PUZZLE", "PUZZLA\x01puzzle"},
       Ending::None},
  };
  for (const Case& c : cases) {
    std::vector<Seen> runs;
    for (const Variant& v : {c.one, c.other}) {
      // The typed text; \x01 ends the first answer, and the saver, and starts the next answer.
      std::string typed = v.typed;
      std::string second;
      if (const std::size_t split = typed.find('\x01'); split != std::string::npos) {
        second = typed.substr(split + 1);
        typed.resize(split);
      }
      std::string tape = "key Enter\n";
      tape += c.accessPassword ? "key Esc\n" : "key Enter\n";
      tape += Typed(typed) + "wait 2s\nkey Space\nwait 1s\n";
      if (!second.empty()) tape += Typed(second) + "wait 1s\n";
      const std::string tail = c.accessPassword ? "C:\\MAIN /" + v.stored : "C:\\MAIN";
      runs.push_back(Play(c.accessPassword ? "" : v.stored, tail, tape));
    }
    const Seen& a = runs[0];
    const Seen& b = runs[1];
    ASSERT_FALSE(a.screens.empty()) << c.name;
    EXPECT_EQ(a.screens.size(), b.screens.size()) << c.name;
    const auto differ = std::mismatch(a.screens.begin(), a.screens.end(), b.screens.begin(), b.screens.end());
    EXPECT_TRUE(differ.first == a.screens.end()) << c.name << ": the screens differ first at look "
                                                 << (differ.first - a.screens.begin());
    EXPECT_EQ(a.text, b.text) << c.name;
    EXPECT_EQ(a.sounds, b.sounds) << c.name;
    EXPECT_EQ(a.result.exitCode, b.result.exitCode) << c.name;
    EXPECT_EQ(a.result.tapeRanOut, b.result.tapeRanOut) << c.name;
    EXPECT_EQ(a.result.keysLeft, b.result.keysLeft) << c.name;
    for (const Seen* run : {&a, &b}) {
      EXPECT_EQ(run->result.tapeRanOut, c.ending == Ending::None) << c.name;
      EXPECT_EQ(run->result.commandComplete, c.ending == Ending::Launch) << c.name;
      EXPECT_TRUE(run->echoes.empty()) << c.name << ": an echo cell showed a character, " << run->echoes.front();
      for (const Variant* v : {&c.one, &c.other}) {
        for (const std::string* output : {&run->text, &run->sounds, &run->result.command}) {
          EXPECT_FALSE(HoldsIgnoringCase(*output, v->stored)) << c.name;
        }
      }
      // A launch hands over the icon's target and nothing else.
      if (run->result.commandComplete) {
        EXPECT_EQ(run->result.command, "RUNLOCK") << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace kestran::testing
