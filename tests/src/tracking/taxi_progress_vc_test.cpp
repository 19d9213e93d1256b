#include "tracking/tl_passenger_car_progress_order_view_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/order.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/push_payload.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "src/tracking/tracking_screen_fixture.h"

namespace {

using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::TLPassengerCarProgressOrderViewController;
using Ids = tlvo::StoryboardScreenIds;
using Params = std::map<std::string, std::string>;

// A taxi ride as the detail reply sends it (no "order_id").
Value rideJson(int status, Value extra = Value::object()) {
  Value order = {{"id", 12},
                 {"type", 7},
                 {"status", status},
                 {"payment_mode", 1},
                 {"starting_latitude", 22.5},
                 {"starting_longitude", 113.75},
                 {"estimate_bill", {{"distance", 12.345}}},
                 {"walker",
                  {{"name", "陈师傅"},
                   {"car_num", "粤BT1234"},
                   {"rating", 2.5},
                   {"phone", "13700000011"},
                   {"latitude", 22.55},
                   {"longitude", 113.96}}}};
  for (auto& [key, value] : extra.items()) order[key] = value;
  return order;
}

Value serverTime(const char* date) {
  return {{"date", date}, {"timezone_type", 3}, {"timezone", "Asia/Shanghai"}};
}

// The taxi progress screen as the taxi waiting screen shows it.
class TaxiProgressTest : public testsupport::ProgressScreenTest<TLPassengerCarProgressOrderViewController> {
 protected:
  TaxiProgressTest()
      : ProgressScreenTest(Ids::kPassengerCarProgressOrder, Ids::kPassengerCarOrderProgressVC,
                           tlvo::kNotificationTaxiOrderStatusChange, rideJson(3)) {}

  bool settlementOn() const {
    return screen->btnSettlement->isEnabled() &&
           screen->btnSettlement->backgroundColor() == ui::Color::rgb(0, 174 / 255.0, 1);
  }
  bool settlementOff() const {
    return !screen->btnSettlement->isEnabled() &&
           screen->btnSettlement->backgroundColor() == ui::Color::rgb(229 / 255.0, 229 / 255.0, 229 / 255.0);
  }
};

TEST_F(TaxiProgressTest, EveryDetailBecomesTheOrderAndTheCardShowsTheDriver) {
  open({{"id", 12}, {"order_id", "34"}, {"status", 3}, {"payment_mode", 1}});
  // The first detail and the first poll name the order by its order_id, as the opener held it.
  for (const auto& request : server->requests("owner/order-detail"))
    EXPECT_EQ(request.params, (Params{{"owner_id", "57"}, {"token", "tok"}, {"order_id", "34"}}));
  EXPECT_EQ(screen->lblDriverName->text(), "陈师傅");
  EXPECT_EQ(screen->lblDriverCarNum->text(), "粤BT1234");
  std::vector<std::string> stars;
  for (const auto& star : screen->imgStar) stars.push_back(star->imageName());
  EXPECT_EQ(stars, (std::vector<std::string>{"scoreStarLight", "scoreStarLight", "scoreStarLight",
                                             "scoreStarDark", "scoreStarDark"}));
  EXPECT_EQ(delegate->strCurrentVC_name, "orderProgressVC");
  EXPECT_EQ(reposts, (std::vector<Value>{{{"orderState", 3}, {"orderId", 12}}}));
  EXPECT_TRUE(settlementOff());
  EXPECT_FALSE(screen->driverDistanceView->isHidden());

  // Each polled detail replaces the order, here and in the app, its id copied into order_id.
  server->clear();
  wait(10);
  ASSERT_EQ(sent("owner/order-detail"), 1u);
  EXPECT_EQ(server->requests("owner/order-detail")[0].params.at("order_id"), "12");
  EXPECT_EQ(screen->order, delegate->order);
  EXPECT_EQ(screen->order->order_id, 12);
}

TEST_F(TaxiProgressTest, FirstSeenBilledAtSevenSettlementIsOnAndThePollStops) {
  detail(rideJson(7, {{"bill", {{"total", 30}}}}));
  open(rideJson(7));
  // The poll's 7 counts as 6: the order it brought has a bill, so settlement turns on at once.
  EXPECT_TRUE(settlementOn());
  EXPECT_EQ(screen->checkOrderProgressTimer, nullptr);
  EXPECT_TRUE(screen->btnCancel->isHidden());
  const size_t polls = sent("owner/order-detail");
  wait(30);
  EXPECT_EQ(sent("owner/order-detail"), polls);
  // A late lower state changes nothing once settlement shows.
  post(tlvo::kNotificationTaxiOrderStatusChange, {{"orderState", 4}, {"orderId", 12}});
  EXPECT_TRUE(settlementOn());
  EXPECT_TRUE(screen->btnCancel->isHidden());
  EXPECT_EQ(screen->m_timingTimer, nullptr);

  driver.tap("btnSettlement");
  auto root = window()->rootViewController();
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root);
  ASSERT_NE(navigation, nullptr);
  EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), Ids::kPayVC);
}

