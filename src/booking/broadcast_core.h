#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "server/server_error_code.h"

namespace tlvo {

struct Order;

// What the two waiting screens decide while an order is broadcast to drivers: the elapsed clock,
// the count of notified drivers, which number names the order, and what a tick, a poll reply, an
// order event, a cancel answer or an alert button leads to. The cargo screen and the taxi screen
// differ only in the points of Traits.
namespace broadcast {

enum class Kind { Cargo, Taxi };

// The alerts of the screens, told apart by their tags.
enum class Alert { None, Offline, Cancelled, NotTaken, LoginExpired };
inline constexpr int kCancelledTag = 200;
inline constexpr int kNotTakenTag = 10011;
inline constexpr int kLoginExpiredTag = 4003;

// How an alert looks on one screen. `button` is the single button; `localizedButton` reads it
// from the app's localized strings. An alert without delegate has no tag.
struct AlertLook {
  std::string title;
  std::string message;
  std::string button;
  bool localizedButton = false;
  bool delegated = true;
  int tag = 0;
};

// Where a screen goes when it leaves for the home map.
enum class Home {
  PopToRoot,      // pops its own navigation stack to the root
  PopToHomeMap,   // pops the main stack back to a home map on it, else the home map as root
  HomeMapAsRoot,  // the router's jump: the home map as the new root
};

// Where the progress screen goes when a poll finds the order accepted.
enum class PollAccept {
  PushOnRootNavigation,  // pushed, animated, on the navigation stack that is the window's root
  TaxiProgressAsRoot,    // the router's jump to the taxi progress screen (a new root)
};

// The points in which the cargo and the taxi screens differ.
struct Traits {
  Kind kind;
  const char* storyboard;
  const char* identifier;
  const char* notification;  // the accepted-or-not event observed
  int acceptedState;         // the "orderState" that means accepted
  bool pollIdFirst;          // true: the poll names the order by "id" first, else "order_id" first
  bool pollIdAsInt32;        // the poll sends the number as a 32-bit integer, else as stored
  const char* progressStoryboard;
  const char* progressIdentifier;
  PollAccept pollAccept;
  AlertLook offline;
  AlertLook cancelled;
  AlertLook loginExpired;
  AlertLook notTaken;
  Home homeAfterAlert;  // after the alerts 200 and 10011
  Home back;            // the back button
};
const Traits& traits(Kind kind);

// Texts the screens show (besides AppTexts').
inline constexpr const char* kNotTakenTitle = "单子没有被接到，请重新发单！";

// Timer periods, seconds.
inline constexpr double kClockInterval = 1;
inline constexpr double kPollInterval = 10;
inline constexpr double kDriverCountInterval = 2.5;
// Whole minutes after which the order is cancelled.
inline constexpr long long kMinutesLimit = 30;

// The number that names the order in the poll and in the comparison with an event's "orderId".
foundation::Value pollOrderId(const Order& order, Kind kind);
// The number the cancel request sends: "id" when present and not 0, else "order_id" (both screens).
int cancelOrderId(const Order& order);

// The elapsed clock: whole minutes and the seconds within the minute since the order was made.
struct Clock {
  long long minutes = 0;
  long long seconds = 0;
  bool operator==(const Clock&) const = default;
};
// Sets the clock from the creation time (seconds since 1970, nullopt when absent or unparsable:
// the clock keeps its value) at `now`: minutes = d / 60 and seconds = d mod 60, each cut toward
// zero with the sign of d, where d is the age in seconds.
void syncClock(Clock& clock, std::optional<double> createdAt, double now);
// "mm : ss", each part two digits at least. A creation time later than the device clock makes
// the clock negative; it shows "00 : 00" until it reaches zero.
std::string clockText(const Clock& clock);

// The notified drivers: the number shown and the number at which the count stops.
struct DriverCount {
  int shown = 0;
  int max = 0;
};
// 10 to 28, from a random 32-bit number.
int driverCountMax(uint32_t random);
// "已通知附近司机%d位，请等待回复".
std::string driverText(int count);

// What a screen does after an input; the controller carries the effects out in this order:
// timers and observer, the current order, the progress screen, leaving, the alert, the toast
// (shown on the screen that is then the root), the cancel button, the requests.
struct Effects {
  std::optional<std::string> clockText;
  std::optional<std::string> driverText;
  bool stopClock = false;
  bool stopPoll = false;
  bool stopDriverCount = false;
  bool stopObserving = false;
  bool setCurrentOrder = false;       // AppDelegate.order becomes the screen's order
  bool openProgress = false;          // by the event: pushed on the main stack, animated
  bool openProgressFromPoll = false;  // by the poll: as Traits::pollAccept says
  Alert alert = Alert::None;
  const char* toast = nullptr;
  std::optional<bool> cancelButtonEnabled;
  bool startPoll = false;  // the poll timer made again, when it is not running
  bool sendPoll = false;
  bool sendCancel = false;
  bool goHome = false;   // as Traits::homeAfterAlert says
  bool goBack = false;   // as Traits::back says
  bool goLogin = false;  // the router's login jump
};

// One waiting screen's decisions, from load to its end. The screen ends when a driver accepts,
// when nobody takes the order, when it is cancelled (by the customer, the time limit or a poll that
// finds it cancelled) or when the customer goes back; after that, poll replies and timer ticks do
// nothing. The 30-minute tick stops the poll and cancels the order; a cancel that then fails (or
// cannot go out) starts the poll again, which sends it again at every tick until the server answers
// it and follows a driver who takes the order meanwhile.
class Session {
 public:
  explicit Session(Kind kind) : traits_(&broadcast::traits(kind)) {}

