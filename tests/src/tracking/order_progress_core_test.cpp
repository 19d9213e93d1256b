/*
 * Checks the pure logic behind the order progress screen. handleStatus takes a State, a set of
 * tables, a status event and a Context, updates the State, and returns a list of Effects such as
 * view moves, hides, timers, fetches and alerts for the screen to apply. Effect lists are compared
 * whole, so their order is part of the contract. Other tests cover the gate in front of each
 * status, event parsing and reposting, request parameters, alert and cancel replies, map regions
 * and tracks, and the loading counter text. loaded() builds each starting State with the poll
 * already running.
 */
#include "tracking/order_progress_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/order.h"
#include "model/walk_location.h"

namespace {

using namespace tlvo::order_progress;
using foundation::Value;

// A fixed layout for every test here, so the expected view positions are exact numbers.
constexpr Layout kLayout{.H = 568, .c = 44, .t = 50, .l = 40, .card = 240};

// The screen's state after loading an order in the given status: the poll runs.
State loaded(int stateNow, double card = kLayout.card) {
  // Only stateNow, the running poll and the layout are set. The card height can be overridden for
  // the shrink test.
  State state;
  state.stateNow = stateNow;
  state.pollRunning = true;
  state.layout = kLayout;
  state.layout.card = card;
  return state;
}

// pm is the payment mode. The last three fields are left false and empty.
Context context(int pm, Value id = 12, Value orderId = nullptr) {
  return {std::move(id), std::move(orderId), pm, false, std::nullopt, std::nullopt};
}

StatusEvent status(int s, std::optional<std::string> remark = std::nullopt,
                   std::optional<long long> orderId = std::nullopt) {
  return {s, std::move(remark), orderId};
}

template <class E>
int count(const Effects& effects) {
  int n = 0;
  for (const auto& e : effects) n += std::holds_alternative<E>(e);
  return n;
}

TEST(OrderProgressGate, FollowsTheStateNowAndTheSettlementFloor) {
  struct Case {
    int stateNow, s, floor;
    Gate expected;
  };
  // A positive state below stateNow is ignored, while an equal or higher one passes in full. -2
  // passes from any positive state but is ignored once stateNow is -2 already. Negative states
  // pass from 0 or -1, and state 0 runs only the tail. A floor of 6 ignores positive states below
  // it and leaves 0 and negative states as they were.
  const Case cases[] = {
      {4, 3, 0, Gate::Ignored},  // a late lower state
      {4, 4, 0, Gate::Full},     // the current state passes on every poll
      {4, 5, 0, Gate::Full},
      {4, -2, 0, Gate::Full},  // a driver cancel passes from any positive state
      {4, 0, 0, Gate::TailOnly},
      {-2, -2, 0, Gate::Ignored},
      {0, -1, 0, Gate::Full},
      {2, -3, 0, Gate::Full},
      {-1, -2, 0, Gate::Full},
      {2, 4, 6, Gate::Ignored},  // settlement showed: lower positive states are ignored
      {2, 5, 6, Gate::Ignored},
      {2, 6, 6, Gate::Full},
      {2, 7, 6, Gate::Full},
      {2, -2, 6, Gate::Full},  // the floor leaves negative states alone
      {2, 0, 6, Gate::TailOnly},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gate(c.stateNow, c.s, c.floor), c.expected) << c.stateNow << "," << c.s << " floor " << c.floor;
}

TEST(OrderProgressStatus, OneHandlingOfEachPaymentModeAndState) {
  const std::string cancel = "btnCancel", times = "timeAndMilesView", loading = "loadTimeView";
  const Effects loadingLayout = {MoveView{cancel, 0, 524}, MoveView{times, 0, 474},
                                 MoveView{loading, 0, 434}};
  auto with = [](Effects head, const Effects& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The settlement tail for states 6 and above: stop the poll, fetch the order again, remove the
  // confirmation, hide cancel, shrink the driver info to 200 and show the pay view.
  const Effects settle = {StopTimer{Timer::Poll},
                          FetchOrderDetail{},
                          RemoveConfirm{},
                          SetHidden{cancel, true},
                          ResizeView{"driverInfoView", 200},
                          SetHidden{"payView", false}};
  struct Case {
    int stateNow, pm, s;
    Effects expected;
  };
  // From state 2 to 6, the step lit is s - 1. Mode 1 moves views for loading at 3 and 4 and starts
  // the loading timer at 4. Mode 2 slides the confirmation in at 5. States 7 and 10 light no step
  // but still run the tail. Mode 3 lights only the step. stateNow 0 with s 0, 1 or -1 gives
  // nothing, and -2 alerts with the remark after the reason prefix.
  const std::vector<Case> cases = {
      {2, 1, 2, {LightSteps{1}}},
      {2, 2, 2, {LightSteps{1}}},
      {2, 1, 3, with({LightSteps{2}}, loadingLayout)},
      {2, 2, 3, {LightSteps{2}}},
      {2, 1, 4, with(with({LightSteps{3}}, loadingLayout), {StartTimer{Timer::Loading}})},
      {2, 2, 4, {LightSteps{3}}},
      {2,
       1,
       5,
       {LightSteps{4}, SetHidden{cancel, true}, ResizeView{"driverInfoView", 200},
        MoveView{times, std::nullopt, 528}, SetHidden{loading, true}}},
      {2,
       2,
       5,
       {LightSteps{4}, SetHidden{cancel, true}, SlideConfirmIn{}, ResizeView{"driverInfoView", 200},
        SetHidden{loading, true}, MoveView{times, std::nullopt, 518}}},
      {2, 1, 6, with({LightSteps{5}}, settle)},
      {2, 2, 6, with({LightSteps{5}}, settle)},
      {2, 1, 7, settle},  // no step lit past 6, the tail still runs
      {2, 2, 10, settle},
      {2, 3, 5, {LightSteps{4}}},  // an unknown payment mode has no tail
      {0, 1, 0, {}},
      {0, 2, 1, {}},
      {0, 1, -1, {}},
      {4, 1, -2, {ShowAlert{kDriverCancelledTag, "司机已经取消订单", "理由：车坏了"}}},
  };
  for (const auto& c : cases) {
    State state = loaded(c.stateNow);
    EXPECT_EQ(handleStatus(state, cargoTables(), status(c.s, "车坏了"), context(c.pm)), c.expected)
        << "pm " << c.pm << " s " << c.s;
  }
}

// Once state 6 is handled, the floor becomes the settlement state. So 4 and 5 give nothing, 6 and
// 7 each hide and show one view again, and -2 still alerts.
TEST(OrderProgressStatus, LateLowerStatesAreIgnoredOnceSettlementShowed) {
  State state = loaded(2);
  EXPECT_FALSE(handleStatus(state, cargoTables(), status(6), context(1)).empty());
  EXPECT_EQ(state.floor, kSettlementState);
  EXPECT_TRUE(handleStatus(state, cargoTables(), status(4), context(1)).empty());
  EXPECT_TRUE(handleStatus(state, cargoTables(), status(5), context(1)).empty());
  EXPECT_EQ(count<SetHidden>(handleStatus(state, cargoTables(), status(6), context(1))), 2);
  EXPECT_EQ(count<SetHidden>(handleStatus(state, cargoTables(), status(7), context(1))), 2);
  EXPECT_EQ(count<ShowAlert>(handleStatus(state, cargoTables(), status(-2), context(1))), 1);
}

TEST(OrderProgressStatus, LoadingTimerStartsOnceAndStopsAtFive) {
  State state = loaded(2);
  std::vector<int> starts, stops;
  // The loading timer starts only on the first 4 and stops only on the first 5. After that,
  // loadingRunning is false, so a repeated 5 stops nothing.
  for (int s : {4, 4, 4, 5, 5}) {
    auto effects = handleStatus(state, cargoTables(), status(s), context(1));
    starts.push_back(count<StartTimer>(effects));
    stops.push_back(count<StopTimer>(effects));
  }
  EXPECT_EQ(starts, (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(stops, (std::vector<int>{0, 0, 0, 1, 0}));
  EXPECT_FALSE(state.loadingRunning);
}

TEST(OrderProgressStatus, PollStopsAtTheFirstSettlementAndThePayViewShowsOnEachOne) {
  State state = loaded(6);
  // The poll stops on the first 6 only, since pollRunning is then false. Both handlings still
  // light one step and show the pay view.
  Effects first = handleStatus(state, cargoTables(), status(6), context(2));
  Effects second = handleStatus(state, cargoTables(), status(6), context(2));
  EXPECT_EQ(count<StopTimer>(first), 1);
  EXPECT_EQ(count<StopTimer>(second), 0);
  EXPECT_FALSE(state.pollRunning);
  for (const auto& effects : {first, second}) {
    EXPECT_EQ(count<LightSteps>(effects), 1);
    EXPECT_NE(std::find(effects.begin(), effects.end(), Effect{SetHidden{"payView", false}}), effects.end());
  }
}

TEST(OrderProgressStatus, SettlementByAPushFetchesTheOrderOnceMoreAndItsOwnRepostDoesNot) {
  // The order the pay screen gets must be the settled one, with its bill, not the last polled one.
  State state = loaded(5);
  StatusEvent push = status(6);
  StatusEvent repost = status(6);
  repost.ownRepost = true;
  // A pushed 6 from state 5 fetches once. The screen's own repost of that 6 then does not fetch
  // again.
  EXPECT_EQ(count<FetchOrderDetail>(handleStatus(state, cargoTables(), push, context(1))), 1);
  EXPECT_EQ(count<FetchOrderDetail>(handleStatus(state, cargoTables(), repost, context(1))), 0);
  // A fresh state reached through the repost flag alone stops the poll but fetches nothing. A
  // later 5 fetches nothing either.
  State polled = loaded(5);
  Effects byPoll = handleStatus(polled, cargoTables(), repost, context(1));
  EXPECT_EQ(count<StopTimer>(byPoll), 1);
  EXPECT_EQ(count<FetchOrderDetail>(byPoll), 0);
  EXPECT_EQ(count<FetchOrderDetail>(handleStatus(state, cargoTables(), status(5), context(1))), 0);
}

TEST(OrderProgressStatus, ConfirmationSlidesInOnEveryPollUntilConfirmed) {
  State state = loaded(5);
  // loaded() leaves confirmViewThere as it defaults, so each state 5 slides the confirmation in
  // again. Clearing the flag stops the slide.
  for (int poll = 0; poll < 3; ++poll)
    EXPECT_EQ(count<SlideConfirmIn>(handleStatus(state, cargoTables(), status(5), context(2))), 1) << poll;
  state.confirmViewThere = false;
  EXPECT_EQ(count<SlideConfirmIn>(handleStatus(state, cargoTables(), status(5), context(2))), 0);
}

TEST(OrderProgressStatus, TheConfirmationGoesOnceTheOrderIsPastConfirming) {
  // State 6 removes the confirmation and clears the flag. So 7 has nothing to remove and a late 5
  // does not bring the confirmation back.
  State state = loaded(5);
  EXPECT_EQ(count<SlideConfirmIn>(handleStatus(state, cargoTables(), status(5), context(2))), 1);
  EXPECT_EQ(count<RemoveConfirm>(handleStatus(state, cargoTables(), status(6), context(2))), 1);
  EXPECT_FALSE(state.confirmViewThere);
  EXPECT_EQ(count<RemoveConfirm>(handleStatus(state, cargoTables(), status(7), context(2))), 0);
  EXPECT_EQ(count<SlideConfirmIn>(handleStatus(state, cargoTables(), status(5), context(2))), 0);
}

TEST(OrderProgressStatus, TheCardShrinksOnlyWhileTallerThan200) {
  struct Case {
    double card;
    std::vector<double> heights;  // after each of four handlings of state 5
  };
  // Each state 5 takes 40 off the card only while it is taller than 200. So 260 gives 220 then 180
  // and stays there, 240 stops at 200, 200 never moves, and 201 drops once to 161.
  const Case cases[] = {{240, {200, 200, 200, 200}},
                        {260, {220, 180, 180, 180}},
                        {200, {200, 200, 200, 200}},
                        {201, {161, 161, 161, 161}}};
  for (const auto& c : cases) {
    State state = loaded(5, c.card);
    std::vector<double> heights;
    for (int i = 0; i < 4; ++i) {
      handleStatus(state, cargoTables(), status(5), context(1));
      heights.push_back(state.layout.card);
    }
    EXPECT_EQ(heights, c.heights) << c.card;
  }
}

TEST(OrderProgressEvents, OnlyTheScreensOrderIsActedOn) {
  struct Case {
    Value id, orderId;
    std::optional<long long> event;
    bool concerns;
  };
  // An event naming no order concerns the screen. A named one must match id or order_id, compared
  // as numbers, so "12" matches 12. With neither id known, a named event never matches.
  const Case cases[] = {
      {12, nullptr, std::nullopt, true},  // an event naming no order
      {12, nullptr, 12, true},
      {12, 34, 34, true},  // the second identifier counts too
      {nullptr, 34, 34, true},
      {"12", nullptr, 12, true},  // ids as text
      {12, 34, 99, false},
      {nullptr, nullptr, 12, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(concernsOrder(c.event, context(1, c.id, c.orderId)), c.concerns)
        << c.id << "/" << c.orderId << " event " << c.event.value_or(-1);
}

TEST(OrderProgressEvents, AnotherOrdersStatusAndCancelChangeNothing) {
  State state = loaded(2);
  // Status and cancel events for order 99 give no effects and leave the floor, the flag, the poll
  // and the layout as they were.
  const State before = state;
  EXPECT_TRUE(handleStatus(state, cargoTables(), status(6, std::nullopt, 99), context(1)).empty());
  EXPECT_TRUE(handleStatus(state, cargoTables(), status(-2, "x", 99), context(1)).empty());
  EXPECT_TRUE(handleDriverCancel(state, status(0, "x", 99), context(1)).empty());
  EXPECT_EQ(state.floor, before.floor);
  EXPECT_EQ(state.flag, before.flag);
  EXPECT_EQ(state.pollRunning, before.pollRunning);
  EXPECT_EQ(state.layout, before.layout);
}

TEST(OrderProgressEvents, ADriverCancelByPushAndByPollShowsOneAlert) {
  const ShowAlert byPush{kDriverCancelPushTag, "司机取消订单", "理由：有事"};
  const ShowAlert byPoll{kDriverCancelledTag, "司机已经取消订单", "理由：有事"};
  {
    State state = loaded(3);
    EXPECT_EQ(handleDriverCancel(state, status(0, "有事", 12), context(1)), Effects{byPush});
    EXPECT_TRUE(handleStatus(state, cargoTables(), status(-2, "有事", 12), context(1)).empty());
  }
  {
    // A poll -2 alerts first, then a push cancel and a second -2 both stay silent. Either way, one
    // alert is shown.
    State state = loaded(3);
    EXPECT_EQ(handleStatus(state, cargoTables(), status(-2, "有事", 12), context(1)), Effects{byPoll});
    EXPECT_TRUE(handleDriverCancel(state, status(0, "有事", 12), context(1)).empty());
    EXPECT_TRUE(handleStatus(state, cargoTables(), status(-2, "有事", 12), context(1)).empty());
  }
}

TEST(OrderProgressEvents, UserInfoIsReadAsTheRouterAndTheRepostWriteIt) {
  struct Case {
    Value userInfo;
    int s;
    std::optional<std::string> remark;
    std::optional<long long> orderId;
  };
  // Empty or null user info gives state 0 with no remark or id. orderState as text "5" parses to
  // 5, and a null remark reads as none. The reason prefix alone is what reasonText gives for no
  // remark.
  const Case cases[] = {
      {Value::object(), 0, std::nullopt, std::nullopt},
      {nullptr, 0, std::nullopt, std::nullopt},
      {{{"orderState", 4}, {"orderId", 12}}, 4, std::nullopt, 12},
      {{{"orderState", "5"}, {"remark", "堵车"}}, 5, "堵车", std::nullopt},
      {{{"orderState", -2}, {"remark", nullptr}}, -2, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    StatusEvent event = StatusEvent::from(c.userInfo);
    EXPECT_EQ(event.s, c.s) << c.userInfo;
    EXPECT_EQ(event.remark, c.remark) << c.userInfo;
    EXPECT_EQ(event.orderId, c.orderId) << c.userInfo;
  }
  EXPECT_EQ(reasonText(std::nullopt), "理由：");
}

TEST(OrderProgressEvents, TheRepostCarriesStateRemarkAndId) {
  struct Case {
    Value order;
    Value userInfo;
  };
  // An empty remark is left out. order_id is used when there is no id, a text status becomes a
  // number, and an order with neither id gets no orderId key.
  const Case cases[] = {
      {{{"id", 12}, {"status", 4}, {"remark", "轻拿轻放"}},
       {{"orderState", 4}, {"remark", "轻拿轻放"}, {"orderId", 12}}},
      {{{"id", 12}, {"status", 5}, {"remark", ""}}, {{"orderState", 5}, {"orderId", 12}}},
      {{{"order_id", 34}, {"status", "6"}}, {{"orderState", 6}, {"orderId", 34}}},
      {{{"status", 3}}, {{"orderState", 3}}},
  };
  for (const auto& c : cases) EXPECT_EQ(statusUserInfo(*tlvo::Order::initWithAttribute(c.order)), c.userInfo);
}

TEST(OrderProgressEvents, APositionNeedsBothCoordinates) {
  // walkerLoc needs at least two entries, latitude then longitude. A third entry, when present,
  // gives the distance.
  EXPECT_EQ(positionPoint({{"walkerLoc", Value::array()}}), nullptr);
  EXPECT_EQ(positionPoint({{"walkerLoc", {22.5}}}), nullptr);
  EXPECT_EQ(positionPoint(Value::object()), nullptr);
  auto point = positionPoint({{"walkerLoc", {22.5, 114.25, 1500.0}}});
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->latitude, 22.5);
  EXPECT_EQ(point->longitude, 114.25);
  EXPECT_EQ(point->distance, 1500.0);
}

TEST(OrderProgressLayout, PaymentModeLayout) {
  State state = loaded(2);
  // Mode 1 shows the loading views, sets the "shouhuo" image and moves three views. Mode 2 hides
  // them, sets "fahuo" and moves one view's y only. Modes 0 and 3 give no effects.
  EXPECT_EQ(payModeLayout(state, cargoPayModeLayout(), 1),
            (Effects{SetHidden{"loadTimeView", false}, SetHidden{"lblLoadTime", false},
                     SetImage{"btnOrderState", "shouhuo"}, MoveView{"btnCancel", 0, 518},
                     MoveView{"timeAndMilesView", 0, 478}, MoveView{"loadTimeView", 0, 434}}));
  EXPECT_EQ(payModeLayout(state, cargoPayModeLayout(), 2),
            (Effects{SetHidden{"loadTimeView", true}, SetHidden{"lblLoadTime", true},
                     SetImage{"btnOrderState", "fahuo"}, MoveView{"timeAndMilesView", std::nullopt, 474}}));
  EXPECT_TRUE(payModeLayout(state, cargoPayModeLayout(), 0).empty());
  EXPECT_TRUE(payModeLayout(state, cargoPayModeLayout(), 3).empty());
}

TEST(OrderProgressRequests, ParametersOfDetailTrackCancelAndConfirmation) {
  struct Case {
    Value order;
    long long detailOrderId;
    long long cancelId;
    std::string confirmationId;
  };
  // The detail request uses order_id when it is non-zero and id otherwise. The cancel id prefers a
  // non-zero id. The confirmation id is id as text even when it is 0, and "(null)" when it is
  // missing, while the numeric ids fall to 0.
  const Case cases[] = {
      {{{"id", 12}}, 12, 12, "12"},
      {{{"id", 12}, {"order_id", 34}}, 34, 12, "12"},
      {{{"id", 12}, {"order_id", 0}}, 12, 12, "12"},
      {{{"order_id", 34}}, 34, 34, "34"},
      {{{"id", 0}, {"order_id", 34}}, 34, 34, "0"},
      {{{"id", "12"}}, 12, 12, "12"},
      {Value::object(), 0, 0, "(null)"},
  };
  for (const auto& c : cases) {
    auto order = tlvo::Order::initWithAttribute(c.order);
    EXPECT_EQ(detailParams(*order, 57, "tok"),
              (Value{{"owner_id", 57}, {"token", "tok"}, {"order_id", c.detailOrderId}}))
        << c.order;
    EXPECT_EQ(cancelOrderId(*order), c.cancelId) << c.order;
    EXPECT_EQ(confirmationOrderId(*order), c.confirmationId) << c.order;
  }
  // A guest's identity is left out.
  EXPECT_EQ(detailParams(*tlvo::Order::initWithAttribute({{"id", 12}}), nullptr, nullptr),
            (Value{{"order_id", 12}}));
}

TEST(OrderProgressReplies, AlertButtonsInTheirOrder) {
  struct Case {
    int tag, index;
    AlertAnswer answer;
  };
  // 1002 sends the cancel only on index 1. 4003 goes to login only on index 0. 2002 and 1007 go
  // home on any index. 10011 sends the confirmation on index 1. An unknown tag does nothing.
  const Case cases[] = {
      {1002, 1, AlertAnswer::SendCancel},  {1002, 0, AlertAnswer::Nothing},
      {4003, 0, AlertAnswer::JumpToLogin}, {4003, 1, AlertAnswer::Nothing},
      {2002, 0, AlertAnswer::JumpHome},    {2002, 3, AlertAnswer::JumpHome},
      {1007, 0, AlertAnswer::JumpHome},    {10011, 1, AlertAnswer::SendConfirmation},
      {10011, 0, AlertAnswer::Nothing},    {0, 0, AlertAnswer::Nothing},
  };
  for (const auto& c : cases) EXPECT_EQ(alertAnswer(c.tag, c.index), c.answer) << c.tag << "/" << c.index;
}

TEST(OrderProgressReplies, CancelOutcomes) {
  // Success goes home. Codes 4003 and 4004 mean the login expired. Any other code, text or a
  // missing code brings the failure alert.
  EXPECT_EQ(cancelOutcome(true, std::nullopt), CancelOutcome::Home);
  EXPECT_EQ(cancelOutcome(false, "4003"), CancelOutcome::LoginExpired);
  EXPECT_EQ(cancelOutcome(false, "4004"), CancelOutcome::LoginExpired);
  EXPECT_EQ(cancelOutcome(false, "4011"), CancelOutcome::FailedAlert);
  EXPECT_EQ(cancelOutcome(false, "暂无数据"), CancelOutcome::FailedAlert);
  EXPECT_EQ(cancelOutcome(false, std::nullopt), CancelOutcome::FailedAlert);
}

TEST(OrderProgressReplies, AReplyWithoutAnOrderNodeHasNoOrder) {
  auto order = tlvo::Order::initWithAttribute({{"id", 12}});
  // Only a node holding a single order yields it. No nodes, an empty node or a node holding a list
  // all give null.
  EXPECT_EQ(replyOrder({}), nullptr);
  EXPECT_EQ(replyOrder({tlvo::MappedNode()}), nullptr);
  EXPECT_EQ(replyOrder({tlvo::MappedNode(std::vector<std::shared_ptr<tlvo::BaseDomain>>{order})}), nullptr);
  EXPECT_EQ(replyOrder({tlvo::MappedNode(order)}), order);
}

TEST(OrderProgressRequests, CallsOnlyPhoneNumbers) {
  struct Case {
    Value phone;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {"13912345678", "tel://13912345678"},
      {"+86-139-1234", "tel://+86-139-1234"},
      {13912345678LL, "tel://13912345678"},
      {"", std::nullopt},
      {nullptr, std::nullopt},
      {"139 1234", std::nullopt},
      {"139;rm", std::nullopt},
      {"http://x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(callURL(c.phone), c.url) << c.phone;
}

TEST(OrderProgressMap, RegionsAndZoom) {
  // A point gives a region with a 0.005 span only when both coordinates are above 1. So 1, 0 and
  // negative values give none.
  EXPECT_EQ(regionAround({22.5, 114.0}), (map::CoordinateRegion{{22.5, 114.0}, {0.005, 0.005}}));
  for (location::Coordinate2D point : {location::Coordinate2D{1, 114}, {22.5, 1}, {0, 0}, {-22.5, 114}})
    EXPECT_EQ(regionAround(point), std::nullopt) << point.latitude << "," << point.longitude;
  const map::CoordinateRegion region{{22.6, 114.1}, {0.005, 0.005}};
  // Zooming recentres on the point and adds the step to the span: 0.005 + kZoomStep = 0.00501, so
  // the step is 0.00001, and a negative step gives 0.00499.
  const auto wider = zoomed(region, {22.5, 114.0}, kZoomStep);
  EXPECT_EQ(wider.center, (location::Coordinate2D{22.5, 114.0}));
  EXPECT_DOUBLE_EQ(wider.span.latitudeDelta, 0.00501);
  EXPECT_DOUBLE_EQ(zoomed(region, {22.5, 114.0}, -kZoomStep).span.longitudeDelta, 0.00499);
}

// Builds track points with distance 0, since only the coordinates matter to the map helpers.
std::vector<std::shared_ptr<tlvo::WalkLocation>> track(std::vector<std::pair<double, double>> points) {
  std::vector<std::shared_ptr<tlvo::WalkLocation>> out;
  for (auto [lat, lng] : points)
    out.push_back(
        tlvo::WalkLocation::initWithAttribute({{"latitude", lat}, {"longitude", lng}, {"distance", 0}}));
  return out;
}

TEST(OrderProgressMap, ATrackIsDrawnOnlyWhenItsLastPointLiesAboveOne) {
  struct Case {
    std::vector<std::pair<double, double>> points;
    bool draws;
  };
  // Only the last point counts, so an earlier (0, 0) is fine. Both its coordinates must be above 1
  // as floats, and 1.00000001 rounds to 1.0f, which fails.
  const Case cases[] = {
      {{}, false},
      {{{22.5, 114.0}}, true},
      {{{22.5, 114.0}, {1.0, 114.0}}, false},
      {{{22.5, 114.0}, {22.5, 1.0}}, false},
      {{{22.5, 114.0}, {1.00000001, 114.0}}, false},  // read as a float it is 1
      {{{0, 0}, {22.5, 114.0}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(drawsTrack(track(c.points)), c.draws) << c.points.size();
}

TEST(OrderProgressMap, DrawPlanHasNoDriverOrLineWithoutPoints) {
  const location::Coordinate2D pickUp{22.54, 113.95};
  // With no points there is only the pick-up mark.
  DrawPlan empty = drawPlan({}, pickUp);
  EXPECT_EQ(empty.pickUp, pickUp);
  EXPECT_EQ(empty.driver, std::nullopt);
  EXPECT_TRUE(empty.line.empty());
  // The driver sits at the last point, stored as float. The line keeps every point in order.
  DrawPlan plan = drawPlan(track({{22.50, 114.00}, {22.51, 114.01}, {22.52, 114.02}}), pickUp);
  ASSERT_TRUE(plan.driver);
  EXPECT_EQ(plan.driver->latitude, static_cast<float>(22.52));
  EXPECT_EQ(plan.driver->longitude, static_cast<float>(114.02));
  ASSERT_EQ(plan.line.size(), 3u);
  EXPECT_EQ(plan.line[1], (location::Coordinate2D{22.51, 114.01}));
}

TEST(OrderProgressLoading, CounterTexts) {
  struct Case {
    int ticks;
    std::string text;
  };
  // Each tick is one second, printed as zero-padded minutes and seconds around " : ". Minutes do
  // not wrap, so 3600 ticks give "60 : 00".
  const Case cases[] = {{0, "装货时间：00 : 00"},    {1, "装货时间：00 : 01"},   {59, "装货时间：00 : 59"},
                        {60, "装货时间：01 : 00"},   {61, "装货时间：01 : 01"},  {600, "装货时间：10 : 00"},
                        {3599, "装货时间：59 : 59"}, {3600, "装货时间：60 : 00"}};
  for (const auto& c : cases) {
    LoadingCounter counter;
    for (int i = 0; i < c.ticks; ++i) counter.tick();
    EXPECT_EQ(counter.text(), c.text) << c.ticks;
  }
}

}  // namespace
