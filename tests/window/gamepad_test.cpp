// A gamepad plugged in while the shell runs (SDL's virtual joystick, on the
// dummy video driver): the host, which starts SDL's joysticks after the
// first frame and loads SDL's gamepad layouts only when a joystick appears,
// opens it as a gamepad and its buttons reach the shell as keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hosts/sdl/window_host.h"
#include "pc/machine.h"
#include "platform/keyboard.h"

namespace kestran::sdl {
namespace {

constexpr int kPollLimit = 2000;

struct PollLimitReached {};

void Poll(pc::Machine& machine, int& polls) {
  if (++polls > kPollLimit) throw PollLimitReached{};
  machine.ReleaseTimeSlice(pc::WaitKind::Input);
}

TEST(GamepadPluggedIn, AGamepadPluggedInLaterIsOpenedAndItsButtonIsAKey) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
  // The dummy driver's window never has the keyboard, without which SDL
  // drops a gamepad's presses.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  WindowOptions options;
  options.scale = 1;
  options.fast = true;
  bool opened = false;
  KeyCode key = 0;
  bool limit = false;
  RunWindowProgram(options, [&](ShellState& state) {
    pc::Machine& machine = *state.machine;
    machine.Video().SetMode(pc::kGraphicsMode);
    int polls = 0;
    try {
      // After the first frame the host watches the joysticks.
      while (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) Poll(machine, polls);
      EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the layouts were loaded without a joystick";
      const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
      ASSERT_GE(index, 0) << SDL_GetError();
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
      SDL_Joystick* joystick = SDL_JoystickOpen(index);
      ASSERT_NE(joystick, nullptr) << SDL_GetError();
      while (SDL_GameControllerFromInstanceID(id) == nullptr) Poll(machine, polls);
      opened = true;
      SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
      while (PeekKey(state) == 0) Poll(machine, polls);
      key = PeekKey(state);
      SDL_JoystickClose(joystick);
      SDL_JoystickDetachVirtual(index);
    } catch (const PollLimitReached&) {
      limit = true;
    }
    machine.DosServices().Exit(0);
  });
  SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
  SDL_Quit();
  EXPECT_FALSE(limit);
  EXPECT_TRUE(opened);
  EXPECT_EQ(key, 13);  // button A is Enter
}

}  // namespace
}  // namespace kestran::sdl