  const Traits& traits() const { return *traits_; }
  const Clock& clock() const { return clock_; }
  const DriverCount& drivers() const { return drivers_; }
  bool ended() const { return ended_; }
  bool timedOut() const { return timedOut_; }
  bool cancelInFlight() const { return cancelInFlight_; }

  // Load: the clock from the creation time, the drivers' maximum from a random number.
  Effects load(std::optional<double> createdAt, double now, uint32_t random);
  // The 1 s tick.
  Effects clockTick();
  // The 2.5 s tick with a random number.
  Effects driverTick(uint32_t random);
  // The 10 s tick: the clock is synced again; `connected` is the network's reachability.
  Effects pollTick(std::optional<double> createdAt, double now, bool connected);
  // The poll's answer: the fetched order's status (nullopt: the answer had no order).
  Effects pollReply(std::optional<long long> status);
  Effects pollFailure(const ErrorText& error);
  // The accepted-or-not event: its user info, compared with the number the poll sends.
  Effects orderEvent(const foundation::Value& userInfo, const foundation::Value& ownOrderId);
  // The cancel button.
  Effects cancelTapped();
  // The cancel request went out (connected) or was refused by the request layer offline, which
  // shows its own toast and answers neither way.
  Effects cancelSent(bool connected);
  Effects cancelSucceeded();
  Effects cancelFailed(const ErrorText& error);
  // An alert's button.
  Effects alertButton(int tag, int buttonIndex);
  // The back button.
  Effects back();
  // The screen disappeared: its timers are stopped and nothing starts them again.
  void disappeared() { gone_ = true; }

 private:
  const Traits* traits_;
  Clock clock_;
  DriverCount drivers_;
  bool ended_ = false;
  bool timedOut_ = false;         // the 30 minutes have passed; the cancel is owed
  bool timeoutAnswered_ = false;  // the server answered the 30-minute cancel
  bool cancelInFlight_ = false;
  bool cancelFromButton_ = false;
  bool cancelledShown_ = false;  // the alert 200 is up or was
  bool gone_ = false;            // the screen disappeared

  // After a 30-minute cancel that failed or could not go out: the poll runs again.
  Effects resumePoll(Effects e) const;
};

}  // namespace broadcast
}  // namespace tlvo
