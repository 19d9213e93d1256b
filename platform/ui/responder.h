#pragma once

#include <memory>
#include <vector>

namespace ui {

class Event;
class Touch;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

// What receives touches: views and screens. A touch goes to the view under the finger
// (View::hitTest); what that view does not handle passes along the responder chain: from a
// screen's view to its screen, from any other view to its superview, from a screen to the
// superview of its view, up to the window. Touches that run to the end of the chain were taken
// by nothing, and the finger that made them (touch.h) says so.
class Responder {
 public:
  virtual ~Responder() = default;

  // The next responder in the chain, or null at its end.
  virtual std::shared_ptr<Responder> nextResponder() const = 0;

  // Raw touches. Each hands the touches to the next responder unless overridden; an
  // override that handles them need not call the base version.
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);

 protected:
  // For a responder that keeps the touches that reach it and does nothing with them (a scroll
  // view, a map): they go no further, and, as at the end of the chain, nothing took them.
  static void keepUnanswered(const TouchSet& touches);
};

}  // namespace ui
