/*
 * These tests cover the single-destination booking core as plain functions on an Order. They check
 * building the order from a pick-up, a van tariff and a payment mode; the tip buttons; the price
 * detail text; the parameters for creating and cancelling an order; reading an order's status out
 * of a poll reply; and the countdown. measuredOrder calls the core in the order the screen does:
 * newOrder, setDestination, tip, takeTariff, then routeMeasured.
 */
#include "booking/choose_pay_way_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/order.h"
#include "model/walker_type.h"

namespace {

using foundation::Value;
namespace cp = tlvo::choose_pay_way;

// The tariff values are texts, as the server sends them, and createParams passes them on
// unchanged.
tlvo::WalkerType van() {
  tlvo::WalkerType type;
  type.id = 3;
  type.base_price = "30";
  type.price_per_kilometer = "2";
  type.price_per_minute = "0.5";
  return type;
}

// The order as loaded, a destination picked and a route measured.
std::shared_ptr<tlvo::Order> measuredOrder(double metres, int tipButton,
                                           const std::string& payMode = cp::kBeforeTrip) {
  const auto type = van();
  auto order = cp::newOrder("南山区南海大道3688号", {22.53521, 113.93264}, type, payMode);
  cp::setDestination(*order, {22.5097, 113.956}, "南山区滨海大道");
  order->other_fee = foundation::floatValue(cp::tipOf(tipButton));
  // takeTariff has to come before routeMeasured; without it the total lacks the base price, as the
  // sparse case in CreateParams shows.
  cp::takeTariff(*order, type);
  cp::routeMeasured(*order, type, metres);
  return order;
}

TEST(ChoosePayWayCore, LoadNarrowsThePickUpAndReadsThePaymentMode) {
  struct Case {
    std::string payMode;
    Value paymentMode;
  };
  // An unknown mode such as "cash" leaves payment_mode null.
  for (const auto& c : std::vector<Case>{{"before_trip", 2}, {"after_trip", 1}, {"cash", nullptr}}) {
    auto order = cp::newOrder("起点", {22.53521, 113.93264}, van(), c.payMode);
    EXPECT_EQ(order->payment_mode, c.paymentMode) << c.payMode;
    EXPECT_EQ(foundation::textOf(order->starting_latitude), "22.53521");
    // The longitude is narrowed to a float, so 113.93264 prints with seven digits as "113.9326".
    EXPECT_EQ(foundation::textOf(order->starting_longitude), "113.9326");
    EXPECT_EQ(order->type, 3);
    EXPECT_EQ(foundation::textOf(order->other_fee), "0");
  }
}

TEST(ChoosePayWayCore, TipButtons) {
  // Buttons 1 to 4 give 0, 20, 50 and 80; anything outside that range gives 0.
  const std::vector<std::pair<int, float>> cases = {{1, 0}, {2, 20}, {3, 50}, {4, 80}, {0, 0}, {5, 0}};
  for (const auto& [button, tip] : cases) EXPECT_EQ(cp::tipOf(button), tip) << button;
}

// The price detail as the customer reads it: the float amounts in their seven digits.
TEST(ChoosePayWayCore, PriceDetailOfMeasuredRoutes) {
  struct Case {
    double metres;
    int tipButton;
    const char* message;
  };
  // Kilometres beyond the first 5 are charged per kilometre. For example, 12340 m is 12.34 km, and
  // (12.34 - 5) × 2 + 30 + 20 = 64.68. 5000.0001 m narrows to 5.00 km, so only base and tip count.
  const std::vector<Case> cases = {
      {12340, 2, "  距离：12.34公里\n 起步价：30元\n搬运费：20元\n总价：64.68元"},
      {5000, 2, "  距离：5.00公里\n 起步价：30元\n搬运费：20元\n总价：50元"},
      {5000.0001, 1, "  距离：5.00公里\n 起步价：30元\n搬运费：0元\n总价：30元"},
      {14750, 4, "  距离：14.75公里\n 起步价：30元\n搬运费：80元\n总价：129.5元"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cp::priceDetailMessage(*measuredOrder(c.metres, c.tipButton)), c.message);
}

// What "owner/order-created" carries: metres in "distance", the tariff texts as stored, the total
// computed again, the payment mode as handed over; absent values are left out.
TEST(ChoosePayWayCore, CreateParams) {
  auto order = measuredOrder(12340, 2);
  // The order was made with before_trip, but "payment" follows the mode passed here.
  auto params = cp::createParams(*order, van(), cp::kAfterTrip, {58, "tok", "小心轻放"});
  const Value expected = {{"owner_id", 58},
                          {"token", "tok"},
                          {"latitude", foundation::floatValue(22.53521f)},
                          {"longitude", foundation::floatValue(113.93264f)},
                          {"D_latitude", foundation::floatValue(22.5097f)},
                          {"D_longitude", foundation::floatValue(113.956f)},
                          {"type", 3},
                          {"other_fee", foundation::floatValue(20)},
                          {"message", "小心轻放"},
                          {"start_place", "南山区南海大道3688号"},
                          {"dest_place", "南山区滨海大道"},
                          {"distance", 12340.0},
                          {"distance_price", "2"},
                          {"time", 0},
                          {"time_price", "0.5"},
                          {"total_price", foundation::floatValue(64.68f)},
                          {"base_price", "30"},
                          {"payment", "after_trip"}};
  EXPECT_EQ(params, expected);
  EXPECT_EQ(foundation::textOf(params["total_price"]), "64.68");

  // Logged out, no destination, no per-minute price: those keys are not sent.
  auto bare = cp::newOrder("起点", {22.5, 113.9}, van(), cp::kBeforeTrip);
  tlvo::WalkerType type = van();
  type.price_per_minute = nullptr;
  // Besides the missing login and per-minute price, this order has no destination and no measured
  // route.
  auto sparse = cp::createParams(*bare, type, cp::kBeforeTrip, {nullptr, nullptr, ""});
  for (const char* key :
       {"owner_id", "token", "D_latitude", "D_longitude", "dest_place", "distance", "time_price"})
    EXPECT_FALSE(sparse.contains(key)) << key;
  // The tariff enters the order at OK; before it, the total has no base price.
  EXPECT_EQ(sparse["total_price"], foundation::floatValue(0));
}

TEST(ChoosePayWayCore, CancelOnlyANumberedOrder) {
  tlvo::Order order;
  EXPECT_FALSE(cp::canCancel(order));
  order.order_id = 0;
  // An order_id of 0 counts as no number.
  EXPECT_FALSE(cp::canCancel(order));
  order.order_id = 104;
  EXPECT_TRUE(cp::canCancel(order));
  EXPECT_EQ(cp::cancelParams(order, {58, "tok", ""}),
            (Value{{"owner_id", 58}, {"token", "tok"}, {"order_id", 104}}));
}

// The poll acts on this order only, wherever the reply puts it.
TEST(ChoosePayWayCore, PolledStatusOfThisOrder) {
  auto entry = [](const char* key, int id, int status) { return Value{{key, id}, {"status", status}}; };
  auto reply = [](Value top, Value list) {
    Value r = {{"success", 1}, {"data", {{"order", std::move(list)}}}};
    if (!top.is_null()) r["order"] = std::move(top);
    return r;
  };
  struct Case {
    const char* what;
    Value reply;
    std::optional<long long> status;
  };
  // The order may sit at the top-level "order" or in the data's list, and is matched by either
  // "order_id" or "id"; a text id "104" still matches the number 104.
  const std::vector<Case> cases = {
      {"top level, accepted", reply(entry("order_id", 104, 2), Value::array()), 2},
      {"another order at the top, this one waiting in the list",
       reply(entry("order_id", 105, 3), Value::array({entry("order_id", 105, 3), entry("order_id", 104, 1)})),
       1},
      {"only in the list, accepted", reply(nullptr, Value::array({entry("id", 104, 2)})), 2},
      {"named by id at the top", reply(entry("id", 104, 4), nullptr), 4},
      {"not present", reply(entry("order_id", 105, 2), Value::array({entry("order_id", 105, 2)})),
       std::nullopt},
      {"an empty reply", Value::object(), std::nullopt},
      {"an id as text", reply(Value{{"order_id", "104"}, {"status", 2}}, nullptr), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(cp::polledStatus(c.reply, 104), c.status) << c.what;
  // A null order id never matches, even against an entry whose id is 0.
  EXPECT_EQ(cp::polledStatus(reply(entry("order_id", 0, 2), nullptr), nullptr), std::nullopt);
  EXPECT_FALSE(cp::accepted(1));
  EXPECT_TRUE(cp::accepted(2));
}

TEST(ChoosePayWayCore, CountDownShowsZeroThenTimesOut) {
  EXPECT_EQ(cp::tick(180), (cp::Tick{179, false}));
  // At 1 the tick shows 0 without timing out; only a tick from 0 reports the timeout.
  EXPECT_EQ(cp::tick(1), (cp::Tick{0, false}));
  EXPECT_EQ(cp::tick(0), (cp::Tick{0, true}));
}

}  // namespace
