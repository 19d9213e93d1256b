/*
 * Tests the app delegate on a simulated UI layer. They cover the start-up calls, compared by their
 * text and order in the shared call log, and push registration by system version. They also cover
 * device-token text, the settings alert, replacing the root navigation stack, the delegate's
 * starting state, the login-expiry and location-permission alerts, the centre-pin map, and
 * delegate operations that launch never reaches. Fixture tests get a fresh, unlaunched delegate
 * from AppDelegateTest. They set static seams such as startLocationServices and
 * launchFromRemoteNotification, which the fixture's TearDown clears again.
 */
#include "app/app_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "location/coordinate_converter.h"
#include "location/tl_location_manager.h"
#include "location/tl_map_view.h"
#include "navigation/base_view_controller.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/location/device.h"
#include "platform/ui/alert.h"
#include "platform/ui/driver.h"
#include "platform/ui/notifications.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "server/service_settings.h"
#include "src/app/app_test_support.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Adds only the alert-closing helper to the shared fixture, so each test here starts from the same
// unlaunched delegate.
class AppLaunchTest : public testsupport::AppDelegateTest {
 protected:
  // Without an app server the guest start ends on a home map without car types, which says so;
  // the tests of other things close that alert first.
  void closeNoCarTypesAlert() {
    // Every panel is checked, not just the top one, so the alert is found whether or not another
    // panel lies above it. dynamic_pointer_cast yields null for panels that are not alerts, and
    // those are skipped.
    for (const auto& panel : window()->panels())
      if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(panel);
          alert && alert->message() == "车型数据没有请求到")
        alert->dismissWithClickedButtonIndex(0);
  }
};

// The whole ordered list of call texts must match. A start-up call that is added, dropped or moved
// fails this test.
TEST_F(AppLaunchTest, RunsTheLaunchStepsInOrder) {
  auto& app = ui::Application::shared();
  // The analytics call's "version=1.2" is read from this info value.
  app.setInfoValue("CFBundleShortVersionString", "1.2");
  auto& log = services::CallLog::shared();
  // The seams note what the earlier steps left behind when they run.
  tlvo::AppDelegate::startLocationServices = [&] {
    auto root = std::dynamic_pointer_cast<tlvo::TLNavigationViewController>(window()->rootViewController());
    bool splash = root && std::dynamic_pointer_cast<tlvo::BaseViewController>(root->topViewController());
    log.record(
        "seam.startLocationServices",
        {app.currentUserNotificationSettings() ? "push=registered" : "push=none",
         "badge=" + std::to_string(app.applicationIconBadgeNumber()), splash ? "root=splash" : "root=?",
         root && root->navigationBar()->backgroundImageName() == "bg_btn_small" ? "bar=set" : "bar=?"});
  };
  // The notification's text is logged, so its place in the list shows that the notification path
  // runs after backend setup and before share registration.
  tlvo::AppDelegate::launchFromRemoteNotification = [&](const foundation::Value& notification) {
    log.record("seam.launchFromRemoteNotification", {foundation::textOf(notification)});
  };
  // Set to 5 so that "badge=0" in the seam's record can only come from launch clearing it.
  app.setApplicationIconBadgeNumber(5);

  auto options = foundation::Value::object();
  // This launch option is what sends launch down the notification path. Without it the seam is
  // never called, as the next test checks.
  options[ui::kLaunchOptionsRemoteNotificationKey] = {{"aps", "x"}};
  ASSERT_TRUE(app.launch(options));

  // Expected texts mask the same Settings values with services::masked, the form in which the call
  // log records these keys.
  auto secret = [](const char* key) { return services::masked(foundation::Settings::shared().text(key)); };
  using S = tlvo::ServiceSettings;
  std::vector<std::string> expected = {
      "analytics.setLogEnabled(YES)",
      "analytics.setAppVersion(version=1.2)",
      "analytics.start(appKey=" + secret(S::kAnalyticsAppKey) + ", reportPolicy=0, channelId=(null))",
      "analytics.checkUpdate()",
      "analytics.updateOnlineConfig()",
      "cardPayment.setDefaultPublishableKey(key=" + secret(S::kCardPaymentPublishableKey) + ")",
      "analytics.beginLogPageView(page=BaseVC)",
      "seam.startLocationServices(push=registered, badge=0, root=splash, bar=set)",
      "backend.setApplicationId(applicationId=placeholder-backend-application-id, clientKey=" +
          secret(S::kBackendClientKey) + ")",
      "seam.launchFromRemoteNotification({\"aps\":\"x\"})",
      "wechat.registerApp(appId=placeholder-wechat-app-id, description=IOS_TLVO)",
      "share.registerApp(appKey=" + secret(S::kShareAppKey) + ", platforms=19,997,998)",
      "share.connectWeChat(platform=997)",
      "share.setupWeChat(platform=997, appId=placeholder-wechat-share-app-id, appSecret=" +
          secret(S::kShareWeChatAppSecret) + ")",
      "share.connectQQ(platform=998)",
      "share.setupQQ(platform=998, appId=placeholder-qq-app-id, appKey=" + secret(S::kShareQQAppKey) +
          ", authType=both)",
  };
  // Only each call's text is compared, not any other field of the log entries.
  std::vector<std::string> calls;
  for (const auto& call : log.calls()) calls.push_back(call.text());
  EXPECT_THAT(calls, ElementsAreArray(expected));

  // After launch the delegate's window is the application window, the root is the main stack, the
  // window is key and visible, the status bar is shown light, the bar tint is white 0.92, and the
  // main stack's bar is hidden.
  EXPECT_EQ(delegate->window, window());
  EXPECT_EQ(window()->rootViewController(), delegate->mainNavigationController);
  EXPECT_TRUE(window()->madeKeyAndVisible());
  EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_FALSE(app.isStatusBarHidden());
  EXPECT_EQ(delegate->mainNavigationController->navigationBar()->tintColor(), ui::Color::white(0.92, 1));
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
}

