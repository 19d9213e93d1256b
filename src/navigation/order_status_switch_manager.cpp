/*
 * Builds each routed screen through the shared ScreenRegistry, optionally passes it through
 * handOver, then shows it either as the new root through the shared AppShell or by pushing it on
 * the shell's main navigation controller. Every step goes through sharedAppShell(), and when it
 * returns null the screen is still built but never shown. The two logout helpers differ: one
 * clears a fixed set of preference keys here, the other is LoginUtil's own.
 */
#include "navigation/order_status_switch_manager.h"

#include "navigation/app_shell.h"
#include "navigation/order_carrying.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/screen_registry.h"
#include "server/login_util.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

namespace {

using Ids = StoryboardScreenIds;
using Screen = OrderStatusSwitchManager::Screen;

Screen makeScreen(const char* storyboard, const char* identifier) {
  // Which class comes back depends on what was registered for the pair, which may be a placeholder
  // for a screen not yet built.
  return ui::ScreenRegistry::shared().instantiate(storyboard, identifier);
}

// The new screen gets the order, then the app delegate, then the screen is shown.
Screen handOver(const Screen& screen, const std::shared_ptr<Order>& order) {
  // A screen that is not OrderCarrying gets no order, but AppShell::order is still set; both
  // happen before the caller shows the screen, so the screen can read the order while it loads.
  if (auto carrier = std::dynamic_pointer_cast<OrderCarrying>(screen)) carrier->setOrder(order);
  // Without an app shell the order reaches only the screen.
  if (auto app = sharedAppShell()) app->order = order;
  return screen;
}

void pushOnMainStack(const Screen& screen, bool animated) {
  auto app = sharedAppShell();
  // Without an app shell or a main navigation controller the push is skipped and the new screen is
  // dropped.
  if (app && app->mainNavigationController)
    app->mainNavigationController->pushViewController(screen, animated);
}

}  // namespace

void OrderStatusSwitchManager::setToRootVCFromVC(const Screen& screen, const Screen&) {
  if (auto app = sharedAppShell()) app->setNavigationControllerRootViewController(screen);
}

void OrderStatusSwitchManager::removeLoginInfo() {
  using Keys = UserDefaultsKeys;
  auto& preferences = foundation::Preferences::standard();
  for (const char* key :
       {Keys::kPhoneNumber, Keys::kPassword, Keys::kPortrait, Keys::kUserToken, Keys::kName, Keys::kUserId})
    preferences.removeObjectForKey(key);
  // The flag is stored as false rather than removed, so later reads see an explicit false.
  preferences.setBoolForKey(false, Keys::kIsLogin);
  // Writes the changes to storage now instead of waiting.
  preferences.synchronize();
}

void OrderStatusSwitchManager::jumpToHomeWithVC(const Screen& from) {
  removeLoginInfo();
  // The login data is cleared before the home screen is built, so the new screen sees the
  // signed-out state.
  setToRootVCFromVC(makeScreen(Ids::kMainIPhone, Ids::kHomeVC), from);
}

void OrderStatusSwitchManager::jumpToLoginWithVC(const Screen& from) {
  // Uses LoginUtil's logout rather than removeLoginInfo, so which keys it clears is decided there.
  LoginUtil::removeLoginInfo();
  setToRootVCFromVC(makeScreen(Ids::kMainIPhone, Ids::kLoginVC), from);
}

void OrderStatusSwitchManager::jumpToRegisterWithVC(const Screen&) {
  removeLoginInfo();
  // Pushed on the current main stack instead of replacing it, so the screens beneath stay in
  // place.
  pushOnMainStack(makeScreen(Ids::kMainIPhone, Ids::kRegisterVC), true);
}

void OrderStatusSwitchManager::jumpToFirstPagefromView(const Screen& from) {
  setToRootVCFromVC(makeScreen(Ids::kOrderMapStoryboard, Ids::kOrderMapVC), from);
}

void OrderStatusSwitchManager::jumpToInprogressfromViewAndOrder(const Screen& from,
                                                                const std::shared_ptr<Order>& order) {
  setToRootVCFromVC(handOver(makeScreen(Ids::kMainIPhone, Ids::kOrderProgressVC), order), from);
}

void OrderStatusSwitchManager::jumpToTaxiInprogressfromViewAndOrder(const Screen& from,
                                                                    const std::shared_ptr<Order>& order) {
  setToRootVCFromVC(
      handOver(makeScreen(Ids::kPassengerCarProgressOrder, Ids::kPassengerCarOrderProgressVC), order), from);
}

void OrderStatusSwitchManager::jumpToPayVCfromViewAndOrder(const Screen& from,
                                                           const std::shared_ptr<Order>& order) {
  setToRootVCFromVC(handOver(makeScreen(Ids::kTLPayViewController, Ids::kPayVC), order), from);
}

void OrderStatusSwitchManager::jumpToBroadCastingfromViewAndOrder(const Screen& from,
                                                                  const std::shared_ptr<Order>& order) {
  setToRootVCFromVC(handOver(makeScreen(Ids::kMainIPhone, Ids::kBroadcastVC), order), from);
}

void OrderStatusSwitchManager::jumpToTaxiBroadCastingfromViewAndOrder(const Screen&,
                                                                      const std::shared_ptr<Order>& order) {
  // The only order-carrying jump that pushes; it is not animated, and any earlier screens stay
  // beneath.
  pushOnMainStack(handOver(makeScreen(Ids::kTLTaxiBoradcastingStoryboard, Ids::kTaxibroadcastVC), order),
                  false);
}

void OrderStatusSwitchManager::jumpToRatingPageFromViewAndOrder(const Screen& from,
                                                                const std::shared_ptr<Order>& order) {
  setToRootVCFromVC(handOver(makeScreen(Ids::kMainIPhone, Ids::kFeedbackAdviceVC), order), from);
}

}  // namespace tlvo
