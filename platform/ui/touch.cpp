/*
 * Follows one finger from touch-down to lift or cancel and decides who takes it: a gesture
 * recogniser, the responder chain of the touched view, or a view kind's tap behaviour. downOn
 * collects enabled recognisers from the touched view up to the root, delivers Began and calls
 * judge; moveTo, lift and cancel update the Touch, then either feed the winning recogniser or
 * judge again and keep delivering to the view. judge alone picks a winner; once winner_ is set the
 * view gets no further touches. Calls after lift or cancel return at once, since down_ is then
 * false.
 */
#include "platform/ui/touch.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace ui {

// failed stays true once set; recognizes is recomputed on each judge pass from the recogniser's
// latest verdict.
struct Finger::Candidate {
  std::shared_ptr<GestureRecognizer> recognizer;
  bool failed = false;
  bool recognizes = false;
};

namespace {

double now() {
  // Timestamps come from the main run loop's clock, the same one the long-press timers run on.
  return foundation::RunLoop::main().now();
}

// Whether `a` goes before `b` when both recognise: `b` waits for `a` to fail.
bool goesBefore(GestureRecognizer& a, GestureRecognizer& b) {
  auto d = a.delegate();
  return d && d->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(a, b);
}

}  // namespace

void Responder::keepUnanswered(const TouchSet& touches) {
  // Reached only when the responder chain ran out; deliver clears the flag before dispatch and
  // reads it afterwards. Null entries are skipped.
  for (const auto& touch : touches)
    if (touch) touch->unanswered_ = true;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
  // The default passes touches to the next responder; a responder that overrides this without
  // passing them on answers the touch.
  if (auto next = nextResponder())
    next->touchesBegan(touches, event);
  else
    keepUnanswered(touches);
}
void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder())
    next->touchesMoved(touches, event);
  else
    keepUnanswered(touches);
}
void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder())
    next->touchesEnded(touches, event);
  else
    keepUnanswered(touches);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder())
    next->touchesCancelled(touches, event);
  else
    keepUnanswered(touches);
}

Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFromView(previous_, nullptr) : previous_;
}

std::shared_ptr<Finger> Finger::down(const std::shared_ptr<Window>& window, Point point) {
  auto hit = window ? window->hitTest(point) : nullptr;
  return hit ? downOn(hit, point) : nullptr;
}

std::shared_ptr<Finger> Finger::downOn(const std::shared_ptr<View>& view, Point point) {
  auto touch = std::make_shared<Touch>();
  touch->view_ = view;
  touch->window_ = view->window();
  touch->location_ = touch->previous_ = point;
  touch->timestamp_ = now();
  // A plain new, since the constructor is private and std::make_shared cannot reach it.
  std::shared_ptr<Finger> finger(new Finger(touch));
  finger->start_ = point;
  finger->startTime_ = finger->previousTime_ = touch->timestamp_;

  // The recognisers of the view and its ancestors, nearest first; a tap recogniser above an
  // enabled control leaves the tap to the control.
  bool controlBelow = false;
  // controlBelow is set only after v's own recognisers are collected, so a tap recogniser on the
  // enabled control itself still competes; only those on its ancestors are dropped.
  for (auto v = view; v; v = v->superview()) {
    for (const auto* list : {&v->gestureRecognizers(), &v->builtInGestureRecognizers()})
      for (const auto& g : *list) {
        if (!g->isEnabled()) continue;
        if (controlBelow && std::dynamic_pointer_cast<TapGestureRecognizer>(g)) continue;
        finger->candidates_.push_back({g});
        g->state_ = GestureState::Possible;
      }
    if (auto control = std::dynamic_pointer_cast<Control>(v); control && control->isEnabled())
      controlBelow = true;
  }
  // Long presses recognise while the finger stays down: look again when each is due.
  std::weak_ptr<Finger> weak = finger;
  // Each timer lambda holds a weak pointer so a pending timer does not keep the finger alive; the
  // destructor also invalidates them.
  for (const auto& c : finger->candidates_)
    if (auto press = std::dynamic_pointer_cast<LongPressGestureRecognizer>(c.recognizer))
      finger->timers_.push_back(foundation::RunLoop::main().after(press->minimumPressDuration(), [weak] {
        if (auto f = weak.lock()) f->judge();
      }));

  // Began reaches the view before any judging, so a view whose touch a recogniser takes at once
  // still hears Began, then Cancelled when that recogniser cancels touches in view.
  finger->deliver(TouchPhase::Began);
  finger->judge();
  return finger;
}