// Without the notification option the seam stays uncalled, while the rest of launch still runs.
// The share registration's app id shows that it did.
TEST_F(AppLaunchTest, WithoutANotificationTheLaunchPathIsSkipped) {
  bool called = false;
  tlvo::AppDelegate::launchFromRemoteNotification = [&](const foundation::Value&) { called = true; };
  ui::Application::shared().launch();
  EXPECT_FALSE(called);
  EXPECT_EQ(services::WeChatApi::registeredAppId(), "placeholder-wechat-app-id");
}

// Systems below 8.0 take the old remote-notification-types call, and 8.0 and later take the
// user-notification-settings call. Both paths register the same types value, 7, and exactly one of
// the two is set in each case.
TEST_F(AppLaunchTest, RegistersForPushByTheSystemVersion) {
  struct Case {
    const char* version;
    bool settingsPath;
  };
  for (const Case& c : {Case{"7.1", false}, Case{"8.0", true}, Case{"9.2", true}}) {
    SCOPED_TRACE(c.version);
    // The UI layer is reset and a new delegate installed for each case, so every system version
    // gets a fresh launch.
    ui::resetForTesting();
    auto fresh = std::make_shared<tlvo::AppDelegate>();
    auto& app = ui::Application::shared();
    app.setDelegate(fresh);
    app.setSystemVersion(c.version);
    // The simulated registration hands back 32 bytes of 0xAB as the token.
    app.setRemoteNotificationDeviceToken(std::string(32, '\xab'));
    app.launch();
    if (c.settingsPath) {
      ASSERT_TRUE(app.currentUserNotificationSettings().has_value());
      EXPECT_EQ(app.currentUserNotificationSettings()->types, 7);
      EXPECT_FALSE(app.registeredRemoteNotificationTypes().has_value());
    } else {
      EXPECT_EQ(app.registeredRemoteNotificationTypes(), 7);
      EXPECT_FALSE(app.currentUserNotificationSettings().has_value());
    }
    // The token is delivered through the run loop, so the loop is drained before the preference is
    // read. Each 0xAB byte becomes "AB", giving 64 characters.
    loop().drain();
    std::string hex;
    for (int i = 0; i < 32; ++i) hex += "AB";
    EXPECT_EQ(foundation::Preferences::standard().stringForKey("deviceToken"), hex);
  }
}

// Uses a plain TEST with no fixture, because stringWithDeviceToken is static and needs no
// delegate.
TEST(DeviceTokenText, EachByteIsTwoUpperCaseHexDigits) {
  std::string token;
  // The bytes are 0, 8, 16, …, 248. The first four give "00081018" and the last four (224, 232,
  // 240, 248) give "E0E8F0F8", which shows zero padding and upper-case digits.
  for (int i = 0; i < 32; ++i) token += static_cast<char>(i * 8);
  std::string text = tlvo::AppDelegate::stringWithDeviceToken(token);
  EXPECT_EQ(text.size(), 64u);
  EXPECT_EQ(text.substr(0, 8), "00081018");
  EXPECT_EQ(text.substr(56), "E0E8F0F8");
  // The explicit length 3 keeps the leading NUL byte, which a plain C-string literal would cut
  // off. An empty token gives empty text.
  EXPECT_EQ(tlvo::AppDelegate::stringWithDeviceToken(std::string("\x00\xff\x0a", 3)), "00FF0A");
  EXPECT_EQ(tlvo::AppDelegate::stringWithDeviceToken(""), "");
}

