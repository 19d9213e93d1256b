/*
 * Drives the broadcast Session, the logic behind the screen that waits for a driver, for both the
 * cargo and the taxi kinds. Each input to the session returns an Effects value naming what the
 * screen must do next: send a poll or a cancel, show an alert or toast, stop or start timers, or
 * navigate. The session also keeps state across calls, so the tests feed inputs in sequence and
 * check both the Effects and ended(). Once the session has ended, later answers and ticks do
 * nothing. Cases are table-driven, each under a SCOPED_TRACE, and most tests call load before
 * anything else.
 */
#include "booking/broadcast_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/order.h"
#include "server/app_texts.h"

namespace {

using foundation::Value;
using tlvo::broadcast::Alert;
using tlvo::broadcast::Effects;
using tlvo::broadcast::Kind;
using tlvo::broadcast::Session;

// Only labels the traces.
const char* kindName(Kind kind) {
  return kind == Kind::Cargo ? "cargo" : "taxi";
}

// Builds an order with only id and order_id set; a nullptr Value stands for a missing field.
tlvo::Order orderWith(const Value& id, const Value& orderId) {
  tlvo::Order order;
  order.id = id;
  order.order_id = orderId;
  return order;
}

// Which number names the order: the poll and the event comparison use the screen's own rule, the
// cancel takes "id" first on both screens.
TEST(BroadcastOrderId, EachScreenNamesTheOrderByItsRule) {
  struct Case {
    Kind kind;
    Value id;
    Value orderId;
    long long poll;
    int cancel;
  };
  // By these rows, cargo polls with order_id unless it is 0, in which case it uses id, and it uses
  // order_id when id is null. Taxi polls with id, falling back to order_id when id is null. Both
  // kinds cancel with id, falling back to order_id when id is null.
  const std::vector<Case> cases = {
      {Kind::Cargo, 9, 5, 5, 9}, {Kind::Cargo, 9, 0, 9, 9}, {Kind::Cargo, nullptr, 5, 5, 5},
      {Kind::Taxi, 9, 5, 9, 9},  {Kind::Taxi, 9, 0, 9, 9},  {Kind::Taxi, nullptr, 5, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kindName(c.kind)) + " id " + c.id.dump() + " order_id " + c.orderId.dump());
    auto order = orderWith(c.id, c.orderId);
    Value poll = tlvo::broadcast::pollOrderId(order, c.kind);
    EXPECT_EQ(poll, c.poll);
    EXPECT_EQ(tlvo::broadcast::cancelOrderId(order), c.cancel);

    // The event about the polled order is the screen's; one about the other number is not.
    const long long other = c.poll == 9 ? 5 : 9;
    Session session(c.kind);
    // This is the minimal start: no creation time, time 0 and random 0.
    session.load(std::nullopt, 0, 0);
    // orderEvent's second argument is the order id the screen owns; only an event naming that id
    // sets the current order.
    EXPECT_TRUE(session.orderEvent({{"orderState", 0}, {"orderId", c.poll}}, poll).setCurrentOrder);
    EXPECT_FALSE(session.orderEvent({{"orderState", 0}, {"orderId", other}}, poll).setCurrentOrder);
  }
}

TEST(BroadcastOrderId, CargoPollSendsA32BitNumberTaxiTheStoredOne) {
  auto order = orderWith(4294967297.0, nullptr);  // 2^32 + 1
  // 2^32 + 1 truncated to 32 bits is 1, so cargo polls with 1 while taxi sends the stored number
  // unchanged.
  EXPECT_EQ(tlvo::broadcast::pollOrderId(order, Kind::Cargo), 1);
  EXPECT_EQ(tlvo::broadcast::pollOrderId(order, Kind::Taxi), 4294967297.0);
}

