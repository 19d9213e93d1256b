/*
 * Holds the screen-independent part of the broadcast waiting screens: the two constant Traits
 * tables, the choice of order number, clock arithmetic and text, the driver counter, and Session.
 * Each Session method turns one input into an Effects value that the controller carries out.
 * Session's flags gate later inputs: once ended_ is set, clock ticks, poll ticks, poll replies and
 * poll failures return empty effects. The 30-minute limit is reached through the clock tick, which
 * marks a cancel as owed. The poll tick, cancelSent and cancelFailed then decide when that cancel
 * goes out again.
 */
#include "booking/broadcast_core.h"

#include <cmath>
#include <cstdio>

#include "model/order.h"
#include "navigation/push_payload.h"
#include "navigation/storyboard_screen_ids.h"
#include "server/app_texts.h"

namespace tlvo::broadcast {

namespace {

using Ids = StoryboardScreenIds;

// Button labels for the alert looks below; the taxi table uses kConfirm for its offline and
// cancelled alerts.
constexpr const char* kOK = "OK";
constexpr const char* kConfirm = "确定";

// The fields follow Traits: accepted means TLOrderStatusAccepted, and the poll names the order by
// order_id first, sent as int32. The offline look has tag 0, so alertButton matches none of its
// branches for it.
const Traits kCargo{
    Kind::Cargo,
    Ids::kMainIPhone,
    Ids::kBroadcastVC,
    kNotificationOrderAcceptedOrNot,
    TLOrderStatusAccepted,
    false,
    true,
    Ids::kMainIPhone,
    Ids::kOrderProgressVC,
    PollAccept::PushOnRootNavigation,
    {AppTexts::kOfflineTitle, AppTexts::kOffline, kOK, false, true, 0},
    {"", AppTexts::kOrderCancelled, kOK, false, true, kCancelledTag},
    {"", LoginExpiredAlert::kMessage, kOK, true, true, kLoginExpiredTag},
    {kNotTakenTitle, "", kOK, false, true, kNotTakenTag},
    Home::PopToHomeMap,
    Home::PopToRoot,
};

// The taxi screen treats TLOrderStatusStarted as accepted and polls by id first with the value as
// stored. Its offline alert is shown without a delegate, and both leaving rules use the router's
// home-map jump.
const Traits kTaxi{
    Kind::Taxi,
    Ids::kTLTaxiBoradcastingStoryboard,
    Ids::kTaxibroadcastVC,
    kNotificationTaxiOrderAcceptedOrNot,
    TLOrderStatusStarted,
    true,
    false,
    Ids::kPassengerCarProgressOrder,
    Ids::kPassengerCarOrderProgressVC,
    PollAccept::TaxiProgressAsRoot,
    {"", AppTexts::kOffline, kConfirm, false, false, 0},
    {"", AppTexts::kOrderCancelled, kConfirm, false, true, kCancelledTag},
    {"", LoginExpiredAlert::kMessage, kOK, false, true, kLoginExpiredTag},
    {kNotTakenTitle, "", kOK, false, true, kNotTakenTag},
    Home::HomeMapAsRoot,
    Home::HomeMapAsRoot,
};

// Pads a single digit with a zero: 5 gives "05", 12 gives "12". Negative values would also take
// the "0" branch, but clockText returns before passing them.
std::string twoDigits(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 10 ? "%lld" : "0%lld", value);
  return text;
}

bool loginExpired(const ErrorText& error) {
  return ServerErrorCode::isLoginExpired(error);
}

}  // namespace

// Any kind other than Taxi gets the cargo table.
const Traits& traits(Kind kind) {
  return kind == Kind::Taxi ? kTaxi : kCargo;
}

foundation::Value pollOrderId(const Order& order, Kind kind) {
  const Traits& t = traits(kind);
  const auto& id =
      requestOrderID(order, t.pollIdFirst ? RequestOrderIdFirst::Id : RequestOrderIdFirst::OrderId);
  if (t.pollIdAsInt32) return static_cast<int32_t>(foundation::integerOf(id));
  return id;
}

// Unlike the poll, the cancel takes id first and int32 for both kinds.
int cancelOrderId(const Order& order) {
  return static_cast<int32_t>(foundation::integerOf(requestOrderID(order, RequestOrderIdFirst::Id)));
}