// A failed registration still leaves a deviceToken value, a fixed digit string. reload makes the
// check read what was stored.
TEST_F(AppLaunchTest, AFailedRegistrationStoresTheFixedToken) {
  auto& app = ui::Application::shared();
  app.setRemoteNotificationFailure("no push here");
  app.launch();
  loop().drain();
  foundation::Preferences::standard().reload();
  EXPECT_EQ(foundation::Preferences::standard().stringForKey("deviceToken"), "121212121212121212");
}

class SettingsAlertTest : public testsupport::AppDelegateTest {
 protected:
  // Builds and shows an alert with the given tag and delegate. Button 0 is the single title passed
  // before the vector, and button 1 is the vector's entry.
  std::shared_ptr<ui::AlertView> alert(int tag, std::weak_ptr<ui::AlertViewDelegate> to) {
    auto a = std::make_shared<ui::AlertView>("", "去设置", std::move(to), "设置",
                                             std::vector<std::string>{"取消"});
    a->setTag(tag);
    a->show();
    return a;
  }
};

// Tag 1000 with button 0 opens the settings URL. On 7.1 the same tap opens nothing more, so the
// list still holds one URL.
TEST_F(SettingsAlertTest, FirstButtonOfTag1000OpensTheSettingsPageWhenItCan) {
  auto& app = ui::Application::shared();
  alert(1000, delegate)->tapButtonAtIndex(0);
  EXPECT_THAT(app.openedURLs(), ElementsAre(ui::kOpenSettingsURLString));

  app.setSystemVersion("7.1");  // no settings page to open
  alert(1000, delegate)->tapButtonAtIndex(0);
  EXPECT_THAT(app.openedURLs(), ElementsAre(ui::kOpenSettingsURLString));
}

