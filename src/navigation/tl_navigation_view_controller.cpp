/*
 * A navigation controller that turns the bar's titles white and, before each push, gives the
 * current top screen a back item with an empty title.
 */
#include "navigation/tl_navigation_view_controller.h"

namespace tlvo {

TLNavigationViewController::TLNavigationViewController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {}

void TLNavigationViewController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  auto attributes = navigationBar()->titleTextAttributes();
  attributes.foregroundColor = ui::Color::white(1);
  navigationBar()->setTitleTextAttributes(attributes);
}

void TLNavigationViewController::pushViewController(std::shared_ptr<ui::ViewController> vc, bool animated) {
  // This runs before the push, so the screen that gets the empty back item is the one the pushed
  // screen will sit above.
  backButtonUIOverride(false);
  ui::NavigationController::pushViewController(std::move(vc), animated);
}

void TLNavigationViewController::backButtonUIOverride(bool first) {
  const auto& stack = viewControllers();
  // With an empty stack there is no screen to change.
  if (stack.empty()) return;
  // A true flag picks the root screen; the push path always passes false, which picks the top one.
  auto& screen = first ? stack.front() : stack.back();
  screen->navigationItem().setBackBarButtonItem(
      std::make_shared<ui::BarButtonItem>("", ui::BarButtonItem::Style::Plain));
}

}  // namespace tlvo
