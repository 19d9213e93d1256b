#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/view_controller.h"

namespace tlvo {

// The top bar the coupon and promotion screens lay out alike: a centred title and buttons.
std::shared_ptr<ui::Label> makeTitleLabel(const std::string& title);
std::shared_ptr<ui::Button> makeBarButton(const std::string& name, const std::string& title, const ui::Rect& frame);

// The page area below the bar.
std::shared_ptr<ui::WebView> makePageView(const std::string& name);

// Runs the action on the screen for the control's events (a tap: touch up inside); the screen is
// the target, held weakly, so an event after it is gone does nothing.
template <class Screen>
void onEvent(ui::Control& control, const std::shared_ptr<Screen>& screen, void (Screen::*action)(),
             ui::ControlEvent events = ui::ControlEvent::TouchUpInside) {
  control.addTarget(
      std::weak_ptr<Screen>(screen), [target = screen.get(), action](ui::Control&) { (target->*action)(); }, events);
}

}  // namespace tlvo
