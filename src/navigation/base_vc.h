#pragma once

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

namespace tlvo {

// The base of the app's main screens: light status bar, an analytics page view named
// "BaseVC" while the screen is visible, a navigation-bar title label and an optional custom
// back button. Subclasses that override the callbacks call these versions first.
class BaseVC : public ui::ViewController {
 public:
  static constexpr const char* kPageName = "BaseVC";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  // A 100 x 30 white bold 18 pt centred label with the title as the navigation item's title view.
  void setNavBarTitle(const std::string& title);
  // Replaces the standard back button with a 25 x 25 "back" image button (as the right item)
  // that pops this screen.
  void setBackBarItem();
  void setBackBarItem(bool animPop);
  void onClickBackBarItem();

  bool animPop = false;  // whether the back button pops animated; true once the view has loaded
};

}  // namespace tlvo
