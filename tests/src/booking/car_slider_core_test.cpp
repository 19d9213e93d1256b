#include "booking/car_slider_core.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tlvo::CarSlider;
using tlvo::SliderTouches;
using Kind = SliderTouches::Move::Kind;

constexpr int kHandle = 44;

// Where a gesture leaves the handle: the x whose slot the release chooses, then the snap.
enum class Gesture { ReleaseHandle, TapStrip };

struct SnapCase {
  int width;
  int count;
  Gesture gesture;
  double x;
  int slot;
  int handleX;
  int waType;
};

std::optional<CarSlider::Snap> snapAfter(const CarSlider& slider, Gesture gesture, double x) {
  if (gesture == Gesture::ReleaseHandle) {
    // A drag of the handle that ends at x, far from where it started.
    return slider.snap(slider.dragEnded(x, kHandle, true, -100).target);
  }
  SliderTouches touches;
  touches.began({x, 40}, 1.0);
  return slider.snap(touches.ended({x, 40}, {x, 40}, slider.handleXForSlot(2), slider));
}

TEST(CarSlider, GesturesSnapToTheSlotsOfTheScreen) {
  const SnapCase cases[] = {
      // 320 points, three types: slots of 106, the handle rests at 31 within its slot.
      {320, 3, Gesture::ReleaseHandle, 52, 1, 31, 1},  // left of 53: the first slot
      {320, 3, Gesture::ReleaseHandle, 53, 1, 31, 1},  // centre to the finger, slot under it
      {320, 3, Gesture::ReleaseHandle, 160, 2, 137, 2},
      {320, 3, Gesture::ReleaseHandle, 265, 3, 243, 3},  // the last point still under the finger
      {320, 3, Gesture::ReleaseHandle, 266, 3, 243, 3},  // right of 265: the last slot
      {320, 3, Gesture::TapStrip, 0, 1, 31, 1},
      {320, 3, Gesture::TapStrip, 319, 3, 243, 3},  // 319 / 106 + 1 = 4: kept at the last slot
      {320, 1, Gesture::TapStrip, 10, 1, 138, 1},
      {320, 1, Gesture::ReleaseHandle, 300, 1, 138, 1},
      // 375 points, four types: slots of 93 leave 3 points at the right edge.
      {375, 4, Gesture::TapStrip, 371, 4, 303, 4},
      {375, 4, Gesture::TapStrip, 372, 4, 303, 4},
      {375, 4, Gesture::TapStrip, 373, 4, 303, 4},
      {375, 4, Gesture::TapStrip, 374, 4, 303, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "/" << c.count << " at " << c.x);
    CarSlider slider(c.width, c.count, kHandle);
    auto snap = snapAfter(slider, c.gesture, c.x);
    ASSERT_TRUE(snap);
    EXPECT_EQ(*snap, (CarSlider::Snap{c.slot, c.handleX, c.waType}));
  }
}

TEST(CarSlider, WithoutCarTypesThereIsNoSlot) {
  CarSlider slider(320, 0, kHandle);
  EXPECT_EQ(slider.oneWidth(), 0);
  EXPECT_FALSE(slider.slotAt(100));
  EXPECT_FALSE(slider.snap(100));
  EXPECT_FALSE(slider.dragMoving(100, kHandle).moves);
  EXPECT_TRUE(slider.markers().empty());
  EXPECT_TRUE(slider.connectors().empty());
  SliderTouches touches;
  touches.began({100, 40}, 1);
  EXPECT_EQ(touches.moved({130, 40}, {100, 40}, 1.1, 31, slider).kind, Kind::None);
}

TEST(CarSlider, MarkersAndConnectorsOfThreeSlots) {
  CarSlider slider(320, 3, kHandle);
  const std::vector<CarSlider::Piece> markers = {
      {"main_image1_1", 50, 45, 14, 7}, {"main_image1_2", 152, 45, 14, 7}, {"main_image1_3", 255, 45, 14, 7}};
  const std::vector<CarSlider::Piece> connectors = {{"main_image1_4", 63, 45, 93, 7},
                                                    {"main_image1_4", 166, 45, 96, 7}};
  EXPECT_EQ(slider.markers(), markers);
  EXPECT_EQ(slider.connectors(), connectors);

  CarSlider one(320, 1, kHandle);
  EXPECT_EQ(one.markers(), (std::vector<CarSlider::Piece>{{"main_image1_1", 157, 45, 14, 7}}));
  EXPECT_TRUE(one.connectors().empty());
}

