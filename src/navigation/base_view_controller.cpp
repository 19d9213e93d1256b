/*
 * Implements the splash screen: it covers its view with the launch image, hides the navigation
 * bar, and starts the automatic login as soon as the view loads. The login reply decides the next
 * screen.
 */
#include "navigation/base_view_controller.h"

#include "navigation/app_shell.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "server/login_util.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

void BaseViewController::viewDidLoad() {
  BaseVC::viewDidLoad();
  const ui::Rect screen = ui::screenBounds();
  auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, screen.width(), screen.height()));
  image->setImageName("loadingImage");
  view()->addSubview(image);
  // Runs last in viewDidLoad, after the image is in place.
  logInAuto();
}

void BaseViewController::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
}

void BaseViewController::logInAuto() {
  // The overlay text is chosen from reachability at this moment. The login is attempted even when
  // offline.
  if (auto app = sharedAppShell())
    app->showLoadingWithTitle(AppShell::connected() ? kOnlineText : kOfflineText);

  // shared_from_this needs this screen to be owned by a std::shared_ptr when it runs.
  LoginUtil::autoLoginWithParamAndFromView(autoLoginParams(), shared_from_this());
}

foundation::Value BaseViewController::autoLoginParams() {
  auto& preferences = foundation::Preferences::standard();
  auto phone = preferences.stringForKey(UserDefaultsKeys::kPhoneNumber);
  auto password = preferences.stringForKey(UserDefaultsKeys::kPassword);
  // A missing phone or password falls back to the empty guest parameters, even if the other one is
  // stored.
  if (!phone || !password) return foundation::Value::object();
  return LoginUtil::loginParams(*phone, *password);
}

}  // namespace tlvo
