// A launch from a tapped notification: the event's order is looked up on the app server, then
// its cargo screen becomes the window's root, racing the automatic login's page switch.

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/order.h"
#include "navigation/push_payload.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/screen_registry.h"
#include "src/app/app_test_support.h"
#include "support/http_test_server.h"

namespace {

using foundation::Value;

// One entry is recorded per call to the screen factory: the storyboard identifier, the order
// passed (null when the lookup failed) and the screen returned.
struct OpenedScreen {
  std::string identifier;
  std::shared_ptr<tlvo::Order> order;
  std::shared_ptr<ui::ViewController> screen;
};

class PushLaunchTest : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    tlvo::registerStartupScreens();
    // The factory hands back a new controller for each call, so a test can tell whether the window
    // root is exactly the screen opened for the notification.
    tlvo::AppDelegate::makeOrderScreen = [this](const std::string& identifier,
                                                const std::shared_ptr<tlvo::Order>& order) {
      opened.push_back({identifier, order, std::make_shared<ui::ViewController>()});
      return opened.back().screen;
    };
    // The failure hook records its text instead of showing a toast, so the transport-failure case
    // can check it.
    tlvo::AFNHelper::showFailureOverlay = [this](const std::string& text) { overlays.push_back(text); };
    // Both observers are registered with this as owner, so the single removeObserver(this) in
    // TearDown removes them.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, tlvo::kNotificationOrderAcceptedOrNot, nullptr,
        [this](const foundation::Notification& n) { posted.push_back(n); });
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, tlvo::kNotificationOrderStatusChange, nullptr,
        [this](const foundation::Notification& n) { posted.push_back(n); });
    auto& preferences = foundation::Preferences::standard();
    // A stored user id and token. The lookup sends these, so the server sees "57/tok".
    preferences.setObjectForKey("57", "userid");
    preferences.setObjectForKey("tok", "usertoken");

    // The handler runs on the server's thread, so the fields it writes are guarded by the mutex,
    // and requestCount reads under the same lock.
    server.http.Post(
        "/owner/order-detail", [this](const httplib::Request& request, httplib::Response& response) {
          std::lock_guard lock(mutex);
          // A request without order_id is recorded as "?".
          requests.push_back(request.params.count("order_id") ? request.get_param_value("order_id") : "?");
          owner = request.get_param_value("owner_id") + "/" + request.get_param_value("token");
          // This is true if either identity parameter was sent, so the guest test can check that
          // neither was.
          identitySent = request.has_param("owner_id") || request.has_param("token");
          response.set_content(reply.dump(), "application/json");
        });
    // The guest start of a launch asks for the car types; its answer is held back until the
    // test ends, so its switch to the home map cannot overtake the notification's screen.
    server.http.Post("/owner/walker-types", [held = carTypesHeld.get_future().share()](
                                                const httplib::Request&, httplib::Response& response) {
      // The handler blocks until TearDown sets the promise, then answers 404, so the home-map
      // switch cannot come during the test.
      held.wait();
      response.status = 404;
    });
    server.start();
    foundation::Settings::shared().set("app_server.host", "127.0.0.1");
    foundation::Settings::shared().set("app_server.port", server.port);
  }
  void TearDown() override {
    // The promise is set before stopping, so the held handler can return.
    carTypesHeld.set_value();
    server.stop();
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    tlvo::AppDelegate::makeOrderScreen = nullptr;
    for (const char* key : {"app_server.host", "app_server.port"}) foundation::Settings::shared().remove(key);
    AppDelegateTest::TearDown();
  }

  // Builds a payload whose time lies age seconds before the loop's clock, refusing the driver and
  // naming order 102.
  Value notification(int code, double age = 0) {
    return {{"aps", {{"alert", "x"}}},
            {"taluvo-content",
             {{"msgCode", code},
              {"msgContent", {{"driver_accepted", 0}, {"order", {{"id", 102}}}}},
              {"time", foundation::formatDateTime(loop().now() - age)}}}};
  }
  size_t requestCount() {
    std::lock_guard lock(mutex);
    return requests.size();
  }
  // Runs the loop until the factory has been called at least once, and fails the test if that
  // never happens.
  void waitForScreen() {
    ASSERT_TRUE(loop().runUntil([&] { return !opened.empty(); }));
  }
  std::shared_ptr<ui::ViewController> root() { return window()->rootViewController(); }

  testsupport::HttpTestServer server;
  std::promise<void> carTypesHeld;
  std::mutex mutex;
  std::vector<std::string> requests;
  std::string owner;
  bool identitySent = false;
  // Default reply: success, with order 102 in status 4.
  Value reply = {{"success", 1}, {"data", {{"order", {{"id", 102}, {"status", 4}}}}}};
  std::vector<OpenedScreen> opened;
  std::vector<foundation::Notification> posted;
  std::vector<std::string> overlays;
};

// An age of 1799 s is just inside the freshness limit. Code 1004 then opens "orderProgressVC" with
// order 102 and posts state 4.
TEST_F(PushLaunchTest, TheLaunchLooksTheOrderUpAndOpensItsScreen) {
  auto options = Value::object();
  options[ui::kLaunchOptionsRemoteNotificationKey] = notification(1004, 1799);
  ASSERT_TRUE(ui::Application::shared().launch(options));
  waitForScreen();

  EXPECT_EQ(requests, std::vector<std::string>{"102"});
  EXPECT_EQ(owner, "57/tok");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].identifier, "orderProgressVC");
  ASSERT_TRUE(opened[0].order);
  EXPECT_EQ(opened[0].order->id, 102);
  EXPECT_EQ(root(), opened[0].screen);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].name, "OrderStatusChange");
  EXPECT_EQ(posted[0].userInfo, (Value{{"orderState", 4}, {"orderId", 102}}));
}

