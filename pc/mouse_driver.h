#pragma once
// The mouse driver (INT 33h): position in the current mode's pixels, buttons,
// press counters, the pointer's visibility counter and the mickey ratio.
#include <array>
#include <cstdint>

namespace kestran::pc {

class Machine;

struct MouseStatus {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

struct MousePressData {
  std::uint16_t status = 0;  // buttons held now
  std::uint16_t count = 0;   // presses since the last call for that button
  std::int16_t x = 0;
  std::int16_t y = 0;
};

struct MouseResetAnswer {
  std::int16_t status = 0;   // -1 installed, 0 not
  std::int16_t buttons = 0;
};

enum class ButtonState { Up, Down };

class MouseDriver {
 public:
  explicit MouseDriver(Machine& machine) : machine_(machine) {}

  // Driver functions.
  MouseResetAnswer Reset();                                    // 00h
  void Show();                                                 // 01h
  void Hide();                                                 // 02h
  MouseStatus GetStatus();                                     // 03h
  MousePressData GetPressData(std::uint16_t button);           // 05h; 0 left, 1 right, 2 middle
  void SetMickeyRatio(std::int16_t horizontal, std::int16_t vertical);  // 0Fh

  // From the host.
  void MoveTo(int x, int y);
  void MoveByMickeys(int dx, int dy);
  void SetButton(int button, ButtonState state);  // 0 left, 1 right, 2 middle

  // A move or a button change from the host that no look at the mouse
  // (functions 03h and 05h) has seen yet.
  bool ChangeUnseen() const { return changeUnseen_; }
  void MarkSeen() { changeUnseen_ = false; }

  // For the host's pointer overlay.
  bool PointerVisible() const { return visibility_ == 0; }
  int VisibilityCounter() const { return visibility_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int HorizontalRatio() const { return ratioX_; }
  int VerticalRatio() const { return ratioY_; }
  bool Attached() const { return attached_; }
  void SetAttached(bool attached) { attached_ = attached; }

 private:
  void Clamp();

  Machine& machine_;
  bool attached_ = true;
  bool changeUnseen_ = false;
  int x_ = 320;
  int y_ = 240;
  int maxX_ = 639;
  int maxY_ = 479;
  int visibility_ = -1;
  std::uint16_t buttons_ = 0;
  std::array<std::uint16_t, 3> pressCount_{};
  std::array<std::int16_t, 3> pressX_{};
  std::array<std::int16_t, 3> pressY_{};
  int ratioX_ = 8;
  int ratioY_ = 16;
  int mickeyRestX_ = 0;
  int mickeyRestY_ = 0;
};

}  // namespace kestran::pc
