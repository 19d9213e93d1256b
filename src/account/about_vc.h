#pragma once

#include <memory>

#include "navigation/base_vc.h"
#include "platform/ui/view_controller.h"

namespace ui {
class Label;
class TextView;
}  // namespace ui

namespace tlvo {

// The about screen ("Main_iPhone"/"aboutVC"): the service hotline and the maker's web site.
// The side menu pushes it, the my-info tab presents it.
class AboutVC_N : public ui::ViewController {
 public:
  void viewDidLoad() override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  // Each call adds an invisible web view that loads "tel:" with the hotline, which makes the
  // phone offer the call.
  void callPhone();
  void officialWebsite();
  // Back where it came from: dismissed when presented, popped when pushed.
  void back();

  std::shared_ptr<ui::Label> lblPhone, lblWebsite;
};

// The user agreement ("Main_iPhone"/"userProtocolVC"), pushed from the login screen.
class UserProtocolVC : public BaseVC {
 public:
  void viewDidLoad() override;
  void back();

  std::shared_ptr<ui::TextView> txvUserProtocol;
};

}  // namespace tlvo
