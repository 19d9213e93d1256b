#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/account_settings.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/services/cloud_storage_uploader.h"
#include "platform/ui/render.h"
#include "sandbox/server.h"
#include "sandbox/store.h"
#include "server/afn_helper.h"
#include "server/login_util.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"

namespace testsupport {

// The account screens against the in-process sandbox (no drivers), with the app's screens
// registered, its secrets kept in the credential store and every request sent recorded by path.
class AccountScreenTest : public AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    auto& prefs = foundation::Preferences::standard();
    prefs.keepInCredentialStore(tlvo::UserDefaultsKeys::kPassword);
    prefs.keepInCredentialStore(tlvo::UserDefaultsKeys::kUserToken);
    tlvo::registerStartupScreens();
    sandbox::Server::Options options;
    options.autopilot.enabled = false;
    server = std::make_unique<sandbox::Server>(options);
    ASSERT_TRUE(server->start());
    auto& settings = foundation::Settings::shared();
    settings.set("app_server.host", "127.0.0.1");
    settings.set("app_server.port", server->port());
    settings.set(services::kUploadUrlSetting, server->uploadUrl());
    settings.set(tlvo::AccountSettings::kStorageBaseUrl, server->storageBaseUrl());
    tlvo::AFNHelper::requestLog = [this](const std::string& line) { sent.push_back(line); };
  }
  void TearDown() override {
    tlvo::AFNHelper::requestLog = nullptr;
    loop().settle();
    server->stop();
    auto& settings = foundation::Settings::shared();
    for (const char* key : {"app_server.host", "app_server.port", services::kUploadUrlSetting,
                            tlvo::AccountSettings::kStorageBaseUrl})
      settings.remove(key);
    AppDelegateTest::TearDown();
  }

  // The screen as the root of a new main navigation stack.
  template <class Screen>
  std::shared_ptr<Screen> showRoot(std::shared_ptr<Screen> screen) {
    delegate->setNavigationControllerRootViewController(screen);
    loop().drain();
    return screen;
  }
  // Turns the main loop (the clock stands still) until the condition holds.
  bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done); }
  // Until every request has been answered and what its reply starts has run.
  void settle() { ASSERT_TRUE(loop().settle()); }
  // The demo customer signed in through the login flow (which ends on the home map).
  void signIn() {
    tlvo::LoginUtil::loginWithParamAndFromView({{"phone", sandbox::Store::kDemoPhone},
                                                {"password", sandbox::Store::kDemoPassword},
                                                {"device_type", "ios"}},
                                               nullptr);
    ASSERT_TRUE(waitFor([] {
      return !foundation::Preferences::standard().objectForKey(tlvo::UserDefaultsKeys::kUserId).is_null();
    }));
    settle();
    advance(tlvo::AppDelegate::kToastSeconds);  // the welcome toast goes
    sent.clear();
  }
  // How many requests went to a path ("owner/login").
  size_t sentTo(const std::string& path) const {
    size_t n = 0;
    for (const auto& line : sent)
      if (line.find("/" + path) != std::string::npos) ++n;
    return n;
  }
  // The log line of the first request to the path ("" when none).
  std::string sentLine(const std::string& path) const {
    for (const auto& line : sent)
      if (line.find("/" + path) != std::string::npos) return line;
    return "";
  }
  bool showing(const std::string& text) const { return ui::renderWindow().find(text) != std::string::npos; }
  // A login or registration ends on the home map.
  bool onHomeMap() const { return showing("Screen OrderMapStoryboard/orderMapVC"); }
  std::string alertMessage() const {
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
    return alert ? alert->message() : "";
  }
  int alertCount() const { return static_cast<int>(window()->panels().size()); }
  // The code the sandbox sent last to the phone ("" when none).
  std::string lastCode(const std::string& phone) const {
    auto code = server->store().lastVerifyCode(phone);
    return code ? code->code : "";
  }

  std::unique_ptr<sandbox::Server> server;
  std::vector<std::string> sent;
};

}  // namespace testsupport
