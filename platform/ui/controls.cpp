/*
 * Control touch tracking and target-action dispatch, with state-keyed button appearance, slider
 * clamping, switch toggling and segment selection. A touch that begins on an enabled control sets
 * tracking_, which gates the moved, ended and cancelled phases, and each phase sends its event
 * through the actions_ registry. State resolves in the order disabled, selected, highlighted,
 * normal.
 */
#include "platform/ui/controls.h"

#include <algorithm>

namespace ui {

Control::Control() = default;

Control::Control(const Rect& frame) : View(frame) {}

ControlState Control::state() const {
  // The order gives precedence, so a disabled control that is also selected reports Disabled.
  if (!enabled_) return ControlState::Disabled;
  if (selected_) return ControlState::Selected;
  if (highlighted_) return ControlState::Highlighted;
  return ControlState::Normal;
}

std::shared_ptr<View> Control::hitTest(Point point) {
  // Neither a disabled control nor its subviews can be hit.
  return enabled_ ? View::hitTest(point) : nullptr;
}

namespace {

Control::TouchAction withTouch(Control::Action action) {
  // Wraps a plain action so that it can share the touch-action registry, ignoring the touch.
  return [action = std::move(action)](Control& sender, const Touch*) { action(sender); };
}

}  // namespace

void Control::addTarget(std::weak_ptr<const void> target, Action action, ControlEvent events) {
  addTarget(std::move(target), withTouch(std::move(action)), events);
}

void Control::addTarget(std::weak_ptr<const void> target, TouchAction action, ControlEvent events) {
  actions_.add(std::move(target), std::move(action), static_cast<unsigned>(events));
}

void Control::addAction(Action action, ControlEvent events) {
  addAction(withTouch(std::move(action)), events);
}

void Control::addAction(TouchAction action, ControlEvent events) {
  actions_.addUntargeted(std::move(action), static_cast<unsigned>(events));
}

void Control::sendActionsForControlEvents(ControlEvent events, const Touch* touch) {
  // Holds a strong reference so an action that removes the control cannot destroy it mid-send;
  // this requires the control to be owned by a shared_ptr.
  auto keep = shared_from_this();
  actions_.send(*this, static_cast<unsigned>(events), touch);
}

bool Control::touchIsInside(const Touch& touch) const {
  const Point p = touch.locationInView(this);
  // A control the layout left without size is touched at its origin (the driver does so).
  if (bounds().width() <= 0 || bounds().height() <= 0) return p == bounds().origin;
  return pointInside(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event&) {
  // A begin that is ignored leaves tracking_ false, so the later phases are ignored as well.
  if (!enabled_ || touches.empty()) return;
  tracking_ = true;
  highlighted_ = true;
  sendActionsForControlEvents(ControlEvent::TouchDown, touches.front().get());
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
  if (!tracking_ || touches.empty()) return;
  const Touch& touch = *touches.front();
  // The highlight follows the finger in and out of the control.
  highlighted_ = touchIsInside(touch);
  sendActionsForControlEvents(highlighted_ ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside,
                              &touch);
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
  if (!tracking_ || touches.empty()) return;
  auto keep = shared_from_this();
  const Touch& touch = *touches.front();
  // State is cleared before the actions run, so they see a control that is neither tracking nor
  // highlighted.
  tracking_ = false;
  highlighted_ = false;
  if (touchIsInside(touch)) {
    // The reaction runs first, so the control is already first responder when the TouchUpInside
    // actions run.
    touchUpInsideReaction();
    sendActionsForControlEvents(ControlEvent::TouchUpInside, &touch);
  } else {
    sendActionsForControlEvents(ControlEvent::TouchUpOutside, &touch);
  }
}

void Control::touchesCancelled(const TouchSet& touches, const Event&) {
  if (!tracking_) return;
  tracking_ = false;
  highlighted_ = false;
  // A cancel may come with no touches; the actions then get a null touch.
  sendActionsForControlEvents(ControlEvent::TouchCancel, touches.empty() ? nullptr : touches.front().get());
}

void Control::touchUpInsideReaction() {
  if (canBecomeFirstResponder()) becomeFirstResponder();
}

namespace {

template <class T>
std::optional<T> forState(const std::map<ControlState, T>& values, ControlState state) {
  auto it = values.find(state);
  // Falls back to the Normal entry; for example, Highlighted with only a Normal title gives the
  // Normal title.
  if (it == values.end()) it = values.find(ControlState::Normal);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

}  // namespace

Button::Button() = default;

Button::Button(const Rect& frame) : Control(frame) {}

void Button::setTitle(const std::string& title, ControlState state) {
  titles_[state] = title;
}

std::string Button::titleForState(ControlState state) const {
  return forState(titles_, state).value_or("");
}

void Button::setTitleColor(Color color, ControlState state) {
  titleColors_[state] = color;
}

std::optional<Color> Button::titleColorForState(ControlState state) const {
  return forState(titleColors_, state);
}

void Button::setImage(const std::string& imageName, ControlState state) {
  images_[state] = imageName;
}

std::string Button::imageForState(ControlState state) const {
  return forState(images_, state).value_or("");
}

void Button::setBackgroundImage(const std::string& imageName, ControlState state) {
  backgroundImages_[state] = imageName;
}

std::string Button::backgroundImageForState(ControlState state) const {
  return forState(backgroundImages_, state).value_or("");
}

std::shared_ptr<Label> Button::titleLabel() {
  if (!titleLabel_) titleLabel_ = std::make_shared<Label>();
  // The label is created lazily, and its text is refreshed to the current title on each call.
  titleLabel_->setText(currentTitle());
  return titleLabel_;
}

Slider::Slider() = default;

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double value, bool) {
  // The upper bound is max(min, max) so inverted bounds still satisfy std::clamp; for example, min
  // 5 and max 2 give 5.
  value_ = std::clamp(value, min_, std::max(min_, max_));
}

void Slider::setMinimumValue(double v) {
  min_ = v;
  // Re-clamps the current value to the new bound.
  setValue(value_);
}

void Slider::setMaximumValue(double v) {
  max_ = v;
  setValue(value_);
}

void Slider::slideTo(double value) {
  setValue(value);
  // setValue sends nothing; slideTo always sends ValueChanged, even when the value did not change.
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

Switch::Switch() = default;

Switch::Switch(const Rect& frame) : Control(frame) {}

void Switch::toggle() {
  on_ = !on_;
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

SegmentedControl::SegmentedControl() = default;

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : titles_(std::move(titles)) {}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
  return index >= 0 && index < numberOfSegments() ? titles_[index] : "";
}

void SegmentedControl::setTitle(std::string title, int index) {
  if (index >= 0 && index < numberOfSegments()) titles_[index] = std::move(title);
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index, bool) {
  // Clamped: -3 inserts at 0, and 99 appends at the end.
  index = std::clamp(index, 0, numberOfSegments());
  titles_.insert(titles_.begin() + index, std::move(title));
  // A selection at or after the insertion point shifts up one, so it still names the same title.
  if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeAllSegments() {
  titles_.clear();
  selected_ = kNoSegment;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  // An out-of-range index clears the selection.
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
}

int SegmentedControl::indexOfSegment(const std::string& title) const {
  auto it = std::find(titles_.begin(), titles_.end(), title);
  return it == titles_.end() ? kNoSegment : static_cast<int>(it - titles_.begin());
}

bool SegmentedControl::tapSegment(int index) {
  if (index < 0 || index >= numberOfSegments()) return false;
  // Tapping the selected segment succeeds without sending ValueChanged.
  if (index == selected_) return true;
  selected_ = index;
  auto keep = shared_from_this();
  sendActionsForControlEvents(ControlEvent::ValueChanged);
  return true;
}

}  // namespace ui
