// The cargo order in progress against the sandbox, on virtual time: its drivers move the order on,
// their pushes reach the app as remote notifications, and the screen follows through its polls.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "e2e/sandbox_app_test.h"
#include "model/order.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "sandbox/server.h"
#include "server/afn_helper.h"
#include "src/tracking/tracking_screen_fixture.h"
#include "support/sent_cargo_order.h"
#include "tracking/order_progress_vc.h"

namespace {

using foundation::Value;
using Ids = tlvo::StoryboardScreenIds;

constexpr long long kCustomer = 58;  // 13900000000

class CargoProgressEndToEnd : public testsupport::TrackingScreens<testsupport::SandboxAppTest> {
 protected:
  // The base fixture is set up first. Then pushes are wired, then the customer signs in, so the
  // app holds a session before any order exists.
  void SetUp() override {
    TrackingScreens::SetUp();
    // The sandbox's pushes to this customer reach the app as remote notifications.
    server->outbox().setListener([this](long long owner, const Value& payload) {
      // Pushes addressed to any other owner are dropped. Accepted ones are posted to the loop, so
      // the app receives them only when virtual time runs, as a real notification would arrive.
      if (owner != kCustomer) return;
      loop().post([this, payload] {
        delegate->applicationDidReceiveRemoteNotification(ui::Application::shared(), payload);
      });
    });

    Value login =
        post("owner/login", {{"phone", "13900000000"}, {"password", "654321"}, {"device_type", "ios"}});
    ASSERT_EQ(login["success"], 1) << login;
    // The token comes from data.owner.token of the login reply; a reply without it has already
    // failed the assert above.
    signIn(kCustomer, login["data"]["owner"]["token"]);
  }
  void TearDown() override {
    // The listener is cleared before the base teardown, so no push reaching the outbox afterwards
    // is posted to the loop.
    screen.reset();
    server->outbox().setListener(nullptr);
    TrackingScreens::TearDown();
  }

  // A sent cargo order of the customer, accepted by the nearest driver.
  long long acceptedOrder(int paymentMode) {
    long long id = server->store().createOrder(testsupport::sentCargoOrder(kCustomer, paymentMode));
    // An empty string from accept means the driver took the order; anything else fails the test,
    // but the id is still returned.
    EXPECT_EQ(server->dispatcher().accept(id), "");
    return id;
  }

  // The screen as the router opens it with the order.
  void open(long long id) {
    // The stored record is dereferenced, so the order must exist in the sandbox store; the switch
    // manager is given no source view.
    auto order = tlvo::Order::initWithAttribute(*server->store().order(id));
    tlvo::OrderStatusSwitchManager::jumpToInprogressfromViewAndOrder(nullptr, order);
    screen = std::dynamic_pointer_cast<tlvo::OrderProgressVC>(
        delegate->mainNavigationController->topViewController());
    ASSERT_NE(screen, nullptr);
    settle();
  }
  int status(long long id) {
    // The server's status field is read, not the screen's, so checks see what the dispatcher and
    // the app's requests left there.
    return static_cast<int>(foundation::integerOf((*server->store().order(id))["status"]));
  }
  std::string rootIdentifier() { return topScreen()->storyboardIdentifier(); }

  std::shared_ptr<tlvo::OrderProgressVC> screen;
};

TEST_F(CargoProgressEndToEnd, PaidAfterTheTripThroughLoadingAndArrivalToThePayScreen) {
  // Payment mode 1 is paid after the trip. Once the order is accepted, the first progress mark is
  // checked.
  long long id = acceptedOrder(1);
  open(id);
  EXPECT_EQ(screen->imgOrderProgress[0]->imageName(), "check_box");

  ASSERT_EQ(server->dispatcher().advance(id, 4), "");
  settle();
  EXPECT_EQ(screen->imgOrderProgress[2]->imageName(), "check_box");
  // Status 4 starts the loading timer. After 3 virtual seconds the label reads 00 : 03.
  wait(3);
  EXPECT_EQ(screen->lblLoadTime->text(), "装货时间：00 : 03");
  EXPECT_GE(screen->mapView->annotations().size(), 2u);  // the driver came along a track

  ASSERT_EQ(server->dispatcher().advance(id, 6), "");
  // Ten virtual seconds give the screen's poll time to read status 6. Only then are the fifth mark
  // and the pay view expected.
  wait(10);
  EXPECT_EQ(screen->imgOrderProgress[4]->imageName(), "check_box");
  EXPECT_TRUE(screen->loadTimeView->isHidden());
  EXPECT_FALSE(screen->payView->isHidden());
  driver.tap("btnPay");
  auto pay = screen->presentedViewController();
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->storyboardIdentifier(), Ids::kPayVC);
  EXPECT_TRUE(driver.isShowing("order " + std::to_string(id) + ", state 6")) << driver.render();
}

TEST_F(CargoProgressEndToEnd, PaidBeforeTheTripIsConfirmedByTheCustomer) {
  // Payment mode 2 is paid before the trip. At status 5 the screen offers the customer's
  // confirmation.
  long long id = acceptedOrder(2);
  open(id);
  ASSERT_EQ(server->dispatcher().advance(id, 5), "");
  settle();
  driver.tap("btnConfirm");
  driver.pressAlertButton("确定");
  settle();
  EXPECT_TRUE(driver.isShowing("确认成功"));
  EXPECT_EQ((*server->store().order(id))["owner_confirmed"], 1);
  // After a confirmed reply, the confirm view is removed from the hierarchy, not just hidden.
  EXPECT_EQ(screen->confirmView->superview(), nullptr);
}

TEST_F(CargoProgressEndToEnd, CancelledWithAReason) {
  long long id = acceptedOrder(1);
  open(id);
  driver.tap("btnCancel");
  driver.typeText("alertTextField", "计划有变");
  driver.pressAlertButton("OK");
  settle();
  // The customer's cancel leaves status -3, and the typed reason is kept as cancel_remark on the
  // order record.
  EXPECT_EQ(status(id), -3);
  EXPECT_EQ((*server->store().orderRecord(id))["cancel_remark"], "计划有变");
  EXPECT_EQ(rootIdentifier(), Ids::kOrderMapVC);
}

TEST_F(CargoProgressEndToEnd, GivenUpByTheDriverShowsOneAlert) {
  long long id = acceptedOrder(1);
  open(id);
  ASSERT_EQ(server->dispatcher().driverCancel(id, "车坏了"), "");
  settle();
  ASSERT_NE(alert(), nullptr);
  // The driver's give-up arrives as a push, and its alert carries tag 1007 with the reason after
  // the prefix.
  EXPECT_EQ(alert()->tag(), 1007);
  EXPECT_EQ(alert()->message(), "理由：车坏了");
  wait(10);  // the poll reads -2: no second alert
  driver.pressAlertButton("OK");
  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(rootIdentifier(), Ids::kOrderMapVC);
}

}  // namespace