Finger::Finger(std::shared_ptr<Touch> touch) : touch_(std::move(touch)) {}

std::shared_ptr<View> Finger::view() const {
  return touch_->view();
}

Finger::~Finger() {
  stopTimers();
}

void Finger::stopTimers() {
  for (const auto& t : timers_) t->invalidate();
  timers_.clear();
}

TouchTrack Finger::track() const {
  TouchTrack t;
  t.start = start_;
  t.startTime = startTime_;
  t.location = touch_->location_;
  t.previous = touch_->previous_;
  t.time = now();
  t.previousTime = previousTime_;
  t.farthest = farthest_;
  t.ended = !down_;
  return t;
}

void Finger::update(TouchPhase phase, Point point) {
  // The old timestamp and location become previous before they are overwritten.
  previousTime_ = touch_->timestamp_;
  touch_->previous_ = touch_->location_;
  touch_->location_ = point;
  touch_->timestamp_ = now();
  touch_->phase_ = phase;
  // farthest_ only grows: a move from start (0,0) to (3,4) makes it 5 even if the finger comes
  // back.
  farthest_ = std::max(farthest_, std::hypot(point.x - start_.x, point.y - start_.y));
}

void Finger::moveTo(Point point) {
  if (!down_) return;
  update(TouchPhase::Moved, point);
  // With a winner, only a continuous one hears moves (Changed); a discrete winner has already
  // ended and the view gets nothing.
  if (winner_) {
    if (winner_->isContinuous()) {
      winner_->observe(track());
      winner_->fire(GestureState::Changed, point);
    }
    return;
  }
  // Judging first means a recogniser that wins on this move and cancels touches in view keeps the
  // Moved from reaching the view.
  judge();
  if (viewHasTouch_) deliver(TouchPhase::Moved);
}

void Finger::lift(std::optional<Point> at) {
  if (!down_) return;
  update(TouchPhase::Ended, at.value_or(touch_->location_));
  // down_ is cleared before judge so track reports ended, and every candidate not yet recognising
  // fails.
  down_ = false;
  stopTimers();
  if (winner_) {
    if (winner_->isContinuous()) {
      winner_->observe(track());
      winner_->fire(GestureState::Ended, touch_->location_);
    }
    return;
  }
  judge();
  if (!viewHasTouch_) return;
  deliver(TouchPhase::Ended);
  // A lift with no winner that never strayed beyond kTouchSlop from the start counts as a tap.
  if (!winner_ && farthest_ <= kTouchSlop) tapHandled_ = tapFallback();
}

void Finger::cancel() {
  if (!down_) return;
  update(TouchPhase::Cancelled, touch_->location_);
  down_ = false;
  stopTimers();
  // A discrete winner has already fired Ended and gets no Cancelled.
  if (winner_ && winner_->isContinuous()) winner_->fire(GestureState::Cancelled, touch_->location_);
  if (viewHasTouch_) deliver(TouchPhase::Cancelled);
  viewHasTouch_ = false;
}

void Finger::deliver(TouchPhase phase) {
  auto view = touch_->view();
  if (!view) return;
  touch_->phase_ = phase;
  // unanswered_ is reset so only this dispatch decides; answered_, once true, stays true for the
  // finger.
  touch_->unanswered_ = false;
  TouchSet touches{touch_};
  Event event(touch_->timestamp_, touches);
  switch (phase) {
    case TouchPhase::Began:
      view->touchesBegan(touches, event);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      view->touchesMoved(touches, event);
      break;
    case TouchPhase::Ended:
      view->touchesEnded(touches, event);
      break;
    case TouchPhase::Cancelled:
      view->touchesCancelled(touches, event);
      break;
  }
  if (!touch_->unanswered_) answered_ = true;
}

