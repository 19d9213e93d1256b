#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/actions.h"
#include "platform/ui/touch.h"
#include "platform/ui/views.h"

namespace ui {

// Control events, combinable with |.
enum class ControlEvent : unsigned {
  TouchDown = 1u << 0,
  TouchDragInside = 1u << 2,
  TouchDragOutside = 1u << 3,
  TouchUpInside = 1u << 6,
  TouchUpOutside = 1u << 7,
  TouchCancel = 1u << 8,
  ValueChanged = 1u << 12,
  EditingDidBegin = 1u << 16,
  EditingChanged = 1u << 17,
  EditingDidEnd = 1u << 18,
  EditingDidEndOnExit = 1u << 19,
  AllEvents = 0xFFFFFFFFu,
};
inline ControlEvent operator|(ControlEvent a, ControlEvent b) {
  return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum class ControlState { Normal, Highlighted, Selected, Disabled };

// A view that sends actions for events. Targets are held weakly (actions.h).
//
// A control tracks a touch that reaches it (touch.h): touch down when the finger goes down
// (the control is highlighted while the finger is inside it), drag inside or drag outside
// as it moves, and as it lifts, inside: what the control itself does (a switch flips, a text
// field begins editing) then touch up inside; outside: touch up outside. A recogniser that
// takes the touch away sends touch cancel. Actions that take the touch get it (null when
// the events were sent by code).
class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using TouchAction = std::function<void(Control& sender, const Touch* touch)>;
  Control();
  explicit Control(const Rect& frame);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  // Disabled, else selected, else highlighted, else normal.
  ControlState state() const;
  // A disabled control takes no touch: what lies behind it may.
  std::shared_ptr<View> hitTest(Point point) override;

  void addTarget(std::weak_ptr<const void> target, Action action, ControlEvent events);
  void addTarget(std::weak_ptr<const void> target, TouchAction action, ControlEvent events);
  void addAction(Action action, ControlEvent events);
  void addAction(TouchAction action, ControlEvent events);
  void removeAllTargets() { actions_.clear(); }
  bool hasActions(ControlEvent events) const { return actions_.has(static_cast<unsigned>(events)); }
  void sendActionsForControlEvents(ControlEvent events, const Touch* touch = nullptr);
  // Following a touch now.
  bool isTracking() const { return tracking_; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  // What the control itself does when a touch lifts inside it, before its touch-up-inside
  // actions: one that can take the keyboard begins editing.
  virtual void touchUpInsideReaction();

 private:
  bool touchIsInside(const Touch& touch) const;

  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  ActionList<Control, const Touch*> actions_;
};

// A button with a title, title colour, image and background image per state; a state
// without its own falls back to the normal one.
class Button : public Control {
 public:
  Button();
  explicit Button(const Rect& frame);
  std::string kind() const override { return "Button"; }

  void setTitle(const std::string& title, ControlState state = ControlState::Normal);
  std::string titleForState(ControlState state) const;
  std::string currentTitle() const { return titleForState(state()); }
  void setTitleColor(Color color, ControlState state = ControlState::Normal);
  std::optional<Color> titleColorForState(ControlState state) const;
  void setImage(const std::string& imageName, ControlState state = ControlState::Normal);
  std::string imageForState(ControlState state) const;
  std::string currentImage() const { return imageForState(state()); }
  void setBackgroundImage(const std::string& imageName, ControlState state = ControlState::Normal);
  std::string backgroundImageForState(ControlState state) const;
  // The label that carries the title's font (its text is the current title).
  std::shared_ptr<Label> titleLabel();

 private:
  std::map<ControlState, std::string> titles_;
  std::map<ControlState, Color> titleColors_;
  std::map<ControlState, std::string> images_;
  std::map<ControlState, std::string> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
};

class Slider : public Control {
 public:
  Slider();
  explicit Slider(const Rect& frame);
  std::string kind() const override { return "Slider"; }
  double value() const { return value_; }
  // Clamped to [minimum, maximum]; sends nothing.
  void setValue(double value, bool animated = false);
  double minimumValue() const { return min_; }
  void setMinimumValue(double v);
  double maximumValue() const { return max_; }
  void setMaximumValue(double v);
  // A person's drag to the value: the value changes and ValueChanged is sent.
  void slideTo(double value);

 private:
  double value_ = 0;
  double min_ = 0;
  double max_ = 1;
};

class Switch : public Control {
 public:
  Switch();
  explicit Switch(const Rect& frame);
  std::string kind() const override { return "Switch"; }
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false) {
    (void)animated;
    on_ = on;
  }
  // A person's tap: flips the switch and sends ValueChanged.
  void toggle();

 protected:
  void touchUpInsideReaction() override { toggle(); }

 private:
  bool on_ = false;
};

// A row of segments, at most one selected (kNoSegment: none). Selecting in code sends
// nothing; a person's tap on another segment selects it and sends ValueChanged.
class SegmentedControl : public Control {
 public:
  static constexpr int kNoSegment = -1;
  SegmentedControl();
  explicit SegmentedControl(std::vector<std::string> titles);
  std::string kind() const override { return "Segmented"; }

  int numberOfSegments() const { return static_cast<int>(titles_.size()); }
  // "" for an index out of range.
  std::string titleForSegmentAtIndex(int index) const;
  void setTitle(std::string title, int index);
  // Index clamped to [0, numberOfSegments]; the selection stays on its segment.
  void insertSegmentWithTitle(std::string title, int index, bool animated = false);
  void removeAllSegments();
  int selectedSegmentIndex() const { return selected_; }
  // An index out of range selects nothing.
  void setSelectedSegmentIndex(int index);
  // The index of the first segment with the title, or kNoSegment.
  int indexOfSegment(const std::string& title) const;
  // A person's tap on the segment. False when there is no such segment.
  bool tapSegment(int index);

 private:
  std::vector<std::string> titles_;
  int selected_ = kNoSegment;
};

}  // namespace ui