// A different button index, a different tag, or an empty weak_ptr delegate each leave the
// opened-URL list empty.
TEST_F(SettingsAlertTest, OtherButtonsTagsAndAlertsWithoutDelegateDoNothing) {
  alert(1000, delegate)->tapButtonAtIndex(1);
  alert(999, delegate)->tapButtonAtIndex(0);
  alert(1000, {})->tapButtonAtIndex(0);
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

// mainLogin builds the first stack. Once the root is replaced, the weak_ptr expiring shows that
// nothing still holds the old controller.
TEST_F(AppLaunchTest, ANewRootStackReplacesTheOldOne) {
  tlvo::registerStartupScreens();
  delegate->mainLogin();
  std::weak_ptr<ui::NavigationController> first = delegate->mainNavigationController;
  auto screen = std::make_shared<ui::ViewController>();
  delegate->setNavigationControllerRootViewController(screen);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(delegate->mainNavigationController->topViewController(), screen);
  EXPECT_EQ(window()->rootViewController(), delegate->mainNavigationController);
  // The new stack gets the same bar image and white title colour as the one built at launch.
  EXPECT_EQ(delegate->mainNavigationController->navigationBar()->backgroundImageName(), "bg_btn_small");
  EXPECT_EQ(delegate->mainNavigationController->navigationBar()->titleTextAttributes().foregroundColor,
            ui::Color::white(1));
  ASSERT_TRUE(loop().settle());  // the splash's guest start ends here
}

// A fresh delegate has zero pay, no order, no current-screen name and no car types.
// sharedAppDelegate follows the application's delegate and becomes null once that is cleared.
TEST_F(AppLaunchTest, GlobalStateStartsEmpty) {
  EXPECT_EQ(tlvo::sharedAppDelegate(), delegate);
  EXPECT_EQ(delegate->payMoney, 0.0f);
  EXPECT_EQ(delegate->order, nullptr);
  EXPECT_TRUE(delegate->strCurrentVC_name.empty());
  EXPECT_TRUE(delegate->walkerTyperArray.empty());
  EXPECT_EQ(tlvo::AppDelegate::applicationCacheDirectoryString(), foundation::Paths::caches());
  ui::Application::shared().setDelegate({});
  EXPECT_EQ(tlvo::sharedAppDelegate(), nullptr);
}

// alertMsg shows the alert at once and returns it. It has one "OK" button and no delegate, so a
// tap on it calls nothing back.
TEST_F(AppLaunchTest, AlertMsgHasOneOkButtonAndNoDelegate) {
  auto alert = delegate->alertMsg("支付结果", "支付成功");
  EXPECT_EQ(window()->topPanel(), alert);
  EXPECT_EQ(alert->title(), "支付结果");
  EXPECT_EQ(alert->message(), "支付成功");
  EXPECT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
  EXPECT_EQ(alert->delegate(), nullptr);
}

// Checks three hooks that launch connects: UI notifications reach the default center, credentials
// are kept out of the preferences file, and request failures show a toast.
TEST_F(AppLaunchTest, SeamsAreConnectedAtLaunch) {
  ui::Application::shared().launch();
  loop().drain();

  // The UI layer's notifications reach the default center.
  int heard = 0;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      this, ui::kKeyboardWillShowNotification, nullptr, [&](const foundation::Notification&) { ++heard; });
  // The observer is removed before the check, so the lambda that captures the local count cannot
  // run after this scope ends.
  ui::postNotification(ui::kKeyboardWillShowNotification, nullptr);
  foundation::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(heard, 1);

  // Credentials stay out of the preferences file.
  auto& preferences = foundation::Preferences::standard();
  // The password and usertoken keys must not appear in the file, yet stay readable through
  // stringForKey.
  preferences.setObjectForKey("secret-pass", "password");
  preferences.setObjectForKey("tok", "usertoken");
  preferences.synchronize();
  // The file is read only after its pending writes have finished, so the check sees what
  // synchronize wrote.
  foundation::waitForWritesTo(preferences.path());
  std::ifstream file(preferences.path());
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content.find("secret-pass"), std::string::npos);
  // The search is for tok followed by a quote rather than bare tok, because "usertoken" itself
  // contains "tok" and would match.
  EXPECT_EQ(content.find("tok\""), std::string::npos);
  EXPECT_EQ(preferences.stringForKey("password"), "secret-pass");
  // Both keys are removed so these values do not stay in the home the test shares with later
  // launches.
  preferences.removeObjectForKey("password");
  preferences.removeObjectForKey("usertoken");

  // The request failure overlay is a 2 s toast.
  ASSERT_TRUE(tlvo::AFNHelper::showFailureOverlay);
  // Launch installs this hook. The toast it shows is gone once the clock has moved 2 s.
  tlvo::AFNHelper::showFailureOverlay(tlvo::kRequestFailedText);
  EXPECT_THAT(ui::renderWindow(), testing::HasSubstr("Toast \"数据请求失败\""));
  advance(2.0);
  EXPECT_THAT(ui::renderWindow(), testing::Not(testing::HasSubstr("Toast")));
}

TEST_F(AppLaunchTest, AnExpiredLoginShowsTheAlertWhoseButtonOpensTheLoginScreen) {
  ui::Application::shared().launch();
  // The loop settles and the car-types alert is closed, so the top panel holds only what the login
  // check shows.
  ASSERT_TRUE(loop().settle());
  closeNoCarTypesAlert();
  auto screen = delegate->mainNavigationController->topViewController();
  // Code "4005" returns false and shows nothing, while "4003" returns true and shows an alert
  // tagged 4003.
  EXPECT_FALSE(tlvo::ResponseModel::showLoginExpiredAlert(std::string("4005"), screen));
  EXPECT_EQ(window()->topPanel(), nullptr);

  ASSERT_TRUE(tlvo::ResponseModel::showLoginExpiredAlert(std::string("4003"), screen));
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->tag(), 4003);
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), "登陆失效，请重新登陆");
  EXPECT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");

  // Pressing OK pushes the "loginVC" screen from "Main_iPhone" onto the main stack, and the window
  // root does not change.
  driver.pressAlertButton("OK");
  auto top = delegate->mainNavigationController->topViewController();
  EXPECT_EQ(top->storyboardName(), "Main_iPhone");
  EXPECT_EQ(top->storyboardIdentifier(), "loginVC");
  EXPECT_EQ(window()->rootViewController(), delegate->mainNavigationController);
}

