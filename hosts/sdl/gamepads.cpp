#include "hosts/sdl/gamepads.h"

namespace kestran::sdl {

Gamepads::~Gamepads() {
  for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
  if (layoutsLoaded_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (joysticksStarted_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void Gamepads::Start() {
  // Joysticks announce themselves as added devices, also the ones plugged
  // in before this.
  if (!joysticksStarted_) joysticksStarted_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

bool Gamepads::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
      // Announces each connected gamepad as an added controller, and the
      // ones that come later too.
      if (!layoutsLoaded_) layoutsLoaded_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        open_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] = controller;
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = open_.find(event.cdevice.which); it != open_.end()) {
        SDL_GameControllerClose(it->second);
        open_.erase(it);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace kestran::sdl
