// The SDL2 functions the window host calls, each forwarded to the library
// opened on demand. The program is linked without SDL2, so these definitions
// are the ones its calls reach; SDL.h's declarations hold each one to SDL's
// own signature (a C function declared twice with other parameters does not
// compile). A program that links SDL2 as well (the tests) reaches the same
// library through them.
#include "hosts/sdl/sdl_library.h"

#include "hosts/headless/library_forwarders.h"
#include "hosts/headless/library_on_demand.h"

// SDL_syswm.h brings Xlib, whose macros (None, Bool, Status) go last.
#include <SDL.h>
#include <SDL_syswm.h>

#ifndef KESTRAN_SDL_LIBRARY_DIR
// Stands in only when the build has not set a library directory of its own; the value goes to the
// LibraryOnDemand constructor below as its second argument. A build that does set it must define
// it as a quoted string, since it is passed as one.
#define KESTRAN_SDL_LIBRARY_DIR ""
#endif

// X(name, return type, parameters, arguments)
#define KESTRAN_SDL_FUNCTIONS(X)                                                                                \
  X(SDL_AllocFormat, SDL_PixelFormat*, (Uint32 format), (format))                                               \
  X(SDL_CloseAudioDevice, void, (SDL_AudioDeviceID dev), (dev))                                                 \
  X(SDL_CreateRGBSurfaceWithFormat, SDL_Surface*, (Uint32 flags, int width, int height, int depth, Uint32 format), \
    (flags, width, height, depth, format))                                                                      \
  X(SDL_CreateWindow, SDL_Window*, (const char* title, int x, int y, int w, int h, Uint32 flags),               \
    (title, x, y, w, h, flags))                                                                                 \
  X(SDL_Delay, void, (Uint32 ms), (ms))                                                                         \
  X(SDL_DestroyWindow, void, (SDL_Window * window), (window))                                                   \
  X(SDL_FillRect, int, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color))             \
  X(SDL_FreeFormat, void, (SDL_PixelFormat * format), (format))                                                 \
  X(SDL_FreeSurface, void, (SDL_Surface * surface), (surface))                                                  \
  X(SDL_GameControllerClose, void, (SDL_GameController * controller), (controller))                             \
  X(SDL_GameControllerGetJoystick, SDL_Joystick*, (SDL_GameController * controller), (controller))              \
  X(SDL_GameControllerOpen, SDL_GameController*, (int joystickIndex), (joystickIndex))                          \
  X(SDL_GetCurrentVideoDriver, const char*, (void), ())                                                         \
  X(SDL_GetDisplayBounds, int, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))                        \
  X(SDL_GetDisplayUsableBounds, int, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))                  \
  X(SDL_GetError, const char*, (void), ())                                                                      \
  X(SDL_GetHintBoolean, SDL_bool, (const char* name, SDL_bool otherwise), (name, otherwise))                     \
  X(SDL_GetWindowSize, void, (SDL_Window * window, int* w, int* h), (window, w, h))                             \
  X(SDL_GetWindowSurface, SDL_Surface*, (SDL_Window * window), (window))                                        \
  X(SDL_GetWindowWMInfo, SDL_bool, (SDL_Window * window, SDL_SysWMinfo * info), (window, info))                \
  X(SDL_InitSubSystem, int, (Uint32 flags), (flags))                                                            \
  X(SDL_JoystickInstanceID, SDL_JoystickID, (SDL_Joystick * joystick), (joystick))                              \
  X(SDL_LockAudioDevice, void, (SDL_AudioDeviceID dev), (dev))                                                  \
  X(SDL_LockSurface, int, (SDL_Surface * surface), (surface))                                                   \
  X(SDL_MasksToPixelFormatEnum, Uint32, (int bpp, Uint32 red, Uint32 green, Uint32 blue, Uint32 alpha),          \
    (bpp, red, green, blue, alpha))                                                                             \
  X(SDL_MapRGB, Uint32, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b), (format, r, g, b))          \
  X(SDL_NumJoysticks, int, (void), ())                                                                          \
  X(SDL_OpenAudioDevice, SDL_AudioDeviceID,                                                                     \
    (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,                  \
     int allowedChanges),                                                                                       \
    (device, iscapture, desired, obtained, allowedChanges))                                                     \
  X(SDL_PauseAudioDevice, void, (SDL_AudioDeviceID dev, int pauseOn), (dev, pauseOn))                           \
  X(SDL_PeepEvents, int,                                                                                        \
    (SDL_Event * events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType),                \
    (events, numevents, action, minType, maxType))                                                              \
  X(SDL_PumpEvents, void, (void), ())                                                                           \
  X(SDL_Quit, void, (void), ())                                                                                 \
  X(SDL_QuitSubSystem, void, (Uint32 flags), (flags))                                                           \
  X(SDL_SetHint, SDL_bool, (const char* name, const char* value), (name, value))                                \
  X(SDL_SetHintWithPriority, SDL_bool, (const char* name, const char* value, SDL_HintPriority priority),        \
    (name, value, priority))                                                                                    \
  X(SDL_SetRelativeMouseMode, int, (SDL_bool enabled), (enabled))                                               \
  X(SDL_ShowCursor, int, (int toggle), (toggle))                                                                \
  X(SDL_UnlockAudioDevice, void, (SDL_AudioDeviceID dev), (dev))                                                \
  X(SDL_UnlockSurface, void, (SDL_Surface * surface), (surface))                                                \
  X(SDL_UpdateWindowSurface, int, (SDL_Window * window), (window))                                              \
  X(SDL_UpdateWindowSurfaceRects, int, (SDL_Window * window, const SDL_Rect* rects, int numrects),              \
    (window, rects, numrects))                                                                                  \
  X(SDL_WaitEventTimeout, int, (SDL_Event * event, int timeout), (event, timeout))

