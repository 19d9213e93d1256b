#pragma once

#include <memory>

#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "sandbox/server.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"

namespace testsupport {

// The app's delegate (not launched) against a sandbox of its own on loopback, whose drivers
// stay still unless a test moves them.
class SandboxAppTest : public AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    sandbox::Server::Options options;
    options.autopilot.enabled = false;
    server = std::make_unique<sandbox::Server>(options);
    ASSERT_TRUE(server->start());
    foundation::Settings::shared().set("app_server.host", "127.0.0.1");
    foundation::Settings::shared().set("app_server.port", server->port());
  }
  void TearDown() override {
    server->stop();
    foundation::Settings::shared().remove("app_server.host");
    foundation::Settings::shared().remove("app_server.port");
    AppDelegateTest::TearDown();
  }

  // Launches the app with a saved login, which it signs in with; true once signed in.
  bool launchSignedIn(const char* phone, const char* password) {
    auto& prefs = foundation::Preferences::standard();
    prefs.setObjectForKey(phone, tlvo::UserDefaultsKeys::kPhoneNumber);
    prefs.setObjectForKey(password, tlvo::UserDefaultsKeys::kPassword);
    ui::Application::shared().launch();
    const bool signedIn = loop().runUntil(
        [] { return foundation::Preferences::standard().boolForKey(tlvo::UserDefaultsKeys::kIsLogin); });
    loop().settle();
    return signedIn;
  }

  std::unique_ptr<sandbox::Server> server;
};

}  // namespace testsupport
