/*
 * Implements the view tree: each view owns its subviews through shared pointers, while every child
 * and recogniser keeps a raw pointer back to its view, which the destructor, detach and
 * removeGestureRecognizer clear. Coordinate conversion walks up to the root adding each frame
 * origin minus bounds origin, then walks down subtracting it, and hitTest applies the same shift
 * as it descends front to back. First-responder state is stored on the window:
 * becomeFirstResponder and resignInternal change it, run the editing hooks and tell the window
 * when the keyboard comes or goes. Animations apply at once; their completion timers go into one
 * shared list that animationsEndTime reads.
 */
#include "platform/ui/view.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/gesture.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {

View::View() = default;

View::View(const Rect& frame) {
  setFrame(frame);
}

// Subviews and recognisers can outlive this view when held elsewhere, so their back pointers are
// cleared rather than left dangling.
View::~View() {
  for (const auto& v : subviews_) v->superview_ = nullptr;
  for (const auto& g : gestures_) g->view_ = nullptr;
  for (const auto& g : builtIn_) g->view_ = nullptr;
}

// superview_ is a raw pointer; locking its weak_from_this yields null once the superview is no
// longer owned by any shared pointer.
std::shared_ptr<View> View::superview() const {
  return superview_ ? superview_->weak_from_this().lock() : nullptr;
}

// The bounds keep their own origin; only their size follows the frame.
void View::setFrame(const Rect& frame) {
  frame_ = frame;
  bounds_.size = frame.size;
}

// Keeps the centre fixed: a frame of (0,0,100,100) given 50x50 bounds becomes (25,25,50,50).
void View::setBounds(const Rect& bounds) {
  Point c = center();
  bounds_ = bounds;
  frame_.size = bounds.size;
  setCenter(c);
}

void View::setCenter(Point center) {
  frame_.origin = {center.x - frame_.size.width / 2, center.y - frame_.size.height / 2};
}

// Indexes past the end append: index 10 with 3 subviews inserts at 3.
size_t View::clampSubviewIndex(const View&, size_t index) const {
  return std::min(index, subviews_.size());
}

void View::addSubview(const std::shared_ptr<View>& view) {
  insertSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
  if (!view) return;
  if (view.get() == this || isDescendantOfView(*view))
    throw std::invalid_argument("a view cannot contain itself");
  // Holds the view so that erasing it here, or removing it from its old superview, cannot destroy
  // it partway through the move.
  auto keep = view;
  // Erasing first shifts later entries left, so a target past the old slot drops by one: moving A
  // in [A,B,C] to index 3 gives [B,C] and index 2, so A ends up in front.
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t old = it - subviews_.begin();
    subviews_.erase(it);
    if (old < index) --index;
  } else {
    // Goes through removeFromSuperview so a first responder inside the moved view resigns before
    // it leaves.
    view->removeFromSuperview();
  }
  index = clampSubviewIndex(*view, index);
  subviews_.insert(subviews_.begin() + index, view);
  view->superview_ = this;
}

// An unknown sibling sends the view to the back.
void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  insertSubview(view, it == subviews_.end() ? 0 : it - subviews_.begin());
}

// An unknown sibling sends the view to the front.
void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  insertSubview(view, it == subviews_.end() ? subviews_.size() : it - subviews_.begin() + 1);
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // The superview's list may hold the only reference to this view, and detach drops it.
  auto keep = shared_from_this();
  // The first responder is resigned before detaching, while window() can still find the window.
  if (auto w = window()) {
    auto responder = w->firstResponder();
    if (responder && (responder.get() == this || responder->isDescendantOfView(*this)))
      responder->resignFirstResponder();
  }
  detach();
}

// Removes the view without touching the first responder; removeFromSuperview handles that step
// first.
void View::detach() {
  if (!superview_) return;
  auto& siblings = superview_->subviews_;
  siblings.erase(
      std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
      siblings.end());
  superview_ = nullptr;
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  if (view && view->superview_ == this) insertSubview(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  if (view && view->superview_ == this) insertSubview(view, 0);
}

// Depth-first, this view before its subviews; since tag_ starts at 0, asking for tag 0 returns
// this view unless it was given another tag.
std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return shared_from_this();
  for (const auto& v : subviews_)
    if (auto found = v->viewWithTag(tag)) return found;
  return nullptr;
}

std::shared_ptr<View> View::viewNamed(const std::string& name) {
  if (name_ == name) return shared_from_this();
  for (const auto& v : subviews_)
    if (auto found = v->viewNamed(name)) return found;
  return nullptr;
}

bool View::isDescendantOfView(const View& ancestor) const {
  for (const View* v = superview_; v; v = v->superview_)
    if (v == &ancestor) return true;
  return false;
}

// Only a tree whose root is a Window has a window; a detached subtree yields null.
std::shared_ptr<Window> View::window() const {
  const View* top = this;
  while (top->superview_) top = top->superview_;
  auto w = dynamic_cast<const Window*>(top);
  return w ? std::static_pointer_cast<Window>(std::const_pointer_cast<View>(w->weak_from_this().lock()))
           : nullptr;
}

// Stops at the first Window found on the way up; a tree without one is never visible.
bool View::isVisibleOnScreen() const {
  for (const View* v = this; v; v = v->superview_) {
    if (v->hidden_ || v->alpha_ < 0.01) return false;
    if (dynamic_cast<const Window*>(v)) return true;
  }
  return false;
}

