#pragma once
// What the window host has taken from the user, in the order it happened,
// before it is handed to the virtual PC: keys as BIOS key words, pointer
// positions and motions, buttons and the Alt key.
#include <cstdint>

namespace kestran::sdl {

enum class InputKind {
  Key,     // word: a BIOS key word (scan code high, character low)
  MoveTo,  // x, y: the pointer's place in the 640x480 picture
  MoveBy,  // x, y: a motion in mickeys (the mouse is captured)
  Button,  // button (0 left, 1 right, 2 middle), down
  Alt,     // down: whether an Alt key is held
};

struct HostInput {
  InputKind kind = InputKind::Key;
  std::uint16_t word = 0;
  int x = 0;
  int y = 0;
  int button = 0;
  bool down = false;

  static HostInput Key(std::uint16_t keyWord) { return {InputKind::Key, keyWord, 0, 0, 0, false}; }
  static HostInput MoveTo(int toX, int toY) { return {InputKind::MoveTo, 0, toX, toY, 0, false}; }
  static HostInput MoveBy(int dx, int dy) { return {InputKind::MoveBy, 0, dx, dy, 0, false}; }
  static HostInput Button(int which, bool pressed) { return {InputKind::Button, 0, 0, 0, which, pressed}; }
  static HostInput Alt(bool held) { return {InputKind::Alt, 0, 0, 0, 0, held}; }

  bool operator==(const HostInput&) const = default;
};

// A key or a press of a button: the user wants to go on, so a paced laying of
// the wallpaper is finished at once (a move of the pointer or Alt alone is not).
constexpr bool EndsPacedLaying(const HostInput& input) {
  return input.kind == InputKind::Key || (input.kind == InputKind::Button && input.down);
}

}  // namespace kestran::sdl