// The accepted-or-not event on each screen: its state, and whose order it names.
TEST(BroadcastEvent, StateAndOrderDecideWhatTheScreenDoes) {
  // Own sends 41, matching ownId; Other sends 42; NoId leaves orderId out and is expected to act
  // like Own.
  enum class Whose { Own, Other, NoId };
  enum class Outcome { Nothing, Ignored, NotTaken, Accepted };
  struct Case {
    Kind kind;
    int state;
    Whose whose;
    Outcome outcome;
  };
  std::vector<Case> cases;
  for (Kind kind : {Kind::Cargo, Kind::Taxi}) {
    // The accepted state is 2 for cargo and 3 for taxi. Therefore taxi does nothing on state 2 and
    // cargo does nothing on state 3, while both treat -1 as not taken and 0 as nothing.
    const int accepted = kind == Kind::Cargo ? 2 : 3;
    for (int state : {-1, 2, 3, 0}) {
      Outcome mine = state == -1         ? Outcome::NotTaken
                     : state == accepted ? Outcome::Accepted
                                         : Outcome::Nothing;
      cases.push_back({kind, state, Whose::Own, mine});
      cases.push_back({kind, state, Whose::NoId, mine});
      cases.push_back({kind, state, Whose::Other, Outcome::Ignored});
    }
  }
  const Value ownId = 41;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kindName(c.kind)) + " state " + std::to_string(c.state) + " whose " +
                 std::to_string(static_cast<int>(c.whose)));
    Value info = {{"orderState", c.state}};
    if (c.whose == Whose::Own) info["orderId"] = 41;
    if (c.whose == Whose::Other) info["orderId"] = 42;
    Session session(c.kind);
    session.load(std::nullopt, 0, 0);
    Effects e = session.orderEvent(info, ownId);

    // Every outcome except Ignored sets the current order, even Nothing. Not-taken and accepted
    // both end the session, stopping the clock and the poll.
    EXPECT_EQ(e.setCurrentOrder, c.outcome != Outcome::Ignored);
    EXPECT_EQ(e.alert == Alert::NotTaken, c.outcome == Outcome::NotTaken);
    EXPECT_EQ(e.stopDriverCount, c.outcome == Outcome::NotTaken);
    EXPECT_EQ(e.stopObserving, c.outcome == Outcome::NotTaken);
    EXPECT_EQ(e.openProgress, c.outcome == Outcome::Accepted);
    const bool ends = c.outcome == Outcome::NotTaken || c.outcome == Outcome::Accepted;
    EXPECT_EQ(e.stopClock, ends);
    EXPECT_EQ(e.stopPoll, ends);
    EXPECT_EQ(session.ended(), ends);
  }
}

