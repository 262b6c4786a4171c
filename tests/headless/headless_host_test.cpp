/*
 * Plays short tapes of input steps to lambdas that stand in for the shell, and checks what the
 * simulated machine shows them. A test fills SessionOptions, builds a Session from them and hands
 * RunCode a lambda; the lambda's time slices and its looks at keyboard and mouse move the tape and
 * the clock on. The options must be complete before the Session is built. The host can end a run
 * from inside a wait, so code after that wait is not reached, and the outcome is read from the
 * RunResult, the machine and the host once RunCode returns. Shots are read back from disk with
 * ReadPng, while sound and text logs go to string streams.
 */
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/temporary_directory.h"
#include "fonts/fonts.h"
#include "hosts/headless/session.h"
#include "pc/machine.h"
#include "pc/program_run.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

using headless::Session;
using headless::SessionOptions;
using common::RunResult;

// Sets the tape alone and leaves the other options at their defaults; tests that need a shots
// directory, a log stream or a different machine change the returned options before building the
// Session.
SessionOptions WithTape(std::string tape) {
  SessionOptions options;
  options.tape = std::move(tape);
  return options;
}

// Peeks without removing: a key found here is still there for GetKeystroke or TakeAllKeys. The
// look is not passive, though, as it can itself take the tape's next step when that step is a key.
std::optional<std::uint16_t> NextKey(pc::Machine& machine) { return machine.Keyboard().CheckKeystroke(); }

// --- Steps and time -----------------------------------------------------------

TEST(HeadlessHost, EachInputWaitTakesOneStepAndNoTime) {
  Session session(WithTape("key a\nkey b\nmove 5 6\n"));
  pc::Machine& machine = session.Machine();
  const common::RunResult result = session.RunCode([&](ShellState&) {
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    // A key word has the scan code in its high byte and the character in its low byte: 0x1E61 is
    // scan code 0x1E with 0x61, 'a'. Emptying the keyboard here matters, because a key left
    // waiting would hold back the step for b.
    EXPECT_EQ(machine.Keyboard().TakeAllKeys(), std::vector<std::uint16_t>{0x1E61});
    EXPECT_EQ(session.Host().StepsLeft(), 2u);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    EXPECT_EQ(machine.Keyboard().TakeAllKeys(), std::vector<std::uint16_t>{0x3062});
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    const pc::MouseStatus mouse = machine.Mouse().GetStatus();
    EXPECT_EQ(mouse.x, 5);
    EXPECT_EQ(mouse.y, 6);
    EXPECT_EQ(machine.Ticks(), 0u) << "applying steps lets no time pass";
    EXPECT_TRUE(session.Host().TapeFinished());
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    ADD_FAILURE() << "an input wait with no step left must end the run";
  });
  EXPECT_TRUE(result.tapeRanOut);
  // The literal beside the constant pins the value itself, so changing kTapeRanOutExitCode alone
  // makes this test fail.
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.exitCode, common::kTapeRanOutExitCode);
}

TEST(HeadlessHost, TimeWaitsLetOneTickPassAndTakeNoStep) {
  Session session(WithTape("key a\n"));
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    for (int i = 0; i < 5; ++i) machine.ReleaseTimeSlice(pc::WaitKind::Time);
    EXPECT_EQ(machine.Ticks(), 5u);
    EXPECT_EQ(session.Host().StepsLeft(), 1u);
    EXPECT_TRUE(machine.NothingNewWaiting());
    // The five time waits left the key step on the tape; this input wait takes it, and the clock
    // stays at 5.
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    EXPECT_EQ(NextKey(machine), std::optional<std::uint16_t>(0x1E61));
    EXPECT_EQ(machine.Ticks(), 5u);
  });
}

TEST(HeadlessHost, WithNoStepsLeftTimeWaitsGoOnButAnInputWaitEndsTheRun) {
  Session session(WithTape(""));
  pc::Machine& machine = session.Machine();
  const common::RunResult result = session.RunCode([&](ShellState&) {
    for (int i = 0; i < 100; ++i) machine.ReleaseTimeSlice(pc::WaitKind::Time);
    EXPECT_EQ(machine.Ticks(), 100u);
    (void)machine.Keyboard().GetKeystroke();
  });
  // GetKeystroke found no key and had to wait for input. With an empty tape that wait ended the
  // run, whereas the hundred time waits before it did not.
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(result.exitCode, 3);
}

