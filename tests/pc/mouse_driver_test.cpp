/*
 * Checks a simulated PC's mouse driver by calling it directly and comparing the position, buttons,
 * ratios and visibility counter it reports. Tests that need the 640 by 480 pixel range switch the
 * video mode before calling Reset, since Reset takes its range from the mode in force. Later calls
 * build on the state left by earlier ones, so the order within a test matters: a position is the
 * sum of the moves so far, and reading press data clears that button's count.
 */
#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "pc/machine.h"

namespace kestran::testing {
namespace {

class MouseDriverTest : public ::testing::Test {
 protected:
  pc::MouseDriver& Mouse() { return machine.Mouse(); }
  void Graphics() { machine.Video().SetMode(pc::kGraphicsMode); }

  // Google Test builds a new fixture for each test, so no pointer position, held button or ratio
  // carries over from another test.
  pc::Machine machine;
};

TEST_F(MouseDriverTest, ResetInTheGraphicsModeTakesItsPixelRange) {
  Graphics();
  const pc::MouseResetAnswer answer = Mouse().Reset();
  EXPECT_EQ(answer.status, -1);
  EXPECT_EQ(answer.buttons, 2);
  EXPECT_EQ(Mouse().X(), 320);
  EXPECT_EQ(Mouse().Y(), 240);
  EXPECT_EQ(Mouse().VisibilityCounter(), -1);
  EXPECT_FALSE(Mouse().PointerVisible());

  struct Case {
    int x, y, expectedX, expectedY;
  };
  // Covers the last valid pixel, one step past it, and values far outside on either side. The axes
  // are clamped separately: (-20, 100) becomes (0, 100), with y kept.
  const Case cases[] = {{639, 479, 639, 479}, {640, 480, 639, 479}, {5000, -1, 639, 0}, {-20, 100, 0, 100}};
  for (const Case& c : cases) {
    Mouse().MoveTo(c.x, c.y);
    const pc::MouseStatus status = Mouse().GetStatus();
    EXPECT_EQ(status.x, c.expectedX) << c.x;
    EXPECT_EQ(status.y, c.expectedY) << c.y;
  }
}

TEST_F(MouseDriverTest, ResetInTheTextModeTakesItsRange) {
  // No mode is set first, so the range is that of the text mode the machine starts in: 640 by 200,
  // with its centre at (320, 100).
  Mouse().Reset();
  EXPECT_EQ(Mouse().X(), 320);
  EXPECT_EQ(Mouse().Y(), 100);
  Mouse().MoveTo(700, 300);
  EXPECT_EQ(Mouse().X(), 639);
  EXPECT_EQ(Mouse().Y(), 199);
}

TEST_F(MouseDriverTest, ResetForgetsButtonsPressesAndRatio) {
  Graphics();
  Mouse().Reset();
  // The button, ratio and visibility are moved off their reset values here, so that the second
  // Reset has something to undo. Show, for example, lifts the counter from -1 to 0.
  Mouse().SetButton(0, pc::ButtonState::Down);
  Mouse().SetMickeyRatio(1, 1);
  Mouse().Show();
  Mouse().Reset();
  EXPECT_EQ(Mouse().GetStatus().buttons, 0);
  EXPECT_EQ(Mouse().GetPressData(0).count, 0);
  EXPECT_EQ(Mouse().HorizontalRatio(), 8);
  EXPECT_EQ(Mouse().VerticalRatio(), 16);
  EXPECT_EQ(Mouse().VisibilityCounter(), -1);
}

TEST_F(MouseDriverTest, WithoutAMouseResetAnswersNone) {
  Mouse().SetAttached(false);
  const pc::MouseResetAnswer answer = Mouse().Reset();
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(answer.buttons, 0);
}

TEST_F(MouseDriverTest, WithoutADriverVector33IsEmpty) {
  pc::MachineOptions options;
  options.mouseDriver = false;
  pc::Machine bare(options);
  EXPECT_EQ(bare.DosServices().GetVector(0x33).segment, 0);
  EXPECT_EQ(bare.DosServices().GetVector(0x33).offset, 0);
  // The fixture's machine, built with default options, is the contrast: a nonzero segment is
  // enough to show that its vector is filled.
  EXPECT_NE(machine.DosServices().GetVector(0x33).segment, 0);
}

TEST_F(MouseDriverTest, TheVisibilityCounterNeverRisesAboveZero) {
  Graphics();
  Mouse().Reset();
  Mouse().Show();
  EXPECT_EQ(Mouse().VisibilityCounter(), 0);
  EXPECT_TRUE(Mouse().PointerVisible());
  // From here the counter goes 0, 0, then -1 and -2 with the two hides, and -1 and 0 with the two
  // shows. The pointer is visible only at 0.
  Mouse().Show();
  Mouse().Show();
  EXPECT_EQ(Mouse().VisibilityCounter(), 0);
  Mouse().Hide();
  EXPECT_FALSE(Mouse().PointerVisible()) << "one hide after many shows hides the pointer";
  Mouse().Hide();
  EXPECT_EQ(Mouse().VisibilityCounter(), -2);
  Mouse().Show();
  EXPECT_FALSE(Mouse().PointerVisible());
  Mouse().Show();
  EXPECT_TRUE(Mouse().PointerVisible());
}

TEST_F(MouseDriverTest, PressDataCountsPressesPerButtonAndRemembersTheLastPlace) {
  Graphics();
  Mouse().Reset();
  Mouse().MoveTo(10, 20);
  Mouse().SetButton(0, pc::ButtonState::Down);
  Mouse().SetButton(0, pc::ButtonState::Down);  // still held: not a new press
  Mouse().SetButton(0, pc::ButtonState::Up);
  Mouse().MoveTo(30, 40);
  Mouse().SetButton(0, pc::ButtonState::Down);
  Mouse().MoveTo(50, 60);  // moving while held changes no press position
  Mouse().SetButton(2, pc::ButtonState::Down);

  pc::MousePressData left = Mouse().GetPressData(0);
  EXPECT_EQ(left.count, 2);
  EXPECT_EQ(left.x, 30);
  EXPECT_EQ(left.y, 40);
  // Bit n stands for button n, so buttons 0 and 2 give 1 + 4 = 5.
  EXPECT_EQ(left.status, 0x05) << "left and middle held now";

  pc::MousePressData middle = Mouse().GetPressData(2);
  EXPECT_EQ(middle.count, 1);
  EXPECT_EQ(middle.x, 50);
  EXPECT_EQ(middle.y, 60);

  pc::MousePressData right = Mouse().GetPressData(1);
  EXPECT_EQ(right.count, 0);

  // The call reset the left counter, not the others' and not the buttons.
  left = Mouse().GetPressData(0);
  EXPECT_EQ(left.count, 0);
  EXPECT_EQ(left.status, 0x05);
  Mouse().SetButton(1, pc::ButtonState::Down);
  EXPECT_EQ(Mouse().GetPressData(1).count, 1);
  // The read just above returned the press and cleared it, so the order of these two lines
  // matters.
  EXPECT_EQ(Mouse().GetPressData(1).count, 0);
}

TEST_F(MouseDriverTest, PressDataOfAnUnknownButtonGivesOnlyTheButtonsHeld) {
  Graphics();
  Mouse().Reset();
  Mouse().SetButton(1, pc::ButtonState::Down);
  const pc::MousePressData data = Mouse().GetPressData(3);
  EXPECT_EQ(data.status, 0x02);
  EXPECT_EQ(data.count, 0);
  // If button 3 were accepted, its bit would turn the status into 0x0A.
  Mouse().SetButton(3, pc::ButtonState::Down);  // no such button
  EXPECT_EQ(Mouse().GetStatus().buttons, 0x02);
}

TEST_F(MouseDriverTest, MickeysMoveThePointerByTheRatio) {
  Graphics();
  Mouse().Reset();
  Mouse().MoveTo(100, 100);
  // The reset ratio: 8 mickeys per 8 pixels across, 16 per 8 pixels down.
  Mouse().MoveByMickeys(8, 8);
  EXPECT_EQ(Mouse().X(), 108);
  EXPECT_EQ(Mouse().Y(), 104);
  // Across, -3 * 8 / 8 is -3 pixels; down, -16 * 8 / 16 is -8, which gives (105, 96).
  Mouse().MoveByMickeys(-3, -16);
  EXPECT_EQ(Mouse().X(), 105);
  EXPECT_EQ(Mouse().Y(), 96);

  Mouse().SetMickeyRatio(16, 16);
  Mouse().MoveByMickeys(16, 16);
  EXPECT_EQ(Mouse().X(), 113);
  EXPECT_EQ(Mouse().Y(), 104);
  // Parts of a pixel add up over moves.
  Mouse().MoveByMickeys(1, 1);
  // At 16 mickeys per 8 pixels one mickey is half a pixel. The driver must keep that half, or the
  // second move would not reach 114.
  EXPECT_EQ(Mouse().X(), 113);
  Mouse().MoveByMickeys(1, 1);
  EXPECT_EQ(Mouse().X(), 114);
  EXPECT_EQ(Mouse().Y(), 105);

  Mouse().SetMickeyRatio(2, 4);
  Mouse().MoveByMickeys(1, 1);
  EXPECT_EQ(Mouse().X(), 118);
  EXPECT_EQ(Mouse().Y(), 107);
}

TEST_F(MouseDriverTest, ARatioOfZeroOrLessIsIgnored) {
  Mouse().SetMickeyRatio(0, -4);
  EXPECT_EQ(Mouse().HorizontalRatio(), 8);
  EXPECT_EQ(Mouse().VerticalRatio(), 16);
  // Each axis is judged by itself: the valid 5 is taken although the 0 beside it is ignored.
  Mouse().SetMickeyRatio(5, 0);
  EXPECT_EQ(Mouse().HorizontalRatio(), 5);
  EXPECT_EQ(Mouse().VerticalRatio(), 16);
}

TEST_F(MouseDriverTest, MickeysStopAtTheEdges) {
  Graphics();
  Mouse().Reset();
  Mouse().MoveTo(635, 2);
  // Unclamped, this would reach x = 635 + 80 = 715 and y = 2 - 40 = -38.
  Mouse().MoveByMickeys(80, -80);
  EXPECT_EQ(Mouse().X(), 639);
  EXPECT_EQ(Mouse().Y(), 0);
}

}  // namespace
}  // namespace kestran::testing
