/*
 * Turns the home map's car-type slider into integer geometry and touch rules, with no views
 * involved. CarSlider holds the slot width (screen width divided by slot count, truncated) and the
 * handle width. From these it derives the slot under an x, each slot's resting handle edge, the
 * marker, connector and label frames, and what a drag or release of the handle does. SliderTouches
 * carries one touch on the surrounding area across began, moved and ended, asking a CarSlider for
 * limits and centres. began must run first, because moved measures its sideways step from the
 * point began stored.
 */
#include "booking/car_slider_core.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tlvo {

namespace {
// Shared frame figures of the pieces; a selected label sits higher (y 8 instead of 17) and darker
// (grey 43 instead of 148 out of 255).
constexpr int kPieceY = 45;
constexpr int kPieceHeight = 7;
constexpr int kMarkerWidth = 14;
constexpr int kLabelHeight = 15;
constexpr int kSelectedLabelY = 8;
constexpr int kLabelY = 17;
constexpr int kSelectedGrey = 43;
constexpr int kGrey = 148;
// A release this close to the handle's reference x counts as a tap on the handle.
constexpr int kTapSlack = 14;
// A vertical flick is faster than this sideways (points per second) ...
constexpr float kFlickMaxSideways = 100;
// ... and moves more than this many points between two events.
constexpr int kFlickMinStep = 10;
// A release whose last sideways step is longer than this keeps the handle where it is.
constexpr int kReleaseMinStep = 9;
}  // namespace

// A negative slot count becomes 0, and oneWidth_ is computed from the already clamped count_
// because members initialise in declaration order, so zero slots never divide. Example: width 320
// with 3 slots gives oneWidth 106, and the last 2 points belong to no full slot.
CarSlider::CarSlider(int screenWidth, int slotCount, int handleWidth)
    : count_(std::max(slotCount, 0)),
      oneWidth_(count_ > 0 ? screenWidth / count_ : 0),
      handleWidth_(handleWidth) {}

// With oneWidth 106 and 3 slots, x 0 gives slot 1 and x 212 gives 3. x 319 gives 319/106+1 = 4,
// which is clamped to 3. A negative x truncates toward zero, so -50 also gives slot 1.
std::optional<int> CarSlider::slotAt(int x) const {
  if (empty() || oneWidth_ <= 0) return std::nullopt;
  return std::clamp(x / oneWidth_ + 1, 1, count_);
}

// Centres the handle in its slot: with oneWidth 106 and handle width 40, slot 2 rests at 106 + 33
// = 139.
int CarSlider::handleXForSlot(int slot) const {
  return (slot - 1) * oneWidth_ + (oneWidth_ - handleWidth_) / 2;
}

// The second slotAt cannot be empty, since the first already proved there are slots. waType is
// read back from the resting handle's centre: slot 2 rests at 139, its centre is 139 + 20 = 159,
// and 159/106+1 gives slot 2 again.
std::optional<CarSlider::Snap> CarSlider::snap(int x) const {
  auto slot = slotAt(x);
  if (!slot) return std::nullopt;
  const int handleX = handleXForSlot(*slot);
  return Snap{*slot, handleX, *slotAt(handleCentre(handleX))};
}

// Each image has its own offset from the slot middle: the first w/2-3, the last w/2-10+k*w, the
// middle ones w/2-7+k*w. With a single slot only the first-marker image is produced.
std::vector<CarSlider::Piece> CarSlider::markers() const {
  std::vector<Piece> out;
  const int w = oneWidth_;
  for (int k = 0; k < count_; ++k) {
    if (k == 0)
      out.push_back({"main_image1_1", w / 2 - 3, kPieceY, kMarkerWidth, kPieceHeight});
    else if (k == count_ - 1)
      out.push_back({"main_image1_3", w / 2 - 10 + k * w, kPieceY, kMarkerWidth, kPieceHeight});
    else
      out.push_back({"main_image1_2", w / 2 - 7 + k * w, kPieceY, kMarkerWidth, kPieceHeight});
  }
  return out;
}

// One connector per gap, so count-1 in all and none for 0 or 1 slot. With w 106, the first sits at
// x 63 and is 93 wide (13 narrower than a slot). The second sits at x 166 and is 96 wide (10
// narrower).
std::vector<CarSlider::Piece> CarSlider::connectors() const {
  std::vector<Piece> out;
  const int w = oneWidth_;
  for (int j = 0; j + 1 < count_; ++j) {
    if (j == 0)
      out.push_back({"main_image1_4", w / 2 + 10, kPieceY, w - 13, kPieceHeight});
    else
      out.push_back({"main_image1_4", w / 2 + 7 + j * w, kPieceY, w - 10, kPieceHeight});
  }
  return out;
}