// The poll's answer: a status above 1 moves on, -1 and -2 end the wait as nobody taking it, -3 as
// a cancel; the login-expired codes bring the alert, anything else waits for the next tick.
TEST(BroadcastPoll, TheAnswerDecidesWhatTheScreenDoes) {
  enum class Outcome { Nothing, Progress, NotTaken, Cancelled, LoginExpired };
  struct Case {
    const char* name;
    std::optional<long long> status;
    tlvo::ErrorText failure;
    bool failed;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {"no order in the answer", std::nullopt, std::nullopt, false, Outcome::Nothing},
      {"status 0", 0, std::nullopt, false, Outcome::Nothing},
      {"status 1", 1, std::nullopt, false, Outcome::Nothing},
      {"status 2", 2, std::nullopt, false, Outcome::Progress},
      {"status 3", 3, std::nullopt, false, Outcome::Progress},
      {"status 7", 7, std::nullopt, false, Outcome::Progress},
      {"status -1", -1, std::nullopt, false, Outcome::NotTaken},
      {"status -2", -2, std::nullopt, false, Outcome::NotTaken},
      {"status -3", -3, std::nullopt, false, Outcome::Cancelled},
      {"4003", std::nullopt, "4003", true, Outcome::LoginExpired},
      {"4004", std::nullopt, "4004", true, Outcome::LoginExpired},
      {"9999", std::nullopt, "9999", true, Outcome::Nothing},
      {"no code", std::nullopt, "暂无数据", true, Outcome::Nothing},
  };
  for (Kind kind : {Kind::Cargo, Kind::Taxi}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + " " + c.name);
      Session session(kind);
      session.load(std::nullopt, 0, 0);
      // An online tick must first put a poll out, which the reply or failure below then answers.
      Effects tick = session.pollTick(std::nullopt, 10, true);
      EXPECT_TRUE(tick.sendPoll);
      // Of the failure codes, only 4003 and 4004 bring the login alert, and that alert does not
      // end the session.
      Effects e = c.failed ? session.pollFailure(c.failure) : session.pollReply(c.status);

      EXPECT_EQ(e.openProgressFromPoll, c.outcome == Outcome::Progress);
      // Progress found by the poll is signalled through openProgressFromPoll; openProgress is
      // reserved for the accepted event.
      EXPECT_FALSE(e.openProgress);
      const Alert alert = c.outcome == Outcome::NotTaken       ? Alert::NotTaken
                          : c.outcome == Outcome::Cancelled    ? Alert::Cancelled
                          : c.outcome == Outcome::LoginExpired ? Alert::LoginExpired
                                                               : Alert::None;
      EXPECT_EQ(e.alert, alert);
      const bool ends =
          c.outcome == Outcome::Progress || c.outcome == Outcome::NotTaken || c.outcome == Outcome::Cancelled;
      EXPECT_EQ(session.ended(), ends);
      EXPECT_EQ(e.stopPoll, ends);
      EXPECT_EQ(e.stopClock, ends);
      // Only not-taken stops observing; a cancel found by the poll (-3) leaves observing on.
      EXPECT_EQ(e.stopObserving, c.outcome == Outcome::NotTaken);

      // Once ended, a late answer, another tick and the clock do nothing.
      if (ends) {
        EXPECT_FALSE(session.pollReply(2).openProgressFromPoll);
        EXPECT_EQ(session.pollReply(-3).alert, Alert::None);
        EXPECT_EQ(session.pollFailure("4003").alert, Alert::None);
        EXPECT_FALSE(session.pollTick(std::nullopt, 20, true).sendPoll);
        EXPECT_FALSE(session.clockTick().clockText);
      }
    }
  }
}

TEST(BroadcastPoll, OfflineShowsTheAlertAndSendsNothing) {
  Session session(Kind::Cargo);
  session.load(std::nullopt, 0, 0);
  // The last argument is whether the network is reachable. Offline, the tick shows an alert, sends
  // nothing and does not end the session.
  Effects e = session.pollTick(std::nullopt, 10, false);
  EXPECT_EQ(e.alert, Alert::Offline);
  EXPECT_FALSE(e.sendPoll);
  EXPECT_FALSE(e.sendCancel);
  EXPECT_FALSE(session.ended());
}

TEST(BroadcastPoll, GoingBackEndsTheScreenSoALateAnswerDoesNothing) {
  Session session(Kind::Taxi);
  session.load(std::nullopt, 0, 0);
  session.pollTick(std::nullopt, 10, true);
  // Back ends the session, so the reply to the poll already out cannot open progress.
  Effects back = session.back();
  EXPECT_TRUE(back.goBack);
  EXPECT_STREQ(back.toast, tlvo::AppTexts::kFindInOrderManager);
  EXPECT_FALSE(session.pollReply(3).openProgressFromPoll);
}

