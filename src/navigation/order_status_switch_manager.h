#pragma once

#include <memory>

#include "platform/ui/view_controller.h"

namespace tlvo {

struct Order;

// The screen router: each jump makes one screen from its storyboard pair and shows it, most
// as the window's new root (a new main navigation stack; the old stack is dropped), two by
// pushing it on the main stack. The jumps that take an order hand it to the new screen
// (when it is OrderCarrying) and to AppShell::order before the screen shows. The "from"
// screen of every jump is the screen that asks; no jump reads it, and it may be null.
class OrderStatusSwitchManager {
 public:
  using Screen = std::shared_ptr<ui::ViewController>;

  OrderStatusSwitchManager() = delete;

  // Sign-out: the router's own logout, then "Main_iPhone"/"homeVC" as the root.
  static void jumpToHomeWithVC(const Screen& from);
  // Login expired or asked for: LoginUtil's logout, then "Main_iPhone"/"loginVC" as the root.
  static void jumpToLoginWithVC(const Screen& from);
  // The router's own logout, then "Main_iPhone"/"registerVC" pushed, animated.
  static void jumpToRegisterWithVC(const Screen& from);
  // "OrderMapStoryboard"/"orderMapVC" (the home map) as the root.
  static void jumpToFirstPagefromView(const Screen& from);
  // "Main_iPhone"/"orderProgressVC" with the order, as the root.
  static void jumpToInprogressfromViewAndOrder(const Screen& from, const std::shared_ptr<Order>& order);
  // "PassengerCarProgressOrder"/"passengerCarOrderProgressVC" with the order, as the root.
  static void jumpToTaxiInprogressfromViewAndOrder(const Screen& from, const std::shared_ptr<Order>& order);
  // "TLPayViewController"/"payVC" with the order, as the root.
  static void jumpToPayVCfromViewAndOrder(const Screen& from, const std::shared_ptr<Order>& order);
  // "Main_iPhone"/"broadcastVC" with the order, as the root.
  static void jumpToBroadCastingfromViewAndOrder(const Screen& from, const std::shared_ptr<Order>& order);
  // "TLTaxiBoradcastingStoryboard"/"taxibroadcastVC" with the order, pushed, not animated.
  static void jumpToTaxiBroadCastingfromViewAndOrder(const Screen& from, const std::shared_ptr<Order>& order);
  // "Main_iPhone"/"feedbackAdviceVC" with the order, as the root.
  static void jumpToRatingPageFromViewAndOrder(const Screen& from, const std::shared_ptr<Order>& order);

  // Hands the screen to AppShell::setNavigationControllerRootViewController.
  static void setToRootVCFromVC(const Screen& screen, const Screen& from);
  // The router's logout: removes "phoneNumber", "password", "portrait", "usertoken", "name"
  // and "userid", stores NO under "islogin" and writes the preferences; keeps "email".
  static void removeLoginInfo();

  // Kept empty.
  static void queryOrders() {}
  static void jumpToSelectCarPageWithVC(const Screen&) {}
};

}  // namespace tlvo