// Polls for input until a key waits; returns the tick count when it came.
std::uint32_t PollUntilKey(pc::Machine& machine, bool alsoWaitForTime, int& polls) {
  // Counts the rounds that found no key, so it stays 0 if the first look finds one. The key that
  // ends the loop is left in the keyboard.
  polls = 0;
  while (!NextKey(machine)) {
    if (alsoWaitForTime) machine.ReleaseTimeSlice(pc::WaitKind::Time);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    ++polls;
  }
  return machine.Ticks();
}

TEST(HeadlessHost, AWaitLetsExactlyItsTicksPassOneAPoll) {
  struct Case {
    const char* tape;
    std::uint32_t ticks;
  };
  // A second counts as 18 ticks, and waits in a row add up: 2t and then 3t bring the key at tick
  // 5. The 0t case must cost no tick at all.
  const Case cases[] = {{"wait 5t\nkey a", 5}, {"wait 1t\nkey a", 1}, {"wait 0t\nkey a", 0},
                        {"wait 1s\nkey a", 18}, {"wait 2t\nwait 3t\nkey a", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tape);
    Session session(WithTape(c.tape));
    pc::Machine& machine = session.Machine();
    // The leading 0 is the clock before the first poll. It gives the first difference below
    // something to subtract, and keeps back() valid even if a key were there at the first look.
    std::vector<std::uint32_t> ticksAtPoll{0};
    session.RunCode([&](ShellState&) {
      while (!NextKey(machine)) {
        machine.ReleaseTimeSlice(pc::WaitKind::Input);
        ticksAtPoll.push_back(machine.Ticks());
      }
    });
    EXPECT_EQ(ticksAtPoll.back(), c.ticks) << "the key comes when the wait is over, with no time of its own";
    for (std::size_t i = 1; i < ticksAtPoll.size(); ++i) {
      EXPECT_LE(ticksAtPoll[i] - ticksAtPoll[i - 1], 1u) << "at most one tick a poll";
    }
  }
}

TEST(HeadlessHost, AWaitCountsTheTicksTheShellWaitsForItself) {
  // A shell that animates while it waits for input: a tick wait between polls.
  Session session(WithTape("wait 10t\nkey a"));
  pc::Machine& machine = session.Machine();
  std::uint32_t arrived = 0;
  int polls = 0;
  session.RunCode([&](ShellState&) { arrived = PollUntilKey(machine, true, polls); });
  // The wait began at the first look at the keyboard; the shell's own tick
  // waits count towards it, and ten ticks later the key is there.
  EXPECT_EQ(arrived, 10u);
}

TEST(HeadlessHost, AClickIsSeenPressedByOnePoll) {
  // A click with a position plays as three steps, a move, a press and a release, so the three
  // input waits below see the buttons go 0, 2, 0.
  Session session(WithTape("click right 40 50\n"));
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    machine.Video().SetMode(pc::kGraphicsMode);
    machine.Mouse().Reset();
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    EXPECT_EQ(machine.Mouse().GetStatus().buttons, 0);
    EXPECT_EQ(machine.Mouse().X(), 40);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    // The status is a bit mask with left as 1 and right as 2, whereas GetPressData takes a button
    // number, in which right is 1.
    EXPECT_EQ(machine.Mouse().GetStatus().buttons, 2);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    EXPECT_EQ(machine.Mouse().GetStatus().buttons, 0);
    // The press count and its position outlast the release, so a shell that looks too late to see
    // the button down can still learn of the click.
    const pc::MousePressData presses = machine.Mouse().GetPressData(1);
    EXPECT_EQ(presses.count, 1);
    EXPECT_EQ(presses.x, 40);
    EXPECT_EQ(presses.y, 50);
  });
}

