// The yardstick for the window host's memory: the least an SDL2 program does
// to show one 640x480 frame by the same path as the host: SDL's video alone
// (no renderer), the window's own surface (MIT-SHM on X11), the frame painted
// into it and sent with SDL_UpdateWindowSurface. Then it ends, or with
// --stay says "shown" on its output and waits until it is ended, so that its
// memory after the frame can be read.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
  // As the host: no OpenGL context to test for an accelerated driver.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return 1;
  const Uint32 blue = SDL_MapRGB(surface->format, 0, 0, 0xAA);
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) row[x] = blue;
  }
  if (SDL_UpdateWindowSurface(window) != 0) return 1;
  if (stay) {
    std::puts("shown");
    std::fflush(stdout);
    pause();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