// The phone keeps the answer a person gave to the permission prompt: only the first launch in a
// home asks, and warns.
TEST_F(AppLaunchTest, LocationStartsAtLaunchAndOnlyTheFirstLaunchInAHomeAsks) {
  // reset makes a device that was never asked. The first launch then asks twice, settles on
  // when-in-use and still shows the location-off alert.
  auto& device = location::Device::shared();
  device.reset();  // a device that was never asked
  ui::Application::shared().launch();
  loop().drain();
  closeNoCarTypesAlert();
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "定位服务已关闭");
  EXPECT_EQ(device.authorizationRequests().size(), 2u);  // when in use, then always
  EXPECT_EQ(device.authorizationStatus(), location::AuthorizationStatus::authorizedWhenInUse);
  driver.pressAlertButton("我知道了");

  // A relaunch keeps the device's answer. No new request and no alert follow, and
  // locationServicesIsOn is true.
  relaunch();
  loop().drain();
  closeNoCarTypesAlert();
  EXPECT_EQ(window()->topPanel(), nullptr) << ui::renderWindow();
  EXPECT_EQ(device.authorizationRequests().size(), 2u);
  EXPECT_TRUE(tlvo::AppDelegate::locationServicesIsOn());

  // A person who refused is not asked again either, but warned at each launch.
  device.setAuthorizationStatus(location::AuthorizationStatus::denied);
  relaunch();
  loop().drain();
  closeNoCarTypesAlert();
  alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "定位服务已关闭");
  EXPECT_EQ(device.authorizationStatus(), location::AuthorizationStatus::denied);
  EXPECT_FALSE(tlvo::AppDelegate::locationServicesIsOn());
}

// The map view comes from newMapView, is placed on a new root screen and shows the user's
// location.
TEST_F(AppLaunchTest, TheCentrePinMapComesFromTheAppsNibAndFollowsTheDevice) {
  ui::Application::shared().launch();
  ASSERT_TRUE(loop().settle());
  closeNoCarTypesAlert();
  auto view = tlvo::TLMapView::newMapView();
  ASSERT_NE(view, nullptr);
  auto screen = std::make_shared<ui::ViewController>();
  delegate->setNavigationControllerRootViewController(screen);
  delegate->hideLoadingView();
  screen->view()->addSubview(view);
  ASSERT_TRUE(view->mapView->showsUserLocation());
  loop().drain();

  // The map shows the service area's datum: the device's fix, converted.
  for (const location::Coordinate2D where :
       {location::Device::shared().position(), location::Coordinate2D{22.5512, 114.0637}}) {
    ASSERT_TRUE(location::Device::shared().setPosition(where));  // the shell's "location LAT LNG"
    loop().drain();
    const auto shown = tlvo::CoordinateConverter::wgs84ToGcj02(where);
    EXPECT_NEAR(view->mapView->centerCoordinate().latitude, shown.latitude, 1e-9);
    EXPECT_NEAR(view->mapView->centerCoordinate().longitude, shown.longitude, 1e-9);
  }

  // The launch's location start ended with its first batch; the current-position button starts
  // it again. The anchor button stays hidden.
  const auto& manager = tlvo::TLLocationManager::sharedManager()->locationManager();
  // Updates are off after the launch's first batch. Tapping btnCurrent turns them on again, and
  // tapping the hidden btnAnchor throws DriverError.
  EXPECT_FALSE(manager->isUpdatingLocation());
  driver.tap("btnCurrent");
  EXPECT_TRUE(manager->isUpdatingLocation());
  EXPECT_THROW(driver.tap("btnAnchor"), ui::DriverError);
}

TEST_F(AppLaunchTest, OperationsNothingCalls) {
  // The documents directory comes back as a file URL with a trailing slash.
  EXPECT_EQ(tlvo::AppDelegate::applicationDocumentsDirectory(),
            "file://" + foundation::Paths::documents() + "/");

  // Only "update" set to true calls the update prompt. An update of 0 or a missing key calls
  // nothing, and the call log is cleared before each case.
  for (const auto& [dictionary, prompts] : std::vector<std::pair<foundation::Value, bool>>{
           {{{"update", true}}, true}, {{{"update", 0}}, false}, {foundation::Value::object(), false}}) {
    services::CallLog::shared().clear();
    delegate->callBackSelectorWithDictionary(dictionary);
    EXPECT_EQ(services::CallLog::shared().names(),
              prompts ? std::vector<std::string>{"analytics.showUpdateAlert"} : std::vector<std::string>{})
        << dictionary;
  }

  // A deep link shows its data as the message of a one-button alert titled "Deep-link Data".
  delegate->didReceiveDeepLink("promo-42");
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "Deep-link Data");
  EXPECT_EQ(alert->message(), "promo-42");
  EXPECT_EQ(alert->numberOfButtons(), 1);
}

}  // namespace
