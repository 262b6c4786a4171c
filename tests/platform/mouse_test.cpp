/*
 * Runs the mouse services against an emulated machine and checks both what they return and what
 * they leave in its driver. Tests script the driver directly, by moving it or pressing buttons,
 * then call a service with the rig's state. MouseInit must run first, since it sets the
 * mousePresent flag in that state; the MouseTest fixture does this, while the tests of init and of
 * an absent driver build their own rig. A table of cases then drives the hit test over overlapping
 * and extreme areas.
 */
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <array>

#include "services_fixture.h"

namespace kestran::testing {
namespace {

// MousePresses counts buttons from 1, so kRight is asked for as 2 and kMiddle as 3. Status words
// use bits instead: 1, 2 and 4.
constexpr int kLeft = 0, kRight = 1, kMiddle = 2;  // the driver's button numbers

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.machine.Video().SetMode(pc::kGraphicsMode);
    std::int16_t present = 0;
    MouseInit(rig.state, present);
    ASSERT_EQ(present, kTrue);
  }
  pc::MouseDriver& Driver() { return rig.machine.Mouse(); }

  ServicesRig rig;
};

TEST(MouseInitTest, WithoutADriverReportsNoneAndTouchesNothing) {
  ServicesRig rig(pc::MachineOptions{.mouseDriver = false});
  rig.state.mousePresent = kTrue;
  rig.machine.Mouse().Show();  // the counter would be reset by a driver reset
  std::int16_t present = 5;
  MouseInit(rig.state, present);
  EXPECT_EQ(present, kFalse);
  EXPECT_EQ(rig.state.mousePresent, kFalse);
  EXPECT_EQ(rig.machine.Mouse().VisibilityCounter(), 0);
}

TEST(MouseInitTest, ADriverWithoutAMouseAnswersZero) {
  ServicesRig rig;
  // The driver is installed but has no mouse, the second way for MouseInit to report none.
  rig.machine.Mouse().SetAttached(false);
  std::int16_t present = 5;
  MouseInit(rig.state, present);
  EXPECT_EQ(present, kFalse);
  EXPECT_EQ(rig.state.mousePresent, kFalse);
}

TEST(MouseInitTest, WithADriverResetsItAndHidesThePointer) {
  ServicesRig rig;
  rig.machine.Video().SetMode(pc::kGraphicsMode);
  // Position and counter are moved off their reset values, so 320, 240 (the middle of 640x480) and
  // -1 show that the reset ran.
  rig.machine.Mouse().MoveTo(5, 5);
  rig.machine.Mouse().Show();
  std::int16_t present = 0;
  MouseInit(rig.state, present);
  EXPECT_EQ(present, kTrue);
  EXPECT_EQ(rig.state.mousePresent, kTrue);
  EXPECT_EQ(rig.machine.Mouse().VisibilityCounter(), -1);
  EXPECT_EQ(rig.machine.Mouse().X(), 320);
  EXPECT_EQ(rig.machine.Mouse().Y(), 240);
}

TEST(MouseAbsentTest, EveryServiceIsANoOpWithZeroOutputs) {
  ServicesRig rig(pc::MachineOptions{.mouseDriver = false});
  std::int16_t present = 0;
  MouseInit(rig.state, present);
  pc::MouseDriver& driver = rig.machine.Mouse();
  // A service that reached this driver would report 100, 50 and button bit 1 instead of zeros.
  driver.MoveTo(100, 50);
  driver.SetButton(kLeft, pc::ButtonState::Down);

  std::int16_t x = 9, y = 9, buttons = 9;
  MouseState(rig.state, x, y, buttons);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(buttons, 0);

  std::int16_t status = 9, count = 9;
  x = y = 9;
  MousePresses(rig.state, 1, status, count, x, y);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  MouseShow(rig.state);
  MouseHide(rig.state);
  // The second hide matters: from -1, one show and one hide would cancel out (0, then -1), and the
  // check would prove nothing.
  MouseHide(rig.state);
  EXPECT_EQ(driver.VisibilityCounter(), -1);
  MouseSetSpeed(rig.state, 3);
  EXPECT_EQ(driver.HorizontalRatio(), 8);

  // The area covers the whole screen and the left button is down, so a hit test that ran would
  // give button 1 and id 7. Without a mouse all four outputs keep 77, unlike those of MouseState,
  // which become zero.
  const std::array<HotSpot, 1> table{{{0, 0, 479, 639, 7}}};
  std::int16_t hy = 77, hx = 77, button = 77;
  SlotId id = 77;
  MouseHitTest(rig.state, table, 1, hy, hx, button, id);
  EXPECT_EQ(hy, 77);
  EXPECT_EQ(hx, 77);
  EXPECT_EQ(button, 77);
  EXPECT_EQ(id, 77);

  WaitMouseRelease(rig.state);  // the driver's button stays down, yet this returns
  EXPECT_EQ(rig.host.idleCalls, 0);
}

