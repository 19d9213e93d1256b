/*
 * Checks the pure helpers behind the order manager and order history screens: which orders each
 * tab lists, the row text, colour and button action for each status and payment state, the sending
 * countdown, which id a detail request uses, where a row tap leads, input checks and the tool-bar
 * geometry. Each test feeds plain values through a helper and compares the result with a table of
 * expected cases, so no view or server takes part. Statuses are read as 32-bit integers, which the
 * cases with 2^32 + n show by landing on n.
 */
#include "tracking/order_manager_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/order.h"

namespace {

namespace om = tlvo::order_manager;
namespace oh = tlvo::order_history;
using foundation::Value;

// Builds an order with only status, type and payment_status set. Type defaults to 3, which
// rowTarget treats as cargo, against 7 for taxi, and payment defaults to 0.
std::shared_ptr<tlvo::Order> order(Value status, Value type = 3, Value payment = 0) {
  auto o = std::make_shared<tlvo::Order>();
  o->status = std::move(status);
  o->type = std::move(type);
  o->payment_status = std::move(payment);
  return o;
}

TEST(OrderManagerLists, EachTabKeepsItsStatesInReplyOrder) {
  const auto s1 = order(1), s3 = order(3), s10 = order(10), s9 = order(9), s2 = order(2),
             cut = order(4294967297LL);
  // The null entry is dropped by every tab and the rest keep reply order. Sending keeps only state
  // 1, so 2^32 + 1 stays in. Running keeps 3, 9 and 2 but not 1 or 10. Completed keeps every
  // non-null order, state 1 included.
  const std::vector<std::shared_ptr<tlvo::Order>> reply{s3, s1, s10, nullptr, s9, s2, cut};
  EXPECT_EQ(om::rowsFor(om::ModeSending, reply), (std::vector{s1, cut}));  // 2^32 + 1 reads as 1 in 32 bits
  EXPECT_EQ(om::rowsFor(om::ModeRunning, reply), (std::vector{s3, s9, s2}));
  EXPECT_EQ(om::rowsFor(om::ModeCompleted, reply), (std::vector{s3, s1, s10, s9, s2, cut}));
  EXPECT_TRUE(om::rowsFor(om::ModeRunning, {}).empty());
}

TEST(OrderManagerLists, OnlyTheShownTabTakesAReply) {
  // A reply is taken only when the two modes match; any pairing of different modes is refused.
  EXPECT_TRUE(om::acceptsReply(om::ModeSending, om::ModeSending));
  EXPECT_FALSE(om::acceptsReply(om::ModeSending, om::ModeRunning));
  EXPECT_FALSE(om::acceptsReply(om::ModeCompleted, om::ModeSending));
}

TEST(OrderManagerRows, RunningRowByStatePaymentAndKind) {
  struct Case {
    long long s, p;
    bool taxi;
    om::RunningRow row;
  };
  // Rows shared by many cases. In every case here the third field is true exactly when the button
  // title is empty.
  const om::RunningRow cancel{"等待司机到达", "取消订单", false}, pay{"待支付", "确认支付", false},
      rate{"待评价", "评价", false};
  // Payment matters only from state 2 on, and the taxi flag changes the outcome only for state 2
  // with payment 1 and for state 4. Out-of-range states split: 1 falls to the cancel row while -3,
  // 10 and 11 fall to the pay row.
  const Case cases[] = {
      {2, 0, false, cancel},
      {2, 1, true, pay},
      {3, 0, false, cancel},
      {3, 1, true, cancel},
      {4, 0, false, cancel},
      {4, 0, true, {"司机已到达", "取消订单", false}},
      {5, 0, false, {"货运途中", "", true}},
      {5, 1, true, {"乘客已上车", "", true}},
      {6, 1, false, rate},
      {6, 1, true, rate},
      {6, 0, false, pay},
      {6, 2, true, pay},
      {7, 1, false, pay},
      {7, 0, true, pay},
      {8, 1, false, rate},
      {8, 0, true, pay},
      {9, 1, false, {"司机未评价", "", true}},
      {9, 1, true, {"司机未评价", "", true}},
      {9, 0, false, pay},
      {9, 0, true, pay},
      {1, 0, false, cancel},
      {-3, 0, true, pay},
      {10, 1, false, pay},
      {11, 1, true, pay},
  };
  // The inputs are streamed so a failing case names its state, payment and kind.
  for (const auto& c : cases)
    EXPECT_EQ(om::runningRow(c.s, c.p, c.taxi), c.row) << "s " << c.s << " p " << c.p << " taxi " << c.taxi;
}

TEST(OrderManagerRows, CompletedRowTextAndColour) {
  using C = om::RowColour;
  struct Case {
    long long s;
    om::CompletedRow row;
  };
  // Only state 10 turns orange. 0 and every negative state read as cancelled in grey. Other
  // states, 9 and 11 here, read as completed and leave the colour untouched.
  const Case cases[] = {{10, {"已完成", C::Orange}},   {0, {"已取消", C::Grey}},
                        {-1, {"已取消", C::Grey}},     {-3, {"已取消", C::Grey}},
                        {9, {"已完成", C::Untouched}}, {11, {"已完成", C::Untouched}}};
  for (const auto& c : cases) EXPECT_EQ(om::completedRow(c.s), c.row) << c.s;
}

TEST(OrderManagerRows, CarTypeBackground) {
  // Type 7 takes the first image. Type 3 and a missing type both fall back to the second.
  EXPECT_STREQ(om::carTypeBackgroundImage(*order(1, 7)), "cartype_bakground_image1.png");
  EXPECT_STREQ(om::carTypeBackgroundImage(*order(1, 3)), "cartype_bakground_image2.png");
  EXPECT_STREQ(om::carTypeBackgroundImage(*order(1, Value())), "cartype_bakground_image2.png");
}

TEST(OrderManagerCountdown, ShowsTheWaitThenCancelsAtThirtyWholeMinutes) {
  struct Case {
    long long elapsed, status;
    om::Countdown expected;
  };
  // Elapsed seconds print as mm:ss, so 61 gives "01:01". In state 1, reaching 1800 seconds gives
  // an empty text and the cancel flag. Other states keep counting, with minutes wrapping at 60: 65
  // * 60 in state 3 gives "05:00".
  const Case cases[] = {
      {0, 1, {"00:00", false}},  // also what an unparsable created_at gives
      {61, 1, {"01:01", false}},
      {29 * 60 + 59, 1, {"29:59", false}},
      {30 * 60, 1, {"", true}},  // never "30:00"
      {65 * 60, 1, {"", true}},  // past the hour still cancels
      {95 * 60, 1, {"", true}},
      {30 * 60, 3, {"30:00", false}},  // an order no longer being sent is not cancelled
      {65 * 60, 3, {"05:00", false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(om::countdown(c.elapsed, c.status), c.expected) << c.elapsed << " " << c.status;
}

TEST(OrderManagerActions, ButtonByStateAndPaymentNotByTitle) {
  using A = om::ButtonAction;
  struct Case {
    long long s, p;
    A action;
  };
  // States 2, 4 and -3 ask for a reason whatever the payment, and state 5 has no button. A paid 6,
  // 7 or 9 rates, an unpaid 6, 9 or 10 pays, and a paid 10 or a 7 with payment 2 gets nothing.
  const Case cases[] = {
      {2, 0, A::AskReason},  // a taxi's state 2 reads "确认支付" but asks for a reason
      {4, 1, A::AskReason},
      {-3, 0, A::AskReason},
      {5, 0, A::None},
      {5, 1, A::None},
      {6, 1, A::Rate},
      {7, 1, A::Rate},  // a paid 7 reads "确认支付" but rates
      {9, 1, A::Rate},
      {6, 0, A::Pay},
      {9, 0, A::Pay},
      {10, 0, A::Pay},
      {10, 1, A::None},
      {7, 2, A::None},
      {4294967303LL, 1, A::Rate},  // 2^32 + 7 reads as 7
  };
  for (const auto& c : cases) EXPECT_EQ(om::buttonAction(c.s, c.p), c.action) << c.s << " " << c.p;
}

TEST(OrderManagerActions, DetailIdOfThePayRoad) {
  struct Case {
    Value type, id, orderId;
    long long expected;
  };
  // A taxi (type 7) always uses id, so a null id gives 0 even with order_id set. Cargo uses id
  // unless it is 0 or null, then order_id. The 2^32 + 1 id comes back whole, unlike 32-bit
  // statuses.
  const Case cases[] = {
      {7, 12, 34, 12}, {7, Value(), 34, 0},  {3, 12, 34, 12},
      {3, 0, 34, 34},  {3, Value(), 34, 34}, {3, 4294967297LL, 5, 4294967297LL},
  };
  for (const auto& c : cases) {
    auto o = order(6, c.type);
    o->id = c.id;
    o->order_id = c.orderId;
    EXPECT_EQ(om::detailOrderId(*o), c.expected) << c.type << " " << c.id << " " << c.orderId;
  }
}

TEST(OrderManagerActions, RowSelectionByKindModeAndState) {
  using T = om::RowTarget;
  struct Case {
    int type, mode;
    long long s;
    T target;
  };
  // Mode 0 leads somewhere only for state 1. Mode 1 leads to progress only for states 2 and 5. In
  // mode 2 the kinds differ: a taxi's 9 and -1 open the receipt while -2 and -3 toast, but cargo
  // opens the receipt only for 10 and toasts for 9 and 7. Mode 3 has no target.
  const Case cases[] = {
      {7, 0, 1, T::TaxiBroadcast},   {3, 0, 1, T::CargoBroadcast}, {7, 0, 2, T::None},
      {7, 1, 2, T::TaxiProgress},    {7, 1, 5, T::TaxiProgress},   {7, 1, 6, T::None},
      {3, 1, 2, T::CargoProgress},   {3, 1, 5, T::CargoProgress},  {3, 1, 9, T::None},
      {7, 2, 9, T::Receipt},         {7, 2, -1, T::Receipt},       {7, 2, -2, T::CancelledToast},
      {7, 2, -3, T::CancelledToast}, {3, 2, 10, T::Receipt},       {3, 2, 9, T::CancelledToast},
      {3, 2, 7, T::CancelledToast},  {3, 3, 10, T::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(om::rowTarget(c.mode, *order(c.s, c.type)), c.target) << c.type << " " << c.mode << " " << c.s;
}

TEST(OrderManagerActions, ReasonAndPhone) {
  // Only an empty reason is refused; a single space passes.
  EXPECT_FALSE(om::reasonAcceptable(""));
  EXPECT_TRUE(om::reasonAcceptable(" "));
  // Digits with "+" or "-" pass. A space, ";", letters and full-width digits fail, as does "+-",
  // which has no digit.
  for (const char* ok : {"13800000000", "+86-138", "010-1234"}) EXPECT_TRUE(om::dialablePhone(ok)) << ok;
  for (const char* bad : {"", "+-", "138 0000", "138;rm", "tel:1", "１３８"})
    EXPECT_FALSE(om::dialablePhone(bad)) << bad;
}

TEST(OrderManagerToolBar, FramesAtTheNarrowWidth) {
  // At 320 the width splits into three 106-wide buttons with 1-wide dividers at 106 and 213: 3 *
  // 106 + 2 * 1 = 320.
  EXPECT_EQ(om::toolBarButtons(320), (std::vector<om::BarFrame>{{0, 106}, {107, 106}, {214, 106}}));
  EXPECT_EQ(om::toolBarDividers(320), (std::vector<om::BarFrame>{{106, 1}, {213, 1}}));
  const auto wide = om::toolBarButtons(375);
  // At 375 the last button ends exactly at the bar's right edge, so rounding leaves no gap.
  EXPECT_DOUBLE_EQ(wide[2].x + wide[2].width, 375);
}

TEST(OrderHistoryRows, StateText) {
  struct Case {
    long long s;
    const char* text;
  };
  // States 7, 8 and 10 share one text, and -2 and -3 share another. -1, 0 and -4 read as unknown,
  // while 11 gives an empty string.
  const Case cases[] = {{1, "已发单"},   {2, "已接单"},       {3, "订单开始"}, {4, "开始装货"},
                        {5, "司机到达"}, {6, "已到达目的地"}, {7, "已完成"},   {8, "已完成"},
                        {10, "已完成"},  {-3, "已取消"},      {-2, "已取消"},  {-1, "状态未知"},
                        {0, "状态未知"}, {-4, "状态未知"},    {11, ""}};
  for (const auto& c : cases) EXPECT_EQ(oh::stateText(c.s), c.text) << c.s;
}

TEST(OrderHistoryRows, PaymentTermsAndCreatedAt) {
  // Modes 1 and 2 each give an image name and a label. Any other mode gives the empty pair.
  EXPECT_EQ(oh::paymentTerms(1), (oh::PaymentTerms{"before9", "发货付款"}));
  EXPECT_EQ(oh::paymentTerms(2), (oh::PaymentTerms{"after9", "收货付款"}));
  EXPECT_EQ(oh::paymentTerms(0), oh::PaymentTerms{});
  // created_at splits at the first space into date and time, and anything after the time is
  // dropped. No space leaves the time empty, and an empty input gives an empty pair.
  EXPECT_EQ(oh::splitCreatedAt("2026-12-01 09:05:00"), (oh::DateTime{"2026-12-01", "09:05:00"}));
  EXPECT_EQ(oh::splitCreatedAt("2026-12-01 09:05:00 +0800"), (oh::DateTime{"2026-12-01", "09:05:00"}));
  EXPECT_EQ(oh::splitCreatedAt("2026-12-01"), (oh::DateTime{"2026-12-01", ""}));
  EXPECT_EQ(oh::splitCreatedAt(""), oh::DateTime{});
}

}  // namespace
