#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/subsystem_screens.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/ui/render.h"
#include "sandbox/server.h"
#include "server/afn_helper.h"
#include "src/app/app_test_support.h"
#include "support/http_test_server.h"

namespace testsupport {

// The coupon and promotion screens over a main navigation stack, against the in-process sandbox
// (or a scripted server that answers what the sandbox never does), on virtual time.
class PromotionsScreenTest : public AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    tlvo::registerPromotionsScreens();
    tlvo::AFNHelper::showFailureOverlay = [this](const std::string& text) { overlays.push_back(text); };
    sandbox::Server::Options options;
    options.autopilot.enabled = false;
    server = std::make_unique<sandbox::Server>(options);
    ASSERT_TRUE(server->start());
    pointAt(server->port());
    home = std::make_shared<ui::ViewController>();
    delegate->setNavigationControllerRootViewController(home);
  }
  void TearDown() override {
    loop().drain();
    for (const char* key : {"app_server.host", "app_server.port"}) foundation::Settings::shared().remove(key);
    for (const char* key : {"userid", "usertoken", "phoneNumber"})
      foundation::Preferences::standard().removeObjectForKey(key);
    home.reset();
    scripted.reset();
    server.reset();
    AppDelegateTest::TearDown();
  }

  void pointAt(int port) {
    foundation::Settings::shared().set("app_server.host", "127.0.0.1");
    foundation::Settings::shared().set("app_server.port", port);
  }

  // Signs the demo customer in at the sandbox and keeps the login as the app does.
  void signIn() {
    auto reply = std::make_shared<foundation::Value>();
    tlvo::AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
        "owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}},
        [reply](const foundation::Value& r, const auto&) { *reply = r; });
    ASSERT_TRUE(loop().runUntil([&] { return !reply->is_null(); }));
    const auto& owner = (*reply)["data"]["owner"];
    auto& preferences = foundation::Preferences::standard();
    preferences.setObjectForKey(owner["id"], "userid");
    preferences.setObjectForKey(owner["token"], "usertoken");
    preferences.setObjectForKey("13800000000", "phoneNumber");
  }

  // A scripted server that answers every POST and GET with the body, and the app pointed at it.
  void answerWith(const std::string& body) {
    scripted = std::make_unique<HttpTestServer>();
    auto reply = [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json");
    };
    scripted->http.Post(".*", reply);
    scripted->http.Get(".*", reply);
    scripted->start();
    pointAt(scripted->port);
  }
  // Nothing answers at the app server's address.
  void answerNothing() {
    const int closed = server->port();
    server->stop();
    pointAt(closed);
  }

  // One way a request can end: a reply (nullptr: none comes), whether the screen's failure toast
  // shows, and the request layer's own failure overlays.
  struct ReplyCase {
    const char* name;
    const char* reply;
    bool toast;
    std::vector<std::string> overlays;
  };
  void answer(const ReplyCase& c) {
    overlays.clear();
    if (c.reply) {
      answerWith(c.reply);
    } else {
      answerNothing();
    }
  }

  // Pushes the screen on the main stack, as the side menu does.
  void push(const std::shared_ptr<ui::ViewController>& screen) {
    delegate->mainNavigationController->pushViewController(screen, true);
  }
  bool hudShowing() const { return delegate->hud() && delegate->hud()->isShowing(); }
  // Runs the loop until every request has been answered and the HUD is down (replies come over
  // loopback in real time).
  bool waitForHudDown() {
    const bool settled =
        loop().runUntil([&] { return net::HttpClient::shared().inFlight() == 0 && !hudShowing(); });
    loop().drain();
    return settled;
  }
  bool shows(const std::string& text) const { return ui::renderWindow().find(text) != std::string::npos; }

  std::unique_ptr<sandbox::Server> server;
  std::unique_ptr<HttpTestServer> scripted;
  std::shared_ptr<ui::ViewController> home;
  std::vector<std::string> overlays;
};

}  // namespace testsupport