// Example: an order created 125 s ago gives d = 125, so 2 minutes and 5 seconds. One stamped 30 s
// in the future gives d = -30, so minutes trunc(-0.5) = 0 and seconds -30 % 60 = -30, and
// clockText shows "00 : 00".
void syncClock(Clock& clock, std::optional<double> createdAt, double now) {
  if (!createdAt) return;
  const double d = now - *createdAt;
  clock.minutes = static_cast<long long>(std::trunc(d / 60));
  clock.seconds = static_cast<long long>(std::trunc(d)) % 60;
}

std::string clockText(const Clock& clock) {
  if (clock.minutes < 0 || clock.seconds < 0) return "00 : 00";
  return twoDigits(clock.minutes) + " : " + twoDigits(clock.seconds);
}

int driverCountMax(uint32_t random) {
  return 10 + static_cast<int>(random % 19);
}

std::string driverText(int count) {
  return "已通知附近司机" + std::to_string(count) + "位，请等待回复";
}

Effects Session::load(std::optional<double> createdAt, double now, uint32_t random) {
  // The clock is reset first, so a missing creation time starts at 0:00 instead of keeping an
  // earlier value.
  clock_ = {};
  syncClock(clock_, createdAt, now);
  drivers_ = {0, driverCountMax(random)};
  Effects e;
  e.cancelButtonEnabled = true;
  e.driverText = driverText(0);
  return e;
}

Effects Session::clockTick() {
  Effects e;
  if (ended_ || timedOut_) return e;
  // Counting goes on while minutes is below 30. From a synced 29:59, one tick shows 30:00 and the
  // next tick times out. An order already 30 minutes old times out on the first tick.
  if (clock_.minutes < kMinutesLimit) {
    if (++clock_.seconds == 60) {
      clock_.seconds = 0;
      ++clock_.minutes;
    }
    e.clockText = clockText(clock_);
    return e;
  }
  // The time limit: the clock and the poll stop and the order is cancelled (unless the button's
  // cancel is already out).
  timedOut_ = true;
  e.stopClock = e.stopPoll = true;
  e.sendCancel = !cancelInFlight_;
  return e;
}

Effects Session::driverTick(uint32_t random) {
  Effects e;
  // Adds 0, 1 or 2 per tick. The stop is decided after adding, so with max 10, 9 + 2 shows 11 on
  // the last text.
  drivers_.shown += static_cast<int>(random % 3);
  e.driverText = driverText(drivers_.shown);
  e.stopDriverCount = drivers_.shown >= drivers_.max;
  return e;
}

Effects Session::pollTick(std::optional<double> createdAt, double now, bool connected) {
  Effects e;
  if (ended_) return e;
  // Every 10 s the counted ticks are replaced by the real age of the order.
  syncClock(clock_, createdAt, now);
  // Offline, the tick only raises the alert; neither the poll nor an owed cancel is sent.
  if (!connected) {
    e.alert = Alert::Offline;
    return e;
  }
  e.sendPoll = true;
  // After a timeout, each poll tick also carries the owed cancel until the server answers it,
  // unless a cancel is already out.
  e.sendCancel = timedOut_ && !timeoutAnswered_ && !cancelInFlight_;
  return e;
}

Effects Session::pollReply(std::optional<long long> status) {
  Effects e;
  if (ended_ || !status) return e;
  if (*status > TLOrderStatusBroadcasting) {
    ended_ = true;
    e.stopClock = e.stopPoll = true;
    e.setCurrentOrder = true;
    e.openProgressFromPoll = true;
  } else if (*status == TLOrderStatusNotAccepted || *status == TLOrderStatusDriverCancelled) {
    // Nobody took it, or it was given up: the end of the not-taken event, so that a lost push does
    // not leave the customer waiting.
    ended_ = true;
    e.stopDriverCount = e.stopClock = e.stopPoll = e.stopObserving = true;
    e.setCurrentOrder = true;
    e.alert = Alert::NotTaken;
  } else if (*status == TLOrderStatusCancelled) {
    // A poll that finds the order cancelled ends the screen the same way a server answer to a
    // cancel does, including the single cancelled alert.
    return cancelSucceeded();
  }
  return e;
}

