/*
 * Tests the shared Application object: launch and lifecycle callbacks, push registration, device
 * state, info values and localized strings. RecordingAppDelegate appends one line per callback to
 * its log, so a test compares the exact order in which the application called it. ApplicationTest
 * takes the process-wide Application::shared() and sets a fresh delegate in SetUp. The push test
 * resets the app between cases, sets the delegate again, and drains the fixture's loop to receive
 * answers that come later.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;

class RecordingAppDelegate : public ui::ApplicationDelegate {
 public:
  bool applicationDidFinishLaunchingWithOptions(ui::Application&, const foundation::Value& options) override {
    log.push_back("launch " + options.dump());
    return true;
  }
  void applicationWillResignActive(ui::Application&) override { log.push_back("resign"); }
  void applicationDidEnterBackground(ui::Application&) override { log.push_back("background"); }
  void applicationWillEnterForeground(ui::Application&) override { log.push_back("foreground"); }
  void applicationDidBecomeActive(ui::Application&) override { log.push_back("active"); }
  void applicationWillTerminate(ui::Application&) override { log.push_back("terminate"); }
  void applicationDidRegisterUserNotificationSettings(ui::Application&,
                                                      const ui::UserNotificationSettings& s) override {
    // Settings are logged by their types number, so registering {7} logs "settings 7".
    log.push_back("settings " + std::to_string(s.types));
  }
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                   const std::string& token) override {
    // Only the token's length is logged, so the default token logs "token of 32 bytes" and a
    // two-byte injected token logs "token of 2 bytes".
    log.push_back("token of " + std::to_string(token.size()) + " bytes");
  }
  void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application&,
                                                                   const std::string& e) override {
    log.push_back("failed " + e);
  }
  void applicationDidReceiveRemoteNotification(ui::Application&, const foundation::Value& info) override {
    log.push_back("push " + info.dump());
  }
  bool applicationHandleOpenURL(ui::Application&, const std::string& url) override {
    log.push_back("open " + url);
    return true;
  }

  Log log;
};

class ApplicationTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // app refers to the one process-wide object, so each test hooks up its own new delegate before
    // acting.
    app.setDelegate(delegate);
  }
  ui::Application& app = ui::Application::shared();
  // The fixture holds the only shared_ptr to the delegate, so resetting it leaves the app with a
  // delegate that is gone.
  std::shared_ptr<RecordingAppDelegate> delegate = std::make_shared<RecordingAppDelegate>();
};

TEST_F(ApplicationTest, LaunchAndLifecycleReachTheDelegate) {
  foundation::Value options = {{ui::kLaunchOptionsRemoteNotificationKey, {{"aps", {{"badge", 1}}}}}};
  // Launch alone produces "launch ..." followed by "active" in the expected log, so becoming
  // active comes right after launch.
  EXPECT_TRUE(app.launch(options));
  EXPECT_EQ(app.launchOptions(), options);
  // Going to the background logs resign before background. Coming back logs foreground, then
  // active.
  app.enterBackground();
  app.enterForeground();
  app.receiveRemoteNotification({{"a", 1}});
  EXPECT_TRUE(app.openURLFromApplication("AppTLVO://pay?ok", "com.example.wallet"));
  app.terminate();
  EXPECT_EQ(delegate->log, (Log{"launch " + options.dump(), "active", "resign", "background", "foreground",
                                "active", "push {\"a\":1}", "open AppTLVO://pay?ok", "terminate"}));
}

TEST_F(ApplicationTest, PushRegistrationAnswersOnALaterTurn) {
  struct Case {
    std::string title;
    std::function<void()> act;
    Log expected;
  };
  const std::vector<Case> cases = {
      {"settings, then remote notifications",
       [&] {
         // Settings with types 7 come first, then remote registration. With no injected token, the
         // answer is the 32-byte default token.
         app.registerUserNotificationSettings({7});
         app.registerForRemoteNotifications();
       },
       {"settings 7", "token of 32 bytes"}},
      {"the older types form", [&] { app.registerForRemoteNotificationTypes(7); }, {"token of 32 bytes"}},
      {"an injected token",
       [&] {
         // An injected token replaces the default one, and its two bytes give "token of 2 bytes".
         app.setRemoteNotificationDeviceToken("\x01\x02");
         app.registerForRemoteNotifications();
       },
       {"token of 2 bytes"}},
      {"an injected failure",
       [&] {
         // An injected failure turns the answer into the failure callback carrying this message.
         app.setRemoteNotificationFailure("no push service");
         app.registerForRemoteNotificationTypes(7);
       },
       {"failed no push service"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case starts from a reset app, so a token or failure injected by an earlier case does
    // not carry over.
    app.reset();
    app.setDelegate(delegate);
    delegate->log.clear();
    c.act();
    // Nothing is called during the call itself. The log stays empty until the loop is drained.
    EXPECT_TRUE(delegate->log.empty());
    loop().drain();
    EXPECT_EQ(delegate->log, c.expected);
  }
  // After the loop ends, the last case's types 7 are still registered even though that
  // registration failed. That case registered no settings, so there are no current settings.
  EXPECT_EQ(app.registeredRemoteNotificationTypes(), 7);
  EXPECT_FALSE(app.currentUserNotificationSettings().has_value());
}

TEST_F(ApplicationTest, DeviceStateAndStrings) {
  app.setApplicationIconBadgeNumber(3);
  app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
  app.setStatusBarHidden(true);
  app.setSystemVersion("7.1");
  EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
  EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_TRUE(app.isStatusBarHidden());
  // The version string "7.1" is read as the number 7.1.
  EXPECT_EQ(foundation::numberOf(app.systemVersion()), 7.1);
  // This key reads "1.0" until it is set.
  EXPECT_EQ(app.infoValue("CFBundleShortVersionString"), "1.0");
  app.setInfoValue("CFBundleShortVersionString", "2.3");
  EXPECT_EQ(app.infoValue("CFBundleShortVersionString"), "2.3");
  // A missing key gives a null value rather than an empty string.
  EXPECT_TRUE(app.infoValue("missing").is_null());

  ui::setLocalizedStrings({{"LOGIN", "登录中"}});
  EXPECT_EQ(ui::localizedString("LOGIN"), "登录中");
  EXPECT_EQ(ui::localizedString("OK"), "OK");  // no entry: the key itself
  // Keys with no entry come back unchanged, Chinese keys included.
  EXPECT_EQ(ui::localizedString("注册成功"), "注册成功");

  delegate.reset();
  EXPECT_TRUE(app.launch());  // a gone delegate is not called
}

}  // namespace
