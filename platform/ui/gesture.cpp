#include "platform/ui/gesture.h"

#include "platform/ui/view.h"

namespace ui {

namespace {

// The origin of a view in window coordinates (bounds origins of ancestors ignored).
Point windowOrigin(const View* view) {
  Point p;
  for (auto v = view ? std::const_pointer_cast<View>(view->shared_from_this()) : nullptr; v;
       v = v->superview()) {
    p.x += v->frame().origin.x;
    p.y += v->frame().origin.y;
  }
  return p;
}

Point centreOf(const std::shared_ptr<View>& view) {
  if (!view) return {};
  return {view->bounds().width() / 2, view->bounds().height() / 2};
}

}  // namespace

std::shared_ptr<View> GestureRecognizer::view() const {
  return view_ ? view_->shared_from_this() : nullptr;
}

Point GestureRecognizer::locationInView(const View* view) const {
  Point base = windowOrigin(view_);
  Point target = windowOrigin(view);
  return {location_.x + base.x - target.x, location_.y + base.y - target.y};
}

void GestureRecognizer::fire(GestureState state, Point location) {
  state_ = state;
  location_ = location;
  actions_.send(*this, ~0u);
}

void TapGestureRecognizer::tap(std::optional<Point> location) {
  if (!isEnabled()) return;
  fire(GestureState::Ended, location.value_or(centreOf(view())));
}

void LongPressGestureRecognizer::press(std::optional<Point> location) {
  if (!isEnabled()) return;
  Point at = location.value_or(centreOf(view()));
  fire(GestureState::Began, at);
  fire(GestureState::Ended, at);
}

bool SwipeGestureRecognizer::swipe(SwipeDirection direction) {
  if (!isEnabled() || !accepts(direction)) return false;
  fire(GestureState::Ended, centreOf(view()));
  return true;
}

}  // namespace ui