TEST_F(MouseTest, ShowNeverRaisesTheCounterAboveZero) {
  MouseHide(rig.state);
  MouseHide(rig.state);
  EXPECT_EQ(Driver().VisibilityCounter(), -3);
  // From -3 the first three shows reach 0 and the last two leave it there, so surplus shows do not
  // pile up against a later hide.
  for (int i = 0; i < 5; ++i) MouseShow(rig.state);
  EXPECT_EQ(Driver().VisibilityCounter(), 0);
  EXPECT_TRUE(Driver().PointerVisible());
}

TEST_F(MouseTest, MouseStateReportsPositionAndButtonBits) {
  Driver().MoveTo(100, 200);
  Driver().SetButton(kLeft, pc::ButtonState::Down);
  Driver().SetButton(kMiddle, pc::ButtonState::Down);
  std::int16_t x = 0, y = 0, buttons = 0;
  MouseState(rig.state, x, y, buttons);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(buttons, 5);
}

TEST_F(MouseTest, MousePressesCountsOneButtonAndClearsItsCount) {
  Driver().MoveTo(10, 20);
  Driver().SetButton(kRight, pc::ButtonState::Down);
  Driver().SetButton(kRight, pc::ButtonState::Up);
  Driver().MoveTo(30, 40);
  Driver().SetButton(kRight, pc::ButtonState::Down);
  Driver().SetButton(kLeft, pc::ButtonState::Down);
  Driver().SetButton(kLeft, pc::ButtonState::Up);
  // Moving after the last press must not change the reported position: it is where the button last
  // went down, 30, 40.
  Driver().MoveTo(50, 60);

  std::int16_t status = 0, count = 0, x = 0, y = 0;
  MousePresses(rig.state, 2, status, count, x, y);
  EXPECT_EQ(status, 2);  // the right button is still down
  EXPECT_EQ(count, 2);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  MousePresses(rig.state, 2, status, count, x, y);
  EXPECT_EQ(count, 0);

  MousePresses(rig.state, 1, status, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 30);
  MousePresses(rig.state, 3, status, count, x, y);
  EXPECT_EQ(count, 0);
}