// selected is 1-based while index is 0-based, hence index + 1; every label spans exactly its
// slot's width.
CarSlider::LabelLook CarSlider::label(int index, int selected) const {
  const bool on = index + 1 == selected;
  return {index * oneWidth_, on ? kSelectedLabelY : kLabelY, oneWidth_, kLabelHeight,
          on ? kSelectedGrey : kGrey};
}

// The handle only follows x between the first slot's middle and the last slot's middle. With
// oneWidth 106 and 3 slots that span is 53 to 265, so x 40 returns no move. snapX works out to x
// itself truncated, so x 200.7 moves with snapX 200.
CarSlider::HandleMove CarSlider::dragMoving(double x, double handleFrameWidth) const {
  if (empty() || x < oneWidth_ / 2 || x > (count_ - 1) * oneWidth_ + oneWidth_ / 2) return {};
  const double left = x - handleFrameWidth / 2;
  return {true, static_cast<int>(left + handleFrameWidth * 0.5)};
}

CarSlider::HandleRelease CarSlider::dragEnded(double x, double handleFrameWidth, bool moved,
                                              int beginX) const {
  HandleRelease r;
  // A release counts as a tap when the handle was not dragged at all, or when it ends within 14
  // points of beginX.
  r.toggleInfoPanel = !moved || std::abs(static_cast<int>(x) - beginX) <= kTapSlack;
  // Past either end the target is the limit handle position and newBeginX stays empty. Inside the
  // span, the target is the centre of a handle whose frame is centred on x, and that centre also
  // becomes the next tap reference.
  if (x < oneWidth_ / 2) {
    r.target = minHandleX();
  } else if (x > (count_ - 1) * oneWidth_ + oneWidth_ / 2) {
    r.target = maxHandleX();
  } else {
    r.centreToFinger = true;
    r.target = handleCentre(x - handleFrameWidth / 2);
    r.newBeginX = r.target;
  }
  return r;
}

// Every touch starts as a click; the first moved clears the flag for good.
void SliderTouches::began(Point p, double time) {
  beganPoint_ = p;
  isClick_ = true;
  previousTime_ = time;
}

SliderTouches::Move SliderTouches::moved(Point p, Point q, double time, double handleX,
                                         const CarSlider& slider) {
  isClick_ = false;
  // previousTime_ advances on every move, flick or drag, so the speed is always measured over the
  // last event pair.
  const double dt = time - previousTime_;
  previousTime_ = time;
  const int dy = static_cast<int>(p.y - q.y);
  const int dx = static_cast<int>(p.x - q.x);
  // Two events at the same instant have no speed: the move counts as a drag.
  if (dt > 0) {
    const float vy = static_cast<float>(dy) / static_cast<float>(dt);
    const float vx = std::fabs(static_cast<float>(dx) / static_cast<float>(dt));
    // A flick needs vertical speed above sideways speed, sideways speed under 100 points/s, and a
    // vertical step over 10 points. Example: dy 15 and dx 2 over 0.05 s give vy 300 and vx 40, a
    // flick; positive vy hides the panel.
    if (std::fabs(vy) > vx && vx < kFlickMaxSideways && std::abs(dy) > kFlickMinStep)
      return {vy > 0 ? Move::Kind::HidePanel : Move::Kind::ShowPanel};
  }
  // The sideways step is measured from the last drag point, not from q, and beganPoint_ moves
  // forward so each event adds only its own step. A flick returns before this line and leaves
  // beganPoint_ untouched.
  const int step = static_cast<int>(p.x - beganPoint_.x);
  beganPoint_ = p;
  const double newX = handleX + step;
  // A step that would carry the left edge past either limit is dropped rather than clamped, so the
  // handle stays put for that event.
  if (slider.empty() || newX < slider.minHandleX() || newX > slider.maxHandleX()) return {};
  return {Move::Kind::Drag, newX, slider.handleCentre(newX)};
}

int SliderTouches::ended(Point p, Point q, double handleX, const CarSlider& slider) const {
  // After a real drag whose last step exceeds 9 points, the release picks the slot under the
  // handle's centre. A tap or a short final step picks the slot under the last stored touch x
  // instead.
  if (!isClick_ && std::abs(static_cast<int>(p.x - q.x)) > kReleaseMinStep)
    return slider.handleCentre(handleX);
  return static_cast<int>(beganPoint_.x);
}

}  // namespace tlvo
