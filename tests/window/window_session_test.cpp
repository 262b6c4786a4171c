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

#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "core/program.h"
#include "hosts/headless/session.h"
#include "hosts/sdl/window_host.h"
#include "pc/machine.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/usage.h"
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

TEST_F(WindowSessionTest, AFatalMessageOverTheGraphicsScreenReachesTheTerminalOnce) {
  // A sub-menu that cannot be opened: the message is written over the
  // desktop and copied to the console; the window closes with the program.
  ::testing::internal::CaptureStdout();
  RunWindowProgram(options_, [&](ShellState& state) {
    SetScreenMode(state, ScreenMode::Graphics);
    state.menuPath = "C:\\GONE.MNU";
    ShowUsageAndExit(state, UsageCode::MenuFileNotFound);
  });
  const std::string output = ::testing::internal::GetCapturedStdout();
  const std::string message = "ERROR! Invalid filename or disk full, C:\\GONE.MNU";
  const std::size_t first = output.find(message);
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find(message, first + 1), std::string::npos) << output;
}

TEST_F(WindowSessionTest, WithoutAMouseDriverTheMouseHoldsNoKeyBack) {
  // The screen saver without a mouse looks only at the keyboard between its
  // tick waits: a pointer move or a click in the window must not stand in
  // front of the key typed after it.
  options_.machine.mouseDriver = false;
  int ticksUntilTheSaverSawTheKey = -1;
  RunWindowProgram(options_, [&](ShellState& state) {
    WaitTicks(state, 16);
    PushMotion(50, 60);
    PushButton(50, 60, true);
    PushButton(50, 60, false);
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
  EXPECT_EQ(ticksUntilTheSaverSawTheKey, 1);
}

TEST_F(WindowSessionTest, InputDuringATickWaitGoesInAtTheNextLook) {
  // A key typed while a page button flashes (3 ticks) is not put into the
  // ring while the shell waits on the clock; the shell's next look at the
  // keyboard takes it, as a headless run plays it. One typed while a screen
  // saver waits its ticks is seen by the look after the next tick.
  bool nothingNewAfterShortWait = false;
  int keysAtNextLook = -1;
  int ticksUntilTheSaverSawTheKey = -1;
  RunWindowProgram(options_, [&](ShellState& state) {
    PushText("x");
    WaitTicks(state, 3);
    nothingNewAfterShortWait = state.machine->NothingNewWaiting();
    int polls = 0;
    try {
      while (KeysWaiting(state) == 0) Poll(*state.machine, polls);
    } catch (const IdleLimitReached&) {
    }
    keysAtNextLook = KeysWaiting(state);
    FlushKeyboard(state);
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
  EXPECT_TRUE(nothingNewAfterShortWait);
  EXPECT_EQ(keysAtNextLook, 1);
  EXPECT_EQ(ticksUntilTheSaverSawTheKey, 1);
}

// Pushes an event from SDL's timer thread, as the window system would while
// the host sleeps.
Uint32 PushEventLater(Uint32, void* event) {
  SDL_PushEvent(static_cast<SDL_Event*>(event));
  return 0;
}

TEST_F(WindowSessionTest, ATickWaitIsSleptThroughAndItsTicksGivenInOneStep) {
  // The rest of a tick wait in graphics mode passes in one step; a key typed
  // meanwhile waits for the shell's next look. A text screen blinks: one tick a step.
  std::uint32_t graphicsTicks = 0;
  bool nothingNewAfterWait = false;
  int keysAtNextLook = -1;
  std::uint32_t textTicks = 0;
  SDL_Event key{};
  key.type = SDL_TEXTINPUT;
  std::strncpy(key.text.text, "q", sizeof key.text.text - 1);
  RunWindowProgram(options_, [&](ShellState& state) {
    pc::Machine& machine = *state.machine;
    machine.Video().SetMode(pc::kGraphicsMode);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);  // the window opens
    const SDL_TimerID timer = SDL_AddTimer(100, PushEventLater, &key);
    std::uint32_t start = machine.Ticks();
    machine.ReleaseTimeSlice(pc::WaitKind::Time, 12);
    graphicsTicks = machine.Ticks() - start;
    SDL_RemoveTimer(timer);
    nothingNewAfterWait = machine.NothingNewWaiting();
    keysAtNextLook = KeysWaiting(state);
    machine.Video().SetMode(pc::kTextMode);
    start = machine.Ticks();
    machine.ReleaseTimeSlice(pc::WaitKind::Time, 12);
    textTicks = machine.Ticks() - start;
    machine.DosServices().Exit(0);
  });
  EXPECT_EQ(graphicsTicks, 12u);
  EXPECT_TRUE(nothingNewAfterWait);
  EXPECT_EQ(keysAtNextLook, 1);
  EXPECT_EQ(textTicks, 1u);
}

TEST_F(WindowSessionTest, ClosingTheWindowDuringALongTickWaitEndsTheRunThere) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  std::uint32_t ticksGiven = 0;
  const WindowResult result = RunWindowProgram(options_, [&](ShellState& state) {
    pc::Machine& machine = *state.machine;
    machine.Video().SetMode(pc::kGraphicsMode);
    machine.ReleaseTimeSlice(pc::WaitKind::Input);  // the window opens
    SDL_AddTimer(100, PushEventLater, &quit);
    const std::uint32_t start = machine.Ticks();
    try {
      machine.ReleaseTimeSlice(pc::WaitKind::Time, 30000);  // half an hour
    } catch (const WindowClosed&) {
      ticksGiven = machine.Ticks() - start;
      throw;
    }
  });
  EXPECT_TRUE(result.windowClosed);
  EXPECT_EQ(ticksGiven, 0u) << "the wait ended when the window closed, before its ticks were due";
}

TEST_F(WindowSessionTest, ALookAtOneDeviceLeavesTheOtherDevicesInputWaiting) {
  // A move comes before a key: a look at the keyboard takes neither (the
  // move is first), a look at the mouse takes the move, and once the shell
  // has waited, the look at the keyboard takes the key.
  int keysBeforeMouseLook = -1;
  int xAfterMouseLook = -1;
  int keysAfterMouseLook = -1;
  RunWindowProgram(options_, [&](ShellState& state) {
    pc::Machine& machine = *state.machine;
    machine.Video().SetMode(pc::kGraphicsMode);
    machine.Mouse().Reset();
    machine.ReleaseTimeSlice(pc::WaitKind::Input);  // the window opens
    PushMotion(100, 120);
    PushText("z");
    SDL_Delay(20);
    keysBeforeMouseLook = KeysWaiting(state);
    xAfterMouseLook = machine.Mouse().GetStatus().x;
    WaitTicks(state, 1);  // the shell acts on the move and waits
    keysAfterMouseLook = KeysWaiting(state);
    machine.DosServices().Exit(0);
  });
  EXPECT_EQ(keysBeforeMouseLook, 0);
  EXPECT_EQ(xAfterMouseLook, 100);
  EXPECT_EQ(keysAfterMouseLook, 1);
}

// Lays a wallpaper the way the patterns do: 280 tile puts, no wait and no
// look for input between them, marked as the point (paced) or not, with a key
// typed before it or none. Returns the frames the window showed meanwhile and
// whether the key went in while it was laid.
struct Laying {
  int frames = 0;
  bool keyInRingDuringPattern = false;
};

Laying LayAWallpaper(ShellState& state, bool paced, bool keyTyped) {
  pc::Machine& machine = *state.machine;
  auto* host = dynamic_cast<SdlHost*>(machine.Host());
  machine.Video().SetMode(pc::kGraphicsMode);
  machine.ReleaseTimeSlice(pc::WaitKind::Input);  // the window opens
  TileImage tile;
  tile.bytes[0] = 32;
  tile.bytes[2] = 32;
  for (int row = 0; row < 32; ++row) tile.Row(row)[0] = 0xF0;
  if (keyTyped) PushText("k");
  if (paced) machine.PaceNextLaying();
  machine.LayingStarted();
  Laying laying;
  const int before = host->FramesPresented();
  for (int j = 0; j < 14; ++j) {
    for (int i = 0; i < 20; ++i) {
      PutImage(state, static_cast<std::int16_t>(32 * i), static_cast<std::int16_t>(16 + 32 * j), tile,
               PutMode::Replace);
      if (!machine.NothingNewWaiting()) laying.keyInRingDuringPattern = true;
    }
  }
  machine.LayingEnded();
  laying.frames = host->FramesPresented() - before;
  return laying;
}

TEST_F(WindowSessionTest, OnlyALayingMarkedAsThePointIsShownAsItIsLaid) {
  struct Case {
    const char* name;
    bool fast;
    bool paced;
    bool paceShown;
  };
  const Case cases[] = {
      {"marked", false, true, true},
      {"not marked (a page turn)", false, false, false},
      {"marked, with --fast", true, true, false},
  };
  for (const Case& c : cases) {
    options_.fast = c.fast;
    Laying laying;
    RunWindowProgram(options_, [&](ShellState& state) {
      laying = LayAWallpaper(state, c.paced, false);
      state.machine->DosServices().Exit(0);
    });
    // Paced: about 0.7 s, shown some 40 times; the exact count follows the clock.
    if (c.paceShown) {
      EXPECT_GE(laying.frames, 10) << c.name;
    } else {
      EXPECT_EQ(laying.frames, 0) << c.name;
    }
  }
}

TEST_F(WindowSessionTest, AKeyFinishesAPacedLayingAtOnceAndGoesInAtTheNextLook) {
  options_.fast = false;
  Laying laying;
  int keysAtInputWait = 0;
  int framesBeforeTheKeyActs = 0;
  RunWindowProgram(options_, [&](ShellState& state) {
    auto* host = dynamic_cast<SdlHost*>(state.machine->Host());
    laying = LayAWallpaper(state, true, true);
    const int framesAfterLaying = host->FramesPresented();
    int polls = 0;
    try {
      while (KeysWaiting(state) == 0) Poll(*state.machine, polls);
    } catch (const IdleLimitReached&) {
    }
    // The finished laying was shown before the key was given.
    framesBeforeTheKeyActs = host->FramesPresented() - framesAfterLaying;
    keysAtInputWait = KeysWaiting(state);
    state.machine->DosServices().Exit(0);
  });
  // The key was waiting at the first put: nothing was paced or shown.
  EXPECT_EQ(laying.frames, 0);
  EXPECT_FALSE(laying.keyInRingDuringPattern);
  EXPECT_EQ(framesBeforeTheKeyActs, 1);
  EXPECT_EQ(keysAtInputWait, 1);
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

// A shell like the screen saver and Show Paper: it never waits for input,
// only for ticks, and looks at the mouse and the keyboard between them; it
// marks each tick it sees and each input with the tick it came at, and ends
// on Esc.
void TickWaitingShell(ShellState& state) {
  pc::Machine& machine = *state.machine;
  machine.Video().SetMode(pc::kGraphicsMode);
  machine.Mouse().Reset();
  int inputs = 0;
  pc::MouseStatus last = machine.Mouse().GetStatus();
  for (;;) {
    WaitTicks(state, 6);
    const std::uint32_t ticks = machine.Ticks();
    SetPixel(machine, static_cast<int>(ticks % 640), 100, 15);
    const pc::MouseStatus mouse = machine.Mouse().GetStatus();
    if (mouse.x != last.x || mouse.y != last.y || mouse.buttons != last.buttons) {
      SetPixel(machine, inputs++, 300, static_cast<int>(ticks % 15) + 1);
      last = mouse;
    }
    if (KeysWaiting(state) > 0) {
      const std::uint16_t word = machine.Keyboard().GetKeystroke();
      if (word == 0x011B) machine.DosServices().Exit(0);
      SetPixel(machine, inputs++, 200, static_cast<int>(ticks % 15) + 1);
      SetPixel(machine, inputs++, 200, word & 15);
    }
  }
}

struct Recorded {
  std::string tape;
  std::vector<std::uint8_t> windowPlanes;
  std::uint32_t windowTicks = 0;
  std::vector<std::uint8_t> replayPlanes;
  std::uint32_t replayTicks = 0;
  bool replayRanOut = false;
};

std::vector<std::uint8_t> Planes(const pc::Machine& machine) {
  std::vector<std::uint8_t> planes;
  for (int p = 0; p < 4; ++p) {
    const std::uint8_t* plane = machine.VgaAdapter().Plane(p);
    planes.insert(planes.end(), plane, plane + 38400);
  }
  return planes;
}

// Runs the shell in the window with the user's steps pushed in real time
// (one every 120 ms), records the session, and replays the tape headless.
Recorded RecordAndReplay(WindowOptions options, std::vector<std::function<void()>>& steps,
                         const std::function<void(ShellState&)>& shell) {
  Recorded recorded;
  const testing::TemporaryDirectory scratch;
  const std::filesystem::path tapePath = scratch.File("session.tape");
  options.recordPath = tapePath.string();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SDL_AddTimer(static_cast<Uint32>(150 + 120 * i), PushLater, &steps[i]);
  }
  const WindowResult result = RunWindowProgram(options, [&](ShellState& state) {
    try {
      shell(state);
    } catch (const pc::ProgramTerminated&) {
      recorded.windowPlanes = Planes(*state.machine);
      recorded.windowTicks = state.machine->Ticks();
      throw;
    }
  });
  EXPECT_EQ(result.exitCode, 0);
  recorded.tape = testing::ReadWholeFile(tapePath);

  const ClockStart start = ClockStartFor(options.machine.date, options.machine.ticksSinceMidnight);
  EXPECT_NE(recorded.tape.find("--clock '" + start.text + "'"), std::string::npos) << recorded.tape;
  headless::SessionOptions replay;
  replay.tape = recorded.tape;
  replay.machine = options.machine;
  replay.machine.ticksSinceMidnight = start.ticks;
  headless::Session session(replay);
  const headless::SessionResult replayed = session.RunCode([&](ShellState& state) {
    try {
      shell(state);
    } catch (const pc::ProgramTerminated&) {
      recorded.replayPlanes = Planes(*state.machine);
      throw;
    }
  });
  recorded.replayRanOut = replayed.tapeRanOut;
  recorded.replayTicks = session.Machine().Ticks();
  return recorded;
}

void ExpectSamePicture(const Recorded& recorded) {
  EXPECT_FALSE(recorded.replayRanOut) << recorded.tape;
  EXPECT_EQ(recorded.replayTicks, recorded.windowTicks) << recorded.tape;
  ASSERT_EQ(recorded.replayPlanes.size(), recorded.windowPlanes.size()) << recorded.tape;
  int differences = 0;
  for (std::size_t i = 0; i < recorded.replayPlanes.size() && differences < 10; ++i) {
    if (recorded.replayPlanes[i] == recorded.windowPlanes[i]) continue;
    ++differences;
    ADD_FAILURE() << "plane " << i / 38400 << " row " << i % 38400 / 80 << " byte " << i % 80 << ": window "
                  << int{recorded.windowPlanes[i]} << ", replay " << int{recorded.replayPlanes[i]};
  }
}

TEST_F(WindowSessionTest, ARecordedSessionReplaysHeadlessToTheSameScreenAndClock) {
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
  const Recorded recorded = RecordAndReplay(options_, steps, [](ShellState& state) { MiniShell(state); });
  const std::string& tape = recorded.tape;
  EXPECT_NE(tape.find("key Alt+C"), std::string::npos) << tape;
  EXPECT_NE(tape.find("hold alt"), std::string::npos) << tape;
  EXPECT_NE(tape.find("press left"), std::string::npos) << tape;
  EXPECT_NE(tape.find("type #"), std::string::npos) << tape;
  EXPECT_NE(tape.find("t\n"), std::string::npos) << "no waits were recorded:\n" << tape;
  ExpectSamePicture(recorded);
}

TEST_F(WindowSessionTest, InputToAShellThatOnlyWaitsOnTheClockReplaysToTheSameScreenAndClock) {
  // As in the screen saver or Show Paper: keys, a move and a click while the
  // shell waits for ticks and looks between them.
  std::vector<std::function<void()>> steps = {
      [] { PushText("a"); },
      [] { PushMotion(200, 100); },
      [] { PushText("b"); },
      [] {
        PushButton(210, 110, true);
        PushButton(210, 110, false);
      },
      [] { PushKey(SDLK_ESCAPE, KMOD_NONE, true); },
  };
  const Recorded recorded = RecordAndReplay(options_, steps, [](ShellState& state) { TickWaitingShell(state); });
  EXPECT_NE(recorded.tape.find("move 200 100"), std::string::npos) << recorded.tape;
  ExpectSamePicture(recorded);
}


TEST_F(WindowSessionTest, ARecordingHoldsNoPasswordAndOnlyItsOwnerMayReadIt) {
  // The real shell with a DOS-access password: a protected sub-menu opened
  // with its password, a key there, then EXIT with the access password.
  const testing::TemporaryDirectory drive;
  std::vector<IconRecord> main = testing::NumberedRecords(3);
  main[0] = testing::MakeRecord(testing::NumberedImage(1), {"LOCKED", "SUB.MNU", "QZ%~"});
  testing::WriteMenuFile(drive.File("MAIN.MNU"), main);
  testing::WriteNumberedMenu(drive.File("SUB.MNU"), 5);
  std::vector<IconRecord> tiles = {testing::MakeRecord(testing::NumberedImage(2), {"", "", "    "})};
  testing::WriteMenuFile(drive.File("PAPER.ICN"), tiles);
  const std::string iconPassword = "qz%~";
  const std::string accessPassword = "j&x!";

  WindowOptions options = options_;
  options.machine.drives = {{'C', drive.Path().string(), pc::DriveAccess::ReadWrite}};
  options.commandTail = "C:\\MAIN /" + std::string("J&X!");
  options.showNotice = false;
  const std::filesystem::path tapePath = drive.File("session.tape");
  options.recordPath = tapePath.string();
  // Each key pressed and let go, so that the text typed next is taken.
  auto stroke = [](SDL_Keycode key) {
    return [key] {
      PushKey(key, KMOD_NONE, true);
      PushKey(key, KMOD_NONE, false);
    };
  };
  std::vector<std::function<void()>> steps = {
      stroke(SDLK_RETURN), [&] { PushText(iconPassword.c_str()); }, stroke(SDLK_RETURN), stroke(SDLK_RIGHT),
      stroke(SDLK_ESCAPE), [&] { PushText(accessPassword.c_str()); }, stroke(SDLK_RETURN),
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SDL_AddTimer(static_cast<Uint32>(150 + 120 * i), PushLater, &steps[i]);
  }
  // Should a step be lost, the window is closed in the end instead of the test hanging.
  std::function<void()> close = [] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  const SDL_TimerID closing = SDL_AddTimer(30000, PushLater, &close);
  std::uint32_t windowTicks = 0;
  const WindowResult result = RunWindowProgram(options, [&](ShellState& state) {
    try {
      RunKestran(state, options.commandTail, StartNotice::Skip);
    } catch (const pc::ProgramTerminated&) {
      windowTicks = state.machine->Ticks();
      throw;
    }
  });
  SDL_RemoveTimer(closing);
  const std::string tape = testing::ReadWholeFile(tapePath);
  ASSERT_FALSE(result.windowClosed) << "the session did not end by EXIT:\n" << tape;
  ASSERT_EQ(result.exitCode, 0) << result.error;
  ASSERT_FALSE(result.commandComplete) << "EXIT ends the shell without a command";

  // Not one byte of either password, in either case, nor the menu's own.
  for (char c : std::string("qz%~QZj&x!JX")) {
    EXPECT_EQ(tape.find(c), std::string::npos) << "'" << c << "' in the recording:\n" << tape;
  }
  EXPECT_EQ(std::filesystem::status(tapePath).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The rest is recorded as before: the keys on the desktops, and a comment
  // at each prompt.
  const std::string kComment = "# a password was typed here and left out of the recording";
  const std::size_t first = tape.find(kComment);
  ASSERT_NE(first, std::string::npos) << tape;
  const std::size_t second = tape.find(kComment, first + 1);
  ASSERT_NE(second, std::string::npos) << tape;
  EXPECT_LT(tape.find("\nkey Enter\n"), first) << tape;
  EXPECT_LT(first, tape.find("\nkey Right\n")) << tape;
  EXPECT_LT(tape.find("\nkey Right\n"), tape.find("\nkey Esc\n")) << tape;
  EXPECT_LT(tape.find("\nkey Esc\n"), second) << tape;
  EXPECT_EQ(tape.find("\nkey Enter\n", first), std::string::npos) << "the prompts' Enter is left out too:\n" << tape;

  const ClockStart start = ClockStartFor(options.machine.date, options.machine.ticksSinceMidnight);
  auto replay = [&](const std::string& text, bool& promptOpen) {
    headless::SessionOptions settings;
    settings.tape = text;
    settings.machine = options.machine;
    settings.machine.ticksSinceMidnight = start.ticks;
    // Where the replay waited last.
    settings.host.onIdle = [&promptOpen](pc::Machine& machine) { promptOpen = machine.PasswordPromptOpen(); };
    headless::Session session(settings);
    const headless::SessionResult replayed = session.Run(options.commandTail, StartNotice::Skip);
    return std::make_pair(replayed, session.Machine().Ticks());
  };
  // As it stands, the replay stays at the icon's prompt.
  bool promptOpen = false;
  const auto [asRecorded, unused] = replay(tape, promptOpen);
  EXPECT_TRUE(asRecorded.tapeRanOut);
  EXPECT_TRUE(promptOpen);
  // With the keys added by hand at the comments, it ends as the window did.
  std::string completed = tape;
  const std::vector<std::string> added = {"type " + iconPassword + "\nkey Enter\n",
                                          "type " + accessPassword + "\nkey Enter\n"};
  for (const std::string& keys : added) {
    const std::size_t at = completed.find(kComment);
    completed.replace(at, completed.find('\n', at) + 1 - at, keys);
  }
  const auto [byHand, ticks] = replay(completed, promptOpen);
  EXPECT_FALSE(byHand.tapeRanOut) << completed;
  EXPECT_EQ(byHand.exitCode, 0);
  EXPECT_EQ(ticks, windowTicks) << completed;
}

}  // namespace
}  // namespace kestran::sdl
