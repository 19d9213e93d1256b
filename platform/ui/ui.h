#pragma once

// The headless UI layer: everything a screen is written against. Nothing is drawn; the
// renderer reads the window as text and the driver acts on it as a person would.
//
// A screen, in short:
//
//   class LoginVC : public ui::ViewController, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
//    public:
//     void viewDidLoad() override {
//       txtPhone = std::make_shared<ui::TextField>(ui::Rect(20, 100, 280, 40));
//       txtPhone->setName("txtPhone");                            // the driver finds it by name
//       txtPhone->setDelegate(self<ui::TextFieldDelegate>());     // delegates are weak
//       view()->addSubview(txtPhone);
//       btnLogin = std::make_shared<ui::Button>();
//       btnLogin->setName("btnLogin");
//       btnLogin->setTitle("登录");
//       btnLogin->addTarget(weak_from_this(), [this](ui::Control&) { login(); },
//                           ui::ControlEvent::TouchUpInside);      // targets are weak
//       view()->addSubview(btnLogin);
//     }
//     void viewWillDisappear(bool) override { /* stop timers, remove observers */ }
//     void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override {
//       if (alert.tag() == 4003 && index == 0) { /* ... */ }
//     }
//     ...
//   };
//
// Screens are made with std::make_shared, or by ui::ScreenRegistry from a storyboard name
// and identifier. They are shown by ui::Application::shared().keyWindow()->setRootViewController,
// NavigationController push/pop, or presentViewController. Alerts: std::make_shared<ui::AlertView>(
// title, message, self<ui::AlertViewDelegate>(), "取消", {"确定"})->show(). Time runs on
// foundation::RunLoop::main() (timers, delayed HUD hides, animation completions).
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "platform/ui/geometry.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notifications.h"
#include "platform/ui/open_url.h"
#include "platform/ui/phone.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/touch.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
