#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/gesture.h"
#include "platform/ui/responder.h"

namespace foundation {
class Timer;
}

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. It belongs to the view it went down on for its whole life;
// positions are kept in window coordinates and read in any view's.
class Touch {
 public:
  TouchPhase phase() const { return phase_; }
  // Seconds on the main run loop's clock, at the touch's last change.
  double timestamp() const { return timestamp_; }
  int tapCount() const { return 1; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // Where the finger is, and was before its last move, in the view's coordinates (the
  // window's for null).
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;

 private:
  friend class Finger;
  friend class Responder;
  TouchPhase phase_ = TouchPhase::Began;
  double timestamp_ = 0;
  Point location_;
  Point previous_;
  std::weak_ptr<View> view_;
  std::weak_ptr<Window> window_;
  // The last delivery ran to the end of the responder chain or to a view that keeps touches
  // unanswered.
  bool unanswered_ = false;
};

// The event that carries touches to responders: its time and its touches.
class Event {
 public:
  Event(double timestamp, TouchSet touches) : timestamp_(timestamp), touches_(std::move(touches)) {}
  double timestamp() const { return timestamp_; }
  const TouchSet& allTouches() const { return touches_; }

 private:
  double timestamp_;
  TouchSet touches_;
};

// A person's finger on a window, as the platform delivers it. down() hit-tests the point:
// the view under it takes the touch. The gesture recognisers of that view and of its
// ancestors (nearest first; a view's own recognisers before the platform's built-in ones,
// such as a map's pan) watch the touch; the first that recognises it takes it, and the
// view then hears touchesCancelled. A recogniser whose delegate answers that it should be
// required to fail by another goes before that other, and a tap recogniser does not
// compete with an enabled control between it and the touched view. Until a recogniser
// takes it, the touch goes along the responder chain from the touched view (a control
// tracks it: touch down, drag inside or outside, touch up inside or outside, cancel).
// A tap that nothing took may still select the table row it is in, or begin editing the
// text view it is on. Whether anything took the touch at all is wasTaken().
//
// Time does not move here: the caller lets the run loop run between the calls (a long
// press recognises on a timer while the finger stays down).
class Finger {
 public:
  // Null when no view takes a touch at the point (window coordinates).
  static std::shared_ptr<Finger> down(const std::shared_ptr<Window>& window, Point point);
  // The touch goes to `view` at the point, as if hit-testing had chosen it (the driver,
  // which has checked that a touch there reaches the view).
  static std::shared_ptr<Finger> downOn(const std::shared_ptr<View>& view, Point point);
  ~Finger();
  Finger(const Finger&) = delete;
  Finger& operator=(const Finger&) = delete;

  void moveTo(Point point);
  // Lifts the finger where it is, or after a last step to `at` (a finger in motion).
  void lift(std::optional<Point> at = std::nullopt);
  // The system took the touch away (an alert, a call).
  void cancel();

  const std::shared_ptr<Touch>& touch() const { return touch_; }
  // The view the touch went to.
  std::shared_ptr<View> view() const;
  // The recogniser that took the touch, or null.
  std::shared_ptr<GestureRecognizer> recognizer() const { return winner_; }
  // Whether anything took the touch so far: a recogniser, a responder that handles raw touches
  // (a control, a view or screen of the app's own), or, once lifted, what a view kind does with a
  // tap (a row selected, editing begun). A touch that ran along the responder chain to its end,
  // or stopped at a view that keeps touches unanswered (a scroll view, a map), was taken by
  // nothing.
  bool wasTaken() const { return winner_ || answered_ || tapHandled_; }
  bool isDown() const { return down_; }

 private:
  struct Candidate;
  explicit Finger(std::shared_ptr<Touch> touch);
  TouchTrack track() const;
  void update(TouchPhase phase, Point point);
  void deliver(TouchPhase phase);
  void judge();
  // What the view kind does with the tap; false when it does nothing.
  bool tapFallback();
  void stopTimers();

  std::shared_ptr<Touch> touch_;
  Point start_;
  double startTime_ = 0;
  double previousTime_ = 0;
  double farthest_ = 0;
  bool down_ = true;
  bool viewHasTouch_ = true;
  bool answered_ = false;
  bool tapHandled_ = false;
  std::vector<Candidate> candidates_;
  std::shared_ptr<GestureRecognizer> winner_;
  std::vector<std::shared_ptr<foundation::Timer>> timers_;
};

}  // namespace ui