TEST_F(TaxiProgressTest, StateSixWithoutABillReloadsOnEveryPollUntilOneComes) {
  detail(rideJson(6));
  open(rideJson(5));
  for (int i = 0; i < 3; ++i) {
    server->clear();
    wait(10);
    EXPECT_EQ(sent("owner/order-detail"), 2u) << i;  // the poll and the reload
    EXPECT_NE(screen->checkOrderProgressTimer, nullptr);
    EXPECT_TRUE(settlementOff());
  }
  detail(rideJson(6, {{"bill", {{"total", 30}}}}));
  wait(10);
  wait(10);
  EXPECT_TRUE(settlementOn());
  EXPECT_EQ(screen->checkOrderProgressTimer, nullptr);
}

TEST_F(TaxiProgressTest, WaitingCounterFollowsTheServerAtEachPollAndStopsForTheRide) {
  detail(rideJson(4, {{"walker_arrived_at", "2016-01-01 10:00:00"},
                      {"current_time", serverTime("2016-01-01 10:01:35.000000")}}));
  open(rideJson(3));
  EXPECT_EQ(screen->lblEackedTime->text(), "");  // the first handling only starts the counter
  ASSERT_NE(screen->m_timingTimer, nullptr);
  advance(1);
  EXPECT_EQ(screen->lblEackedTime->text(), "01:35");
  advance(1);
  EXPECT_EQ(screen->lblEackedTime->text(), "01:36");
  detail(rideJson(4, {{"walker_arrived_at", "2016-01-01 10:00:00"},
                      {"current_time", serverTime("2016-01-01 11:02:05")}}));
  // The poll at 10 s sets it to the server's difference, which the tick of that moment shows.
  wait(8);
  EXPECT_EQ(screen->lblEackedTime->text(), "01:02:05");
  wait(1);
  EXPECT_EQ(screen->lblEackedTime->text(), "01:02:06");

  server->reply("taxi/running-detail",
                ScriptedAppServer::success({{"distance", 3.14159}, {"running_time", 7}}));
  detail(rideJson(5));
  wait(10);
  EXPECT_EQ(screen->m_timingTimer, nullptr);
  const std::string stopped = screen->lblEackedTime->text();
  wait(5);
  EXPECT_EQ(screen->lblEackedTime->text(), stopped);
  // The ride's figures: its detail names the order by id first and the pick-up point.
  auto rides = server->requests("taxi/running-detail");
  ASSERT_FALSE(rides.empty());
  EXPECT_EQ(rides.back().params,
            (Params{{"order_id", "12"}, {"longitude", "113.750000"}, {"latitude", "22.500000"}}));
  EXPECT_EQ(screen->lblRunningDistance->text(), "3.1");
  EXPECT_EQ(screen->lblRunningTime->text(), "7.0");
  EXPECT_EQ(screen->lblMoney->text(), "0.00");
  EXPECT_TRUE(screen->btnCancel->isHidden());
  // A position report writes the distance with two decimals until the next ride detail.
  post(tlvo::kNotificationTaxiWalkerCoordChange, {{"walkerLoc", {22.55, 113.96, 4.5}}, {"orderId", 12}});
  EXPECT_EQ(screen->lblRunningDistance->text(), "4.50");
}

