// The waiting screens against the sandbox over loopback, on virtual time (its drivers answer only
// when told): an order nobody takes is cancelled once after 30 minutes; a push about an order the
// customer left does not move the screen of the order being waited for.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booking/broadcast_view_controller.h"
#include "e2e/sandbox_app_test.h"
#include "model/order.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/push_payload.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/alert.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "server/afn_helper.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"

namespace {

using foundation::Value;
using Keys = tlvo::UserDefaultsKeys;

// Fixture that signs in through an ordinary launch and routes the sandbox drivers' pushes and the
// app's request log into the test. Each test starts signed in, on the screen the launch settles
// on.
class WaitingEndToEnd : public testsupport::SandboxAppTest {
 protected:
  void SetUp() override {
    SandboxAppTest::SetUp();
    // The pushes of the drivers reach the app as remote notifications.
    server->outbox().setListener([this](long long, const Value& payload) {
      // Posting instead of calling the delegate directly delivers the push on the main loop after
      // the server's own work returns. It takes effect only when the test runs the loop, through
      // settle or advance. The payload is captured by value, so the posted call does not depend on
      // the listener's argument.
      loop().post([this, payload] {
        delegate->applicationDidReceiveRemoteNotification(ui::Application::shared(), payload);
      });
    });
    // Each request line the helper logs is kept in order in `sent`, where sentCount counts them by
    // path.
    tlvo::AFNHelper::requestLog = [this](const std::string& line) { sent.push_back(line); };

    auto& prefs = foundation::Preferences::standard();
    // The credentials are stored before launch, and runUntil then waits for the login flag; the
    // assertion stops the test if the wait reports false.
    prefs.setObjectForKey("13900000000", Keys::kPhoneNumber);
    prefs.setObjectForKey("654321", Keys::kPassword);
    ui::Application::shared().launch();
    ASSERT_TRUE(
        loop().runUntil([] { return foundation::Preferences::standard().boolForKey(Keys::kIsLogin); }));
    settle();
  }
  // The listeners capture this and `sent`, so they are cleared before the last settle, which must
  // not run them on a fixture being torn down. The window root and the delegate's controller and
  // order are then dropped so that no screen or order carries into the next test.
  void TearDown() override {
    tlvo::AFNHelper::requestLog = nullptr;
    server->outbox().setListener(nullptr);
    settle();
    window()->setRootViewController(nullptr);
    delegate->mainNavigationController = nullptr;
    delegate->order = nullptr;
    SandboxAppTest::TearDown();
  }

  static void settle() { loop().settle(); }

  // A new order of the car type through the order request, as the forms send it.
  std::shared_ptr<tlvo::Order> createOrder(int type) {
    // Builds the order parameters from the stored user id and token, then sends them. The success
    // block keeps the first node's Order, and an empty list leaves null. The error block records a
    // non-fatal failure with the error text or "(no text)", so a null result is then caught by the
    // caller's ASSERT_NE.
    auto& prefs = foundation::Preferences::standard();
    Value params = {{"owner_id", prefs.objectForKey(Keys::kUserId)},
                    {"token", prefs.objectForKey(Keys::kUserToken)},
                    {"start_place", "华强北"},
                    {"latitude", "22.54"},
                    {"longitude", "114.08"},
                    {"dest_place", "深圳湾公园"},
                    {"D_latitude", "22.52"},
                    {"D_longitude", "113.95"},
                    {"type", type},
                    {"other_fee", "0"},
                    {"message", ""},
                    {"distance", "13.20"},
                    {"distance_cost", "34.40"},
                    {"total_price", "34.40"},
                    {"city_name", "深圳市"},
                    {"payment", "before_trip"}};
    std::shared_ptr<tlvo::Order> created;
    tlvo::TLOrderAPI::createTaxiOrderWithParamDataSuccessBlockAndRequestErrorBlock(
        params,
        [&](const std::vector<tlvo::MappedNode>& nodes) {
          if (!nodes.empty()) created = nodes[0].record<tlvo::Order>();
        },
        [](const tlvo::ErrorText& error) { ADD_FAILURE() << error.value_or("(no text)"); });
    // The request completes only while the loop runs; without this settle `created` would still be
    // null on return.
    settle();
    return created;
  }
  std::shared_ptr<tlvo::BroadcastingScreen> shownWaitingScreen() const {
    // Null when the visible controller is not a BroadcastingScreen.
    return std::dynamic_pointer_cast<tlvo::BroadcastingScreen>(window()->visibleViewController());
  }
  size_t sentCount(const std::string& path) const {
    size_t n = 0;
    // A line counts when it contains "/path " with the trailing space. That space keeps
    // "owner/order-cancelled" from also matching a longer path that starts with it. Each match
    // adds 1 as a bool.
    for (const auto& line : sent) n += line.find("/" + path + " ") != std::string::npos;
    return n;
  }
  int statusOf(long long orderId) {
    // 0 stands for an order the sandbox store does not have; otherwise the stored status is
    // returned as an int.
    auto order = server->store().order(orderId);
    return order ? static_cast<int>(foundation::integerOf((*order)["status"])) : 0;
  }

