#pragma once

#include <memory>

#include "platform/ui/navigation_controller.h"

namespace tlvo {

// The app's one navigation controller: white bar titles, and every pushed screen shows only
// the back arrow (the screen below gets a back item with the empty title).
class TLNavigationViewController : public ui::NavigationController {
 public:
  TLNavigationViewController() = default;
  explicit TLNavigationViewController(std::shared_ptr<ui::ViewController> root);

  void viewDidLoad() override;
  void pushViewController(std::shared_ptr<ui::ViewController> vc, bool animated) override;
  // Gives the first screen of the stack (first) or the top screen an untitled back item.
  void backButtonUIOverride(bool first);
};

}  // namespace tlvo
