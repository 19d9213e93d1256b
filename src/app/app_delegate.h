#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "navigation/app_shell.h"
#include "platform/foundation/value.h"
#include "platform/services/wechat_api.h"
#include "platform/ui/application.h"

namespace tlvo {

struct Order;
namespace wechat_pay {
class PayResponseWaiter;
}

// The application delegate: runs the launch sequence and answers the platform's callbacks; as
// the app shell it keeps the state that screens hand to one another and owns the loading
// overlay, the window HUD and the toasts. One instance lives for the whole process; reach it
// with sharedAppDelegate() (the screens with sharedAppShell()).
class AppDelegate : public AppShell,
                    public ui::ApplicationDelegate,
                    public services::WXApiDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // The device token stored when push registration fails.
  static constexpr const char* kFailedDeviceToken = "121212121212121212";
  // The WeChat registration's description.
  static constexpr const char* kWeChatDescription = "IOS_TLVO";

  AppDelegate();

  // Seams; the launch connects the app's own unless a host has set its own first.
  // Starts the location manager (launch step after the bar look): TLLocationManager's start,
  // whose alerts show as alerts and which reads the application's system version.
  static std::function<void()> startLocationServices;
  // A launch from a remote notification: gets the notification of the launch options.
  // Connected at launch to launchFromNotification() unless already set.
  static std::function<void(const foundation::Value& notification)> launchFromRemoteNotification;
  // Makes the order screen of a launch from a notification ("Main_iPhone" identifier
  // "orderProgressVC" or "broadcastVC") and gives it the order (may be null). Unset: the
  // screen registry's screen of that identifier, without the order.
  static std::function<std::shared_ptr<ui::ViewController>(const std::string& identifier,
                                                           const std::shared_ptr<Order>& order)>
      makeOrderScreen;

  static ui::StatusBarStyle preferredStatusBarStyle() { return ui::StatusBarStyle::LightContent; }

  // ui::ApplicationDelegate
  bool applicationDidFinishLaunchingWithOptions(ui::Application& app,
                                                const foundation::Value& launchOptions) override;
  void applicationDidRegisterUserNotificationSettings(ui::Application& app,
                                                      const ui::UserNotificationSettings&) override;
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                   const std::string& deviceToken) override;
  void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application&,
                                                                   const std::string& error) override;
  // A remote notification while running: a fresh event (younger than 1800 s on the run loop's
  // clock, "time" parsed) is posted as its order notification; anything else is dropped quietly.
  void applicationDidReceiveRemoteNotification(ui::Application& app,
                                               const foundation::Value& userInfo) override;

  // Posts the order notification of the message code for the car type (7: taxi), sender this.
  void pushNotificationToOrderWithMessageCodeAndOrderDictionaryAndType(int msgCode,
                                                                       const foundation::Value& content,
                                                                       int walkerType);
  // The screen change of a launch from a notification: the cargo waiting screen (1002) or
  // progress screen (1001, 1003-1007) with the order becomes the window's root, without a
  // navigation stack; 1002 then posts "OrderAcceptedOrNot" with state 2, 1003-1006 post
  // "OrderStatusChange" with code - 1000 (with the order's id when there is an order). Other
  // codes: nothing. The dictionary is not used.
  void pushReceivedWhenAPPisOnBackgroundAndOrderAndDictionary(int msgCode,
                                                              const std::shared_ptr<Order>& order,
                                                              const foundation::Value& content);
  // The launch from a notification: a fresh event's order is looked up (PushOrderUtil), then
  // the screen change runs with the code and the order found.
  void launchFromNotification(const foundation::Value& notification);

  // Payment (app_delegate_pay.cpp).
  // WeChat Pay for `payMoney` and `order`: the unified order (synchronous, on this thread), then the
  // signed pay request to the WeChat app. Returns whether the request went to the app; without a prepay
  // id the alert "提示信息" / "获取prepayid失败！" shows.
  bool sendPay_demo();
  // The pay screen whose WeChat payment is under way (set by it before sendPay_demo).
  std::weak_ptr<wechat_pay::PayResponseWaiter> payResponseWaiter;
  // The WeChat app's requests (alerts) and responses: a pay response with error code 0 opens the rating
  // screen for `order` as the root first; every response then shows its alert, but a pay response
  // other than success goes to `payResponseWaiter` while that screen is there.
  void onReq(const services::WXMessage& request) override;
  void onResp(const services::WXMessage& response) override;
  // A return URL reaches the payment client whose app is the source application; the WeChat app's
  // answer is returned. The older form (no source) reaches none.
  bool applicationOpenURLSourceApplicationAnnotation(ui::Application& app, const std::string& url,
                                                     const std::string& sourceApplication,
                                                     const foundation::Value& annotation) override;
  bool applicationHandleOpenURL(ui::Application& app, const std::string& url) override;

  // Makes a new splash screen the root.
  void mainLogin();
  // Each byte as two upper-case hexadecimal digits.
  static std::string stringWithDeviceToken(const std::string& tokenBytes);
  // The user's caches folder; nullopt when there is none.
  static std::optional<std::string> applicationCacheDirectoryString();

  // Kept with the class; nothing calls them.
  // The Documents folder as a "file://" URL.
  static std::string applicationDocumentsDirectory();
  // Location services on and the app authorised (status above 2).
  static bool locationServicesIsOn();
  // When the dictionary's "update" is true: the analytics client's update prompt with the
  // main-bundle texts "NEW_VERSIONSSSSS", "CANCEL" and "GO_TO_APPSTORE".
  void callBackSelectorWithDictionary(const foundation::Value& dictionary);
  // An alert "Deep-link Data" with the link's identifier and the button "OK".
  void didReceiveDeepLink(const std::string& identifier);
  void orderProgressSwitch(int) {}
  void userLoggedIn() {}
  void onlineConfigCallBack(const foundation::Value&) {}

 private:
  void connectSeams();
  void registerForPush(ui::Application& app);
  void initShareSDK();
};

// The application's delegate as the AppDelegate; null when another delegate (or none) is set.
std::shared_ptr<AppDelegate> sharedAppDelegate();

// Connects the app's answers to the hooks of the pieces below it (server/app_hooks.h, the pay
// screen's WeChat road).
void connectAppHooks();

// The app's nibs (TLMapView's), the subsystems' screens, and every other storyboard pair of
// StoryboardScreenIds as a placeholder.
void registerStartupScreens();

}  // namespace tlvo