TEST(HeadlessHost, ALookTakesOnlyItsOwnDevicesStepAndNothingWhileAKeyWaits) {
  Session session(WithTape("move 7 8\nkey a\nkey b\nmove 9 9\n"));
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    machine.Video().SetMode(pc::kGraphicsMode);
    machine.Mouse().Reset();
    EXPECT_FALSE(NextKey(machine).has_value()) << "the move comes first: a look at the keyboard takes nothing";
    // No wait is needed for this: the look finds a mouse step next on the tape, takes it, and
    // already reports its result.
    EXPECT_EQ(machine.Mouse().GetStatus().x, 7) << "a look at the mouse takes the move and sees it";
    machine.ReleaseTimeSlice(pc::WaitKind::Time);  // the shell has acted on it
    EXPECT_EQ(machine.Mouse().GetStatus().x, 7) << "the next step is a key";
    EXPECT_EQ(NextKey(machine), std::optional<std::uint16_t>(0x1E61));
    machine.ReleaseTimeSlice(pc::WaitKind::Time);
    EXPECT_EQ(NextKey(machine), std::optional<std::uint16_t>(0x1E61)) << "a waiting key holds back the next step";
    EXPECT_EQ(machine.Mouse().GetStatus().x, 7);
    // The two peeks at a left one copy of it, not two. Taking it frees the tape, so that after the
    // next wait a look can bring b.
    EXPECT_EQ(machine.Keyboard().TakeAllKeys(), std::vector<std::uint16_t>{0x1E61});
    machine.ReleaseTimeSlice(pc::WaitKind::Time);
    EXPECT_EQ(NextKey(machine), std::optional<std::uint16_t>(0x3062));
    // Without this the waiting b would hold back the last move, and the input wait would not take
    // it.
    machine.Keyboard().TakeAllKeys();
    machine.ReleaseTimeSlice(pc::WaitKind::Input);  // a wait for input takes any step, with no time
    EXPECT_EQ(machine.Mouse().X(), 9);
    // The three time waits account for all the ticks; neither the looks nor the input wait added
    // one.
    EXPECT_EQ(machine.Ticks(), 3u);
  });
}

TEST(HeadlessHost, AfterAStepIsGivenLooksTakeNothingUntilTheShellHasWaited) {
  // A click seen by the input wait's look at the mouse must not be joined by
  // the next key at its look at the keyboard in the same pass (the key would
  // win over the click); nor may a shot be taken before the click is acted on.
  Session session(WithTape("press left\nkey a\n"));
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    machine.Video().SetMode(pc::kGraphicsMode);
    machine.Mouse().Reset();
    EXPECT_EQ(machine.Mouse().GetStatus().buttons, 1);
    EXPECT_FALSE(NextKey(machine).has_value());
    // Looking again changes nothing: only a wait, not the number of looks, lets the tape move on.
    EXPECT_FALSE(NextKey(machine).has_value());
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    EXPECT_EQ(NextKey(machine), std::optional<std::uint16_t>(0x1E61));
  });
}

TEST(HeadlessHost, AMouseChangeGivenAtAWaitIsSeenByTheNextLookBeforeAnotherStep) {
  // A press given while the shell waits must be seen by a look at the mouse
  // before the release is given.
  Session session(WithTape("press left\nrelease left\n"));
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    machine.Video().SetMode(pc::kGraphicsMode);
    machine.Mouse().Reset();
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    // A press that has been given but not yet looked at counts as something new, so a shell asking
    // this before it idles knows to look at its devices first.
    EXPECT_FALSE(machine.NothingNewWaiting());
    EXPECT_EQ(NextKey(machine), std::nullopt) << "a look at the keyboard leaves the press unseen";
    EXPECT_EQ(machine.Mouse().GetStatus().buttons, 1);
    // The release is not given by this wait. The wait only allows the tape to move again, and the
    // look at the mouse that follows takes the release and sees it.
    machine.ReleaseTimeSlice(pc::WaitKind::Time);
    EXPECT_EQ(machine.Mouse().GetStatus().buttons, 0);
  });
}

// Holds an image just as the file stores it, so tests can check the palette order and the indices
// and not only the resulting colours. The pixels are rows laid end to end; finding one at y *
// width + x is right only at a bit depth of 8, with one byte to a pixel.
struct Png {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint8_t> pixels;    // palette indices
};

