#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/common_tools.h"
#include "platform/foundation/value.h"
#include "platform/location/location.h"
#include "platform/map/geometry.h"
#include "server/server_error_code.h"

namespace tlvo {

struct Order;
struct WalkLocation;

// What an order-in-progress screen decides: the state gate in front of every status event, the
// step switch and the tail (tables of data, one pair per screen), the driver-cancel alerts, the
// requests and their parameters, what a reply leads to, the track drawing and the loading counter.
// The cargo screen (OrderProgressVC) uses the cargo tables, the taxi screen
// (TLPassengerCarProgressOrderViewController) the taxi tables; both use the rest unchanged.
namespace order_progress {

// ---- Texts, tags, images, times ----

inline constexpr const char* kStepLitImage = "check_box";
inline constexpr const char* kUserPinImage = "map_user_icon";
inline constexpr const char* kDriverPinImage = "map_driver_icon";
inline constexpr const char* kReuseIdentifier = "reuseAnnotation";
inline constexpr const char* kLoadingModeImage = "shouhuo";  // payment mode 1
inline constexpr const char* kConfirmModeImage = "fahuo";    // payment mode 2
inline constexpr const char* kTaxiUserPinImage = "map_taxi_user";
inline constexpr const char* kTaxiDriverPinImage = "map_taxi_driver";

inline constexpr int kCancelReasonTag = 1002;
inline constexpr int kDriverCancelledTag = 2002;   // the poll or a push said -2
inline constexpr int kDriverCancelPushTag = 1007;  // "DriverCancelOrder"
inline constexpr int kConfirmTag = 10011;

inline constexpr const char* kDriverCancelledTitle = "司机已经取消订单";
inline constexpr const char* kDriverCancelPushTitle = "司机取消订单";
inline constexpr const char* kReasonPrefix = "理由：";
inline constexpr const char* kCancelFailedText = "取消订单不成功！";
inline constexpr const char* kConfirmQuestion = "确认后开始计费，是否继续？";
inline constexpr const char* kConfirmedToast = "确认成功";
inline constexpr double kConfirmedToastSeconds = 0.5;
inline constexpr double kBackToastSeconds = 2.0;

inline constexpr double kPollInterval = 10;
inline constexpr double kLoadingInterval = 1;
inline constexpr double kWaitingInterval = 1;  // the taxi's waiting counter
inline constexpr double kConfirmSlideSeconds = 0.4;
inline constexpr double kRouteFadeSeconds = 0.25;
inline constexpr double kRegionSpan = 0.005;            // degrees, both ways
inline constexpr double kZoomStep = 0.00001;            // degrees per zoom tap
inline constexpr double kLocationDistanceFilter = 200;  // metres

// The card shrinks by kCardShrink while it is taller than kCardFloor.
inline constexpr double kCardFloor = 200;
inline constexpr double kCardShrink = 40;
// Once a state of at least this has been handled, lower positive states are ignored.
inline constexpr int kSettlementState = 6;

// ---- Layout ----

// The heights the screen places its bottom views with: the screen H, `btnCancel` c,
// `timeAndMilesView` t, `loadTimeView` l, and the driver card's current height.
struct Layout {
  double H = 0;
  double c = 0;
  double t = 0;
  double l = 0;
  double card = 0;
  bool operator==(const Layout&) const = default;
};

// A top edge written as H·H + c·c + t·t + l·l with small integer factors (H − c − t is {1, -1, -1, 0}).
struct Top {
  int H = 0;
  int c = 0;
  int t = 0;
  int l = 0;
  double of(const Layout& layout) const { return H * layout.H + c * layout.c + t * layout.t + l * layout.l; }
};

// ---- Tables ----

// The screen's timers that the tables start and stop.
enum class Timer { Poll, Loading, Waiting };

// One thing a table row does. Views are named by their outlet names.
struct Op {
  enum class Kind {
    Light,              // steps 1..count lit
    Show,               // view shown
    Hide,               // view hidden
    Place,              // view at x 0 (or its own x when keepX) with its top at `top`
    SetImage,           // button view shows `image`
    ShrinkCard,         // the card loses kCardShrink while taller than kCardFloor
    StartTimer,         // when not running
    StopTimer,          // when running; stopped and cleared
    OwnerConfirmed,     // the confirmation view slides in, while it is still there
    ConfirmPassed,      // the order is past confirming: the confirmation view goes, as after a confirmation
    DriverCancelAlert,  // the state -2 alert, when no driver-cancel alert has shown
    RefreshOrder,       // for an event that is not the screen's own re-post: the detail once more
    // The taxi's own.
    CalculateDistance,     // the driving distance and time from the pick-up point to the coming driver
    TimingAdd,             // the waiting counter: started by the first call, then shown and counted on
    SetWaitingFromServer,  // the waiting counter set to the server's time since the driver arrived,
                           // once the order says when that was
    RideDetail,            // the ride's distance, time and fare so far
    ReloadOrder,           // the whole order loaded again, as at load (labels, stars, portrait, map)
    SettlementOff,         // the settlement button disabled and grey
    SettleWhenBilled,      // with a bill: the poll (with the waiting timer) stopped while it runs, and
                           // the settlement button enabled and blue
  };
  Kind kind;
  const char* view = nullptr;
  int count = 0;
  Top top{};
  bool keepX = false;
  const char* image = nullptr;
  Timer timer = Timer::Poll;
};

// A row matches a payment mode (any when absent) and a state within [sMin, sMax].
struct Row {
  std::optional<int> pm;
  int sMin = 0;
  int sMax = 0;
  std::vector<Op> ops;
};

// The step switch (the first row whose state matches) and the tail (the first row whose payment
// mode and state match). "Any other" is no row.
struct StatusTables {
  std::vector<Row> steps;
  std::vector<Row> tail;
};

// The cargo screen's tables.
const StatusTables& cargoTables();
// The taxi screen's tables. States 7 to 10 are handled as 6, so that a ride first seen after its
// arrival still reaches settlement.
const StatusTables& taxiTables();
// The cargo screen's layout for the opener's payment mode (the first row whose mode matches).
const std::vector<Row>& cargoPayModeLayout();

// ---- Effects ----

struct LightSteps {
  int count = 0;
  bool operator==(const LightSteps&) const = default;
};
struct SetHidden {
  std::string view;
  bool hidden = false;
  bool operator==(const SetHidden&) const = default;
};
// x absent: the view keeps its x.
struct MoveView {
  std::string view;
  std::optional<double> x;
  double top = 0;
  bool operator==(const MoveView&) const = default;
};
struct ResizeView {
  std::string view;
  double height = 0;
  bool operator==(const ResizeView&) const = default;
};
struct SetImage {
  std::string view;
  std::string image;
  bool operator==(const SetImage&) const = default;
};
struct StartTimer {
  Timer timer;
  bool operator==(const StartTimer&) const = default;
};
struct StopTimer {
  Timer timer;
  bool operator==(const StopTimer&) const = default;
};
struct SlideConfirmIn {
  bool operator==(const SlideConfirmIn&) const = default;
};
// The confirmation view removed from the screen for good.
struct RemoveConfirm {
  bool operator==(const RemoveConfirm&) const = default;
};
// One order-detail request, whose reply replaces the order and is re-posted as the poll's are.
struct FetchOrderDetail {
  bool operator==(const FetchOrderDetail&) const = default;
};
// The text of a label.
struct SetText {
  std::string view;
  std::string text;
  bool operator==(const SetText&) const = default;
};
// The taxi's driving distance and time to the coming driver, by a directions request.
struct CalculateDistance {
  bool operator==(const CalculateDistance&) const = default;
};
// The taxi's ride figures ("taxi/running-detail").
struct FetchRideDetail {
  bool operator==(const FetchRideDetail&) const = default;
};
// The taxi's whole order loaded again, as at load.
struct ReloadOrder {
  bool operator==(const ReloadOrder&) const = default;
};
// The settlement button: enabled and blue, or disabled and grey.
struct SetSettlement {
  bool enabled = false;
  bool operator==(const SetSettlement&) const = default;
};
// An alert with one button "OK" and the screen as delegate.
struct ShowAlert {
  int tag = 0;
  std::string title;
  std::string message;
  bool operator==(const ShowAlert&) const = default;
};

using Effect = std::variant<LightSteps, SetHidden, MoveView, ResizeView, SetImage, StartTimer, StopTimer,
                            SlideConfirmIn, RemoveConfirm, FetchOrderDetail, ShowAlert, SetText,
                            CalculateDistance, FetchRideDetail, ReloadOrder, SetSettlement>;
using Effects = std::vector<Effect>;

// ---- State, context, events ----

// The taxi's waiting counter: whole seconds since the driver reached the pick-up point.
struct WaitingCounter {
  bool isTiming = false;  // started by the first call
  int value = 0;          // seconds
  // One call: the first starts the counter at 0 and shows nothing (nullopt; the caller starts its
  // timer); each later one gives the text of the value, which then counts one on.
  std::optional<std::string> add();
  // "MM:SS" below an hour, else "HH:MM:SS"; each part two digits below 10.
  static std::string text(int seconds);
};

struct State {
  int stateNow = 0;             // the order's status at load or the last appearance
  bool flag = false;            // a driver-cancel alert has shown
  int floor = 0;                // kSettlementState once such a state has been handled
  bool pollRunning = false;     // the 10 s order-detail and track poll
  bool loadingRunning = false;  // the 1 s loading counter
  bool waitingRunning = false;  // the taxi's 1 s waiting counter
  WaitingCounter waiting;
  bool confirmViewThere = true;  // until a confirmation succeeds or the order is past confirming
  Layout layout;
};

// What an event is checked against: the screen's order ids and its payment mode at that moment;
// whether it has a bill, and the driver's arrival and the server's time as sent (for the taxi).
struct Context {
  foundation::Value id;
  foundation::Value orderId;
  int paymentMode = 0;
  bool hasBill = false;
  std::optional<std::string> arrivedAt;   // "walker_arrived_at"
  std::optional<std::string> serverTime;  // "current_time"/"date"
};
Context contextOf(const Order& order);

// A status notification's user info: "orderState" (absent reads 0), "remark", "orderId"; and
// whether the screen posted it itself (the re-post of its own detail reply).
struct StatusEvent {
  int s = 0;
  std::optional<std::string> remark;
  std::optional<long long> orderId;
  bool ownRepost = false;
  static StatusEvent from(const foundation::Value& userInfo, bool ownRepost = false);
};

// Whether an event is about the screen's order: it names no order, or its order id equals the
// order's "id" or "order_id".
bool concernsOrder(std::optional<long long> eventOrderId, const Context& context);
std::optional<long long> eventOrderId(const foundation::Value& userInfo);

enum class Gate { Ignored, TailOnly, Full };
// The state gate: s > 0 below stateNow, or below the settlement floor, is ignored; s < 0 at or above
// stateNow is ignored; 0 runs the tail alone; anything else runs the step switch, then the tail.
Gate gate(int stateNow, int s, int floor = 0);

// A status event for the screen's order: the gate, then the tables. Events of another order
// change nothing.
Effects handleStatus(State& state, const StatusTables& tables, const StatusEvent& event,
                     const Context& context);
// The rows' ops for one state (no gate), as handleStatus runs them.
Effects runRow(State& state, const Row& row, const StatusEvent& event, const Context& context);
// The layout of the opener's payment mode.
Effects payModeLayout(State& state, const std::vector<Row>& rows, int paymentMode);

// The taxi's waiting counter once (a state-4 handling, or a tick of its timer): the first call starts
// its timer, each later one shows the counter and counts one on.
Effects timingAdd(State& state);

// "DriverCancelOrder": the tag-1007 alert unless a driver-cancel alert has shown already.
Effects handleDriverCancel(State& state, const StatusEvent& event, const Context& context);
// "理由：" followed by the remark ("理由：" alone without one).
std::string reasonText(const std::optional<std::string>& remark);

// ---- Alerts and replies ----

enum class AlertAnswer { Nothing, SendCancel, JumpToLogin, JumpHome, SendConfirmation };
// The screen's alert buttons, tested in this order: index 1 of 1002; index 0 of 4003; any index of
// 2002 or 1007; index 1 of 10011.
AlertAnswer alertAnswer(int tag, int buttonIndex);

enum class CancelOutcome { Home, LoginExpired, FailedAlert };
CancelOutcome cancelOutcome(bool succeeded, const ErrorText& error);

// The order of a detail or confirmation reply's first node; null when the reply has none (which
// counts as a failure).
std::shared_ptr<Order> replyOrder(const std::vector<MappedNode>& nodes);

// ---- Requests ----

inline constexpr const char* kLocationsNode = "locations";

// How a request writes the order id: as an integer (cargo), or the number as the order holds it (taxi).
enum class IdForm { Integer, AsStored };
// The "order_id" of detail and track: the order's order_id first (else id), in the given form.
foundation::Value detailOrderId(const Order& order, IdForm form);
// Track: "owner_id" and "token" as stored (left out when absent), "order_id" the detailOrderId.
foundation::Value detailParams(const Order& order, const foundation::Value& ownerId,
                               const foundation::Value& token, IdForm form = IdForm::Integer);
// Cancel: the order's id first (else order_id), as an integer.
long long cancelOrderId(const Order& order);
// Confirmation: the "%@" text of the order's id, or of its order_id when it has no id.
std::string confirmationOrderId(const Order& order);

// The re-post of a detail reply: {"orderState": status, "remark" when present and not empty,
// "orderId": the order's id (else order_id) when it has one}.
foundation::Value statusUserInfo(const Order& order);

// "tel://" and the phone, for a phone of digits, "+" and "-" only.
std::optional<std::string> callURL(const foundation::Value& phone);

// ---- Map ----

// The region around a point with both spans kRegionSpan; nothing unless latitude and longitude
// are both above 1.
std::optional<map::CoordinateRegion> regionAround(location::Coordinate2D point);
// The zoom taps: the region recentred on the pick-up point, both spans widened by `delta`.
map::CoordinateRegion zoomed(const map::CoordinateRegion& region, location::Coordinate2D pickUp,
                             double delta);

// A track reply is drawn (all pins cleared first) only when its last point's latitude and
// longitude, read as floats, are both above 1.
bool drawsTrack(const std::vector<std::shared_ptr<WalkLocation>>& track);

// One drawing of the route: the pick-up pin, then the driver pin at the last point (as floats);
// the polyline through every point; the map moved to the driver. No driver pin, line or move
// without points.
struct DrawPlan {
  location::Coordinate2D pickUp;
  std::optional<location::Coordinate2D> driver;
  std::vector<location::Coordinate2D> line;
};
DrawPlan drawPlan(const std::vector<std::shared_ptr<WalkLocation>>& track, location::Coordinate2D pickUp);

// The pick-up point: the order's "starting_latitude" and "starting_longitude" as floats.
location::Coordinate2D pickUpOf(const Order& order);

// A position event's point ("walkerLoc" = [latitude, longitude, distance]); nothing for a list
// without both coordinates. The screen ignores it before its first track reply.
std::shared_ptr<WalkLocation> positionPoint(const foundation::Value& userInfo);

// ---- Loading counter ----

// "装货时间：MM : SS" counted from 0 by whole seconds.
struct LoadingCounter {
  int seconds = 0;
  int minutes = 0;
  // One second more, and the label's text.
  std::string tick();
  std::string text() const;
};

// ---- Server times (the taxi's waiting counter) ----

// A server time as seconds since 1970, read as the waiting counter reads it: an absent text is
// "0000-00-00 00:00:00"; one of 21 characters or more is cut before its first "." (a fraction of a
// second), or read whole without one; the rest is "yyyy-MM-dd HH:mm:ss" in the device's zone. A text
// that does not parse is 0.
double serverDate(const std::optional<std::string>& text);
// Whole seconds from the driver's arrival to the server's time, cut toward zero.
int waitingSeconds(const std::optional<std::string>& arrivedAt, const std::optional<std::string>& serverTime);

}  // namespace order_progress
}  // namespace tlvo