// The customer's cancel and what each answer leads to.
TEST(BroadcastCancel, EachAnswerLeavesTheScreenAsItShould) {
  enum class Answer { Success, LoginExpired, Other, Offline };
  struct Case {
    const char* name;
    Answer answer;
    Alert alert;
    const char* toast;
    std::optional<bool> button;  // what the answer does to the cancel button
    bool ends;
  };
  // Only success ends the session. 4003 shows the login alert and toast but leaves the button
  // untouched (nullopt). Other failures show the toast and re-enable the button, and offline
  // re-enables it silently.
  const std::vector<Case> cases = {
      {"success", Answer::Success, Alert::Cancelled, nullptr, std::nullopt, true},
      {"4003", Answer::LoginExpired, Alert::LoginExpired, tlvo::AppTexts::kCancelFailedToast, std::nullopt,
       false},
      {"other", Answer::Other, Alert::None, tlvo::AppTexts::kCancelFailedToast, true, false},
      {"offline", Answer::Offline, Alert::None, nullptr, true, false},
  };
  for (Kind kind : {Kind::Cargo, Kind::Taxi}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + " " + c.name);
      Session session(kind);
      session.load(std::nullopt, 0, 0);
      Effects tapped = session.cancelTapped();
      // A tap disables the button and asks for the cancel to be sent.
      EXPECT_EQ(tapped.cancelButtonEnabled, false);
      EXPECT_TRUE(tapped.sendCancel);

      // The argument is whether the request actually went out. For the offline case this Effects
      // is the final one.
      Effects e = session.cancelSent(c.answer != Answer::Offline);
      if (c.answer == Answer::Success) e = session.cancelSucceeded();
      if (c.answer == Answer::LoginExpired) e = session.cancelFailed("4003");
      if (c.answer == Answer::Other) e = session.cancelFailed("4011");

      EXPECT_EQ(e.alert, c.alert);
      if (c.toast) {
        ASSERT_NE(e.toast, nullptr);
        EXPECT_STREQ(e.toast, c.toast);
      } else {
        EXPECT_EQ(e.toast, nullptr);
      }
      EXPECT_EQ(e.cancelButtonEnabled, c.button);
      EXPECT_EQ(session.ended(), c.ends);
      EXPECT_EQ(e.stopClock, c.ends);
      EXPECT_EQ(e.stopPoll, c.ends);
      // After any answer, no cancel is left in flight.
      EXPECT_FALSE(session.cancelInFlight());
    }
  }
}

TEST(BroadcastCancel, ASecondTapWhileOneIsOutSendsNothing) {
  Session session(Kind::Cargo);
  session.load(std::nullopt, 0, 0);
  session.cancelTapped();
  session.cancelSent(true);
  // The first cancel is still unanswered, so a second tap sends nothing.
  EXPECT_FALSE(session.cancelTapped().sendCancel);
}

TEST(BroadcastCancel, TheCancelledAlertShowsOnceWhenThePollAlsoFindsTheOrderCancelled) {
  Session session(Kind::Cargo);
  session.load(std::nullopt, 0, 0);
  session.cancelTapped();
  session.cancelSent(true);
  EXPECT_EQ(session.pollReply(-3).alert, Alert::Cancelled);
  // The poll's -3 has already shown the cancelled alert, so the cancel's own success shows none.
  EXPECT_EQ(session.cancelSucceeded().alert, Alert::None);
}

TEST(BroadcastCancel, ANotTakenEventAfterTheCancelStillShowsItsAlert) {
  Session session(Kind::Cargo);
  session.load(std::nullopt, 0, 0);
  session.cancelTapped();
  session.cancelSent(true);
  session.cancelSucceeded();
  // After a successful cancel has ended the session, a not-taken event still brings its alert.
  EXPECT_EQ(session.orderEvent({{"orderState", -1}}, 7).alert, Alert::NotTaken);
}