void Finger::judge() {
  if (winner_) return;
  const TouchTrack t = track();
  for (auto& c : candidates_) {
    if (c.failed) continue;
    auto verdict = c.recognizer->judge(t);
    c.recognizes = verdict == GestureRecognizer::Verdict::Recognizes;
    // On the lift a candidate that does not yet recognise fails too, so none is left Possible.
    if (verdict == GestureRecognizer::Verdict::Fails || (t.ended && !c.recognizes)) {
      c.failed = true;
      c.recognizer->state_ = GestureState::Failed;
    }
  }
  // The nearest that recognises, unless a live recogniser goes before it.
  for (;;) {
    // Example: nearer A recognises while farther B is live and B's delegate answers that B should
    // be required to fail by A; A then waits until B fails, and B wins if it recognises.
    Candidate* chosen = nullptr;
    for (auto& c : candidates_) {
      if (c.failed || !c.recognizes) continue;
      bool waits = std::any_of(candidates_.begin(), candidates_.end(), [&](const Candidate& other) {
        return &other != &c && !other.failed && goesBefore(*other.recognizer, *c.recognizer);
      });
      if (!waits) {
        chosen = &c;
        break;
      }
    }
    // With none chosen, live candidates stay Possible for a later pass.
    if (!chosen) return;
    auto d = chosen->recognizer->delegate();
    // A refusal fails the chosen candidate and the search restarts, since candidates waiting on it
    // may now go; each refusal fails one candidate, so the loop ends.
    if (d && !d->gestureRecognizerShouldBegin(*chosen->recognizer)) {
      chosen->failed = true;
      chosen->recognizer->state_ = GestureState::Failed;
      continue;
    }
    winner_ = chosen->recognizer;
    break;
  }
  // Every other live candidate fails and the long-press timers stop, as the touch is now taken.
  for (auto& c : candidates_)
    if (c.recognizer != winner_ && !c.failed) {
      c.failed = true;
      c.recognizer->state_ = GestureState::Failed;
    }
  stopTimers();
  // keep holds the winner while view and recogniser callbacks run.
  auto keep = winner_;
  // The view hears Cancelled before the recogniser fires; viewHasTouch_ is cleared first so later
  // moves and lifts skip delivery.
  if (winner_->cancelsTouchesInView() && viewHasTouch_) {
    viewHasTouch_ = false;
    deliver(TouchPhase::Cancelled);
  }
  winner_->observe(t);
  // A discrete recogniser fires Ended at once; a continuous one fires Began, then Ended too when
  // this judgement came from the lift.
  winner_->fire(winner_->isContinuous() ? GestureState::Began : GestureState::Ended, t.location);
  if (winner_->isContinuous() && t.ended) {
    // Recognised as the finger lifted: it ends at once.
    winner_->fire(GestureState::Ended, t.location);
  }
}

bool Finger::tapFallback() {
  // What a view kind does with a tap nothing else took: a table selects the row, a text view
  // begins editing. A control on the way has handled the tap already.
  for (auto v = touch_->view(); v; v = v->superview()) {
    // Walking up from the touched view, a control or ModalPanel on the way ends the fallback with
    // false.
    if (dynamic_cast<Control*>(v.get()) || dynamic_cast<ModalPanel*>(v.get())) return false;
    // This check comes before the cell test, so a view that can become first responder takes the
    // tap even inside a table cell.
    if (v->canBecomeFirstResponder()) {
      v->becomeFirstResponder();  // its delegate may refuse: the view has answered the tap all the same
      return true;
    }
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(v)) {
      // The cell's direct superview must be a TableView that knows the cell's index path;
      // otherwise the tap does nothing.
      auto table = std::dynamic_pointer_cast<TableView>(cell->superview());
      auto path = table ? table->indexPathForCell(*cell) : std::nullopt;
      return path && table->tapRow(*path);
    }
  }
  return false;
}

}  // namespace ui
