/*
 * Runs the launch and answers the platform's callbacks. The constructor connects the app hooks.
 * The launch then stores the window and connects the seams: defaults, credential-store keys, the
 * notification hook, the failure toast, the login-expired alert, the screens, the location
 * services and the notification launch. After that it starts analytics, card payment and push,
 * makes the splash screen the root, styles the bar, starts location and the backend, handles a
 * launch notification, and registers WeChat and sharing. The static function seams are filled only
 * while still empty, so values a host sets before launch are kept.
 */
#include "app/app_delegate.h"

#include <cstdio>

#include "app/subsystem_screens.h"
#include "location/coordinate_converter.h"
#include "location/map_manager_view_controller.h"
#include "location/tl_location_manager.h"
#include "location/tl_map_view.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/base_view_controller.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/location/device.h"
#include "platform/map/map_view.h"
#include "platform/net/http_client.h"
#include "platform/services/analytics.h"
#include "platform/services/backend_service.h"
#include "platform/services/card_payment.h"
#include "platform/services/share_sdk.h"
#include "platform/services/wechat_api.h"
#include "platform/ui/notifications.h"
#include "platform/ui/screen_registry.h"
#include "server/afn_helper.h"
#include "server/app_server_request.h"
#include "server/response_model.h"
#include "server/service_settings.h"
#include "store/user_defaults_keys.h"
#include "util/utility_class.h"