// Reads a palette PNG as it stands, without any conversion.
bool ReadPng(const std::string& path, Png& png) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  // libpng reports an error by jumping back to this point, so it must be set before the first read
  // call. The jump lands in the branch that frees the reader and closes the file; png may then be
  // partly filled, and callers must not use it after false.
  if (setjmp(png_jmpbuf(reader))) {
    png_destroy_read_struct(&reader, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(reader, file);
  png_read_info(reader, info);
  png.width = static_cast<int>(png_get_image_width(reader, info));
  png.height = static_cast<int>(png_get_image_height(reader, info));
  png.bitDepth = png_get_bit_depth(reader, info);
  png.colourType = png_get_color_type(reader, info);
  png_colorp colours = nullptr;
  int count = 0;
  // The colours belong to info and go away with it, so they are copied out before the reader is
  // destroyed. An image without a palette leaves png.palette empty.
  if (png_get_PLTE(reader, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      // Packs red highest: red 0xAA, green 0x55 and blue 0x00 become 0xAA5500, the form used in
      // kVgaColours.
      png.palette.push_back(static_cast<std::uint32_t>(colours[i].red << 16 | colours[i].green << 8 | colours[i].blue));
    }
  }
  // Asks libpng for the row length instead of using the width, since pixels of fewer than 8 bits
  // share bytes. For a 640 pixel row at 8 bits it is 640.
  const std::size_t rowBytes = png_get_rowbytes(reader, info);
  png.pixels.assign(rowBytes * static_cast<std::size_t>(png.height), 0);
  std::vector<png_bytep> rows(static_cast<std::size_t>(png.height));
  // png_read_image writes through these pointers, so pixels must have its full size by now and
  // must not be resized until the read is done.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = png.pixels.data() + y * rowBytes;
  png_read_image(reader, rows.data());
  png_read_end(reader, nullptr);
  png_destroy_read_struct(&reader, &info, nullptr);
  std::fclose(file);
  return true;
}

TEST(HeadlessHost, AShotRightAfterAWaitIsTakenAtTheTickTheWaitEndsEvenInATickWait) {
  TemporaryDirectory shots;
  SessionOptions options = WithTape("key Tab\nwait 5t\nshot five\nkey a\n");
  options.host.shotsDirectory = shots.Path().string();
  Session session(options);
  pc::Machine& machine = session.Machine();
  bool nothingNewDuringTickWaits = true;
  session.RunCode([&](ShellState&) {
    machine.Video().SetMode(pc::kGraphicsMode);
    // Reading Tab takes it out of the keyboard, so that it no longer holds back the wait and the
    // shot behind it.
    EXPECT_EQ(machine.Keyboard().GetKeystroke(), 0x0F09);
    // The shell now only waits on the clock, drawing the tick count into the
    // first pixel after each tick: the wait begins at its first tick wait.
    for (int tick = 1; tick <= 8; ++tick) {
      machine.ReleaseTimeSlice(pc::WaitKind::Time);
      for (int p = 0; p < 4; ++p) {
        // Spreads the tick count over the planes, bit p into plane p, with 0x80 as the leftmost
        // pixel of the byte. At tick 5, binary 0101, planes 0 and 2 are set and the first pixel
        // has colour 5, so a shot tells by itself at which tick it was taken.
        machine.VgaAdapter().MutablePlane(p)[0] = (machine.Ticks() >> p & 1) != 0 ? 0x80 : 0x00;
      }
      if (!machine.NothingNewWaiting()) nothingNewDuringTickWaits = false;
    }
    EXPECT_EQ(NextKey(machine), std::optional<std::uint16_t>(0x1E61)) << "the key comes at the next look";
  });
  // Stops the test here if there is no shot, as the next lines index the first entry.
  ASSERT_EQ(session.Host().ShotsWritten().size(), 1u);
  Png png;
  ASSERT_TRUE(ReadPng(session.Host().ShotsWritten()[0], png));
  // A 4 would mean that the shot came before the shell had drawn its fifth tick, a 6 that another
  // tick had slipped in first.
  EXPECT_EQ(png.pixels[0], 5) << "the shot shows what the shell drew after the wait's last tick";
  EXPECT_TRUE(nothingNewDuringTickWaits) << "no input is given at a tick wait";
}

TEST(HeadlessHost, ATapeEndingInAKeyRunsOutOnlyOnceTheKeyIsRead) {
  Session session(WithTape("key Esc\n"));
  pc::Machine& machine = session.Machine();
  int reads = 0;
  const common::RunResult result = session.RunCode([&](ShellState&) {
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);  // the Esc still waits: time passes, the run goes on
    EXPECT_EQ(machine.Keyboard().GetKeystroke(), 0x011B);
    ++reads;
    machine.Keyboard().GetKeystroke();
  });
  // One completed read shows that the run outlived the first GetKeystroke and ended inside the
  // second, which had neither a key nor a step left.
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(result.tapeRanOut);
}

TEST(HeadlessHost, AfterTheTapeAShellWaitingOnTheClockAloneEndsAfterAnHour) {
  Session session(WithTape("key a\n"));
  pc::Machine& machine = session.Machine();
  std::uint32_t ticksWaited = 0;
  const common::RunResult result = session.RunCode([&](ShellState&) {
    for (;;) {
      machine.ReleaseTimeSlice(pc::WaitKind::Time);
      // Reached only when the wait returns, so the total counts completed waits. The loop has no
      // exit of its own; the host has to end it.
      ++ticksWaited;
      (void)machine.Keyboard().CheckKeystroke();  // looks, as the screen saver does, and never reads
    }
  });
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(result.exitCode, common::kTapeRanOutExitCode);
  // One tick before the key was taken, then an hour of ticks after the tape's end.
  EXPECT_EQ(ticksWaited, 1 + headless::kClockOnlyBoundTicks);
}

