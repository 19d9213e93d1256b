#pragma once

#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class ModalPanel;
class ViewController;

// The app's window: the screen a person sees. Its subviews in z-order are the root screen's
// view (always at the back), the views of presented screens, and overlays that code adds
// (loading overlay, HUDs, toasts). Alerts and action sheets on show are kept in front of all
// of them. The window is on screen from the start; makeKeyAndVisible() only records the call.
class Window : public View {
 public:
  explicit Window(const Rect& frame);
  std::string kind() const override { return "Window"; }

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // Loads the new root's view before returning, runs the appearance callbacks (the old
  // screens disappear, including every screen presented over them, the new root appears)
  // and drops the old stack: its presentations are undone so nothing keeps them.
  void setRootViewController(const std::shared_ptr<ViewController>& root);
  void makeKeyAndVisible() { keyAndVisible_ = true; }
  bool madeKeyAndVisible() const { return keyAndVisible_; }

  // The screen on show: the top of the presentation chain from the root, and inside a
  // navigation controller its top screen.
  std::shared_ptr<ViewController> visibleViewController() const;

  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
  bool isKeyboardVisible() const { return keyboardVisible_; }
  // The keyboard's frame when shown: the bottom 216 points of the window.
  Rect keyboardFrame() const;

  // Alerts and action sheets on show, the oldest first; the last one is in front.
  std::vector<std::shared_ptr<ModalPanel>> panels() const;
  std::shared_ptr<ModalPanel> topPanel() const;

 protected:
  size_t clampSubviewIndex(const View& child, size_t index) const override;

 private:
  friend class View;
  void keyboardWillChange(bool show);

  std::shared_ptr<ViewController> root_;
  std::weak_ptr<View> firstResponder_;
  bool keyboardVisible_ = false;
  bool keyAndVisible_ = false;
};

}  // namespace ui