TEST_F(TaxiProgressTest, AnArrivalHeardByPushCountsFromThatMomentUntilAReplySaysWhenItWas) {
  // The poll still brings the ride as it was before the driver arrived.
  detail(rideJson(3, {{"current_time", serverTime("2016-01-01 10:00:00")}}));
  open(rideJson(3));
  wait(2);
  post(tlvo::kNotificationTaxiOrderStatusChange, {{"orderState", 4}, {"orderId", 12}});
  ASSERT_NE(screen->m_timingTimer, nullptr);
  std::vector<std::string> shown;
  for (int i = 0; i < 7; ++i) {  // up to the next poll, 10 s after the first
    wait(1);
    shown.push_back(screen->lblEackedTime->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"00:00", "00:01", "00:02", "00:03", "00:04", "00:05", "00:06"}));

  // A poll in state 4 without the arrival time keeps counting; the first one with it takes over.
  detail(rideJson(4, {{"current_time", serverTime("2016-01-01 10:00:10")}}));
  wait(1);
  EXPECT_EQ(screen->lblEackedTime->text(), "00:08");
  detail(rideJson(4, {{"walker_arrived_at", "2016-01-01 10:00:00"},
                      {"current_time", serverTime("2016-01-01 10:00:20")}}));
  wait(10);
  EXPECT_EQ(screen->lblEackedTime->text(), "00:20");
}

TEST_F(TaxiProgressTest, CancelNamesTheOrderByItsOrderIdOrItsIdOrNotAtAll) {
  struct Case {
    Value opener;
    const char* sent;  // null: nothing sent, the failure alert
  };
  const Case cases[] = {
      {{{"id", 12}, {"order_id", 34}, {"status", 3}}, "34"},
      {{{"id", 12}, {"status", 3}}, "12"},
      {{{"status", 3}}, nullptr},
  };
  server->reply("owner/order-terminated", ScriptedAppServer::success(Value::object()));
  for (const auto& c : cases) {
    // No reply has come yet: the detail answers with nothing the screen can use.
    server->reply("owner/order-detail", ScriptedAppServer::failure(4010));
    open(c.opener);
    server->clear();
    driver.tap("btnCancel");
    ASSERT_NE(alert(), nullptr);
    driver.typeText("alertTextField", "不去了");
    driver.pressAlertButton("OK");
    settle();
    auto cancels = server->requests("owner/order-terminated");
    if (c.sent) {
      ASSERT_EQ(cancels.size(), 1u) << c.opener.dump();
      EXPECT_EQ(cancels[0].params,
                (Params{{"owner_id", "57"}, {"token", "tok"}, {"order_id", c.sent}, {"remark", "不去了"}}));
      EXPECT_EQ(topScreen()->storyboardIdentifier(), Ids::kOrderMapVC);
    } else {
      EXPECT_TRUE(cancels.empty());
      ASSERT_NE(alert(), nullptr);
      EXPECT_EQ(alert()->message(), "取消订单不成功！");
      driver.pressAlertButton("OK");
    }
  }
}

// The taxi's own driver-cancel push, not the cargo screen's.
TEST_F(TaxiProgressTest, ADriverCancelShowsOneAlertAndGoesHome) {
  open(rideJson(3));
  driverCancelShowsOneAlertAndGoesHome(tlvo::kNotificationTaxiDriverCancelOrder,
                                       rideJson(-2, {{"remark", "车坏了"}}));
}

TEST_F(TaxiProgressTest, AFailingTrackGetsTheLoginExpiry) {
  open(rideJson(3));
  server->reply("owner/track", ScriptedAppServer::failure(4004));
  wait(10);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), 4003);
  driver.pressAlertButton(0);
  EXPECT_EQ(topScreen()->storyboardIdentifier(), Ids::kLoginVC);
}

TEST_F(TaxiProgressTest, BackOpensTheHomeMapWithoutAToast) {
  open(rideJson(3));
  driver.tap("btnBack");
  EXPECT_EQ(topScreen()->storyboardIdentifier(), Ids::kOrderMapVC);
  EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
}

TEST_F(TaxiProgressTest, AReleasedScreenLeavesNoTimerRunning) {
  detail(rideJson(4, {{"walker_arrived_at", "2016-01-01 10:00:00"},
                      {"current_time", serverTime("2016-01-01 10:01:35")}}));
  open(rideJson(3));
  ASSERT_NE(screen->m_timingTimer, nullptr);
  releaseWhilePolling();
}

}  // namespace
