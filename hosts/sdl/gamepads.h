#pragma once
// Gamepads in the window host. SDL's joysticks start after the first frame
// (the first frame does not wait for them), and SDL's table of gamepad
// layouts, some hundred kilobytes, is loaded only once a joystick appears.
// Each gamepad is opened as it is connected and closed as it goes; its
// buttons reach the shell through the key translation (key_input.h).
#include <SDL.h>

#include <map>

namespace kestran::sdl {

class Gamepads {
 public:
  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads();

  void Start();
  // A joystick or gamepad came or went: true when the event was one of those.
  bool Handle(const SDL_Event& event);
  // A joystick is connected: SDL then has to look at it often.
  static bool AnyConnected() { return SDL_NumJoysticks() > 0; }

 private:
  bool joysticksStarted_ = false;
  bool layoutsLoaded_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace kestran::sdl