TEST(CarSlider, NameLabelsRaiseAndDarkenTheSelectedSlot) {
  CarSlider slider(320, 3, kHandle);
  EXPECT_EQ(slider.label(1, 2), (CarSlider::LabelLook{106, 8, 106, 15, 43}));
  EXPECT_EQ(slider.label(0, 2), (CarSlider::LabelLook{0, 17, 106, 15, 148}));
  EXPECT_EQ(slider.label(2, 2), (CarSlider::LabelLook{212, 17, 106, 15, 148}));
}

TEST(CarSlider, DraggingTheHandleFollowsTheFingerWithinTheOuterSlotCentres) {
  CarSlider slider(320, 3, kHandle);
  EXPECT_FALSE(slider.dragMoving(52.9, kHandle).moves);
  EXPECT_FALSE(slider.dragMoving(265.5, kHandle).moves);
  auto move = slider.dragMoving(200.7, kHandle);
  EXPECT_TRUE(move.moves);
  EXPECT_EQ(move.snapX, 200);
}

TEST(CarSlider, AReleaseNearTheReferenceTogglesThePanelAndStillSnaps) {
  CarSlider slider(320, 3, kHandle);
  const int beginX = slider.handleXForSlot(2);  // 137: the handle's left edge at load
  struct Case {
    double x;
    bool moved;
    bool toggles;
  } cases[] = {
      {151, true, true}, {123, true, true}, {152, true, false}, {122, true, false}, {300, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    auto release = slider.dragEnded(c.x, kHandle, c.moved, beginX);
    EXPECT_EQ(release.toggleInfoPanel, c.toggles);
    EXPECT_TRUE(slider.snap(release.target));
  }
  // A release inside the slots makes the handle's centre the new reference; at the edges it stays.
  EXPECT_EQ(slider.dragEnded(151, kHandle, true, beginX).newBeginX, 151);
  EXPECT_FALSE(slider.dragEnded(10, kHandle, true, beginX).newBeginX);
}

TEST(SliderTouches, AQuickVerticalMoveFlicksThePanelAnythingElseDrags) {
  CarSlider slider(320, 3, kHandle);
  struct Case {
    int dy;
    int dx;
    double dt;
    Kind kind;
  } cases[] = {
      {-20, 1, 0.25, Kind::ShowPanel},                              // upwards
      {20, 1, 0.25, Kind::HidePanel},                               // downwards
      {30, 25, 0.25, Kind::Drag},                                   // sideways speed 100: not a flick
      {30, 24, 0.25, Kind::HidePanel},                              // sideways speed 96
      {10, 0, 0.25, Kind::Drag},                                    // a step of 10 points is not enough
      {11, 0, 0.25, Kind::HidePanel},  {20, 30, 0.25, Kind::Drag},  // more sideways than up
      {11, 0, 0, Kind::Drag},                                       // two events at one instant
      {0, 0, 0, Kind::Drag},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dy << " " << c.dx << " " << c.dt);
    SliderTouches touches;
    touches.began({150, 40}, 1.0);
    auto move = touches.moved({150.0 + c.dx, 40.0 + c.dy}, {150, 40}, 1.0 + c.dt, 137, slider);
    EXPECT_EQ(move.kind, c.kind);
    EXPECT_FALSE(touches.isClick());
  }
}

TEST(SliderTouches, DragsMoveTheHandleByTheFingersStepsWithinTheSlots) {
  CarSlider slider(320, 3, kHandle);
  SliderTouches touches;
  touches.began({150, 40}, 1.0);
  auto first = touches.moved({170, 40}, {150, 40}, 1.1, 137, slider);
  EXPECT_EQ(first.kind, Kind::Drag);
  EXPECT_EQ(first.handleX, 157);
  EXPECT_EQ(first.snapX, 179);
  // Past the last slot's resting place nothing moves, but the finger's step is used up.
  auto past = touches.moved({270, 40}, {170, 40}, 1.2, 157, slider);
  EXPECT_EQ(past.kind, Kind::None);
  auto back = touches.moved({260, 40}, {270, 40}, 1.3, 157, slider);
  EXPECT_EQ(back.handleX, 147);
}

TEST(SliderTouches, ReleaseSnapsUnderTheHandleAfterAFastStepElseUnderTheStart) {
  CarSlider slider(320, 3, kHandle);
  SliderTouches touches;
  touches.began({60, 40}, 1.0);
  EXPECT_EQ(touches.ended({60, 40}, {60, 40}, 137, slider), 60);  // a tap
  touches.moved({100, 40}, {60, 40}, 1.1, 137, slider);
  EXPECT_EQ(touches.ended({110, 40}, {100, 40}, 177, slider), 199);  // last step 10: under the handle
  touches.began({60, 40}, 2.0);
  touches.moved({100, 40}, {60, 40}, 2.1, 137, slider);
  EXPECT_EQ(touches.ended({109, 40}, {100, 40}, 177, slider), 100);  // a slow release: the last start
}

}  // namespace