Effects Session::pollFailure(const ErrorText& error) {
  Effects e;
  // Other poll failures change nothing; the next tick polls again.
  if (!ended_ && loginExpired(error)) e.alert = Alert::LoginExpired;
  return e;
}

Effects Session::orderEvent(const foundation::Value& userInfo, const foundation::Value& ownOrderId) {
  Effects e;
  // An event without orderId is taken as this screen's. One naming another order, compared through
  // integerOf, is ignored.
  const auto& eventOrder = foundation::valueAt(userInfo, kOrderIdKey);
  if (!eventOrder.is_null() && foundation::integerOf(eventOrder) != foundation::integerOf(ownOrderId))
    return e;
  const long long state = foundation::integerOf(foundation::valueAt(userInfo, kOrderStateKey));
  if (state == TLOrderStatusNotAccepted) {
    ended_ = true;
    e.stopDriverCount = e.stopClock = e.stopPoll = e.stopObserving = true;
    e.alert = Alert::NotTaken;
  } else if (state == traits_->acceptedState) {
    ended_ = true;
    e.stopClock = e.stopPoll = true;
    e.openProgress = true;
  }
  // This runs for every event that passed the number check, even one whose state neither ends nor
  // opens anything.
  e.setCurrentOrder = true;
  return e;
}

Effects Session::cancelTapped() {
  Effects e;
  // Remembered so that a cancel refused offline re-enables the button.
  cancelFromButton_ = true;
  e.cancelButtonEnabled = false;
  // If a timeout cancel is already out, the tap only disables the button and waits for that
  // answer.
  e.sendCancel = !cancelInFlight_;
  return e;
}

Effects Session::cancelSent(bool connected) {
  Effects e;
  if (connected) {
    cancelInFlight_ = true;
    return e;
  }
  // Refused before it left: nothing will answer it.
  if (cancelFromButton_) e.cancelButtonEnabled = true;
  cancelFromButton_ = false;
  return resumePoll(e);
}

Effects Session::cancelSucceeded() {
  Effects e;
  cancelInFlight_ = false;
  cancelFromButton_ = false;
  // If the limit had fired, this answer settles the owed cancel, so pollTick stops resending it.
  timeoutAnswered_ = timedOut_;
  ended_ = true;
  e.stopClock = e.stopPoll = true;
  // Both a poll reply and the cancel answer can report cancellation, but the alert shows only
  // once.
  if (!cancelledShown_) {
    cancelledShown_ = true;
    e.alert = Alert::Cancelled;
  }
  return e;
}

Effects Session::cancelFailed(const ErrorText& error) {
  Effects e;
  cancelInFlight_ = false;
  cancelFromButton_ = false;
  e.toast = AppTexts::kCancelFailedToast;
  if (loginExpired(error)) {
    e.alert = Alert::LoginExpired;
    if (timedOut_) {
      // Sending it again cannot help; the alert leads to the login.
      timeoutAnswered_ = true;
      e.stopPoll = true;
    }
  } else {
    e.cancelButtonEnabled = true;
    return resumePoll(e);
  }
  return e;
}

Effects Session::resumePoll(Effects e) const {
  // A driver who takes the order meanwhile is still followed, and the owed cancel is sent again.
  e.startPoll = timedOut_ && !timeoutAnswered_ && !ended_ && !gone_;
  return e;
}

Effects Session::alertButton(int tag, int buttonIndex) {
  Effects e;
  // Only the first button of the cancelled and login alerts acts; any button of the not-taken
  // alert goes home.
  if (tag == kCancelledTag && buttonIndex == 0) {
    e.stopClock = e.stopPoll = true;
    e.goHome = true;
  } else if (tag == kNotTakenTag) {
    e.goHome = true;
  } else if (tag == kLoginExpiredTag && buttonIndex == 0) {
    e.goLogin = true;
  }
  return e;
}

Effects Session::back() {
  Effects e;
  // Ending here keeps a late poll reply or tick from opening screens or alerts after the customer
  // has left.
  ended_ = true;
  e.goBack = true;
  e.toast = AppTexts::kFindInOrderManager;
  return e;
}

}  // namespace tlvo::broadcast