namespace kestran::sdl {

namespace {
// These numbers and the name list in SdlLibrary() are both expanded from the one X list, so a
// function's number and its name cannot drift apart when a row is added, moved or removed. The
// enumerators sit in the unnamed namespace, yet the macros at the end can still reach them as
// kestran::sdl::k_..., because both are in the same source file.
enum FunctionIndex : std::size_t { KESTRAN_SDL_FUNCTIONS(KESTRAN_LIBRARY_INDEX) };

// The library object is a local static: it is made at the first call, whichever of OpenSdlLibrary
// or a forwarded SDL function comes first, and C++ makes sure that this happens once even if two
// threads arrive together. A plain global would depend on the order in which source files are
// initialised.
headless::LibraryOnDemand& SdlLibrary() {
  // This is the name that SDL2's runtime package installs on Linux, with its ABI number. The plain
  // libSDL2.so usually comes only with the development package, so asking for that would fail on
  // many users' machines.
  static headless::LibraryOnDemand library("libSDL2-2.0.so.0", KESTRAN_SDL_LIBRARY_DIR,
                                           {KESTRAN_SDL_FUNCTIONS(KESTRAN_LIBRARY_NAME)});
  // Returned by reference, so that opening the library and calling its functions work on one
  // shared object.
  return library;
}
}  // namespace

// Goes through the same object as the forwarders below, so the answer is about the very library
// their calls use. Test the result for being empty: text in it means failure, not success.
const std::string& OpenSdlLibrary() { return SdlLibrary().Open(); }

}  // namespace kestran::sdl

// The forwarders are defined outside every namespace, because they must be the C functions that
// SDL.h declares; hence the full qualification here. These three macros have to be defined before
// the list is expanded on the last line, but not before the header of the forwarders is included,
// since a macro's body is only looked up where it is used.
#define KESTRAN_FORWARDED_LIBRARY() kestran::sdl::SdlLibrary()
// Pastes the function's name onto the enumerator's prefix: SDL_Delay becomes
// kestran::sdl::k_SDL_Delay.
#define KESTRAN_FORWARDED_INDEX(name) kestran::sdl::k_##name
// SDLCALL is the calling convention in SDL.h's own declarations. The definitions must carry the
// same one, or on platforms where it is not empty they would conflict with those declarations.
#define KESTRAN_FORWARDED_CALL SDLCALL
// Turns each row into a function definition: the SDL_Delay row gives void SDL_Delay(Uint32 ms),
// which hands on ms. Parameters and arguments stand in parentheses so that their commas do not
// split the row, and both must be in SDL's order. Code that starts to call another SDL function
// needs a row for it, or a program linked without SDL2 fails to link. The row must name the real
// function, not a macro of SDL.h: SDL_BlitSurface, for example, is a macro for SDL_UpperBlit.
KESTRAN_SDL_FUNCTIONS(KESTRAN_LIBRARY_FORWARD)
