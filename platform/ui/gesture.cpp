/*
 * Gives recognisers two ways to act: direct triggers (tap, press, swipe) that run the actions at
 * once at a point of the view, and judge functions that read a finger's TouchTrack and answer
 * Undecided, Recognizes or Fails. fire sets the state and location before the actions run, so an
 * action reading state() or locationInView sees the values of that firing. Pan keeps its own
 * translation and velocity, brought up to date by observe.
 */
#include "platform/ui/gesture.h"

#include <cmath>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

// Null once the view has cleared view_; otherwise a shared pointer to it, obtained through
// shared_from_this.
std::shared_ptr<View> GestureRecognizer::view() const {
  return view_ ? view_->shared_from_this() : nullptr;
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (!view) return location_;
  return view->convertPointFromView(location_, nullptr);
}

// With no view the point is used as given, or the origin; with one, a missing point means the
// bounds' centre, so bounds 0,0,100,40 give (50,20) before conversion to window coordinates.
Point GestureRecognizer::windowPoint(std::optional<Point> inView) const {
  if (!view_) return inView.value_or(Point{});
  Rect b = view_->bounds();
  return view_->convertPointToView(inView.value_or(Point{b.midX(), b.midY()}), nullptr);
}

void GestureRecognizer::fire(GestureState state, Point windowLocation) {
  state_ = state;
  location_ = windowLocation;
  actions_.send(*this, ~0u);
}

void TapGestureRecognizer::tap(std::optional<Point> location) {
  if (!isEnabled()) return;
  fire(GestureState::Ended, windowPoint(location));
}

// A finger that strays more than 10 points fails at once; otherwise nothing is decided until it
// lifts.
GestureRecognizer::Verdict TapGestureRecognizer::judge(const TouchTrack& track) const {
  if (track.farthest > kTouchSlop) return Verdict::Fails;
  if (!track.ended) return Verdict::Undecided;
  // One finger lifting once: a recogniser that wants more taps waits in vain.
  return taps_ == 1 ? Verdict::Recognizes : Verdict::Fails;
}

void LongPressGestureRecognizer::press(std::optional<Point> location) {
  if (!isEnabled()) return;
  Point at = windowPoint(location);
  fire(GestureState::Began, at);
  fire(GestureState::Ended, at);
}

GestureRecognizer::Verdict LongPressGestureRecognizer::judge(const TouchTrack& track) const {
  if (touches_ != 1 || track.farthest > allowableMovement_) return Verdict::Fails;
  if (track.time - track.startTime >= minimumPressDuration_) return Verdict::Recognizes;
  return track.ended ? Verdict::Fails : Verdict::Undecided;
}

bool SwipeGestureRecognizer::swipe(SwipeDirection direction) {
  if (!isEnabled() || !accepts(direction)) return false;
  fire(GestureState::Ended, windowPoint(std::nullopt));
  return true;
}

// The longer axis decides, and ties count as horizontal: dx -60 with dy 20 is a Left swipe. Under
// 50 points it waits, or fails on the lift.
GestureRecognizer::Verdict SwipeGestureRecognizer::judge(const TouchTrack& track) const {
  const double dx = track.location.x - track.start.x, dy = track.location.y - track.start.y;
  const bool across = std::abs(dx) >= std::abs(dy);
  const double along = across ? std::abs(dx) : std::abs(dy);
  if (along >= 50) {
    SwipeDirection d = across ? (dx > 0 ? SwipeDirection::Right : SwipeDirection::Left)
                              : (dy > 0 ? SwipeDirection::Down : SwipeDirection::Up);
    return accepts(d) ? Verdict::Recognizes : Verdict::Fails;
  }
  return track.ended ? Verdict::Fails : Verdict::Undecided;
}

Point PanGestureRecognizer::translationInView(const View*) const {
  return {moved_.x + offset_.x, moved_.y + offset_.y};
}

// Stores the difference so that moved_ + offset_ reads as translation: with moved_ (30,0), setting
// (0,0) makes offset_ (-30,0), and a later move to 40 reads 10.
void PanGestureRecognizer::setTranslation(Point translation, const View*) {
  offset_ = {translation.x - moved_.x, translation.y - moved_.y};
}

Point PanGestureRecognizer::velocityInView(const View*) const {
  return velocity_;
}

GestureRecognizer::Verdict PanGestureRecognizer::judge(const TouchTrack& track) const {
  if (track.farthest > kTouchSlop) return Verdict::Recognizes;
  return track.ended ? Verdict::Fails : Verdict::Undecided;
}

void PanGestureRecognizer::observe(const TouchTrack& track) {
  // A new gesture drops the offset that an earlier one set.
  if (state() == GestureState::Possible || state() == GestureState::Ended ||
      state() == GestureState::Cancelled)
    offset_ = {};
  moved_ = {track.location.x - track.start.x, track.location.y - track.start.y};
  const double dt = track.time - track.previousTime;
  // Velocity changes only when time has passed and the finger has moved, so dt is never a zero
  // divisor: 5 points in 0.1 s gives 50 per second.
  if (dt > 0 && distance(track.location, track.previous) > 0)
    velocity_ = {(track.location.x - track.previous.x) / dt, (track.location.y - track.previous.y) / dt};
}

GestureRecognizer::Verdict ScreenEdgePanGestureRecognizer::judge(const TouchTrack& track) const {
  auto v = view();
  auto w = v ? v->window() : nullptr;
  if (!w) return Verdict::Fails;
  const Rect b = w->bounds();
  constexpr double kEdge = 20;
  auto has = [this](RectEdge e) { return static_cast<unsigned>(edges_) & static_cast<unsigned>(e); };
  const Point s = track.start;
  // With the default edges None this always fails. For the right edge of bounds 0 to 320, a start
  // at x 305 is 15 away, within 20.
  const bool atEdge =
      (has(RectEdge::Left) && s.x - b.minX() <= kEdge) || (has(RectEdge::Right) && b.maxX() - s.x <= kEdge) ||
      (has(RectEdge::Top) && s.y - b.minY() <= kEdge) || (has(RectEdge::Bottom) && b.maxY() - s.y <= kEdge);
  return atEdge ? PanGestureRecognizer::judge(track) : Verdict::Fails;
}

}  // namespace ui