  std::vector<std::string> sent;
};

TEST_F(WaitingEndToEnd, AnOrderNobodyTakesIsCancelledOnceAfterThirtyMinutes) {
  auto order = createOrder(7);
  ASSERT_NE(order, nullptr);
  tlvo::OrderStatusSwitchManager::jumpToTaxiBroadCastingfromViewAndOrder(nullptr, order);
  auto screen = shownWaitingScreen();
  ASSERT_NE(screen, nullptr);
  const long long id = foundation::integerOf(order->id);

  // This advances 1830 virtual seconds, 30 past the 30-minute mark, and the cancel request must
  // have been sent exactly once in that span.
  loop().advanceSettled(30 * 60 + 30);
  EXPECT_EQ(sentCount("owner/order-cancelled"), 1u);
  EXPECT_EQ(statusOf(id), -3);
  // The screen's clock stops at "30 : 00" even though 30 minutes and 30 seconds passed.
  EXPECT_EQ(screen->txtTime->text(), "30 : 00");
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->tag(), 200);
  EXPECT_EQ(alert->message(), "订单已取消");
  // The first button of the alert tagged 200 leads to orderMapVC. On failure the whole render is
  // printed.
  driver.pressAlertButton(0);
  EXPECT_NE(ui::renderWindow().find("OrderMapStoryboard/orderMapVC"), std::string::npos)
      << ui::renderWindow();
}

TEST_F(WaitingEndToEnd, AnOrderLeftByBackIsAcceptedWhileAnotherWaits) {
  auto a = createOrder(1);
  ASSERT_NE(a, nullptr);
  auto waitingA = ui::ScreenRegistry::shared().instantiate("Main_iPhone", "broadcastVC");
  std::dynamic_pointer_cast<tlvo::OrderCarrying>(waitingA)->setOrder(a);
  delegate->mainNavigationController->pushViewController(waitingA, true);
  advance(10);
  settle();
  // Going back from A's waiting screen shows the notice, and the test then drops its reference to
  // that screen.
  driver.tap("btnBack");
  EXPECT_NE(driver.render().find("请在菜单中的订单管理查看此订单"), std::string::npos);
  waitingA.reset();

  auto b = createOrder(1);
  ASSERT_NE(b, nullptr);
  auto waitingB = ui::ScreenRegistry::shared().instantiate("Main_iPhone", "broadcastVC");
  std::dynamic_pointer_cast<tlvo::OrderCarrying>(waitingB)->setOrder(b);
  delegate->mainNavigationController->pushViewController(waitingB, true);
  advance(3);

  std::vector<Value> events;
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, tlvo::kNotificationOrderAcceptedOrNot, nullptr,
      [&](const foundation::Notification& n) { events.push_back(n.userInfo); });
  // An empty string from accept means the dispatcher took the order. Its push reaches the app
  // through the outbox listener and the posted delegate call, which the following settle runs.
  ASSERT_EQ(server->dispatcher().accept(foundation::integerOf(a->id)), "");
  settle();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["orderId"], foundation::integerOf(a->id));
  // Ten more seconds with A taken must leave B's screen showing with no panel over it, and B still
  // in status 1.
  advance(10);
  settle();
  EXPECT_EQ(window()->visibleViewController(), waitingB);
  EXPECT_EQ(window()->topPanel(), nullptr);
  EXPECT_EQ(statusOf(foundation::integerOf(b->id)), 1);

  ASSERT_EQ(server->dispatcher().accept(foundation::integerOf(b->id)), "");
  settle();
  auto shown = window()->visibleViewController();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->storyboardIdentifier(), "orderProgressVC");
  ASSERT_NE(delegate->order, nullptr);
  EXPECT_EQ(foundation::integerOf(delegate->order->id), foundation::integerOf(b->id));
  // The observer is keyed by this. It is removed so that later notifications do not write to the
  // local `events`, which goes away when the test returns.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
