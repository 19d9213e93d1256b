// The app's answers to the hooks of the pieces below it: the login flow's and the requests'
// overlays, alerts and navigation, and the pay screen's WeChat road.
#include "server/app_hooks.h"
#include "app/app_delegate.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "payment/tl_pay_view_controller.h"
#include "platform/ui/alert.h"
#include "platform/ui/screen_registry.h"
#include "server/login_util.h"

namespace tlvo {

namespace {

void showLoginAlert(const LoginAlert& content) {
  std::shared_ptr<ui::AlertViewDelegate> delegate;
  if (auto app = sharedAppShell(); content.topScreenHears && app && app->mainNavigationController)
    delegate =
        std::dynamic_pointer_cast<ui::AlertViewDelegate>(app->mainNavigationController->topViewController());
  std::make_shared<ui::AlertView>(content.title, content.message, delegate, content.cancelButton,
                                  content.otherButtons)
      ->show();
}

// Back to the screen that asked for the login when it is still on the stack, else the home map.
void switchAfterLogin() {
  auto app = sharedAppShell();
  if (!app) return;
  size_t index = 0;
  if (app->strCurrentVC_name == LoginUtil::kEstimateScreenName) {
    index = 2;
  } else if (app->strCurrentVC_name == LoginUtil::kTaxiFormScreenName) {
    index = 1;
  }
  auto navigation = app->mainNavigationController;
  if (index > 0 && navigation && navigation->viewControllers().size() > index) {
    auto screen = navigation->viewControllers()[index];
    navigation->popToViewController(screen, true);
    return;
  }
  // The default, and a stack that no longer holds the screen that asked for the login.
  OrderStatusSwitchManager::jumpToFirstPagefromView(nullptr);
}

void pushHomeMap() {
  auto app = sharedAppShell();
  if (!app || !app->mainNavigationController) return;
  if (auto homeMap = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kOrderMapStoryboard,
                                                              StoryboardScreenIds::kOrderMapVC))
    app->mainNavigationController->pushViewController(homeMap, true);
}

}  // namespace

void connectAppHooks() {
  auto& hooks = appHooks();
  hooks.showToast = [](const std::string& text) { AppShell::showToastMessage(text); };
  hooks.hideLoadingView = [] {
    if (auto app = sharedAppShell()) app->hideLoadingView();
  };
  hooks.showAlert = showLoginAlert;
  hooks.setCarTypes = [](std::vector<std::shared_ptr<WalkerType>> types) {
    if (auto app = sharedAppShell()) app->walkerTyperArray = std::move(types);
  };
  hooks.switchAfterLogin = switchAfterLogin;
  hooks.pushHomeMap = pushHomeMap;
  TLPayViewController::sendWeChatPay = [](std::weak_ptr<wechat_pay::PayResponseWaiter> waiter) {
    auto app = sharedAppDelegate();
    if (!app) return false;
    app->payResponseWaiter = std::move(waiter);
    return app->sendPay_demo();
  };
}

}  // namespace tlvo
