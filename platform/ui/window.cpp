/*
 * Manages the window's subview order, root screen swaps, keyboard notifications and lookup of
 * alert panels. clampSubviewIndex keeps ordinary screens behind every ModalPanel.
 * setRootViewController swaps the root inside detail::transition, which runs the appearance
 * callbacks around a closure that edits the subviews. visibleViewController and topPanel read that
 * ordering back to find the screen or panel in front.
 */
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notifications.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/transition.h"

namespace ui {

Window::Window(const Rect& frame) : View(frame) {}

// The number of non-panel subviews is the boundary. A panel's index is clamped to [screens,
// count], so it lands in front of every screen, and any other view's index is capped at screens,
// so it stays behind every panel. For example, with three screens and one panel, a screen asked
// for index 9 gets 3 and a panel asked for 0 also gets 3.
size_t Window::clampSubviewIndex(const View& child, size_t index) const {
  size_t screens = std::count_if(subviews().begin(), subviews().end(),
                                 [](const auto& v) { return !dynamic_cast<const ModalPanel*>(v.get()); });
  if (dynamic_cast<const ModalPanel*>(&child)) return std::clamp(index, screens, subviews().size());
  return std::min(index, screens);
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& root) {
  if (root == root_) return;
  // Keeps the window alive until the transition, which also receives this pointer, has finished.
  auto keep = shared_from_this();
  auto old = root_;
  std::vector<std::shared_ptr<ViewController>> leaving;
  if (old) {
    auto chain = old->presentationChain();
    // Reversed so the topmost presented screen leaves first.
    leaving.assign(chain.rbegin(), chain.rend());
  }
  root_ = root;
  detail::transition(
      leaving, root, false, detail::DidOrder::LeavingFirst,
      [&] {
        for (const auto& vc : leaving)
          if (vc->view_ && vc->view_->superview().get() == this) vc->view_->removeFromSuperview();
        if (root) {
          root->view()->setFrame(bounds());
          // Index 0 puts the root's view behind presented screens and overlays.
          insertSubview(root->view(), 0);
        }
      },
      keep);
  if (old) old->dropPresentations();
}

std::shared_ptr<ViewController> Window::visibleViewController() const {
  if (!root_) return nullptr;
  auto vc = root_->presentationChain().back();
  // Descends through navigation and tab containers; a container with no inner screen is itself the
  // answer.
  for (;;) {
    std::shared_ptr<ViewController> inner;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) inner = nav->topViewController();
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(vc)) inner = tabs->selectedViewController();
    if (!inner) return vc;
    vc = inner;
  }
}

Rect Window::keyboardFrame() const {
  // For example, a 320x480 window gives (0, 264, 320, 216).
  return Rect(0, bounds().height() - 216, bounds().width(), 216);
}

void Window::keyboardWillChange(bool show) {
  keyboardVisible_ = show;
  Rect shown = keyboardFrame();
  // The hidden frame is the same strip moved just below the window's bottom edge.
  Rect hidden = shown;
  hidden.origin.y = bounds().height();
  foundation::Value info = {
      {kKeyboardFrameBeginUserInfoKey, rectValue(show ? hidden : shown)},
      {kKeyboardFrameEndUserInfoKey, rectValue(show ? shown : hidden)},
      {kKeyboardAnimationDurationUserInfoKey, 0.25},
  };
  postNotification(kKeyboardWillChangeFrameNotification, nullptr, info);
  postNotification(show ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr, info);
}

std::vector<std::shared_ptr<ModalPanel>> Window::panels() const {
  std::vector<std::shared_ptr<ModalPanel>> out;
  for (const auto& v : subviews())
    if (auto p = std::dynamic_pointer_cast<ModalPanel>(v)) out.push_back(p);
  return out;
}

std::shared_ptr<ModalPanel> Window::topPanel() const {
  auto all = panels();
  return all.empty() ? nullptr : all.back();
}

}  // namespace ui