TEST(HeadlessHost, AMachineWithoutAMouseSkipsEveryMouseStepAndNamesTheFirstLine) {
  const char* mouseSteps[] = {"move 5 6\n", "press left\n", "press right 5 6\n", "release middle\n",
                              "click left 5 6\n"};
  for (const char* mouseStep : mouseSteps) {
    SCOPED_TRACE(mouseStep);
    SessionOptions options = WithTape(std::string("key a\n") + mouseStep + "key b\n" + mouseStep);
    Session withMouse(options);
    // At least four, not exactly four, because a click is made up of several steps. A skipped line
    // of 0 means that nothing was skipped.
    EXPECT_GE(withMouse.Host().StepsLeft(), 4u);
    EXPECT_EQ(withMouse.SkippedMouseStepLine(), 0);
    options.machine.mouseDriver = false;
    Session withoutMouse(options);
    EXPECT_EQ(withoutMouse.Host().StepsLeft(), 2u) << "the two keys";
    EXPECT_EQ(withoutMouse.SkippedMouseStepLine(), 2);
  }
}

TEST(HeadlessHost, AStepTheShellNeverTakesEndsTheRunAfterAnHourOnTheClock) {
  // The shell reads the keyboard and waits on the clock but never looks at
  // the mouse, as the screen saver does without a mouse: the move is never
  // taken, so the tape stands still with the key behind it.
  Session session(WithTape("key a\nmove 5 6\nkey b\n"));
  pc::Machine& machine = session.Machine();
  std::uint32_t ticksWaited = 0;
  const common::RunResult result = session.RunCode([&](ShellState&) {
    // Past the bound the run has failed to end: stop here rather than hang.
    while (ticksWaited < 3 * headless::kClockOnlyBoundTicks) {
      machine.ReleaseTimeSlice(pc::WaitKind::Time);
      ++ticksWaited;
      // GetKeystroke is called only when a key is known to wait. On an empty keyboard it would
      // wait for input, and an input wait takes any step, so the move would be taken and the case
      // under test lost.
      if (machine.Keyboard().CheckKeystroke()) machine.Keyboard().GetKeystroke();
    }
    ADD_FAILURE() << "the run goes on past an hour with its next step never taken";
  });
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(result.exitCode, common::kTapeRanOutExitCode);
  EXPECT_EQ(result.untakenStepLine, 2) << "the move's line";
  // One tick before the key was taken, then an hour of ticks with the move waiting.
  EXPECT_EQ(ticksWaited, 1 + headless::kClockOnlyBoundTicks);
  // Both the move and the key b behind it remain, so the look at the keyboard did not reach past
  // the move.
  EXPECT_EQ(session.Host().StepsLeft(), 2u);
}

TEST(HeadlessHost, TheRestOfAWaitOnTheClockPassesAtOnceAndTheHourStillEndsOnItsTick) {
  // Each wait on the clock says it lasts 7 ticks more; no step can come
  // before its end, so they pass in one poll; the last poll of the hour
  // after the tape's end passes only what is left of the hour.
  Session session(WithTape("key a\n"));
  pc::Machine& machine = session.Machine();
  const std::uint32_t start = machine.Ticks();
  std::uint64_t polls = 0;
  const common::RunResult result = session.RunCode([&](ShellState&) {
    for (;;) {
      // The second argument says how many more ticks the shell means to wait, which lets the host
      // pass them in one go.
      machine.ReleaseTimeSlice(pc::WaitKind::Time, 7);
      ++polls;
      (void)machine.Keyboard().CheckKeystroke();
    }
  });
  EXPECT_TRUE(result.tapeRanOut);
  // The first wait passes its 7 ticks before the look takes the key, and the hour is counted from
  // there. The sum is exact even when the hour is no multiple of 7, since the last wait is cut
  // short.
  EXPECT_EQ(machine.Ticks() - start, 7 + headless::kClockOnlyBoundTicks);
  // Adding 6 before dividing by 7 rounds up: 15 ticks would take (15 + 6) / 7 = 3 polls, of 7, 7
  // and 1. The idle calls come to one more than the polls, for the wait that ended the run and
  // never returned to be counted.
  EXPECT_EQ(polls, 1 + (headless::kClockOnlyBoundTicks + 6) / 7);
  EXPECT_EQ(session.Host().IdleCalls(), 2 + (headless::kClockOnlyBoundTicks + 6) / 7);
}

