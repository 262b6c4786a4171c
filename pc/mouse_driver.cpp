/*
 * Keeps the pointer's place, buttons and visibility for one machine. The host's moves and button
 * changes raise a flag that Machine::NothingNewWaiting reads; GetStatus and GetPressData first let
 * the machine fetch input, which clears that flag, and then report.
 */
#include "pc/mouse_driver.h"

#include <algorithm>

#include "pc/machine.h"

namespace kestran::pc {

MouseResetAnswer MouseDriver::Reset() {
  if (!attached_) return {0, 0};
  // The driver takes the coordinate range of the mode that is set now.
  maxX_ = 639;
  // The graphics mode gets 480 lines and other modes 200, so the pointer starts at 320,240 or
  // 320,100.
  maxY_ = machine_.VideoModeNumber() == kGraphicsMode ? 479 : 199;
  x_ = (maxX_ + 1) / 2;
  y_ = (maxY_ + 1) / 2;
  visibility_ = -1;
  buttons_ = 0;
  pressCount_.fill(0);
  pressX_.fill(0);
  pressY_.fill(0);
  ratioX_ = 8;
  ratioY_ = 16;
  mickeyRestX_ = mickeyRestY_ = 0;
  machine_.TouchScreen();
  return {-1, 2};
}

void MouseDriver::Show() {
  // Stops at 0, while Hide has no floor: two more hides need two more shows before the pointer is
  // back.
  if (visibility_ < 0) ++visibility_;
  machine_.TouchScreen();
}

void MouseDriver::Hide() {
  --visibility_;
  machine_.TouchScreen();
}

MouseStatus MouseDriver::GetStatus() {
  machine_.LookForInput(ReadyPoint::MouseLook);
  return {static_cast<std::int16_t>(x_), static_cast<std::int16_t>(y_), buttons_};
}

MousePressData MouseDriver::GetPressData(std::uint16_t button) {
  // Comes before the copies below, since the host may press or move during it.
  machine_.LookForInput(ReadyPoint::MouseLook);
  MousePressData data;
  data.status = buttons_;
  if (button > 2) return data;
  data.count = pressCount_[button];
  data.x = pressX_[button];
  data.y = pressY_[button];
  pressCount_[button] = 0;
  return data;
}

void MouseDriver::SetMickeyRatio(std::int16_t horizontal, std::int16_t vertical) {
  if (horizontal > 0) ratioX_ = horizontal;
  if (vertical > 0) ratioY_ = vertical;
}

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, 0, maxX_);
  y_ = std::clamp(y_, 0, maxY_);
}

void MouseDriver::MoveTo(int x, int y) {
  const int oldX = x_;
  const int oldY = y_;
  x_ = x;
  y_ = y;
  Clamp();
  if (x_ != oldX || y_ != oldY) changeUnseen_ = true;
  machine_.TouchScreen();
}

void MouseDriver::MoveByMickeys(int dx, int dy) {
  // ratio mickeys move the pointer 8 pixels; the rest is kept for the next move.
  mickeyRestX_ += dx * 8;
  mickeyRestY_ += dy * 8;
  // Division cuts toward zero and the rest keeps its sign: with ratio 16, 5 mickeys make 40, so 2
  // pixels and a rest of 8; -5 make -2 and -8.
  const int stepX = mickeyRestX_ / ratioX_;
  const int stepY = mickeyRestY_ / ratioY_;
  mickeyRestX_ -= stepX * ratioX_;
  mickeyRestY_ -= stepY * ratioY_;
  MoveTo(x_ + stepX, y_ + stepY);
}

void MouseDriver::SetButton(int button, ButtonState state) {
  if (button < 0 || button > 2) return;
  const bool down = state == ButtonState::Down;
  const auto bit = static_cast<std::uint16_t>(1u << button);
  const bool wasDown = (buttons_ & bit) != 0;
  if (down && !wasDown) {
    const auto b = static_cast<std::size_t>(button);
    // Stays at FFFFh instead of wrapping to 0, which would read as no presses.
    if (pressCount_[b] < 0xFFFF) ++pressCount_[b];
    pressX_[b] = static_cast<std::int16_t>(x_);
    pressY_[b] = static_cast<std::int16_t>(y_);
  }
  if (down != wasDown) changeUnseen_ = true;
  buttons_ = down ? static_cast<std::uint16_t>(buttons_ | bit) : static_cast<std::uint16_t>(buttons_ & ~bit);
}

}  // namespace kestran::pc
