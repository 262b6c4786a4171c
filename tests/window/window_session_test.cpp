// The window host driving real shell code, on SDL's dummy video driver: keys
// typed faster than the shell reads them are all read, a quick click is seen,
// and a recorded session replays headless to the same screen and clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/temporary_directory.h"
#include "hosts/headless/session.h"
#include "hosts/sdl/window_host.h"
#include "pc/machine.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/timer.h"

namespace kestran::sdl {
namespace {

// A limit on every wait, so that a lost input fails the test instead of hanging it.
constexpr int kPollLimit = 2000;

struct IdleLimitReached {};

class WindowSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
    options_.scale = 1;
    options_.fast = true;
    options_.machine.date = {2024, 12, 20, 5};
    options_.machine.ticksSinceMidnight = 10 * 65543;  // about 10:00
  }
  void TearDown() override { SDL_Quit(); }

  WindowOptions options_;
};

void PushText(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

void PushKey(SDL_Keycode key, Uint16 modifiers, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void PushButton(int x, int y, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void PushMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

void Poll(pc::Machine& machine, int& polls) {
  if (++polls > kPollLimit) throw IdleLimitReached{};
  machine.ReleaseTimeSlice(pc::WaitKind::Input);
}

TEST_F(WindowSessionTest, KeysTypedFasterThanTheShellReadsThemAreAllRead) {
  // A password prompt reads each key with ReadKey, which first throws away
  // keys already waiting; ten keys that arrive at once must still all count.
  std::vector<KeyCode> read;
  bool limit = false;
  const WindowResult result = RunWindowProgram(options_, [&](ShellState& state) {
    for (const char* text : {"s", "e", "c", "r", "e", "t", "1", "2", "3", "4"}) PushText(text);
    PushKey(SDLK_RETURN, KMOD_NONE, true);
    int polls = 0;
    try {
      for (;;) {
        // Like ReadKey, with a limit.
        FlushKeyboard(state);
        while (PeekKey(state) == 0) Poll(*state.machine, polls);
        const KeyCode key = PeekKey(state);
        FlushKeyboard(state);
        if (key == 13) break;
        read.push_back(key);
      }
    } catch (const IdleLimitReached&) {
      limit = true;
    }
    state.machine->DosServices().Exit(0);
  });
  EXPECT_TRUE(result.error.empty()) << result.error;
  EXPECT_FALSE(limit);
  EXPECT_EQ(std::string(read.begin(), read.end()), "secret1234");
}

TEST_F(WindowSessionTest, AQuickClickIsSeenByAPollOfTheButtons) {
  // Press and release arrive together; the shell, which looks at the buttons
  // held (not at press counts), must see the button down once.
  int seenDownAtX = -1;
  int seenDownAtY = -1;
  bool released = false;
  RunWindowProgram(options_, [&](ShellState& state) {
    pc::Machine& machine = *state.machine;
    machine.Video().SetMode(pc::kGraphicsMode);
    machine.Mouse().Reset();
    machine.Mouse().Show();
    PushButton(100, 200, true);
    PushButton(100, 200, false);
    int polls = 0;
    try {
      while ((machine.Mouse().GetStatus().buttons & 1) == 0) Poll(machine, polls);
      seenDownAtX = machine.Mouse().X();
      seenDownAtY = machine.Mouse().Y();
      while ((machine.Mouse().GetStatus().buttons & 1) != 0) Poll(machine, polls);
      released = true;
    } catch (const IdleLimitReached&) {
    }
    machine.DosServices().Exit(0);
  });
  EXPECT_EQ(seenDownAtX, 100);
  EXPECT_EQ(seenDownAtY, 200);
  EXPECT_TRUE(released);
}

TEST_F(WindowSessionTest, TheShellsExitCodeAndTheCommandLeftInTheRingComeBack) {
  const WindowResult result = RunWindowProgram(options_, [](ShellState& state) {
    for (char c : std::string("DIR\r")) state.machine->Keyboard().KeyPressed(static_cast<std::uint8_t>(c));
    state.machine->DosServices().Exit(0);
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.command, "DIR");
  EXPECT_TRUE(result.commandComplete);
  EXPECT_FALSE(result.windowClosed);
}

TEST_F(WindowSessionTest, ClosingTheWindowEndsTheRunWithNothingHandedOver) {
  const WindowResult result = RunWindowProgram(options_, [](ShellState& state) {
    for (char c : std::string("DIR\r")) state.machine->Keyboard().KeyPressed(static_cast<std::uint8_t>(c));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    for (;;) state.machine->ReleaseTimeSlice(pc::WaitKind::Input);
  });
  EXPECT_TRUE(result.windowClosed);
  EXPECT_FALSE(result.commandComplete);
  EXPECT_TRUE(result.error.empty());
}

TEST_F(WindowSessionTest, InputDuringAShortTickWaitWaitsForTheNextInputWait) {
  // A key typed while a page button flashes (3 ticks) reaches the shell at
  // its next input wait, as a headless run plays it; one typed while the
  // screen saver runs (only tick waits, watching the ring by itself) goes
  // straight into the ring.
  int keysAfterShortWait = -1;
  int keysAtNextInputWait = -1;
  int ticksUntilTheSaverSawTheKey = -1;
  RunWindowProgram(options_, [&](ShellState& state) {
    PushText("x");
    WaitTicks(state, 3);
    keysAfterShortWait = KeysWaiting(state);
    int polls = 0;
    try {
      while (KeysWaiting(state) == 0) Poll(*state.machine, polls);
    } catch (const IdleLimitReached&) {
    }
    keysAtNextInputWait = KeysWaiting(state);
    FlushKeyboard(state);
    // The saver: tick waits and a look at the ring, for up to 40 ticks.
    WaitTicks(state, 16);
    PushText("y");
    for (int ticks = 0; ticks < 40; ++ticks) {
      WaitTicks(state, 1);
      if (KeysWaiting(state) > 0) {
        ticksUntilTheSaverSawTheKey = ticks + 1;
        break;
      }
    }
    state.machine->DosServices().Exit(0);
  });
  EXPECT_EQ(keysAfterShortWait, 0);
  EXPECT_EQ(keysAtNextInputWait, 1);
  EXPECT_EQ(ticksUntilTheSaverSawTheKey, 1);
}

// Lays a wallpaper the way the patterns do: 280 tile puts, no wait between
// them. Returns the frames the window showed meanwhile and whether a key
// typed before it reached the ring while it was laid.
struct Laying {
  int frames = 0;
  bool keyInRingDuringPattern = false;
};

Laying LayAWallpaper(ShellState& state) {
  pc::Machine& machine = *state.machine;
  auto* host = dynamic_cast<SdlHost*>(machine.Host());
  machine.Video().SetMode(pc::kGraphicsMode);
  machine.ReleaseTimeSlice(pc::WaitKind::Input);  // the window opens
  TileImage tile;
  tile.bytes[0] = 32;
  tile.bytes[2] = 32;
  for (int row = 0; row < 32; ++row) tile.Row(row)[0] = 0xF0;
  PushText("k");
  Laying laying;
  const int before = host->FramesPresented();
  for (int j = 0; j < 14; ++j) {
    for (int i = 0; i < 20; ++i) {
      PutImage(state, static_cast<std::int16_t>(32 * i), static_cast<std::int16_t>(16 + 32 * j), tile,
               PutMode::Replace);
      if (KeysWaiting(state) != 0) laying.keyInRingDuringPattern = true;
    }
  }
  laying.frames = host->FramesPresented() - before;
  return laying;
}

TEST_F(WindowSessionTest, AWallpaperPatternIsShownAsItIsLaidAndTypingWaitsForTheInputWait) {
  options_.fast = false;
  Laying laying;
  int keysAtInputWait = 0;
  RunWindowProgram(options_, [&](ShellState& state) {
    laying = LayAWallpaper(state);
    int polls = 0;
    try {
      while (KeysWaiting(state) == 0) Poll(*state.machine, polls);
    } catch (const IdleLimitReached&) {
    }
    keysAtInputWait = KeysWaiting(state);
    state.machine->DosServices().Exit(0);
  });
  // About 0.7 s, shown some 40 times; the exact count follows the clock.
  EXPECT_GE(laying.frames, 10);
  EXPECT_FALSE(laying.keyInRingDuringPattern);
  EXPECT_EQ(keysAtInputWait, 1);
}

TEST_F(WindowSessionTest, WithFastAWallpaperIsLaidAtFullSpeedUnseen) {
  options_.fast = true;
  Laying laying;
  RunWindowProgram(options_, [&](ShellState& state) {
    laying = LayAWallpaper(state);
    state.machine->DosServices().Exit(0);
  });
  EXPECT_EQ(laying.frames, 0);
}

void SetPixel(pc::Machine& machine, int x, int y, int colour) {
  pc::Vga& vga = machine.VgaAdapter();
  const auto at = static_cast<std::size_t>(y * 80 + x / 8);
  const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    std::uint8_t& byte = vga.MutablePlane(p)[at];
    byte = (colour >> p & 1) != 0 ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
  }
  vga.Touch();
}

// A small shell: it marks every tick it sees while polling, draws each key
// and click with the tick count it came at, waits two ticks after each key,
// and ends on Esc. Its picture so holds the exact time line of the session.
void MiniShell(ShellState& state) {
  pc::Machine& machine = *state.machine;
  machine.Video().SetMode(pc::kGraphicsMode);
  machine.Mouse().Reset();
  machine.Mouse().Show();
  int inputs = 0;
  int polls = 0;
  bool wasDown = false;
  for (;;) {
    Poll(machine, polls);
    const std::uint32_t ticks = machine.Ticks();
    SetPixel(machine, static_cast<int>(ticks % 640), 100, 15);
    const pc::MouseStatus mouse = machine.Mouse().GetStatus();
    const bool down = (mouse.buttons & 1) != 0;
    if (down && !wasDown) SetPixel(machine, mouse.x, mouse.y, static_cast<int>(ticks % 15) + 1);
    wasDown = down;
    if (const auto word = machine.Keyboard().CheckKeystroke()) {
      machine.Keyboard().GetKeystroke();
      if (*word == 0x011B) machine.DosServices().Exit(0);
      SetPixel(machine, inputs++, 200, static_cast<int>(ticks % 15) + 1);
      SetPixel(machine, inputs++, 200, *word & 15);
      SetPixel(machine, inputs++, 200, (machine.Read8(pc::kBiosDataSegment, pc::kKeyboardFlags) & 0x08) != 0 ? 4 : 2);
      WaitTicks(state, 2);
    }
  }
}

Uint32 PushLater(Uint32 interval, void* what) {
  (*static_cast<std::function<void()>*>(what))();
  (void)interval;
  return 0;
}

TEST_F(WindowSessionTest, ARecordedSessionReplaysHeadlessToTheSameScreenAndClock) {
  const testing::TemporaryDirectory scratch;
  const std::filesystem::path tapePath = scratch.File("session.tape");
  options_.recordPath = tapePath.string();
  // The user, in real time: typing, moving, clicking, Alt+C, Esc.
  std::vector<std::function<void()>> steps = {
      [] { PushText("a"); },
      [] { PushMotion(300, 200); },
      [] {
        PushButton(310, 210, true);
        PushButton(310, 210, false);
      },
      [] {
        PushKey(SDLK_LALT, KMOD_LALT, true);
        PushKey(SDLK_c, KMOD_LALT, true);
        PushText("c");
        PushKey(SDLK_c, KMOD_LALT, false);
        PushKey(SDLK_LALT, KMOD_NONE, false);
      },
      [] { PushText("#"); },
      [] { PushKey(SDLK_ESCAPE, KMOD_NONE, true); },
  };
  std::vector<SDL_TimerID> timers;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    timers.push_back(SDL_AddTimer(static_cast<Uint32>(150 + 120 * i), PushLater, &steps[i]));
  }
  std::vector<std::uint8_t> windowPlanes;
  std::uint32_t windowTicks = 0;
  bool limit = false;
  const WindowResult result = RunWindowProgram(options_, [&](ShellState& state) {
    try {
      MiniShell(state);
    } catch (const pc::ProgramTerminated&) {
      for (int p = 0; p < 4; ++p) {
        const std::uint8_t* plane = state.machine->VgaAdapter().Plane(p);
        windowPlanes.insert(windowPlanes.end(), plane, plane + 38400);
      }
      windowTicks = state.machine->Ticks();
      throw;
    } catch (const IdleLimitReached&) {
      limit = true;
    }
  });
  ASSERT_FALSE(limit);
  ASSERT_EQ(result.exitCode, 0);

  const std::string tape = testing::ReadWholeFile(tapePath);
  EXPECT_NE(tape.find("key Alt+C"), std::string::npos) << tape;
  EXPECT_NE(tape.find("hold alt"), std::string::npos) << tape;
  EXPECT_NE(tape.find("press left"), std::string::npos) << tape;
  EXPECT_NE(tape.find("type #"), std::string::npos) << tape;
  EXPECT_NE(tape.find("t\n"), std::string::npos) << "no waits were recorded:\n" << tape;

  const ClockStart start = ClockStartFor(options_.machine.date, options_.machine.ticksSinceMidnight);
  EXPECT_NE(tape.find("--clock '" + start.text + "'"), std::string::npos) << tape;
  headless::SessionOptions replay;
  replay.tape = tape;
  replay.machine = options_.machine;
  replay.machine.ticksSinceMidnight = start.ticks;
  headless::Session session(replay);
  std::vector<std::uint8_t> replayPlanes;
  const headless::SessionResult replayed = session.RunCode([&](ShellState& state) {
    try {
      MiniShell(state);
    } catch (const pc::ProgramTerminated&) {
      for (int p = 0; p < 4; ++p) {
        const std::uint8_t* plane = state.machine->VgaAdapter().Plane(p);
        replayPlanes.insert(replayPlanes.end(), plane, plane + 38400);
      }
      throw;
    }
  });
  EXPECT_FALSE(replayed.tapeRanOut) << tape;
  EXPECT_EQ(replayed.exitCode, 0);
  EXPECT_EQ(session.Machine().Ticks(), windowTicks) << tape;
  ASSERT_EQ(replayPlanes.size(), windowPlanes.size());
  int differences = 0;
  for (std::size_t i = 0; i < replayPlanes.size() && differences < 10; ++i) {
    if (replayPlanes[i] == windowPlanes[i]) continue;
    ++differences;
    ADD_FAILURE() << "plane " << i / 38400 << " row " << i % 38400 / 80 << " byte " << i % 80 << ": window "
                  << int{windowPlanes[i]} << ", replay " << int{replayPlanes[i]};
  }
}

}  // namespace
}  // namespace kestran::sdl