TEST(HeadlessHost, HoldAndLetAltSetAndClearTheAltFlag) {
  Session session(WithTape("hold alt\nlet alt\n"));
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    // Bit 3 of the BIOS keyboard flags, 0x08, is the Alt key; masking keeps the other shift and
    // lock bits out of the check.
    EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kKeyboardFlags) & 0x08, 0x08);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kKeyboardFlags) & 0x08, 0);
  });
}

TEST(HeadlessHost, TypedTextArrivesInOrderEvenPastAFullRing) {
  // Twenty letters are more than the fifteen keys a standard BIOS ring holds, so the text arrives
  // whole only if letters are held back until there is room.
  Session session(WithTape("type abcdefghijklmnopqrst\n"));
  pc::Machine& machine = session.Machine();
  std::string typed;
  session.RunCode([&](ShellState&) {
    for (int i = 0; i < 20; ++i) typed += static_cast<char>(machine.Keyboard().GetKeystroke() & 0xFF);
  });
  EXPECT_EQ(typed, "abcdefghijklmnopqrst");
}

TEST(HeadlessHost, KeyStepsReachTheShellAsTheBiosReportsThem) {
  Session session(WithTape("key Up\nkey Alt+C\nkey KP_Enter\nkey F1\n"));
  pc::Machine& machine = session.Machine();
  std::vector<std::uint16_t> words;
  session.RunCode([&](ShellState&) {
    for (int i = 0; i < 4; ++i) words.push_back(machine.Keyboard().GetKeystroke());
  });
  // A low byte of 0 marks a key with no character, as for Up, Alt+C and F1. The keypad's Enter
  // arrives as 0x1C0D, the same word as the main Enter.
  EXPECT_EQ(words, (std::vector<std::uint16_t>{0x4800, 0x2E00, 0x1C0D, 0x3B00}));
}

// --- How a run ends -------------------------------------------------------------

TEST(Session, AnEndedProgramGivesItsExitCodeAndTheCommandItLeft) {
  Session session(WithTape(""));
  pc::Machine& machine = session.Machine();
  const common::RunResult result = session.RunCode([&](ShellState&) {
    // Puts the words for d, i, r, Enter and a straight into the keyboard without the tape. The a
    // after Enter must show up in keysLeft but not in the command.
    for (std::uint16_t word : std::vector<std::uint16_t>{0x2064, 0x1769, 0x1372, 0x1C0D, 0x1E61}) machine.Keyboard().KeyPressed(word);
    machine.DosServices().Exit(7);
  });
  EXPECT_FALSE(result.tapeRanOut);
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_EQ(result.keysLeft, (std::vector<std::uint16_t>{0x2064, 0x1769, 0x1372, 0x1C0D, 0x1E61}));
  EXPECT_EQ(result.command, "dir");
  EXPECT_TRUE(result.commandComplete);
}

TEST(Session, ABadTapeIsRefusedWithItsLine) {
  try {
    Session session(WithTape("key a\nfly away\n"));
    // Reached only if the constructor accepts the tape; the refusal has to come there, before any
    // code is run. Lines are counted from 1.
    FAIL() << "the tape was taken";
  } catch (const std::invalid_argument& bad) {
    EXPECT_EQ(std::string(bad.what()), "line 2: unknown step 'fly'");
  }
}

TEST(CommandFromKeys, TakesTheCharactersUpToTheFirstCarriageReturn) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;
    std::string command;
    bool complete;
  };
  // Plain characters stand for words with a scan code of 0. The low byte decides: 0x0D ends the
  // command and is not part of it, 0 carries no character, and neither does 0xE0 when a scan code
  // comes with it, as in 0x48E0.
  const Case cases[] = {
      {"nothing", {}, "", false},
      {"a command", {'D', 'I', 'R', '\r'}, "DIR", true},
      {"no carriage return", {'D', 'I', 'R'}, "DIR", false},
      {"keys after the end", {'C', 'D', '\r', 'X', '\r'}, "CD", true},
      {"extended keys carry no character", {'A', 0x3B00, 'B', 0x1C0D}, "AB", true},
      {"grey keys carry none either", {0x1E61, 0x48E0, 0x4BE0, 0x1C0D}, "a", true},
      {"keypad Enter ends it", {'A', 0xE00D}, "A", true},
      {"a line feed does not", {'A', 0x1C0A, 'B'}, "A\nB", false},
      {"code page characters", {0x0082, '\r'}, "\x82", true},
      {"only a carriage return", {0x1C0D}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as the opposite of the expected value, so the check passes only if CommandFromKeys
    // really writes its result.
    bool complete = !c.complete;
    EXPECT_EQ(pc::CommandFromKeys(c.keys, complete), c.command);
    EXPECT_EQ(complete, c.complete);
  }
}

