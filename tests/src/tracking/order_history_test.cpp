/*
 * Checks OrderHistoryVC pushed onto the main navigation controller, on virtual time, against the
 * scripted server's owner/history path. The fixture signs customer 57 in and sets kIsLogin.
 * reply() sets the orders the next load returns, and open() pushes a fresh screen over a plain
 * root and settles so that load has run. row() reads a cell of section 0 as a history cell. The
 * tests cover each row's labels, clearing of a reused row, opening the receipt on tap, the
 * signed-out state, and the alerts for failed or offline loads.
 */
#include "tracking/order_history_vc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/order.h"
#include "platform/foundation/preferences.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/views.h"
#include "src/tracking/tracking_screen_fixture.h"
#include "store/user_defaults_keys.h"

namespace {

using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::OrderHistoryVC;
using tlvo::OrderHistoryVC_Call_1;

constexpr const char* kHistory = "owner/history";

// Each order has a bill total of 12.5, its own rating 4 and a walker rating 4.9, so the score
// label shows which rating the row uses.
Value historyOrder(long long id, Value status, Value paymentMode,
                   const char* createdAt = "2026-12-01 09:05:00") {
  return {{"id", id},
          {"status", std::move(status)},
          {"payment_mode", std::move(paymentMode)},
          {"created_at", createdAt},
          {"starting_address", "起点"},
          {"destination_address", "终点"},
          {"rating", 4},
          {"bill", {{"total", 12.5}}},
          {"walker", {{"name", "王师傅"}, {"rating", 4.9}}}};
}

// The history pushed on the main navigation, on virtual time against a scripted app server.
class OrderHistoryTest : public testsupport::TrackingScreenTest {
 protected:
  void SetUp() override {
    TrackingScreens::SetUp();
    signIn(57, "tok");
    foundation::Preferences::standard().setBoolForKey(true, tlvo::UserDefaultsKeys::kIsLogin);
    server = std::make_unique<ScriptedAppServer>();
  }
  void TearDown() override {
    foundation::Preferences::standard().removeObjectForKey(tlvo::UserDefaultsKeys::kIsLogin);
    screen.reset();
    TrackingScreens::TearDown();
    server.reset();
  }
  void reply(Value orders) {
    server->reply(kHistory, ScriptedAppServer::success({{"orders", std::move(orders)}}));
  }
  void open() {
    delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
    screen = std::make_shared<OrderHistoryVC>();
    delegate->mainNavigationController->pushViewController(screen, false);
    settle();
  }
  std::shared_ptr<OrderHistoryVC_Call_1> row(int r) {
    return std::dynamic_pointer_cast<OrderHistoryVC_Call_1>(
        screen->tblHistory->cellForRowAtIndexPath({0, r}));
  }

  std::unique_ptr<ScriptedAppServer> server;
  std::shared_ptr<OrderHistoryVC> screen;
};

TEST_F(OrderHistoryTest, RowsShowDateTermsStateFeesAndTheOrdersOwnRating) {
  // The second order has a date-only created_at, so its time label is empty.
  reply({historyOrder(1, 8, 1), historyOrder(2, 2, 2, "2026-12-01")});
  open();
  EXPECT_EQ(screen->tabBarItem()->image(), "tab_order_normal");
  EXPECT_TRUE(screen->img_no_item->isHidden());
  auto first = row(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->lblDate->text(), "2026-12-01");
  EXPECT_EQ(first->lblTime->text(), "09:05:00");
  // Payment mode 1 shows before9 and 发货付款; mode 2 shows after9 and 收货付款.
  EXPECT_EQ(first->imgPaymentTerms->imageName(), "before9");
  EXPECT_EQ(first->lblPaymentTerms->text(), "发货付款");
  EXPECT_EQ(first->lblState->text(), "已完成");
  EXPECT_EQ(first->lblFees->text(), "12.5");
  // The row shows the order's rating 4, not the walker's 4.9.
  EXPECT_EQ(first->lblDriverScore->text(), "4");
  auto second = row(1);
  EXPECT_EQ(second->lblDate->text(), "2026-12-01");
  EXPECT_EQ(second->lblTime->text(), "");
  EXPECT_EQ(second->imgPaymentTerms->imageName(), "after9");
  EXPECT_EQ(second->lblPaymentTerms->text(), "收货付款");
  EXPECT_EQ(second->lblState->text(), "已接单");
}

TEST_F(OrderHistoryTest, AReusedRowKeepsNothingOfItsLastOrder) {
  reply({historyOrder(1, 8, 1)});
  open();
  reply({historyOrder(3, -3, 0)});
  // Reappearing loads the list again with the new reply, so the same row is filled anew.
  screen->viewWillAppear(false);
  settle();
  auto reused = row(0);
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused->lblState->text(), "已取消");
  // Payment mode 0 has no image or text, and the row keeps nothing from mode 1.
  EXPECT_EQ(reused->imgPaymentTerms->imageName(), "");
  EXPECT_EQ(reused->lblPaymentTerms->text(), "");
}

