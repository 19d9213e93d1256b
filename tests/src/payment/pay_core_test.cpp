#include "payment/pay_core.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/order.h"
#include "platform/foundation/date_formatter.h"

namespace {

using foundation::Value;
namespace pay = tlvo::pay;
using tlvo::Order;

std::shared_ptr<Order> order(Value dict) {
  return Order::initWithAttribute(dict);
}

Value cargoWithStops(int stops) {
  Value batch = Value::array();
  for (int i = 0; i < stops; ++i)
    batch.push_back({{"starting_address", "起点" + std::to_string(i)},
                     {"destination_address", "站" + std::to_string(i)}});
  return {{"type", 2}, {"total_cost", 100}, {"batch_orders", batch}, {"bill", {{"distance", "12.34"}}}};
}

TEST(PayBill, CargoLabelsAreFloatsAndTheTotalLabelIsTheBillsTotal) {
  // 10.045 is 10.04499... as a double but 10.0450001 as a float: the screen shows 10.05.
  auto o = order({{"type", 2},
                  {"bill",
                   {{"base_price", 10.045},
                    {"other_fee", 2},
                    {"total", 30.5},
                    {"distance_cost", 10.045},
                    {"loading_cost", 1.005}}}});
  char asDouble[32];
  std::snprintf(asDouble, sizeof asDouble, "%.2f", 10.045);
  ASSERT_STREQ(asDouble, "10.04");
  const auto t = pay::billTexts(*o->bill);
  EXPECT_EQ(t.lblFlagFall, "10.05元");
  EXPECT_EQ(t.lblTip, "2.00元");
  EXPECT_EQ(t.lblMileageCharge, "18.45元");
  EXPECT_EQ(t.lblAllMoney, "30.50元");  // bill.total, which holds the tip and is what is paid
  EXPECT_EQ(t.lblCarFall, "10.05元");
  EXPECT_EQ(t.lblCarWaitMoney, "1.00元");
  EXPECT_EQ(t.lblCarAllMoney, "30.50元");
}

TEST(PayAddresses, RowsOfEachOrderInBothStates) {
  struct Row {
    std::string cell, icon, address;
  };
  struct Case {
    const char* what;
    Value order;
    bool collapsed;
    std::vector<Row> rows;
    std::string count;
  } cases[] = {
      {"taxi, collapsed",
       {{"type", 7},
        {"starting_address", "甲"},
        {"destination_address", "乙"},
        {"bill", {{"walking_time", 12.5}}}},
       true,
       {{"payCellOne", "many_order_start_img", "甲"},
        {"payCellOne", "many_order_end_img", "乙"},
        {"payCellTwo", "", ""}},
       "行驶时长:12.5分钟"},
      {"taxi, expanded: the same three rows",
       {{"type", 7}, {"starting_address", "甲"}, {"destination_address", "乙"}},
       false,
       {{"payCellOne", "many_order_start_img", "甲"},
        {"payCellOne", "many_order_end_img", "乙"},
        {"payCellTwo", "", ""}},
       "行驶时长:0.0分钟"},
      {"cargo, one stop",
       cargoWithStops(1),
       true,
       {{"payCellOne", "many_order_start_img", "起点0"},
        {"payCellOne", "many_order_end_img", "站0"},
        {"payCellTwo", "", ""}},
       "途经站点:0个"},
      {"cargo, three stops collapsed: the second address carries the end icon",
       cargoWithStops(3),
       true,
       {{"payCellOne", "many_order_start_img", "起点0"},
        {"payCellOne", "many_order_end_img", "站0"},
        {"payCellTwo", "", ""}},
       "途经站点:2个"},
      {"cargo, three stops expanded",
       cargoWithStops(3),
       false,
       {{"payCellOne", "many_order_start_img", "起点0"},
        {"payCellOne", "many_order_way_img", "站0"},
        {"payCellOne", "many_order_way_img", "站1"},
        {"payCellOne", "many_order_end_img", "站2"},
        {"payCellTwo", "", ""}},
       "途经站点:2个"},
      {"cargo without stops: no rows", {{"type", 2}}, true, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto o = order(c.order);
    const auto addresses = pay::addressList(*o);
    ASSERT_EQ(pay::addressRowCount(addresses.size(), c.collapsed), static_cast<int>(c.rows.size()));
    EXPECT_EQ(pay::couponRowCount(0, addresses.size()), c.rows.empty() ? 0 : 1);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const auto row = pay::addressRow(static_cast<int>(i), addresses, c.collapsed);
      EXPECT_EQ(row.cellId, c.rows[i].cell) << i;
      EXPECT_EQ(row.icon, c.rows[i].icon) << i;
      EXPECT_EQ(row.address, c.rows[i].address) << i;
    }
    if (!c.rows.empty()) {
      EXPECT_EQ(pay::countText(*o, addresses.size()), c.count);
    }
  }
  EXPECT_EQ(pay::mileageText(*order(cargoWithStops(1))), "行驶里程数:12.3公里");
  EXPECT_EQ(pay::showMoreDelta(2), 0);
  EXPECT_EQ(pay::showMoreDelta(4), 72);
}

class PayCoupons : public ::testing::Test {
 protected:
  double at(const char* text) { return *foundation::parseDateTime(text); }
  static Value coupon(int id, int type, const char* walkerType, int status = 1,
                      const char* start = "2026-01-01 00:00:00", const char* end = "2026-12-31 00:00:00") {
    return {{"id", id},
            {"type", type},
            {"status", status},
            {"walker_type", walkerType},
            {"start_time", start},
            {"end_time", end},
            {"coupon_name", "券" + std::to_string(id)},
            {"fee", 10},
            {"discount", 0.8},
            {"max_fee", 5}};
  }
  static std::vector<int> ids(const std::vector<Value>& offered) {
    std::vector<int> out;
    for (const auto& c : offered) out.push_back(c["id"].get<int>());
    return out;
  }
};

TEST_F(PayCoupons, TheFilterKeepsTheOpenKindValidUsableAndTheOrdersCarType) {
  const double now = at("2026-06-01 12:00:00");
  auto taxi = order({{"type", 7}});
  Value reply = {{"data",
                  {{"coupons",
                    {coupon(1, 2, "7"), coupon(2, 1, "7"), coupon(3, 2, "1,2"), coupon(4, 2, "1,7"),
                     coupon(5, 2, "7", 2), coupon(6, 2, "7", 1, "2026-06-01 12:00:00"),
                     coupon(7, 2, "7", 1, "2026-01-01 00:00:00", "2026-06-01 12:00:00"),
                     coupon(8, 2, "7", 1, "2026-06-01 11:59:59", "2026-06-01 12:00:01"), coupon(9, 2, "7,7"),
                     coupon(10, 2, "7", 1, "not a date")}}}}};
  // 6 starts now, 7 ends now: both bounds are strict; 9 names the type twice and is offered twice;
  // a start that does not read counts as 1970.
  EXPECT_EQ(ids(pay::offeredCoupons(reply, pay::TLCouponKindDiscount, *taxi, now)),
            (std::vector<int>{1, 4, 8, 9, 9, 10}));
  EXPECT_EQ(ids(pay::offeredCoupons(reply, pay::TLCouponKindCash, *taxi, now)), (std::vector<int>{2}));
  EXPECT_TRUE(pay::offeredCoupons({{"data", {}}}, pay::TLCouponKindCash, *taxi, now).empty());
}

TEST_F(PayCoupons, RowsShowTheKindsValueAndDatesAndTapsMoveTheChoice) {
  std::vector<Value> offered = {coupon(1, 1, "7"), coupon(2, 2, "7")};
  std::vector<std::string> flags = {"no", "yes"};
  auto cash = pay::couponRow(0, offered, flags);
  EXPECT_EQ(cash.cellId, "payCouponCellOne");
  EXPECT_EQ(cash.info, "10.00");
  EXPECT_EQ(cash.date, "使用期限  2026-01-01 - 2026-12-31");
  EXPECT_EQ(cash.switchImage, "paySwitchOffImage");
  auto discount = pay::couponRow(1, offered, flags);
  EXPECT_EQ(discount.cellId, "payCouponCellTwo");
  EXPECT_EQ(discount.info, "8.0");
  EXPECT_EQ(discount.switchImage, "paySwitchOnImage");
  EXPECT_EQ(pay::couponRow(0, {}, {}).cellId, "payCouponCellThree");

  struct Case {
    int kind;
    std::vector<std::string> before;
    int row;
    std::vector<std::string> after;
  } taps[] = {
      {pay::TLCouponKindDiscount, {"no", "yes", "no"}, 2, {"no", "no", "yes"}},  // the choice moves
      {pay::TLCouponKindDiscount, {"no", "yes", "no"}, 1, {"no", "no", "no"}},   // tapping it clears it
      {pay::TLCouponKindCash, {"yes", "no", "no"}, 2, {"yes", "no", "yes"}},     // cash coupons add up
      {pay::TLCouponKindCash, {"yes", "no"}, 0, {"no", "no"}},
      {pay::TLCouponKindCash, {}, 0, {}},  // the placeholder row
  };
  for (auto t : taps) {
    pay::tapCoupon(t.before, t.row, t.kind);
    EXPECT_EQ(t.before, t.after);
  }
}

TEST_F(PayCoupons, OkAppliesOneKindAndClearsTheOther) {
  auto discount = [](double d, Value maxFee) {
    Value c = coupon(1, 2, "7");
    c["discount"] = d;
    c["max_fee"] = maxFee;
    return c;
  };
  auto cash = [](int id, double fee) {
    Value c = coupon(id, 1, "7");
    c["fee"] = fee;
    return c;
  };
  struct Case {
    const char* what;
    int kind;
    std::vector<Value> offered;
    std::vector<std::string> flags;
    float base;
    float couponValue, cashValue;
    std::string coupon, cashCoupon, use, total;
  } cases[] = {
      {"discount above its cap saves the cap",
       2,
       {discount(0.8, 5)},
       {"yes"},
       100,
       0.8f,
       0,
       "-5.00",
       "不可使用",
       "(已优惠  ¥ 5.00)",
       "95.00元"},
      {"discount under its cap",
       2,
       {discount(0.9, 50)},
       {"yes"},
       100,
       0.9f,
       0,
       "-10.00",
       "不可使用",
       "(已优惠  ¥ 10.00)",
       "90.00元"},
      {"a cap of 0 saves nothing",
       2,
       {discount(0.8, 0)},
       {"yes"},
       100,
       0.8f,
       0,
       "-0.00",
       "不可使用",
       "(已优惠  ¥ 0.00)",
       "100.00元"},
      {"a missing cap is 0",
       2,
       {discount(0.8, nullptr)},
       {"yes"},
       100,
       0.8f,
       0,
       "-0.00",
       "不可使用",
       "(已优惠  ¥ 0.00)",
       "100.00元"},
      {"no discount chosen",
       2,
       {discount(0.8, 5)},
       {"no"},
       100,
       1,
       0,
       "没有使用",
       "不可使用",
       "(已优惠  ¥ 0.00)",
       "100.00元"},
      {"cash over the base pays it all",
       1,
       {cash(1, 30), cash(2, 50)},
       {"yes", "yes"},
       60,
       1,
       60,
       "不可使用",
       "-60.00",
       "(已优惠  ¥ 60.00)",
       "0.00元"},
      {"one cash coupon",
       1,
       {cash(1, 30), cash(2, 50)},
       {"yes", "no"},
       60,
       1,
       30,
       "不可使用",
       "-30.00",
       "(已优惠  ¥ 30.00)",
       "30.00元"},
      {"no cash chosen",
       1,
       {cash(1, 30)},
       {"no"},
       60,
       1,
       0,
       "不可使用",
       "没有使用",
       "(已优惠  ¥ 0.00)",
       "60.00元"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto a = pay::applyCoupons(c.kind, c.offered, c.flags, c.base);
    EXPECT_FLOAT_EQ(a.couponValue, c.couponValue);
    EXPECT_FLOAT_EQ(a.cashCouponValue, c.cashValue);
    EXPECT_EQ(a.lblCoupon->text, c.coupon);
    EXPECT_EQ(a.lblCashCoupon->text, c.cashCoupon);
    EXPECT_EQ(a.lblUseCoupon, c.use);
    EXPECT_EQ(a.total, c.total);
    EXPECT_EQ(pay::reportsCoupons(a.couponValue, a.cashCouponValue), c.couponValue < 1 || c.cashValue > 0);
  }
  const auto saved = pay::applyCoupons(2, {discount(0.8, 5)}, {"yes"}, 100);
  EXPECT_TRUE(saved.lblCoupon->active);
  EXPECT_EQ(saved.lblCarCoupon, (pay::LabelText{"-5.00", true}));
  EXPECT_EQ(saved.lblCarCashCoupon, (pay::LabelText{"不可使用", false}));
  const auto paid = pay::applyCoupons(1, {cash(1, 30)}, {"yes"}, 60);
  EXPECT_EQ(paid.lblCarCashCoupon, (pay::LabelText{"-30.00", true}));
  EXPECT_EQ(paid.lblCarCoupon, (pay::LabelText{"不可使用", false}));

  // The base: the bill's total for a taxi, total_cost for cargo.
  EXPECT_FLOAT_EQ(pay::couponBase(*order({{"type", 7}, {"total_cost", 9}, {"bill", {{"total", 12}}}})), 12);
  EXPECT_FLOAT_EQ(pay::couponBase(*order({{"type", 2}, {"total_cost", 9}, {"bill", {{"total", 12}}}})), 9);
}

TEST_F(PayCoupons, TheReportNamesTheChosenCouponsAndTheReplyDecides) {
  std::vector<Value> offered = {coupon(11, 1, "7"), coupon(12, 1, "7"), coupon(13, 1, "7")};
  Value identity = {{"owner_id", 58}, {"token", "t"}};
  Value params = pay::useCouponParams(identity, offered, {"yes", "no", "yes"},
                                      *order({{"order_id", 0}, {"id", 103}}), pay::TLCouponKindCash);
  EXPECT_EQ(
      params,
      (Value{{"owner_id", 58}, {"token", "t"}, {"coupon_id", "11,13"}, {"order_id", "103"}, {"type", "1"}}));
  // The order is named by its order_id when it has one.
  EXPECT_EQ(
      pay::useCouponParams(identity, offered, {"no", "no", "no"}, *order({{"order_id", 9}, {"id", 103}}), 2),
      (Value{{"owner_id", 58}, {"token", "t"}, {"coupon_id", ""}, {"order_id", "9"}, {"type", "2"}}));
  EXPECT_EQ(pay::couponListParams(identity, "13900000000"),
            (Value{{"owner_id", 58}, {"token", "t"}, {"phone", "13900000000"}, {"running_type", "taxi"}}));

  using K = pay::CouponUsedOutcome;
  struct Case {
    const char* what;
    Value reply;
    K::Kind kind;
    float amount;
  } cases[] = {
      {"something left is paid", {{"data", {{"total", 0.5}}}}, K::Pay, 0.5f},
      {"nothing left rates at once", {{"data", {{"total", 0}}}}, K::Rate, 0},
      {"below zero rates too", {{"data", {{"total", -1}}}}, K::Rate, 0},
      {"no total is a failed report", {{"data", Value::object()}}, K::Fail, 0},
      {"a text total is read as a float", {{"data", {{"total", "49.86"}}}}, K::Pay, 49.86f},
      {"a text total of nothing left rates", {{"data", {{"total", " 0.00"}}}}, K::Rate, 0},
      {"a text total with no number is a failed report", {{"data", {{"total", "abc"}}}}, K::Fail, 0},
      {"an empty text total is a failed report", {{"data", {{"total", ""}}}}, K::Fail, 0},
      {"a null total is a failed report", {{"data", {{"total", nullptr}}}}, K::Fail, 0},
      {"no data", Value::object(), K::Fail, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto outcome = pay::couponUsedOutcome(c.reply);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_FLOAT_EQ(outcome.amount, c.amount);
  }
}

// An order handed over without its bill (the order as the driver took it, its trip's polls lost) has
// nothing to pay: the screen asks for the order's detail, keeps the button off until the bill comes, and
// says so while it does not; the alert's dismissal asks again.
TEST(PayBill, AnOrderWithoutItsBillIsAskedForBeforeThePaymentIsOffered) {
  struct Held {
    const char* what;
    Value order;
    bool hasBill;
  } held[] = {
      {"billed", {{"status", 6}, {"payment_status", 0}, {"bill", {{"total", 49.5}}}}, true},
      {"a text total", {{"status", 6}, {"payment_status", 0}, {"bill", {{"total", "49.5"}}}}, true},
      {"as the driver took it", {{"status", 2}, {"payment_status", 0}, {"total_cost", 60}}, false},
      {"a bill without its total",
       {{"status", 6}, {"payment_status", 0}, {"bill", {{"other_fee", 5}}}},
       false},
      {"a total of 0 to be paid", {{"status", 6}, {"payment_status", 0}, {"bill", {{"total", 0}}}}, false},
      {"a total of 0, paid", {{"status", 8}, {"payment_status", 1}, {"bill", {{"total", 0}}}}, true},
  };
  using E = pay::BillEvent;
  struct Step {
    bool asks, takes, alert, enabled;
  };
  auto step = [](Step s) { return pay::BillStep{s.asks, s.takes, s.alert, s.enabled}; };
  for (const auto& c : held) {
    SCOPED_TRACE(c.what);
    auto o = order(c.order);
    EXPECT_EQ(pay::hasBill(*o), c.hasBill);
    const auto asked = c.hasBill ? step({false, false, false, true}) : step({true, false, false, false});
    EXPECT_EQ(pay::billStep(E::Appearing, *o, nullptr), asked);
    EXPECT_EQ(pay::billStep(E::FailureDismissed, *o, nullptr), asked);
    // No bill: empty labels, never 0.00元.
    EXPECT_EQ(pay::shownBill(*o).lblAllMoney, c.hasBill ? pay::billTexts(*o->bill).lblAllMoney : "");
    EXPECT_EQ(pay::shownBill(*o).lblCarAllMoney, c.hasBill ? pay::billTexts(*o->bill).lblCarAllMoney : "");
  }

  auto accepted = order({{"status", 2}, {"payment_status", 0}});
  struct Reply {
    const char* what;
    std::optional<Value> loaded;  // none: no order in the reply
    Step step;
  } replies[] = {
      {"billed",
       Value{{"status", 6}, {"payment_status", 0}, {"bill", {{"total", 49.5}}}},
       {false, true, false, true}},
      {"paid meanwhile",
       Value{{"status", 8}, {"payment_status", 1}, {"bill", {{"total", 49.5}}}},
       {false, true, false, true}},
      {"not billed yet", Value{{"status", 5}, {"payment_status", 0}}, {false, false, true, false}},
      {"no order", std::nullopt, {false, false, true, false}},
  };
  for (const auto& c : replies) {
    SCOPED_TRACE(c.what);
    auto loaded = c.loaded ? order(*c.loaded) : nullptr;
    EXPECT_EQ(pay::billStep(E::DetailLoaded, *accepted, loaded.get()), step(c.step));
  }
  EXPECT_EQ(pay::billStep(E::DetailFailed, *accepted, nullptr), step({false, false, true, false}));
  EXPECT_STREQ(pay::kBillFailedText, "网络故障，请稍候再试...");
}

// After a wallet's answer other than success the payment may have been taken all the same: the server's
// payment state decides before any failure is shown or another attempt offered.
TEST(PayAttempt, TheServersPaymentStateDecidesAfterEveryAnswerButSuccess) {
  using E = pay::PayEvent;
  using S = pay::ServerPayState;
  struct Step {
    bool asks, message, rates, pays, enabled, checksFirst;
  };
  auto step = [](Step s) {
    return pay::PayStep{s.asks, s.message, s.rates, s.pays, s.enabled, s.checksFirst};
  };

  struct Now {
    E event;
    Step step;
  } now[] = {
      {E::WalletSucceeded, {false, false, true, false, false, false}},
      {E::WalletProcessing, {true, true, false, false, false, false}},  // "8000": said at once, button off
      {E::WalletOther, {true, false, false, false, false, false}},      // no failure shown yet
      {E::PayTapped, {true, false, false, false, false, false}},        // an open attempt: nothing paid yet
  };
  for (const auto& c : now) {
    SCOPED_TRACE(static_cast<int>(c.event));
    EXPECT_EQ(pay::afterEvent(c.event), step(c.step));
  }

  struct Then {
    E event;
    S state;
    Step step;
  } then[] = {
      {E::WalletProcessing, S::Paid, {false, false, true, false, false, false}},
      {E::WalletProcessing, S::NotPaid, {false, false, false, false, true, false}},
      {E::WalletProcessing, S::Unknown, {false, false, false, false, true, true}},
      {E::WalletOther, S::Paid, {false, false, true, false, false, false}},  // a lost reply: paid, rated
      {E::WalletOther, S::NotPaid, {false, true, false, false, true, false}},
      {E::WalletOther, S::Unknown, {false, false, false, false, true, true}},
      {E::PayTapped, S::Paid, {false, false, true, false, false, false}},
      {E::PayTapped, S::NotPaid, {false, false, false, true, false, false}},
      {E::PayTapped, S::Unknown, {false, false, false, false, true, true}},
  };
  for (const auto& c : then) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.event)) + " " + std::to_string(static_cast<int>(c.state)));
    EXPECT_EQ(pay::afterServer(c.event, c.state), step(c.step));
  }
}

TEST(PayAttempt, ThePaymentStateIsKnownOnlyFromZeroOrOne) {
  struct Case {
    Value status;
    pay::ServerPayState state;
  } cases[] = {{1, pay::ServerPayState::Paid},
               {0, pay::ServerPayState::NotPaid},
               {2, pay::ServerPayState::Unknown},
               {nullptr, pay::ServerPayState::Unknown},
               {0.5, pay::ServerPayState::Unknown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.dump());
    EXPECT_EQ(pay::serverPayState(order({{"id", 1}, {"payment_status", c.status}}).get()), c.state);
  }
  EXPECT_EQ(pay::serverPayState(nullptr), pay::ServerPayState::Unknown);
}

}  // namespace