// --- Shots ------------------------------------------------------------------------


// The mode's sixteen colours as the display shows them.
constexpr std::array<std::uint32_t, 16> kVgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

TEST(HeadlessShot, GraphicsModeShotIsA640By480PngOfTheScreensColours) {
  TemporaryDirectory shots;
  SessionOptions options = WithTape("shot screen\n");
  options.host.shotsDirectory = shots.Path().string();
  Session session(options);
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    machine.Video().SetMode(pc::kGraphicsMode);
    for (int p = 0; p < 4; ++p) {
      // Gives each plane its own step and offset, so swapped or shifted planes cannot go
      // unnoticed. Byte 10 is 10 in plane 0 but 10 * 5 + 26 = 76 in plane 2; the cast wraps larger
      // values at 256.
      for (int i = 0; i < 80 * 480; ++i) machine.VgaAdapter().MutablePlane(p)[i] = static_cast<std::uint8_t>(i * (2 * p + 1) + 13 * p);
    }
    machine.Mouse().Reset();
    machine.Mouse().Show();  // the pointer is the host's overlay, never part of a shot
    // The shot is taken in this wait. Nothing draws afterwards, so the machine's screen can still
    // be compared with the file once the run is over.
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
  });
  const std::string path = (shots / "screen.png").string();
  ASSERT_EQ(session.Host().ShotsWritten(), std::vector<std::string>{path});
  Png png;
  ASSERT_TRUE(ReadPng(path, png));
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.palette, std::vector<std::uint32_t>(kVgaColours.begin(), kVgaColours.end()));
  // Confirms one byte to a pixel before the loop indexes by y * 640 + x; a shorter buffer would be
  // read past its end.
  ASSERT_EQ(png.pixels.size(), 640u * 480u);
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The count goes up for every wrong pixel, but only the first three are named, so a wholly
      // wrong picture does not flood the log with 307200 messages.
      if (png.pixels[static_cast<std::size_t>(y * 640 + x)] != PixelAt(machine, x, y) && ++wrong <= 3) {
        ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(HeadlessShot, TextModeShotIs640By400) {
  TemporaryDirectory shots;
  SessionOptions options = WithTape("shot notice\n");
  options.host.shotsDirectory = shots.Path().string();
  Session session(options);
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    // The low byte is the character, 0x41, and the high byte its attribute, 0x1E: colour 14 on
    // background 1, the indices expected below.
    machine.Write16(pc::kTextSegment, 0, 0x1E41);  // 'A', yellow on blue, top left
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
  });
  Png png;
  ASSERT_TRUE(ReadPng((shots / "notice.png").string(), png));
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
  EXPECT_EQ(png.palette.size(), 16u);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      // The font has 16 bytes to a character, one for each row, with the leftmost dot in bit 7.
      // Row 3 of 'A' is byte 65 * 16 + 3 = 1043.
      const bool glyph = x < 8 && (fonts::kCellFont8x16['A' * 16 + y] >> (7 - x) & 1) != 0;
      // Column 8 belongs to the next, empty cell and must be 0; a cell nine dots wide would show
      // the blue background there.
      const int expected = x == 8 ? 0 : glyph ? 14 : 1;
      EXPECT_EQ(png.pixels[static_cast<std::size_t>(y * 640 + x)], expected) << x << "," << y;
    }
  }
}

TEST(HeadlessShot, AShotThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  TemporaryDirectory shots;
  std::ostringstream errors;
  SessionOptions options = WithTape("shot lost\nkey a\n");
  // Names a subdirectory that the test never creates, so opening the file for the shot fails.
  options.host.shotsDirectory = (shots / "missing").string();
  options.host.errors = &errors;
  Session session(options);
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
    // The key stands behind the lost shot on the tape, so its arrival shows that the failure did
    // not stop the run.
    EXPECT_TRUE(NextKey(machine).has_value());
  });
  EXPECT_TRUE(session.Host().ShotsWritten().empty());
  EXPECT_TRUE(session.Host().ShotFailed());
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test. The reason that follows is left open.
  EXPECT_EQ(errors.str().rfind("kestran: shot lost: ", 0), 0u) << errors.str();
  EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1) << "one line";
}

// --- Sounds and text -------------------------------------------------------------