// The 30-minute cancel: sent at the tick that finds 30 minutes, which stops the clock and the poll;
// a cancel that fails or cannot go out starts the poll again, which sends it again at each tick until
// the server answers it, never twice at once.
TEST(BroadcastTimeLimit, TheCancelIsSentAgainUntilAnswered) {
  Session session(Kind::Taxi);
  const double created = 0;
  // Created at 0 and loaded at 30 × 60 seconds, so the first clock tick finds the limit.
  session.load(created, 30 * 60, 0);  // 30 minutes old
  Effects limit = session.clockTick();
  EXPECT_TRUE(limit.sendCancel);
  EXPECT_TRUE(limit.stopClock);
  EXPECT_TRUE(limit.stopPoll);
  EXPECT_FALSE(limit.startPoll);
  EXPECT_FALSE(limit.cancelButtonEnabled);
  // The clock has stopped, so a second tick does not send the cancel again.
  EXPECT_FALSE(session.clockTick().sendCancel);

  // Refused offline by the request layer: the poll runs again; its next tick online sends it again,
  // an offline one only shows its alert.
  EXPECT_TRUE(session.cancelSent(false).startPoll);
  // The arguments are created, now and online. Offline, the tick only shows its alert; online, it
  // sends both the poll and the owed cancel.
  Effects offline = session.pollTick(created, 30 * 60 + 10, false);
  EXPECT_FALSE(offline.sendCancel);
  EXPECT_EQ(offline.alert, Alert::Offline);
  Effects again = session.pollTick(created, 30 * 60 + 20, true);
  EXPECT_TRUE(again.sendPoll);
  EXPECT_TRUE(again.sendCancel);
  // The cancel is now out, which blocks further sends until it is answered.
  session.cancelSent(true);

  // Out and unanswered: not sent twice.
  EXPECT_FALSE(session.pollTick(created, 30 * 60 + 30, true).sendCancel);

  // Failed: sent again at the next tick.
  Effects failed = session.cancelFailed("4011");
  // The failure keeps the poll running and starts it, so the next online tick sends the cancel
  // again.
  EXPECT_STREQ(failed.toast, tlvo::AppTexts::kCancelFailedToast);
  EXPECT_FALSE(failed.stopPoll);
  EXPECT_TRUE(failed.startPoll);
  EXPECT_TRUE(session.pollTick(created, 30 * 60 + 40, true).sendCancel);
  session.cancelSent(true);

  // Answered: the alert, and nothing more is sent.
  Effects done = session.cancelSucceeded();
  // Success shows the cancelled alert and stops the poll, so no later tick sends anything.
  EXPECT_EQ(done.alert, Alert::Cancelled);
  EXPECT_TRUE(done.stopPoll);
  Effects after = session.pollTick(created, 30 * 60 + 50, true);
  EXPECT_FALSE(after.sendCancel);
  EXPECT_FALSE(after.sendPoll);
}

TEST(BroadcastTimeLimit, ThePollStaysStoppedWhileTheCancelIsOut) {
  Session session(Kind::Cargo);
  session.load(0, 30 * 60, 0);
  session.clockTick();
  // The limit's cancel went out, so the poll is not restarted.
  EXPECT_FALSE(session.cancelSent(true).startPoll);
  // The button's cancel, out when the limit comes, is not sent twice, and the poll stops too.
  Session tapped(Kind::Taxi);
  tapped.load(0, 30 * 60, 0);
  tapped.cancelTapped();
  tapped.cancelSent(true);
  // The button's cancel is already out when the limit comes, so it is not sent again, but the poll
  // stops. Its failure then restarts the poll because the cancel is still owed.
  Effects limit = tapped.clockTick();
  EXPECT_FALSE(limit.sendCancel);
  EXPECT_TRUE(limit.stopPoll);
  EXPECT_TRUE(tapped.cancelFailed("4011").startPoll);
  // A cancel that fails before the limit, or after the screen has gone, starts nothing.
  Session early(Kind::Cargo);
  // Loaded at time 0, so no limit cancel is owed and the failure starts nothing.
  early.load(0, 0, 0);
  early.cancelTapped();
  early.cancelSent(true);
  EXPECT_FALSE(early.cancelFailed("4011").startPoll);
  Session gone(Kind::Cargo);
  gone.load(0, 30 * 60, 0);
  gone.clockTick();
  gone.cancelSent(true);
  // Once the screen has disappeared, a failing limit cancel no longer restarts the poll.
  gone.disappeared();
  EXPECT_FALSE(gone.cancelFailed("4011").startPoll);
}

TEST(BroadcastTimeLimit, ADriverWhoTakesTheOrderWhileTheCancelIsOwedIsFollowed) {
  Session session(Kind::Cargo);
  session.load(0, 31 * 60, 0);
  EXPECT_TRUE(session.clockTick().sendCancel);
  session.cancelSent(true);
  session.cancelFailed("4011");
  EXPECT_TRUE(session.pollTick(0, 31 * 60 + 10, true).sendPoll);
  // A status of 2 during the retries still opens progress, so the owed cancel does not block
  // following a driver.
  EXPECT_TRUE(session.pollReply(2).openProgressFromPoll);
}