// Without a stored identity the lookup still goes out, but it carries neither owner_id nor token.
TEST_F(PushLaunchTest, AGuestLooksTheOrderUpWithoutIdentity) {
  foundation::Preferences::standard().removeObjectForKey("userid");
  foundation::Preferences::standard().removeObjectForKey("usertoken");
  delegate->launchFromNotification(notification(1004));
  waitForScreen();
  EXPECT_EQ(requests, std::vector<std::string>{"102"});
  EXPECT_FALSE(identitySent);
}

// An age of 1800 s, missing content, an unreadable time and an empty payload are each dropped
// before any request.
TEST_F(PushLaunchTest, StaleOrUnreadableLaunchNotificationsAreIgnored) {
  Value noContent = notification(1004);
  noContent.erase("taluvo-content");
  Value badTime = notification(1004);
  badTime["taluvo-content"]["time"] = "yesterday";
  for (const Value& n : {notification(1004, 1800), noContent, badTime, Value::object()}) {
    delegate->launchFromNotification(n);
  }
  ASSERT_TRUE(loop().settle());  // a request sent would be answered by now
  EXPECT_EQ(requestCount(), 0u);
  EXPECT_TRUE(opened.empty());
}

// Calls the routing step directly with an order, so no lookup takes place. The cases show each
// code's screen and the notification it posts, if any. 1008 opens nothing and leaves the root as
// it was.
TEST_F(PushLaunchTest, EachCodeOpensItsCargoScreen) {
  struct Case {
    int code;
    const char* identifier;  // nullptr: no screen
    const char* name;        // nullptr: nothing posted
    int state;
  };
  const std::vector<Case> cases = {
      {1001, "orderProgressVC", nullptr, 0},
      {1002, "broadcastVC", "OrderAcceptedOrNot", 2},  // the payload's refusal is not read
      {1003, "orderProgressVC", "OrderStatusChange", 3},
      {1006, "orderProgressVC", "OrderStatusChange", 6},
      {1007, "orderProgressVC", nullptr, 0},
      {1008, nullptr, nullptr, 0},
  };
  auto order = std::make_shared<tlvo::Order>();
  order->id = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    opened.clear();
    posted.clear();
    auto before = root();
    // The same order object must reach the factory, which the identity check on opened[0].order
    // shows.
    delegate->pushReceivedWhenAPPisOnBackgroundAndOrderAndDictionary(c.code, order, Value::object());
    if (!c.identifier) {
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(root(), before);
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].identifier, c.identifier);
    EXPECT_EQ(opened[0].order, order);
    EXPECT_EQ(root(), opened[0].screen);
    if (!c.name) {
      EXPECT_TRUE(posted.empty());
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, c.name);
    EXPECT_EQ(posted[0].userInfo, (Value{{"orderState", c.state}, {"orderId", 7}}));
  }
}

// The automatic login's page switch and the lookup's reply may come in either order; the one
// that comes last decides the root.
TEST_F(PushLaunchTest, TheLookupReplyBeforeTheLoginLeavesTheLoginsScreen) {
  // The reply comes first here, so the later root change wins and the main stack becomes the root
  // again.
  delegate->launchFromNotification(notification(1003));
  waitForScreen();
  EXPECT_EQ(root(), opened[0].screen);

  auto home = std::make_shared<ui::ViewController>();
  delegate->setNavigationControllerRootViewController(home);
  // The static_pointer_cast only gives both sides of the comparison the same pointer type.
  EXPECT_EQ(root(), std::static_pointer_cast<ui::ViewController>(delegate->mainNavigationController));
  EXPECT_EQ(delegate->mainNavigationController->topViewController(), home);
}

TEST_F(PushLaunchTest, TheLoginBeforeTheLookupReplyLeavesTheOrderScreen) {
  // The root change comes first here, so the later reply wins and the order screen becomes the
  // root.
  delegate->launchFromNotification(notification(1003));
  auto home = std::make_shared<ui::ViewController>();
  delegate->setNavigationControllerRootViewController(home);  // before the reply can arrive
  EXPECT_EQ(root(), std::static_pointer_cast<ui::ViewController>(delegate->mainNavigationController));

  waitForScreen();
  EXPECT_EQ(root(), opened[0].screen);
  EXPECT_EQ(delegate->mainNavigationController->topViewController(), home);  // still names the old stack
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].userInfo["orderState"], 3);
}

// A failed lookup shows the login-expired alert tagged 4003 and still opens "broadcastVC" with a
// null order. Its notification carries orderState 2 without any orderId.
TEST_F(PushLaunchTest, AFailedLookupStillOpensTheScreenWithoutAnOrder) {
  reply = {{"success", 0}, {"error_code", 4003}};
  delegate->launchFromNotification(notification(1002));
  waitForScreen();
  EXPECT_FALSE(opened[0].order);
  EXPECT_EQ(opened[0].identifier, "broadcastVC");
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), 4003);
  EXPECT_EQ(alert->message(), "登陆失效，请重新登陆");
  auto before = root();
  driver.pressAlertButton(0);  // no follow-up here
  EXPECT_EQ(root(), before);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].userInfo, (Value{{"orderState", 2}}));

  opened.clear();
  server.stop();  // the transport fails: the failure overlay, then the screen without an order
  // Code 1005 is used here. With the server stopped, the failure overlay's text is recorded once
  // before the screen opens.
  delegate->launchFromNotification(notification(1005));
  waitForScreen();
  EXPECT_FALSE(opened[0].order);
  EXPECT_EQ(overlays, std::vector<std::string>{"数据请求失败"});
}

}  // namespace