TEST(HeadlessHost, TheSoundLogHasOneLinePerToneAndBell) {
  std::ostringstream log;
  SessionOptions options = WithTape("");
  options.host.soundLog = &log;
  options.machine.ticksSinceMidnight = 1000;
  Session session(options);
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    // Sets timer channel 2 to take its divisor as two bytes, low byte first. The order of the
    // writes below matters: 0xDF and then 0x03 make 0x03DF, 991.
    machine.Out(0x43, 0xB6);
    machine.Out(0x42, 0xDF);  // 991: the shell's 1200 Hz, which sounds at 1204 Hz
    machine.Out(0x42, 0x03);
    // The two low bits of port 0x61 connect the timer to the speaker, so a tone lasts from this
    // write until they are cleared.
    machine.Out(0x61, 0x03);
    machine.ReleaseTimeSlice(pc::WaitKind::Time);
    machine.ReleaseTimeSlice(pc::WaitKind::Time);
    machine.Out(0x61, 0x00);
    machine.ReleaseTimeSlice(pc::WaitKind::Time);
    machine.DosServices().DirectConsoleOutput(7);
    machine.Out(0x42, 0x00);  // divisor 0 counts as 65536: 18 Hz
    machine.Out(0x42, 0x00);
    machine.Out(0x61, 0x03);
    machine.Out(0x61, 0x00);
  });
  // A tone's line gives its start tick, its frequency and its length in ticks. The first runs from
  // 1000 to 1002; one more tick passes before the bell at 1003, and the last tone starts and stops
  // within that tick, with length 0.
  EXPECT_EQ(log.str(), "1000 1204 2\n1003 bell\n1003 18 0\n");
}

TEST(HeadlessHost, ATonePastMidnightHasItsTrueLength) {
  std::ostringstream log;
  SessionOptions options = WithTape("");
  options.host.soundLog = &log;
  // Starts on the day's last tick, so the time of day wraps to 0 while the tone sounds.
  // Subtracting the start from the wrapped time would give a negative length instead of 3.
  options.machine.ticksSinceMidnight = pc::kTicksPerDay - 1;
  Session session(options);
  pc::Machine& machine = session.Machine();
  session.RunCode([&](ShellState&) {
    machine.Out(0x43, 0xB6);
    machine.Out(0x42, 0xA9);  // 1193: 1000 Hz
    machine.Out(0x42, 0x04);
    machine.Out(0x61, 0x03);
    for (int i = 0; i < 3; ++i) machine.ReleaseTimeSlice(pc::WaitKind::Time);
    machine.Out(0x61, 0x00);
  });
  EXPECT_EQ(log.str(), std::to_string(pc::kTicksPerDay - 1) + " 1000 3\n");
}

TEST(HeadlessHost, TextModeLinesGoToTheTextOutputAsUtf8) {
  std::ostringstream out;
  SessionOptions options = WithTape("");
  options.host.textOutput = &out;
  Session session(options);
  pc::Machine& machine = session.Machine();
  pc::VideoBios& video = machine.Video();
  auto print = [&](const std::string& text) {
    for (char c : text) {
      video.WriteCharacter(static_cast<std::uint8_t>(c), 0x07);
      const auto [row, column] = video.CursorPosition();
      // WriteCharacter leaves the cursor where it is, so it has to be moved on by hand or the
      // characters would land on top of each other.
      video.SetCursorPosition(row, static_cast<std::uint8_t>(column + 1));
    }
    const auto [row, column] = video.CursorPosition();
    (void)column;
    video.SetCursorPosition(static_cast<std::uint8_t>(row + 1), 0);
  };
  const common::RunResult result = session.RunCode([&](ShellState&) {
    // The trailing blanks must be gone from the output, while the empty line after this one must
    // be kept.
    print("Usage:   ");
    print("");
    // Code page bytes: 0xC9, 0xCD and 0xBB draw the box corner pieces and 0x82 is é. The text
    // output gets them as UTF-8, but TextLines keeps the original bytes.
    print("\xC9\xCD\xBB caf\x82");
    print("last text line");
    video.SetMode(pc::kGraphicsMode);
    print("drawn, not printed");
    video.SetMode(pc::kTextMode);
    // The prompt is left without moving to a new row, yet it must come out as a line of its own,
    // ended by a line break.
    for (char c : std::string("C:\\>")) {
      video.WriteCharacter(static_cast<std::uint8_t>(c), 0x07);
      video.SetCursorPosition(0, static_cast<std::uint8_t>(video.CursorPosition().second + 1));
    }
    machine.DosServices().Exit(0);
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(out.str(), "Usage:\n\n╔═╗ café\nlast text line\nC:\\>\n");
  EXPECT_EQ(session.Host().TextLines(),
            (std::vector<std::string>{"Usage:", "", "\xC9\xCD\xBB caf\x82", "last text line", "C:\\>"}));
}

}  // namespace
}  // namespace kestran::testing
