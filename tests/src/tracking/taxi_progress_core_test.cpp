/*
 * Checks the taxi progress core without any screen. handleStatus takes a State, the taxi tables, a
 * status event and a ride Context; it updates the State (current state, poll and waiting timers,
 * counter) and returns Effects. The tests compare those Effects exactly, so their order matters.
 * Further tests cover the waiting-counter text, server date parsing, driver card figures and
 * request parameters. loaded() builds a state as it is after loading with the poll running, and
 * ride() builds a context for order 12.
 */
#include "tracking/taxi_progress_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/order.h"
#include "tracking/order_progress_core.h"

namespace {

using namespace tlvo::order_progress;
namespace taxi = tlvo::taxi_progress;
using foundation::Value;

// Only H and c are non-zero; the cancel move to 524 is H minus c.
constexpr Layout kLayout{.H = 568, .c = 44, .t = 0, .l = 0, .card = 0};
constexpr double kArrived = 1451613600;  // 2016-01-01 10:00:00 in the demo city

State loaded(int stateNow) {
  State state;
  state.stateNow = stateNow;
  state.pollRunning = true;
  state.layout = kLayout;
  return state;
}

// Both ids are 12, so events naming 12 belong to this ride; the arrival and server times are
// optional strings in the server's date format.
Context ride(int pm, bool bill = false, std::optional<std::string> arrivedAt = std::nullopt,
             std::optional<std::string> serverTime = std::nullopt) {
  return {12, 12, pm, bill, std::move(arrivedAt), std::move(serverTime)};
}

// The event names no order, so it is handled as this ride's.
StatusEvent status(int s, std::optional<std::string> remark = std::nullopt) {
  return {s, std::move(remark), std::nullopt};
}

// Joins expected effect lists in order, because the comparisons are exact.
Effects concat(std::initializer_list<Effects> parts) {
  Effects out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Counts the effects of one alternative, for tests that check how often something occurs instead
// of the whole list.
template <class E>
int count(const Effects& effects) {
  int n = 0;
  for (const auto& e : effects) n += std::holds_alternative<E>(e);
  return n;
}

const std::string kCancel = "btnCancel", kComing = "driverDistanceView", kArrivedView = "driverEachedView",
                  kRunning = "runningView", kMoney = "allMoneyView";

// Each case starts from loaded(0). Mode 1 at states 3 and 4 also moves cancel to the bottom, and
// at 4 starts the loading timer last. States 6 and 7 with a bill add settlement, 11 only hides
// cancel, and 0, -1 and -3 yield nothing.
TEST(TaxiProgressStatus, OneHandlingOfEachStatePaymentModeAndBill) {
  const Effects coming = {CalculateDistance{},       SetHidden{kComing, false}, SetHidden{kArrivedView, true},
                          SetHidden{kRunning, true}, SetHidden{kMoney, true},   SetHidden{kCancel, false},
                          SetSettlement{false}};
  const Effects waiting = {StartTimer{Timer::Waiting}, SetHidden{kArrivedView, false},
                           SetHidden{kComing, true},   SetHidden{kRunning, true},
                           SetHidden{kMoney, true},    SetHidden{kCancel, false},
                           SetSettlement{false}};
  const Effects riding = {FetchRideDetail{},        SetHidden{kRunning, false},    SetHidden{kMoney, false},
                          SetHidden{kComing, true}, SetHidden{kArrivedView, true}, SetHidden{kCancel, true}};
  const Effects arrived = {SetHidden{kComing, true}, SetHidden{kArrivedView, true},
                           SetHidden{kRunning, false}, ReloadOrder{}};
  const Effects settled = {StopTimer{Timer::Poll}, SetSettlement{true}};
  const Effects cancelAtBottom = {MoveView{kCancel, 0, 524}};
  const Effects cancelHidden = {SetHidden{kCancel, true}};
  struct Case {
    int pm, s;
    bool bill;
    Effects expected;
  };
  const std::vector<Case> cases = {
      {1, 1, false, coming},
      {2, 2, false, coming},
      {1, 3, false, concat({coming, cancelAtBottom})},
      {2, 3, false, coming},
      {1, 4, false, concat({waiting, cancelAtBottom, {StartTimer{Timer::Loading}}})},
      {2, 4, false, waiting},
      {1, 5, false, concat({riding, cancelHidden})},  // no loading counter ran: nothing to stop
      {2, 5, false, riding},                          // no confirmation step
      {1, 6, false, concat({arrived, cancelHidden})},
      {2, 6, true, concat({arrived, settled, cancelHidden})},
      {1, 7, true, concat({arrived, settled, cancelHidden})},  // first seen after the arrival
      {2, 10, false, concat({arrived, cancelHidden})},
      {1, 11, true, cancelHidden},
      {1, 0, false, {}},
      {1, -1, false, {}},
      {1, -3, false, {}},
  };
  for (const auto& c : cases) {
    State state = loaded(0);
    EXPECT_EQ(handleStatus(state, taxiTables(), status(c.s), ride(c.pm, c.bill)), c.expected)
        << "pm " << c.pm << " s " << c.s << " bill " << c.bill;
  }
}

TEST(TaxiProgressStatus, SettlementStopsThePollOnceAndNothingGoesBackAfterIt) {
  // Opened at 7 with a bill: settlement at the first handling, the poll and the waiting timer stop.
  State state = loaded(7);
  state.waitingRunning = true;
  Effects first = handleStatus(state, taxiTables(), status(7), ride(1, true));
  // Two stops, one for the poll and one for the waiting timer, and both running flags are cleared.
  EXPECT_EQ(count<StopTimer>(first), 2);
  EXPECT_FALSE(state.pollRunning);
  EXPECT_FALSE(state.waitingRunning);
  EXPECT_NE(std::find(first.begin(), first.end(), Effect{SetSettlement{true}}), first.end());
  // The same state again (a push) still enables it, without a second stop.
  Effects again = handleStatus(state, taxiTables(), status(7), ride(1, true));
  EXPECT_EQ(count<StopTimer>(again), 0);
  EXPECT_EQ(count<SetSettlement>(again), 1);
  // Opened on the way: after settlement a late 4 or 5 never disables it or shows the cancel button.
  State onTheWay = loaded(3);
  EXPECT_EQ(count<SetSettlement>(handleStatus(onTheWay, taxiTables(), status(6), ride(1, true))), 1);
  // After settlement each late state yields an empty list.
  for (int late : {3, 4, 5})
    EXPECT_TRUE(handleStatus(onTheWay, taxiTables(), status(late), ride(1, true)).empty());
}

// Without a bill, state 6 reloads the order on every handling and never settles, so the poll keeps
// running.
TEST(TaxiProgressStatus, StateSixWithoutABillReloadsOnEveryPollAndKeepsPolling) {
  State state = loaded(6);
  for (int poll = 0; poll < 3; ++poll) {
    Effects effects = handleStatus(state, taxiTables(), status(6), ride(1));
    EXPECT_EQ(count<ReloadOrder>(effects), 1) << poll;
    EXPECT_EQ(count<SetSettlement>(effects), 0) << poll;
    EXPECT_TRUE(state.pollRunning) << poll;
  }
}

// State -2 with a remark shows the driver-cancelled alert that quotes it; after that,
// handleDriverCancel for the same ride returns nothing, and an event for order 99 is ignored even
// with a bill.
TEST(TaxiProgressStatus, TheDriverCancelAlertAndOtherOrdersAsOnTheCargoScreen) {
  State state = loaded(3);
  EXPECT_EQ(handleStatus(state, taxiTables(), status(-2, "堵车"), ride(1)),
            (Effects{ShowAlert{kDriverCancelledTag, "司机已经取消订单", "理由：堵车"}}));
  EXPECT_TRUE(handleDriverCancel(state, status(0, "堵车"), ride(1)).empty());
  State other = loaded(3);
  EXPECT_TRUE(handleStatus(other, taxiTables(), {6, std::nullopt, 99}, ride(1, true)).empty());
}

// Under an hour the text is mm:ss and from 3600 s it is hh:mm:ss, e.g. 3725 gives 01:02:05.
TEST(TaxiWaitingCounter, Texts) {
  struct Case {
    int seconds;
    std::string text;
  };
  const Case cases[] = {{0, "00:00"},       {95, "01:35"},      {3599, "59:59"},
                        {3600, "01:00:00"}, {3725, "01:02:05"}, {36000, "10:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(WaitingCounter::text(c.seconds), c.text) << c.seconds;
}

TEST(TaxiWaitingCounter, EachStateFourPollShowsOnceCountsOneThenTakesTheServerDifference) {
  State state = loaded(4);
  const Context at95 = ride(2, false, "2016-01-01 10:00:00", "2016-01-01 10:01:35");
  // The first handling starts the timer and shows nothing; the tail sets the server's 95 s.
  Effects first = handleStatus(state, taxiTables(), status(4), at95);
  EXPECT_EQ(count<StartTimer>(first), 1);
  EXPECT_EQ(count<SetText>(first), 0);
  EXPECT_EQ(state.waiting.value, 95);
  // A tick (the timer runs timingAdd alone).
  EXPECT_EQ(state.waiting.add(), "01:35");
  EXPECT_EQ(state.waiting.value, 96);
  // The next poll shows the counter once more, counts one, and then follows the server again.
  const Context at3725 = ride(2, false, "2016-01-01 10:00:00", "2016-01-01 11:02:05");
  Effects next = handleStatus(state, taxiTables(), status(4), at3725);
  EXPECT_EQ(count<StartTimer>(next), 0);
  ASSERT_EQ(count<SetText>(next), 1);
  // The shown text is the counter before this poll's reset, 96 as 01:36; then the server
  // difference of 3725 s replaces it.
  EXPECT_EQ(std::get<SetText>(next.front()), (SetText{"lblEackedTime", "01:36"}));
  EXPECT_EQ(state.waiting.value, 3725);
  EXPECT_EQ(state.waiting.add(), "01:02:05");
  // The ride stops the timer; the counter keeps its value.
  Effects underway = handleStatus(state, taxiTables(), status(5), at3725);
  EXPECT_EQ(underway.front(), Effect{StopTimer{Timer::Waiting}});
  EXPECT_FALSE(state.waitingRunning);
}

// A missing time counts as the epoch: a missing arrival gives the whole server timestamp, and a
// missing server time gives its negative.
TEST(TaxiWaitingCounter, WithoutAnArrivalTimeItCountsFrom1970) {
  EXPECT_EQ(waitingSeconds(std::nullopt, "2016-01-01 10:00:00"), static_cast<int>(kArrived));
  EXPECT_EQ(waitingSeconds("2016-01-01 10:00:00", std::nullopt), -static_cast<int>(kArrived));
}

TEST(TaxiServerDate, ReadsAsTheWaitingCounterDoes) {
  struct Case {
    std::optional<std::string> text;
    double seconds;
  };
  const Case cases[] = {
      {std::nullopt, 0},                    // "0000-00-00 00:00:00" does not parse
      {"2016-01-01 10:00:00", kArrived},    // 19 characters, read whole
      {"2016-01-01 10:00:00.5", kArrived},  // 21: the fraction cut off
      {"2016-01-01 10:00:00.123456", kArrived},
      {"2016-01-01 10:00:00.", 0},   // 20: read whole, and it does not parse
      {"2016-01-01 10:00:00 Z", 0},  // 21 without ".": read whole, no cut point
      {"yesterday", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(serverDate(c.text), c.seconds) << c.text.value_or("(absent)");
  // A year past 9999 writes 21 characters without a "." and is read whole.
  EXPECT_GT(serverDate("123456-01-01 10:00:00"), 3e12);
  // The difference is beyond int range, and the result is INT_MAX - 1.
  EXPECT_EQ(waitingSeconds("2016-01-01 10:00:00", "123456-01-01 10:00:00"), INT_MAX - 1);
}

// Ratings round half up (0.49 lights none, 0.5 one, 4.49 four); 5 lights five, negatives and null
// light none, and a numeric string counts as its number, so "3.6" lights four.
TEST(TaxiDriverCard, StarsLitByTheRating) {
  struct Case {
    Value rating;
    int lit;
  };
  const Case cases[] = {{0.49, 0}, {0.5, 1}, {2.5, 3},     {4.49, 4}, {4.5, 5},
                        {5, 5},    {-1, 0},  {nullptr, 0}, {"3.6", 4}};
  for (const auto& c : cases) EXPECT_EQ(taxi::litStars(foundation::numberOf(c.rating)), c.lit) << c.rating;
}

// Trailing whitespace is trimmed and leading whitespace kept; with no estimate bill the distance
// is 0.00, and otherwise it is rounded to two places.
TEST(TaxiDriverCard, PortraitAndEstimate) {
  EXPECT_EQ(taxi::portraitURL(nullptr), std::nullopt);
  EXPECT_EQ(taxi::portraitURL("http://x/p.png  \t"), "http://x/p.png");
  EXPECT_EQ(taxi::portraitURL(" http://x/p.png"), " http://x/p.png");

  tlvo::Order order;
  EXPECT_EQ(taxi::estimateDistanceText(order), "0.00");
  order.estimate_bill = tlvo::Bill::initWithAttribute({{"distance", 13.456}});
  EXPECT_EQ(taxi::estimateDistanceText(order), "13.46");
}

// 2345 divided by 1000 gives 2.35, and 290 divided by 60 and rounded gives 5.
TEST(TaxiComingDriver, DistanceAndTimeOfTheFirstRoute) {
  EXPECT_EQ(taxi::driverDistanceTexts(2345, 290), (taxi::DriverDistance{"2.35", "5"}));
  EXPECT_EQ(taxi::driverDistanceTexts(0, 0), (taxi::DriverDistance{"0.00", "0"}));
}

// id is preferred over order_id, and coordinates go out as six-decimal strings. Distance and time
// show one decimal, the fare two; numeric strings are read as numbers, and missing fields count as
// zero.
TEST(TaxiRide, DetailParametersAndFigures) {
  auto order = tlvo::Order::initWithAttribute({{"id", 77}, {"order_id", 78}});
  EXPECT_EQ(taxi::rideDetailParams(*order, {22.54, 113.95}),
            (Value{{"order_id", 77}, {"longitude", "113.950000"}, {"latitude", "22.540000"}}));
  order->id = nullptr;
  EXPECT_EQ(taxi::rideDetailParams(*order, {0, 0})["order_id"], 78);

  struct Case {
    Value reply;
    taxi::RideFigures figures;
  };
  const Case cases[] = {
      {{{"data", {{"distance", 3.26}, {"running_time", 12.04}, {"distance_cost", 21.5}}}},
       {"3.3", "12.0", "21.50"}},
      {{{"data", {{"distance", "4.5"}, {"running_time", 7}}}}, {"4.5", "7.0", "0.00"}},  // no fare: 0.00
      {{{"data", nullptr}}, {"0.0", "0.0", "0.00"}},
  };
  for (const auto& c : cases) EXPECT_EQ(taxi::rideFigures(c.reply), c.figures) << c.reply;
  EXPECT_EQ(taxi::positionDistanceText(1.005), "1.00");
  EXPECT_EQ(taxi::positionDistanceText(nullptr), "0.00");
}

// A non-zero order_id is preferred; a missing or zero one falls back to id, and with neither, no
// parameters are built.
TEST(TaxiCancel, SendsTheOrderIdAloneOrItsIdBeforeAnyReplyOrNothing) {
  struct Case {
    Value order;
    std::optional<Value> orderId;
  };
  const Case cases[] = {
      {{{"id", 12}, {"order_id", 34}}, 34},
      {{{"id", 12}}, 12},  // opened without "order_id", before any reply
      {{{"id", 12}, {"order_id", 0}}, 12},
      {{{"order_id", 34}}, 34},
      {Value::object(), std::nullopt},  // neither: nothing is sent
  };
  for (const auto& c : cases) {
    auto params = taxi::cancelParams(*tlvo::Order::initWithAttribute(c.order), 58, "tok", "等太久");
    if (!c.orderId) {
      EXPECT_EQ(params, std::nullopt) << c.order;
      continue;
    }
    ASSERT_TRUE(params) << c.order;
    EXPECT_EQ(*params,
              (Value{{"owner_id", 58}, {"token", "tok"}, {"order_id", *c.orderId}, {"remark", "等太久"}}));
  }
}

// AsStored sends the held string unchanged and Integer converts it to a number; a null owner id
// and token are left out of the parameters.
TEST(TaxiRequests, DetailAndTrackSendTheOrderIdAsHeld) {
  auto order = tlvo::Order::initWithAttribute({{"id", 12}});
  order->order_id = "34";  // as a screen may hold it
  EXPECT_EQ(detailParams(*order, 58, "tok", IdForm::AsStored)["order_id"], "34");
  EXPECT_EQ(detailParams(*order, 58, "tok", IdForm::Integer)["order_id"], 34);
  EXPECT_EQ(detailParams(*order, nullptr, nullptr, IdForm::AsStored), (Value{{"order_id", "34"}}));
}

}  // namespace
