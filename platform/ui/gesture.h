#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/actions.h"
#include "platform/ui/geometry.h"

namespace ui {

class GestureRecognizer;
class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

enum class SwipeDirection : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };

// Edges of the screen, combinable with |.
enum class RectEdge : unsigned { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };
inline RectEdge operator|(RectEdge a, RectEdge b) {
  return static_cast<RectEdge>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // Asked when the recogniser recognises a touch; false makes it fail instead.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  // True makes `other` wait for this recogniser to fail: when both recognise one touch,
  // this one takes it.
  virtual bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(GestureRecognizer&,
                                                                          GestureRecognizer& /*other*/) {
    return false;
  }
};

// A finger's touch as recognisers judge it: window coordinates, run-loop seconds.
struct TouchTrack {
  Point start;  // where it went down
  double startTime = 0;
  Point location;   // where it is now
  Point previous;   // where it was before its last move
  double time = 0;  // now
  double previousTime = 0;
  double farthest = 0;  // the largest distance from the start so far
  bool ended = false;   // the finger has lifted
};

// A gesture recogniser on a view, with target-action like controls (targets held weakly).
// A finger's touch (touch.h) reaches the recognisers of the touched view and its ancestors;
// each judges it by the platform's rules for its kind, and the one that takes it runs its
// actions: a discrete one (tap, swipe) once with the state Ended, a continuous one (pan,
// long press) with Began, Changed for each move, then Ended (or Cancelled). The driver and
// tests may also trigger a recogniser directly (tap(), press(), swipe()).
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
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  // Whether the touched view hears touchesCancelled when this recogniser takes the touch.
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  // Where the touch was, in the coordinates of the given view (or of the window for null).
  Point locationInView(const View* view) const;

 protected:
  enum class Verdict { Undecided, Recognizes, Fails };
  // What the recogniser makes of the touch so far.
  virtual Verdict judge(const TouchTrack& track) const = 0;
  virtual bool isContinuous() const { return false; }
  // The touch it took has moved on (also at the moment it took it).
  virtual void observe(const TouchTrack&) {}
  // Sets the state and location (window coordinates) and runs the actions.
  void fire(GestureState state, Point windowLocation);
  // A point of the recogniser's view (its centre by default) in window coordinates.
  Point windowPoint(std::optional<Point> inView) const;

 private:
  friend class View;
  friend class Finger;
  ActionList<GestureRecognizer> actions_;
  View* view_ = nullptr;  // cleared by the view when it goes
  GestureState state_ = GestureState::Possible;
  Point location_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
};

// How far a finger may move and still count as holding still (taps, long presses), and how
// far it must move before a pan begins.
inline constexpr double kTouchSlop = 10;

// Recognises a finger that lifts within kTouchSlop of where it went down.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  std::string kind() const override { return "Tap"; }
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps; }
  // A tap at the point of the recogniser's view (its centre by default).
  void tap(std::optional<Point> location = std::nullopt);

 protected:
  Verdict judge(const TouchTrack& track) const override;

 private:
  int taps_ = 1;
};

// Begins when a finger has stayed down, within the allowable movement, for the minimum
// press duration; then Changed as it moves and Ended when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  std::string kind() const override { return "LongPress"; }
  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }
  int numberOfTouchesRequired() const { return touches_; }
  void setNumberOfTouchesRequired(int touches) { touches_ = touches; }
  // A press at the point at once, Began then Ended (no time passes).
  void press(std::optional<Point> location = std::nullopt);

 protected:
  Verdict judge(const TouchTrack& track) const override;
  bool isContinuous() const override { return true; }

 private:
  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = kTouchSlop;
  int touches_ = 1;
};

// Recognises a finger that moves 50 points along one of its directions.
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

 protected:
  Verdict judge(const TouchTrack& track) const override;

 private:
  unsigned direction_ = static_cast<unsigned>(SwipeDirection::Right);
};

// Begins once a finger has moved more than kTouchSlop, then follows it. Translation is
// measured from where the finger went down; velocity over its last move. No view is
// scaled or rotated here, so both read the same in every view's coordinates.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  std::string kind() const override { return "Pan"; }
  Point translationInView(const View* view) const;
  // Makes the translation read `translation` from now on (the next moves add to it).
  void setTranslation(Point translation, const View* view);
  // Points per second.
  Point velocityInView(const View* view) const;

 protected:
  Verdict judge(const TouchTrack& track) const override;
  bool isContinuous() const override { return true; }
  void observe(const TouchTrack& track) override;

 private:
  Point moved_;   // from the start to the finger
  Point offset_;  // what setTranslation added
  Point velocity_;
};

// A pan that begins only from a finger that went down within 20 points of one of its
// edges of the window.
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
 public:
  std::string kind() const override { return "ScreenEdgePan"; }
  RectEdge edges() const { return edges_; }
  void setEdges(RectEdge edges) { edges_ = edges; }

 protected:
  Verdict judge(const TouchTrack& track) const override;

 private:
  RectEdge edges_ = RectEdge::None;
};

}  // namespace ui