TEST(BroadcastTimeLimit, AnExpiredLoginStopsTheRetries) {
  Session session(Kind::Cargo);
  session.load(0, 30 * 60, 0);
  session.clockTick();
  session.cancelSent(true);
  // 4004 brings the login alert and stops the poll, ending the retries.
  Effects e = session.cancelFailed("4004");
  EXPECT_EQ(e.alert, Alert::LoginExpired);
  EXPECT_TRUE(e.stopPoll);
  EXPECT_FALSE(session.pollTick(0, 30 * 60 + 10, true).sendCancel);
}

// The notified drivers grow by 0 to 2 each tick and stop at the first count that reaches the maximum.
TEST(BroadcastDrivers, TheCountNeverGoesDownAndStopsAtMostOnePastTheMaximum) {
  struct Case {
    uint32_t maxRandom;
    std::vector<uint32_t> randoms;
    int lastShown;
    size_t stopsAfter;  // ticks
  };
  // The maximum is 10 + maxRandom % 19, and each tick adds random % 3. In the first row, 5 ticks
  // of +2 reach exactly 10. In the last row, 0, 0 and 3 add nothing, 1 gives 1, and five +2 ticks
  // give 11 after 9 ticks.
  const std::vector<Case> cases = {
      {0, std::vector<uint32_t>(5, 2), 10, 5},     // max 10, +2 each: 10 exactly
      {18, std::vector<uint32_t>(14, 5), 28, 14},  // max 28, +2 each (5 % 3)
      {0, {2, 2, 2, 2, 1, 2}, 11, 6},              // 9 then 11: one past
      {19, {0, 0, 3, 1, 2, 2, 2, 2, 2}, 11, 9},    // max 10 (19 % 19 = 0); 0 and 3 add nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxRandom);
    Session session(Kind::Cargo);
    Effects load = session.load(std::nullopt, 0, c.maxRandom);
    // Loading always shows a count of 0.
    EXPECT_EQ(load.driverText, "已通知附近司机0位，请等待回复");
    const int max = session.drivers().max;
    EXPECT_EQ(max, 10 + static_cast<int>(c.maxRandom % 19));
    int before = 0;
    size_t ticks = 0;
    for (uint32_t r : c.randoms) {
      Effects e = session.driverTick(r);
      ++ticks;
      EXPECT_GE(session.drivers().shown, before);
      before = session.drivers().shown;
      // Each tick's text is driverText of the new shown count.
      EXPECT_EQ(e.driverText, tlvo::broadcast::driverText(before));
      if (e.stopDriverCount) break;
    }
    EXPECT_EQ(ticks, c.stopsAfter);
    EXPECT_EQ(session.drivers().shown, c.lastShown);
    // The count stops at the first value that reaches the maximum and grows by at most 2, so it
    // cannot pass max + 1.
    EXPECT_LE(session.drivers().shown, max + 1);
  }
}

TEST(BroadcastAlerts, ButtonsLeadHomeOrToTheLogin) {
  struct Case {
    int tag;
    int button;
    bool home;
    bool login;
    bool stops;
  };
  // Tag 200 goes home and stops the clock and poll; 10011 goes home but stops nothing; 4003 leads
  // to the login; an unknown tag does nothing. No load is needed before alertButton.
  const std::vector<Case> cases = {
      {200, 0, true, false, true},
      {10011, 0, true, false, false},
      {4003, 0, false, true, false},
      {0, 0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    Session session(Kind::Cargo);
    Effects e = session.alertButton(c.tag, c.button);
    EXPECT_EQ(e.goHome, c.home);
    EXPECT_EQ(e.goLogin, c.login);
    EXPECT_EQ(e.stopClock, c.stops);
    EXPECT_EQ(e.stopPoll, c.stops);
  }
}

}  // namespace
