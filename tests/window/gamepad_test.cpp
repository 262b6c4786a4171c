// A gamepad plugged in while the shell runs (SDL's virtual joystick): the
// host, which starts SDL's joysticks after the first frame and loads SDL's
// gamepad layouts only when a joystick appears, opens it as a gamepad, and
// each button and stick direction the host maps reaches the shell as its
// key: the d-pad and the left stick the arrows, A Enter, B Esc, Start F1,
// the shoulders Page Up and Page Down. Runs on SDL's dummy video driver, and
// under Xvfb with the x11 driver (gamepad_xvfb_test.sh).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/sdl/window_host.h"
#include "pc/key_words.h"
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

// One thing done on the gamepad, and the key the shell should get for it.
struct GamepadAction {
  const char* name;
  int button = -1;  // an SDL_GameControllerButton, or -1 for the stick
  int axis = -1;    // an SDL_GameControllerAxis
  Sint16 value = 0;
  const char* key;  // the key's name, as the tape names it
};

const GamepadAction kActions[] = {
    {"A", SDL_CONTROLLER_BUTTON_A, -1, 0, "Enter"},
    {"B", SDL_CONTROLLER_BUTTON_B, -1, 0, "Esc"},
    {"Start", SDL_CONTROLLER_BUTTON_START, -1, 0, "F1"},
    {"LeftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, "PgUp"},
    {"RightShoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0, "PgDn"},
    {"DpadUp", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, "Up"},
    {"DpadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0, "Down"},
    {"DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0, "Left"},
    {"DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0, "Right"},
    {"StickLeft", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, "Left"},
    {"StickRight", -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, "Right"},
    {"StickUp", -1, SDL_CONTROLLER_AXIS_LEFTY, -32768, "Up"},
    {"StickDown", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, "Down"},
};

TEST(GamepadPluggedIn, EachMappedButtonAndStickDirectionIsItsKey) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // the x11 driver where the Xvfb test sets it
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
  // A window that has not the keyboard (the dummy driver's never has)
  // would not get a gamepad's presses.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  WindowOptions options;
  options.scale = 1;
  options.fast = true;
  bool opened = false;
  std::vector<KeyCode> keys;
  bool limit = false;
  RunWindowProgram(options, [&](ShellState& state) {
    pc::Machine& machine = *state.machine;
    machine.Video().SetMode(pc::kGraphicsMode);
    int polls = 0;
    try {
      // After the first frame the host watches the joysticks.
      while (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) Poll(machine, polls);
      EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the layouts were loaded without a joystick";
      const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                  SDL_CONTROLLER_BUTTON_MAX, 0);
      ASSERT_GE(index, 0) << SDL_GetError();
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
      SDL_Joystick* joystick = SDL_JoystickOpen(index);
      ASSERT_NE(joystick, nullptr) << SDL_GetError();
      while (SDL_GameControllerFromInstanceID(id) == nullptr) Poll(machine, polls);
      opened = true;
      for (const GamepadAction& action : kActions) {
        if (action.button >= 0) {
          SDL_JoystickSetVirtualButton(joystick, action.button, SDL_PRESSED);
        } else {
          SDL_JoystickSetVirtualAxis(joystick, action.axis, action.value);
        }
        polls = 0;
        while (PeekKey(state) == 0) Poll(machine, polls);
        keys.push_back(PeekKey(state));
        FlushKeyboard(state);
        if (action.button >= 0) {
          SDL_JoystickSetVirtualButton(joystick, action.button, SDL_RELEASED);
        } else {
          SDL_JoystickSetVirtualAxis(joystick, action.axis, 0);
        }
        for (int i = 0; i < 5; ++i) Poll(machine, polls);
        EXPECT_EQ(PeekKey(state), 0) << action.name << ": letting go typed a key";
      }
      SDL_JoystickClose(joystick);
      SDL_JoystickDetachVirtual(index);
    } catch (const PollLimitReached&) {
      limit = true;
    }
    machine.DosServices().Exit(0);
  });
  SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
  SDL_Quit();
  EXPECT_FALSE(limit) << "after " << keys.size() << " keys";
  EXPECT_TRUE(opened);
  ASSERT_EQ(keys.size(), std::size(kActions));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto word = pc::WordForKeyName(kActions[i].key);
    ASSERT_TRUE(word.has_value()) << kActions[i].key;
    // The grey keys arrive as a plain keyboard stores them: character 0, not E0.
    if ((*word & 0xFF) == 0xE0) *word &= 0xFF00;
    EXPECT_EQ(keys[i], KeyCodeOfWord(*word)) << kActions[i].name << " should be " << kActions[i].key;
  }
}

}  // namespace
}  // namespace kestran::sdl
