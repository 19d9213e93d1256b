#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/actions.h"
#include "platform/ui/geometry.h"

namespace ui {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

enum class SwipeDirection : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };

// A gesture recogniser on a view, with target-action like controls (targets held weakly).
// Nothing recognises touches here: the driver (or a test) triggers the gesture, which sets
// the state and location and runs the actions.
class GestureRecognizer {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  virtual ~GestureRecognizer() = default;
  virtual std::string kind() const = 0;

  void addTarget(std::weak_ptr<const void> target, Action action) {
    actions_.add(std::move(target), std::move(action));
  }
  void addAction(Action action) { actions_.addUntargeted(std::move(action)); }

  std::shared_ptr<View> view() const;
  GestureState state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Where the touch was, in the coordinates of the given view (or of the window for null).
  Point locationInView(const View* view) const;

 protected:
  // Sets the state and location (in the recogniser's view) and runs the actions.
  void fire(GestureState state, Point location);

 private:
  friend class View;
  ActionList<GestureRecognizer> actions_;
  View* view_ = nullptr;  // cleared by the view when it goes
  GestureState state_ = GestureState::Possible;
  Point location_;
  bool enabled_ = true;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  std::string kind() const override { return "Tap"; }
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps; }
  // A tap at the point of the recogniser's view (its centre by default).
  void tap(std::optional<Point> location = std::nullopt);

 private:
  int taps_ = 1;
};

// Runs its actions with the state Began when the press has lasted, and Ended at release.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  std::string kind() const override { return "LongPress"; }
  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
  void press(std::optional<Point> location = std::nullopt);

 private:
  double minimumPressDuration_ = 0.5;
};

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  std::string kind() const override { return "Swipe"; }
  // The directions it answers, a mask of SwipeDirection values (right by default).
  unsigned direction() const { return direction_; }
  void setDirection(SwipeDirection direction) { direction_ = static_cast<unsigned>(direction); }
  void setDirectionMask(unsigned mask) { direction_ = mask; }
  bool accepts(SwipeDirection direction) const { return direction_ & static_cast<unsigned>(direction); }
  // A swipe in the direction; false (nothing runs) when it is not one of its directions.
  bool swipe(SwipeDirection direction);

 private:
  unsigned direction_ = static_cast<unsigned>(SwipeDirection::Right);
};

}  // namespace ui