TEST_F(OrderHistoryTest, ARowOpensTheReceipt) {
  reply({historyOrder(3, -3, 1)});
  open();
  screen->tblHistory->tapRow({0, 0});
  settle();
  ASSERT_NE(screen->presentedViewController(), nullptr);
  // The tapped order becomes the delegate's order, which the receipt reads.
  EXPECT_EQ(screen->presentedViewController()->screenName(), "Main_iPhone/receiptVC");
  ASSERT_NE(delegate->order, nullptr);
  EXPECT_EQ(delegate->order->id, 3);
}

TEST_F(OrderHistoryTest, NotLoggedInSendsNothingAndShowsNoRows) {
  // Overrides the fixture's signed-in flag before open().
  foundation::Preferences::standard().setBoolForKey(false, tlvo::UserDefaultsKeys::kIsLogin);
  reply({historyOrder(1, 8, 1)});
  open();
  EXPECT_TRUE(server->requests(kHistory).empty());
  EXPECT_EQ(screen->tblHistory->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(screen->img_no_item->isHidden());
  EXPECT_FALSE(screen->lblNoLogin->isHidden());
}

TEST_F(OrderHistoryTest, FailuresAlertAndKeepTheList) {
  ui::Application::shared().launch();  // which connects the login-expired alert
  settle();
  wait(5);  // the launch's own screens and alerts come first
  while (alert()) driver.pressAlertButton(0);
  // The fixture's customer has no stored password, so the launch started as a guest: signed in again.
  signIn(57, "tok");
  foundation::Preferences::standard().setBoolForKey(true, tlvo::UserDefaultsKeys::kIsLogin);
  reply({historyOrder(1, 8, 1)});
  open();
  // An expired login leads to the login screen; any other failure only says so.
  struct Case {
    int code;
    int tag;
    const char* message;
  } cases[] = {{500, 0, "加载历史订单失败"},
               {4003, 4003, "登陆失效，请重新登陆"},
               {4004, 4003, "登陆失效，请重新登陆"}};
  // Every failure alerts, yet the one loaded order stays in orderArray.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    server->reply(kHistory, ScriptedAppServer::failure(c.code));
    screen->viewWillAppear(false);
    settle();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->tag(), c.tag);
    EXPECT_EQ(alert()->message(), c.message);
    driver.pressAlertButton(0);
    EXPECT_EQ(screen->orderArray.size(), 1u);
    // After a lost login the customer is signed in again and the history is reopened, so the next
    // case starts on it.
    if (c.tag == 4003) {
      EXPECT_EQ(topScreen()->storyboardIdentifier(), tlvo::StoryboardScreenIds::kLoginVC);
      // The login screen logged the customer out; signed in again, the history opens anew.
      signIn(57, "tok");
      foundation::Preferences::standard().setBoolForKey(true, tlvo::UserDefaultsKeys::kIsLogin);
      reply({historyOrder(1, 8, 1)});
      open();
    } else {
      EXPECT_EQ(topScreen(), screen);
    }
  }

  // Offline, the load alerts with the network title and sends no request.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  server->clear();
  screen->viewWillAppear(false);
  settle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->title(), "网路状态");
  EXPECT_TRUE(server->requests(kHistory).empty());
}

}  // namespace