// Each step up adds frame origin minus bounds origin: a point (5,5) in a view whose frame origin
// is (10,20) inside the root becomes (15,25).
Point View::convertPointToView(Point point, const View* view) const {
  // Up to the root, then down into the view.
  for (const View* v = this; v->superview_; v = v->superview_) {
    point.x += v->frame_.origin.x - v->bounds_.origin.x;
    point.y += v->frame_.origin.y - v->bounds_.origin.y;
  }
  return view ? view->convertPointFromRoot(point) : point;
}

Point View::convertPointFromView(Point point, const View* view) const {
  Point inRoot = view ? view->convertPointToView(point, nullptr) : point;
  return convertPointFromRoot(inRoot);
}

// Recurses to the root first, then subtracts the same offsets on the way down, undoing
// convertPointToView level by level.
Point View::convertPointFromRoot(Point point) const {
  if (!superview_) return point;
  point = superview_->convertPointFromRoot(point);
  return {point.x - frame_.origin.x + bounds_.origin.x, point.y - frame_.origin.y + bounds_.origin.y};
}

// Half-open on the far edges: with a width of 100, x = 100 is outside.
bool View::pointInside(Point point) const {
  return point.x >= bounds_.minX() && point.x < bounds_.maxX() && point.y >= bounds_.minY() &&
         point.y < bounds_.maxY();
}

// The pointInside check here means a subview's part outside this view's bounds is never reached.
std::shared_ptr<View> View::hitTest(Point point) {
  if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
  // Keeps this view alive while subview hit tests run, and is returned when no subview takes the
  // point.
  auto keep = shared_from_this();
  // Reverse order tries the frontmost subview first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const View& v = **it;
    Point inside{point.x - v.frame_.origin.x + v.bounds_.origin.x,
                 point.y - v.frame_.origin.y + v.bounds_.origin.y};
    if (auto hit = (*it)->hitTest(inside)) return hit;
  }
  return keep;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recogniser belongs to one view at a time, so it is taken from its old view first.
  if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
  gestures_.push_back(recognizer);
  recognizer->view_ = this;
}

void View::addBuiltInGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  builtIn_.push_back(recognizer);
  recognizer->view_ = this;
}

// The main view of a screen passes events to that screen before its superview.
std::shared_ptr<Responder> View::nextResponder() const {
  if (auto vc = owner_.lock()) return vc;
  return superview();
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto it = std::find(gestures_.begin(), gestures_.end(), recognizer);
  if (it == gestures_.end()) return;
  (*it)->view_ = nullptr;
  gestures_.erase(it);
}

bool View::isFirstResponder() const {
  auto w = window();
  return w && w->firstResponder().get() == this;
}

bool View::becomeFirstResponder() {
  auto w = window();
  if (!w || !canBecomeFirstResponder()) return false;
  if (isFirstResponder()) return true;
  auto keep = shared_from_this();
  // The editing hook may veto; nothing has changed by then.
  if (!shouldBeginEditing()) return false;
  // Recorded before the old responder resigns: that resign keeps the keyboard up, so moving
  // between fields sends no hide and no show.
  bool keyboardUp = w->keyboardVisible_;
  if (auto current = w->firstResponder()) current->resignInternal(true);
  w->firstResponder_ = keep;
  didBeginEditing();
  if (!keyboardUp) w->keyboardWillChange(true);
  return true;
}

bool View::resignFirstResponder() {
  return resignInternal(false);
}

bool View::resignInternal(bool keyboardStays) {
  auto w = window();
  // Returns true as well when this view is not the first responder.
  if (!w || w->firstResponder().get() != this) return true;
  auto keep = shared_from_this();
  w->firstResponder_.reset();
  didEndEditing();
  // Checks firstResponder again because didEndEditing may have made another view first responder.
  if (!keyboardStays && w->keyboardVisible_ && !w->firstResponder()) w->keyboardWillChange(false);
  return true;
}

// The force flag is not read; the result is false without a window or when the first responder
// lies outside this view.
bool View::endEditing(bool) {
  auto w = window();
  if (!w) return false;
  auto responder = w->firstResponder();
  if (!responder || (responder.get() != this && !responder->isDescendantOfView(*this))) return false;
  return responder->resignFirstResponder();
}

void View::layoutIfNeeded() {
  auto keep = shared_from_this();
  layoutSubviews();
  // A copy, so a child's layout that changes this view's subviews does not disturb the loop;
  // parents are laid out before their children.
  auto children = subviews_;
  for (const auto& v : children) v->layoutIfNeeded();
}

namespace {

// The completions of the animations under way (main thread only).
std::vector<std::weak_ptr<foundation::Timer>>& animationCompletions() {
  // Weak, so the run loop decides how long each timer lives; entries that have fired or been
  // invalidated are pruned on the next animate call.
  static std::vector<std::weak_ptr<foundation::Timer>> timers;
  return timers;
}

}  // namespace

// The completion always receives true; a duration of 0.3 with a delay of 0.2 fires 0.5 after the
// current run loop time, and negative sums fire at once.
void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool finished)> completion, double delay) {
  if (animations) animations();
  if (!completion) return;
  auto& pending = animationCompletions();
  std::erase_if(pending, [](const auto& timer) {
    auto t = timer.lock();
    return !t || !t->isValid();
  });
  pending.push_back(foundation::RunLoop::main().after(
      std::max(0.0, delay + duration), [completion = std::move(completion)] { completion(true); }));
}

// Only timers still valid count, so the result drops back to 0 once every completion has run.
double View::animationsEndTime() {
  double end = 0;
  for (const auto& timer : animationCompletions())
    if (auto t = timer.lock(); t && t->isValid()) end = std::max(end, t->fireDate());
  return end;
}

}  // namespace ui