TEST_F(MouseTest, MousePressesNumbersTheMiddleButtonThree) {
  Driver().MoveTo(7, 8);
  Driver().SetButton(kMiddle, pc::ButtonState::Down);
  std::int16_t status = 0, count = 0, x = 0, y = 0;
  MousePresses(rig.state, 3, status, count, x, y);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST_F(MouseTest, MouseSetSpeedSetsBothRatios) {
  MouseSetSpeed(rig.state, 3);
  EXPECT_EQ(Driver().HorizontalRatio(), 3);
  EXPECT_EQ(Driver().VerticalRatio(), 3);
}

TEST_F(MouseTest, WaitMouseReleaseWaitsForEveryButton) {
  Driver().SetButton(kLeft, pc::ButtonState::Down);
  Driver().SetButton(kMiddle, pc::ButtonState::Down);
  rig.host.onIdle = [](pc::Machine& machine, pc::WaitKind, int call) {
    machine.AdvanceTicks(1);
    // Letting go of one button is not enough: the middle one is still held until call 4, and the
    // wait must go on.
    if (call == 2) machine.Mouse().SetButton(kLeft, pc::ButtonState::Up);
    if (call == 4) machine.Mouse().SetButton(kMiddle, pc::ButtonState::Up);
  };
  WaitMouseRelease(rig.state);
  EXPECT_EQ(rig.host.idleCalls, 5);
  for (pc::WaitKind kind : rig.host.kinds) EXPECT_EQ(kind, pc::WaitKind::Input);
}

TEST_F(MouseTest, WaitMouseReleaseReturnsAtOnceWhenNothingIsHeld) {
  WaitMouseRelease(rig.state);
  EXPECT_EQ(rig.host.idleCalls, 0);
}

// The hit test against a small table; entry k is table[k - 1].
struct HitCase {
  const char* what;
  int x, y;
  bool left, right, middle;
  // Only the low byte counts: 258 searches 2 entries, and -1 becomes 255, which still finds entry
  // 6, the last. A low byte of 0 searches entry 1 all the same.
  std::int16_t count;
  std::int16_t button;  // expected; 77 when nothing may be written
  SlotId id;            // expected; 77 when nothing may be written
};

class MouseHitTestTest : public MouseTest, public ::testing::WithParamInterface<HitCase> {
 protected:
  // Fields are top, left, bottom, right and id, with both corners inside. The highest matching
  // entry wins: x 200, y 180 lies in entries 1 and 2 and gives 20. Bounds compare as unsigned
  // words, so a top of -10 is 65526, which no y on the screen reaches, while a bottom or right of
  // -1 is 65535 and excludes nothing.
  static constexpr std::array<HotSpot, 6> kTable{{
      {100, 100, 300, 500, 10},  // 1: a big area
      {150, 150, 200, 250, 20},  // 2: inside entry 1
      {400, 10, 420, 30, -1},    // 3: reports its entry number
      {-10, 600, 20, 630, 40},   // 4: a negative top is a large unsigned number
      {440, 0, -1, -1, 50},      // 5: a bottom and right of -1 reach to the end
      {0, 0, 5, 5, 60},          // 6: the top left corner
  }};
};

TEST_P(MouseHitTestTest, ReportsButtonAndId) {
  const HitCase& c = GetParam();
  SCOPED_TRACE(c.what);
  Driver().MoveTo(c.x, c.y);
  Driver().SetButton(kLeft, c.left ? pc::ButtonState::Down : pc::ButtonState::Up);
  Driver().SetButton(kRight, c.right ? pc::ButtonState::Down : pc::ButtonState::Up);
  Driver().SetButton(kMiddle, c.middle ? pc::ButtonState::Down : pc::ButtonState::Up);
  // No case uses -7 as a coordinate, so x and y are seen to be written each time, even when no
  // button is down and button and id keep 77.
  std::int16_t y = -7, x = -7, button = 77;
  SlotId id = 77;
  // The hit test takes y before x, the reverse of MouseState; both are std::int16_t, so a swap
  // would compile.
  MouseHitTest(rig.state, kTable, c.count, y, x, button, id);
  EXPECT_EQ(x, c.x);
  EXPECT_EQ(y, c.y);
  EXPECT_EQ(button, c.button);
  EXPECT_EQ(id, c.id);
}

// A left or right button held outside every entry still writes its number, with id 0: 0 means no
// hit, 77 means nothing was written.
INSTANTIATE_TEST_SUITE_P(
    Cases, MouseHitTestTest,
    ::testing::Values(
        HitCase{"overlap gives the higher entry", 200, 180, true, false, false, 6, 1, 20},
        HitCase{"outside the inner entry", 120, 120, true, false, false, 6, 1, 10},
        HitCase{"corners are inside", 500, 300, true, false, false, 6, 1, 10},
        HitCase{"one past the corner is outside", 501, 300, true, false, false, 6, 1, 0},
        HitCase{"outside every entry", 80, 350, true, false, false, 6, 1, 0},
        HitCase{"right button", 200, 180, false, true, false, 6, 2, 20},
        HitCase{"left and right give left", 200, 180, true, true, false, 6, 1, 20},
        HitCase{"middle alone writes only x and y", 200, 180, false, false, true, 6, 77, 77},
        HitCase{"no button writes only x and y", 200, 180, false, false, false, 6, 77, 77},
        HitCase{"a negative id gives the entry number", 20, 410, true, false, false, 6, 1, 3},
        HitCase{"a negative top matches nothing small", 610, 10, true, false, false, 6, 1, 0},
        HitCase{"a bottom of -1 reaches the end", 639, 479, false, true, false, 6, 2, 50},
        HitCase{"count 1 searches entry 1 alone", 200, 180, true, false, false, 1, 1, 10},
        HitCase{"count 0 still searches entry 1", 200, 180, true, false, false, 0, 1, 10},
        HitCase{"count 256 still searches entry 1", 200, 180, true, false, false, 256, 1, 10},
        HitCase{"count 258 is 2", 200, 180, true, false, false, 258, 1, 20},
        HitCase{"count 257 is 1", 200, 180, true, false, false, 257, 1, 10},
        HitCase{"count 5 leaves out entry 6", 2, 2, true, false, false, 5, 1, 0},
        HitCase{"count past the table", 2, 2, true, false, false, -1, 1, 60}),
    [](const ::testing::TestParamInfo<HitCase>& param) { return "Case" + std::to_string(param.index); });

}  // namespace
}  // namespace kestran::testing