namespace tlvo {

// Both start empty; connectLocationSeams and connectSeams fill them only if nothing has been
// assigned yet.
std::function<void()> AppDelegate::startLocationServices;
std::function<void(const foundation::Value&)> AppDelegate::launchFromRemoteNotification;

namespace {

std::string setting(const char* key) {
  return foundation::Settings::shared().text(key);
}

// The login-expired alert's button logs out and opens the login screen as the new root.
class LoginExpiredAlertDelegate : public ui::AlertViewDelegate {
 public:
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override {
    // Only the first button of the alert tagged LoginExpiredAlert::kTag logs out; other alerts and
    // buttons are ignored.
    if (alert.tag() != LoginExpiredAlert::kTag || buttonIndex != 0) return;
    OrderStatusSwitchManager::jumpToLoginWithVC(nullptr);
  }
};

// Alerts hold their delegate weakly; this one lives for the process.
std::shared_ptr<ui::AlertViewDelegate> loginExpiredAlertDelegate() {
  // A function-local static, created once on first use and kept until exit, so the alert's weak
  // reference to it never expires.
  static const auto delegate = std::make_shared<LoginExpiredAlertDelegate>();
  return delegate;
}

void showLoginExpiredAlert() {
  auto alert = std::make_shared<ui::AlertView>("", LoginExpiredAlert::kMessage, loginExpiredAlertDelegate(),
                                               ui::localizedString("OK"));
  alert->setTag(LoginExpiredAlert::kTag);
  alert->show();
}

// Location services as the app runs them: started at launch, their alerts shown as alerts
// (no button does more than close it), the system version the application's.
void connectLocationSeams() {
  location::Device::registerDefaults();
  // The user-location dot is drawn from coordinates passed through wgs84ToGcj02 instead of the raw
  // device coordinates.
  map::MapView::setUserLocationTransform(
      [](location::Coordinate2D wgs) { return CoordinateConverter::wgs84ToGcj02(wgs); });
  // An alert presenter is installed only if none exists yet. The empty weak delegate means a
  // button press does nothing beyond closing the alert.
  if (!TLLocationManager::hasAlertPresenter()) {
    TLLocationManager::setAlertPresenter([](const TLLocationAlert& a) {
      auto alert = std::make_shared<ui::AlertView>(a.title, a.message, std::weak_ptr<ui::AlertViewDelegate>(),
                                                   a.cancelButtonTitle, a.otherButtonTitles);
      alert->setTag(a.tag);
      alert->show();
    });
  }
  if (!TLLocationManager::hasSystemVersionProvider())
    TLLocationManager::setSystemVersionProvider([] { return ui::Application::shared().systemVersion(); });
  if (!AppDelegate::startLocationServices)
    AppDelegate::startLocationServices = [] { TLLocationManager::startLocationServices(); };
}

}  // namespace

std::shared_ptr<AppDelegate> sharedAppDelegate() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

// The hooks of the pieces below are the app's from the moment its delegate is made: a host that
// installs the delegate without the launch logs in and pays as the app does.
AppDelegate::AppDelegate() {
  connectAppHooks();
}

void registerStartupScreens() {
  TLMapView::registerNib();
  // The map settings screen: nothing in the app opens it; the shell can, by its class.
  ui::ScreenRegistry::shared().registerClass("MapManagerViewController",
                                             [] { return std::make_shared<MapManagerViewController>(); });
  registerSubsystemScreens();
  StoryboardScreenIds::registerPlaceholders();
}

void AppDelegate::connectSeams() {
  // Settings defaults are registered before the launch reads keys through setting(); after
  // connectSeams, each key read there has a registered default.
  ServiceSettings::registerDefaults();
  net::HttpClient::registerDefaults();
  AppServerRequest::registerDefaults();
  auto& preferences = foundation::Preferences::standard();
  preferences.keepInCredentialStore(UserDefaultsKeys::kPassword);
  preferences.keepInCredentialStore(UserDefaultsKeys::kUserToken);
  ui::setNotificationHook(
      [](const std::string& name, const std::shared_ptr<void>& object, const foundation::Value& userInfo) {
        // The sender is passed as an ObjectId made from the shared object, along with the name and
        // user info.
        foundation::NotificationCenter::defaultCenter().post(name, foundation::ObjectId(object), userInfo);
      });
  AFNHelper::showFailureOverlay = [](const std::string& text) { showToastMessage(text); };
  // The screen passed with an expired login is ignored; the shared alert is shown in every case.
  ResponseModel::onLoginExpired = [](const std::shared_ptr<ui::ViewController>&) { showLoginExpiredAlert(); };
  registerStartupScreens();
  connectLocationSeams();
  if (!launchFromRemoteNotification) {
    launchFromRemoteNotification = [](const foundation::Value& notification) {
      if (auto app = sharedAppDelegate()) app->launchFromNotification(notification);
    };
  }
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& app,
                                                           const foundation::Value& launchOptions) {
  // The window is stored before the seams are connected and the root is set.
  window = app.keyWindow();
  connectSeams();

  services::Analytics::setLogEnabled(true);
  services::Analytics::setAppVersion(foundation::textOf(app.infoValue("CFBundleShortVersionString")));
  services::Analytics::startWithAppKey(setting(ServiceSettings::kAnalyticsAppKey), 0, std::nullopt);
  services::Analytics::checkUpdate();
  services::Analytics::updateOnlineConfig();

  // The card-payment key is set only when the settings give a non-empty value.
  if (auto key = setting(ServiceSettings::kCardPaymentPublishableKey); !key.empty())
    services::CardPayment::setDefaultPublishableKey(key);

  registerForPush(app);
  app.setApplicationIconBadgeNumber(0);

  // mainLogin must run first: applyBarLook dereferences mainNavigationController, which has to be
  // non-null by then.
  mainLogin();

  applyBarLook(*mainNavigationController->navigationBar());
  app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
  app.setStatusBarHidden(false);

  // Called only if set; connectSeams has installed the default unless a host set one beforehand.
  if (startLocationServices) startLocationServices();

  services::BackendService::setApplicationId(setting(ServiceSettings::kBackendApplicationId),
                                             setting(ServiceSettings::kBackendClientKey));

  auto notification = foundation::valueAt(launchOptions, ui::kLaunchOptionsRemoteNotificationKey);
  // Runs only when the launch options carry a remote notification and the hook is set.
  if (!notification.is_null() && launchFromRemoteNotification) launchFromRemoteNotification(notification);

  services::WeChatApi::registerApp(setting(ServiceSettings::kWeChatAppId), kWeChatDescription);
  initShareSDK();
  return true;
}

void AppDelegate::registerForPush(ui::Application& app) {
  const int types =
      ui::kRemoteNotificationTypeBadge | ui::kRemoteNotificationTypeSound | ui::kRemoteNotificationTypeAlert;
  // Version 8 and later register the notification settings first, and the settings callback then
  // calls registerForRemoteNotifications again. Earlier versions use the single type-based call.
  if (foundation::numberOf(app.systemVersion()) >= 8) {
    app.registerUserNotificationSettings(ui::UserNotificationSettings{types});
    app.registerForRemoteNotifications();
  } else {
    app.registerForRemoteNotificationTypes(types);
  }
}

void AppDelegate::initShareSDK() {
  using services::SharePlatform;
  // All three platforms are registered, but the connector and config callbacks only act for QQ and
  // WeChat; SMS needs neither here.
  services::ShareSdk::registerApp(
      setting(ServiceSettings::kShareAppKey), {SharePlatform::SMS, SharePlatform::WeChat, SharePlatform::QQ},
      [](SharePlatform platform, services::ShareConnector& connector) {
        if (platform == SharePlatform::QQ) connector.connectQQ();
        if (platform == SharePlatform::WeChat) connector.connectWeChat();
      },
      [](SharePlatform platform, services::SharePlatformConfig& config) {
        if (platform == SharePlatform::QQ)
          config.setupQQ(setting(ServiceSettings::kShareQQAppId), setting(ServiceSettings::kShareQQAppKey),
                         services::ShareAuthType::Both);
        if (platform == SharePlatform::WeChat)
          config.setupWeChat(setting(ServiceSettings::kShareWeChatAppId),
                             setting(ServiceSettings::kShareWeChatAppSecret));
      });
}

void AppDelegate::applicationDidRegisterUserNotificationSettings(ui::Application& app,
                                                                 const ui::UserNotificationSettings&) {
  app.registerForRemoteNotifications();
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application&, const std::string& deviceToken) {
  auto& preferences = foundation::Preferences::standard();
  // The token is stored as hexadecimal text. The failure callback stores kFailedDeviceToken under
  // the same key, so either outcome leaves the key set.
  preferences.setObjectForKey(stringWithDeviceToken(deviceToken), UserDefaultsKeys::kDeviceToken);
  preferences.synchronize();
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application&,
                                                                              const std::string&) {
  auto& preferences = foundation::Preferences::standard();
  preferences.setObjectForKey(kFailedDeviceToken, UserDefaultsKeys::kDeviceToken);
  preferences.synchronize();
}

std::string AppDelegate::stringWithDeviceToken(const std::string& tokenBytes) {
  std::string text;
  text.reserve(tokenBytes.size() * 2);
  for (unsigned char byte : tokenBytes) {
    char digits[3];
    // The buffer holds two digits plus the terminator. Unsigned char with "hh" keeps bytes above
    // 0x7F at two digits; for example, bytes 0x1F, 0xA0 give "1FA0".
    std::snprintf(digits, sizeof digits, "%02hhX", byte);
    text += digits;
  }
  return text;
}

void AppDelegate::mainLogin() {
  setNavigationControllerRootViewController(std::make_shared<BaseViewController>());
}

std::optional<std::string> AppDelegate::applicationCacheDirectoryString() {
  std::string caches = foundation::Paths::caches();
  // An empty caches path is reported as nullopt rather than as an empty string.
  if (caches.empty()) return std::nullopt;
  return caches;
}

std::string AppDelegate::applicationDocumentsDirectory() {
  return UtilityClass::sharedObject().applicationDocumentsDirectoryURL();
}

bool AppDelegate::locationServicesIsOn() {
  return TLLocationManager::locationServicesIsOpen();
}

void AppDelegate::callBackSelectorWithDictionary(const foundation::Value& dictionary) {
  // A zero number under "update" returns without showing any prompt.
  if (!foundation::numberOf(foundation::valueAt(dictionary, "update"))) return;
  services::Analytics::showUpdateAlert(ui::localizedString("NEW_VERSIONSSSSS"), ui::localizedString("CANCEL"),
                                       ui::localizedString("GO_TO_APPSTORE"));
}

void AppDelegate::didReceiveDeepLink(const std::string& identifier) {
  alertMsg("Deep-link Data", identifier);
}

}  // namespace tlvo
