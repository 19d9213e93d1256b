#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

// A rectangle of the screen: geometry, looks and a tree of subviews. Views are always held
// by std::shared_ptr (make them with std::make_shared); a view holds its subviews, and the
// link back to its superview is cleared when the superview goes (so subclasses may build
// their subviews in their constructors). Nothing is drawn: the renderer (render.h) reads
// the tree as text.
class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The property name of the view in its screen ("btnSubmit"); the driver finds views by it.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // The kind shown by the renderer ("Label", "Button", ...).
  virtual std::string kind() const { return "View"; }
  // What the renderer shows of the view beyond its kind and name: the rest of its line, and
  // lines under it for what it shows that is not a subview (a map's region, pins and lines).
  virtual std::string renderedState() const { return ""; }
  virtual std::vector<std::string> renderedItems() const { return {}; }

  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(Point center);

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) { alpha_ = alpha; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

  // Layer looks.
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color c) { borderColor_ = c; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }

  // The tree. Subviews are in z-order, the last one in front. Adding a view that has a
  // superview moves it; adding a view to itself or to a view inside it throws
  // std::invalid_argument.
  std::shared_ptr<View> superview() const;
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  // This view or the first descendant (depth first, in subview order) with the tag / name.
  std::shared_ptr<View> viewWithTag(int tag);
  std::shared_ptr<View> viewNamed(const std::string& name);
  template <class T>
  std::shared_ptr<T> viewNamed(const std::string& name) {
    return std::dynamic_pointer_cast<T>(viewNamed(name));
  }
  bool isDescendantOfView(const View& ancestor) const;
  std::shared_ptr<Window> window() const;
  // The screen whose main view this is (not the screens of ancestors).
  std::shared_ptr<ViewController> viewController() const { return owner_.lock(); }
  // In a window, and neither it nor an ancestor hidden or transparent (alpha below 0.01).
  bool isVisibleOnScreen() const;

  // Points between the coordinate systems of two views of one tree (a view's own system
  // has its bounds origin at the top left of its frame). A null view, or one in another
  // tree, stands for the root of this view's tree (the window).
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;

  // Hit-testing, as the platform does it: the deepest view under the point (in this view's
  // coordinates) that takes touches, trying subviews front to back; null when the point is
  // outside this view or this view takes no touches. A view that is hidden, transparent
  // (alpha below 0.01) or not interaction-enabled takes none, nor does anything inside it; a
  // subview's part that lies outside its superview's bounds is not reached there.
  virtual std::shared_ptr<View> hitTest(Point point);
  // Whether the point (in this view's coordinates) lies within its bounds.
  virtual bool pointInside(Point point) const;

  // Gesture recognisers receive the taps, presses, swipes and pans on this view and its
  // subviews (touch.h says how they compete).
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
  // The platform's own recognisers of a view kind (a map's pan), which compete for touches
  // after the app's; the renderer does not list them.
  const std::vector<std::shared_ptr<GestureRecognizer>>& builtInGestureRecognizers() const {
    return builtIn_;
  }

  // The responder chain: the screen whose view this is, else the superview.
  std::shared_ptr<Responder> nextResponder() const override;

  // First responder (the view that has the keyboard). Only views in a window can take it;
  // taking it from another view makes that one end editing first.
  virtual bool canBecomeFirstResponder() const { return false; }
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  // Makes the first responder resign when it is this view or inside it.
  bool endEditing(bool force = true);

  // Runs pending layout work in this subtree (a table's first load, the navigation bar).
  // The window runs it during screen transitions and before the driver or renderer look.
  void layoutIfNeeded();

  // Animated changes: the animations apply at once; the completion runs on the main run
  // loop once delay + duration have passed.
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = nullptr, double delay = 0);
  // When the last animation whose completion has not run yet ends, on the main run loop's clock; 0 when
  // none is under way. What a person sees settle, once its completion has run.
  static double animationsEndTime();

 protected:
  // For view kinds of the platform that come with their own recognisers.
  void addBuiltInGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  virtual void layoutSubviews() {}
  // Editing hooks of text inputs, called by becomeFirstResponder / resignFirstResponder.
  virtual bool shouldBeginEditing() { return true; }
  virtual void didBeginEditing() {}
  virtual void didEndEditing() {}
  // Where a subview asked for at index really goes (the window keeps alerts in front).
  virtual size_t clampSubviewIndex(const View& child, size_t index) const;

 private:
  friend class ViewController;
  friend class Window;
  bool resignInternal(bool keyboardStays);
  Point convertPointFromRoot(Point point) const;
  void detach();

  std::string name_;
  Rect frame_;
  Rect bounds_;
  bool hidden_ = false;
  double alpha_ = 1;
  int tag_ = 0;
  std::optional<Color> backgroundColor_;
  bool userInteractionEnabled_ = true;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  bool clipsToBounds_ = false;
  View* superview_ = nullptr;  // cleared by the superview when it goes
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::vector<std::shared_ptr<GestureRecognizer>> builtIn_;
  std::weak_ptr<ViewController> owner_;
};

}  // namespace ui
