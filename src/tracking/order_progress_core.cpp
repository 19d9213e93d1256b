/*
 * Turns state pushes and replies for one order's progress screen into lists of effects for the
 * screen to apply. An event is dropped unless it concerns the order and passes gate. Then the
 * first matching row of the steps table (by state) and of the tail table (by payment mode and
 * state) runs, and runRow maps each op to effects, updating State. State persists between events:
 * the floor, the timer flags, the card height, the confirm view and the alert flag, so the same
 * State must be passed for every event of a screen. The rest builds request ids, alert answers,
 * map regions, track plans and counter texts.
 */
#include "tracking/order_progress_core.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "model/order.h"
#include "model/walk_location.h"
#include "server/request_params.h"
#include "util/tl_time_util.h"

namespace tlvo::order_progress {

namespace {

using foundation::Value;

// Table shorthands.
Op light(int count) {
  // Each helper fills one Op with designated initializers; fields left out keep their defaults, so
  // a table row names only what its op reads.
  return {.kind = Op::Kind::Light, .count = count};
}
Op show(const char* view) {
  return {.kind = Op::Kind::Show, .view = view};
}
Op hide(const char* view) {
  return {.kind = Op::Kind::Hide, .view = view};
}
Op place(const char* view, Top top) {
  return {.kind = Op::Kind::Place, .view = view, .top = top};
}
// Like place, but keepX makes runRow pass no x, so the view keeps its horizontal position and only
// its top moves.
Op placeKeepingX(const char* view, Top top) {
  return {.kind = Op::Kind::Place, .view = view, .top = top, .keepX = true};
}
Op setImage(const char* view, const char* image) {
  return {.kind = Op::Kind::SetImage, .view = view, .image = image};
}
Op shrinkCard() {
  return {.kind = Op::Kind::ShrinkCard};
}
Op start(Timer timer) {
  return {.kind = Op::Kind::StartTimer, .timer = timer};
}
Op stop(Timer timer) {
  return {.kind = Op::Kind::StopTimer, .timer = timer};
}
Op ownerConfirmed() {
  return {.kind = Op::Kind::OwnerConfirmed};
}
Op driverCancelAlert() {
  return {.kind = Op::Kind::DriverCancelAlert};
}
Op refreshOrder() {
  return {.kind = Op::Kind::RefreshOrder};
}
// For ops that carry nothing but their kind.
Op just(Op::Kind kind) {
  return {.kind = kind};
}

// The outlets the cargo tables move.
constexpr const char* kBtnCancel = "btnCancel";
constexpr const char* kTimeAndMilesView = "timeAndMilesView";
constexpr const char* kLoadTimeView = "loadTimeView";
constexpr const char* kLblLoadTime = "lblLoadTime";
constexpr const char* kPayView = "payView";
constexpr const char* kBtnOrderState = "btnOrderState";
constexpr const char* kCard = "driverInfoView";
// The panels the taxi tables switch.
constexpr const char* kDriverDistanceView = "driverDistanceView";
constexpr const char* kDriverEachedView = "driverEachedView";
constexpr const char* kRunningView = "runningView";
constexpr const char* kAllMoneyView = "allMoneyView";
constexpr const char* kWaitingLabel = "lblEackedTime";
// What the waiting counter reads when the server sent no time.
constexpr const char* kNoServerTime = "0000-00-00 00:00:00";
// serverDate cuts a text of this length or longer at its first '.'.
constexpr size_t kFractionCutLength = 21;

// The bottom views while the driver comes and loads (payment mode 1, states 3 and 4).
std::vector<Op> loadingLayout() {
  // Returns a fresh vector each call, so cargoTables can append the loading timer to one copy
  // without touching the other.
  return {place(kBtnCancel, {.H = 1, .c = -1}), place(kTimeAndMilesView, {.H = 1, .c = -1, .t = -1}),
          place(kLoadTimeView, {.H = 1, .c = -1, .t = -1, .l = -1})};
}

// Returns a reference, so callers both read and set the timer's running flag; Waiting leaves the
// switch and reaches the final return.
bool& timerFlag(State& state, Timer timer) {
  switch (timer) {
    case Timer::Poll:
      return state.pollRunning;
    case Timer::Loading:
      return state.loadingRunning;
    case Timer::Waiting:
      break;
  }
  return state.waitingRunning;
}

// Stopped and cleared when running.
void stopTimer(State& state, Timer timer, Effects& out) {
  // Stopping an idle timer emits nothing, so several rows may stop the same timer without
  // duplicate StopTimer effects.
  if (!timerFlag(state, timer)) return;
  timerFlag(state, timer) = false;
  out.push_back(StopTimer{timer});
}

// Rows are tried in table order and the first wins. A row with no payment mode matches any mode,
// and a null pm, as handleStatus passes for steps, matches any row. E.g. the taxi tail with mode 1
// and state 4 hits the mode-1 row before the catch-all.
const Row* firstMatch(const std::vector<Row>& rows, std::optional<int> pm, int s) {
  for (const auto& row : rows)
    if ((!row.pm || !pm || *row.pm == *pm) && s >= row.sMin && s <= row.sMax) return &row;
  return nullptr;
}

void append(Effects& to, Effects&& from) {
  for (auto& e : from) to.push_back(std::move(e));
}

// A null value gives nullopt, so callers can tell it apart from 0.
std::optional<long long> integerAt(const Value& dict, const char* key) {
  const Value& v = foundation::valueAt(dict, key);
  if (v.is_null()) return std::nullopt;
  return foundation::integerOf(v);
}

float asFloat(const Value& v) {
  return static_cast<float>(foundation::numberOf(v));
}

// Pads only 0 to 9; a negative or three-digit number is printed as is.
std::string twoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

// The static is built once, on the first call, and the same tables are returned thereafter.
const StatusTables& cargoTables() {
  static const StatusTables tables = [] {
    StatusTables t;
    // Steps match on state alone: each state from 2 to 6 lights that state minus one steps, and -2
    // raises the driver-cancelled alert.
    t.steps = {
        {std::nullopt, 2, 2, {light(1)}}, {std::nullopt, 3, 3, {light(2)}},
        {std::nullopt, 4, 4, {light(3)}}, {std::nullopt, 5, 5, {light(4)}},
        {std::nullopt, 6, 6, {light(5)}}, {std::nullopt, -2, -2, {driverCancelAlert()}},
    };
    // State 3 only places the bottom views; state 4 also starts the loading timer.
    std::vector<Op> loading = loadingLayout();
    std::vector<Op> loadingStarted = loadingLayout();
    loadingStarted.push_back(start(Timer::Loading));
    // For mode 1, state 5 hides cancel, shrinks the card, moves the time view and stops the
    // loading timer. For mode 2, state 5 slides the confirm view in. Every mode at
    // kSettlementState or above stops polling, refreshes, removes the confirm view and shows the
    // pay view.
    t.tail = {
        {1, 3, 3, loading},
        {1, 4, 4, loadingStarted},
        {1,
         5,
         5,
         {hide(kBtnCancel), shrinkCard(), placeKeepingX(kTimeAndMilesView, {.H = 1, .l = -1}),
          hide(kLoadTimeView), stop(Timer::Loading)}},
        {2,
         5,
         5,
         {hide(kBtnCancel), ownerConfirmed(), shrinkCard(), hide(kLoadTimeView),
          placeKeepingX(kTimeAndMilesView, {.H = 1, .t = -1})}},
        {std::nullopt,
         kSettlementState,
         INT_MAX,
         {stop(Timer::Poll), refreshOrder(), just(Op::Kind::ConfirmPassed), hide(kBtnCancel), shrinkCard(),
          show(kPayView)}},
    };
    return t;
  }();
  return tables;
}

const StatusTables& taxiTables() {
  static const StatusTables tables = [] {
    StatusTables t;
    // Shared by the rows for states 1 to 4, each of which emits SetSettlement false.
    const Op settlementOff = just(Op::Kind::SettlementOff);
    // Each step row shows one panel set and hides the others. States 1 to 3 compute the distance,
    // 4 adds to the waiting counter, and 5 stops it and fetches the ride detail. From
    // kSettlementState to 10 the order reloads and settles once billed.
    t.steps = {
        {std::nullopt,
         1,
         3,
         {just(Op::Kind::CalculateDistance), show(kDriverDistanceView), hide(kDriverEachedView),
          hide(kRunningView), hide(kAllMoneyView), show(kBtnCancel), settlementOff}},
        {std::nullopt,
         4,
         4,
         {just(Op::Kind::TimingAdd), show(kDriverEachedView), hide(kDriverDistanceView), hide(kRunningView),
          hide(kAllMoneyView), show(kBtnCancel), settlementOff}},
        {std::nullopt,
         5,
         5,
         {stop(Timer::Waiting), just(Op::Kind::RideDetail), show(kRunningView), show(kAllMoneyView),
          hide(kDriverDistanceView), hide(kDriverEachedView), hide(kBtnCancel)}},
        {std::nullopt,
         kSettlementState,
         10,
         {hide(kDriverDistanceView), hide(kDriverEachedView), show(kRunningView), just(Op::Kind::ReloadOrder),
          just(Op::Kind::SettleWhenBilled)}},
        {std::nullopt, -2, -2, {driverCancelAlert()}},
    };
    const Op cancelAtBottom = place(kBtnCancel, {.H = 1, .c = -1});
    const Op fromServer = just(Op::Kind::SetWaitingFromServer);
    // Mode 1 rows come first, so the catch-all state-4 row reads the server waiting time only for
    // other modes. For mode 1 the mode-1 row reads it together with starting the loading timer.
    t.tail = {
        {1, 3, 3, {cancelAtBottom}},
        {1, 4, 4, {cancelAtBottom, start(Timer::Loading), fromServer}},
        {1, 5, 5, {hide(kBtnCancel), stop(Timer::Loading)}},
        {std::nullopt, 4, 4, {fromServer}},  // any other payment mode
        {std::nullopt, kSettlementState, INT_MAX, {hide(kBtnCancel)}},
    };
    return t;
  }();
  return tables;
}

// Both rows span every state, so payModeLayout picks by payment mode alone; a mode other than 1 or
// 2 gives no effects.
const std::vector<Row>& cargoPayModeLayout() {
  static const std::vector<Row> rows = {
      {1,
       INT_MIN,
       INT_MAX,
       {show(kLoadTimeView), show(kLblLoadTime), setImage(kBtnOrderState, kLoadingModeImage),
        place(kBtnCancel, {.H = 1, .t = -1}), place(kTimeAndMilesView, {.H = 1, .t = -1, .l = -1}),
        place(kLoadTimeView, {.H = 1, .c = -1, .t = -1, .l = -1})}},
      {2,
       INT_MIN,
       INT_MAX,
       {hide(kLoadTimeView), hide(kLblLoadTime), setImage(kBtnOrderState, kConfirmModeImage),
        placeKeepingX(kTimeAndMilesView, {.H = 1, .c = -1, .t = -1})}},
  };
  return rows;
}

// Null arrival and server times become nullopt rather than text, which SetWaitingFromServer
// checks; a missing current_time also gives nullopt.
Context contextOf(const Order& order) {
  auto text = [](const Value& v) {
    return v.is_null() ? std::nullopt : std::optional<std::string>(foundation::textOf(v));
  };
  return {order.id,
          order.order_id,
          static_cast<int>(foundation::integerOf(order.payment_mode)),
          order.bill != nullptr,
          text(order.walker_arrived_at),
          order.current_time ? text(order.current_time->date) : std::nullopt};
}

// A missing or null state reads as 0, which gate turns into TailOnly; a null remark stays nullopt.
StatusEvent StatusEvent::from(const Value& userInfo, bool ownRepost) {
  StatusEvent event;
  event.ownRepost = ownRepost;
  event.s = static_cast<int>(integerAt(userInfo, "orderState").value_or(0));
  const Value& remark = foundation::valueAt(userInfo, "remark");
  if (!remark.is_null()) event.remark = foundation::textOf(remark);
  event.orderId = eventOrderId(userInfo);
  return event;
}

std::optional<long long> eventOrderId(const Value& userInfo) {
  return integerAt(userInfo, "orderId");
}

// An event without an order id counts as this order's. Otherwise it must equal id or order_id,
// each compared only when not null.
bool concernsOrder(std::optional<long long> eventOrderId, const Context& context) {
  if (!eventOrderId) return true;
  return (!context.id.is_null() && foundation::integerOf(context.id) == *eventOrderId) ||
         (!context.orderId.is_null() && foundation::integerOf(context.orderId) == *eventOrderId);
}

// A positive state passes only when below neither the current state nor the floor; a negative
// state passes only when below the current state. With stateNow 4 and floor 0, state 3 is ignored,
// 5 and -2 run fully, and 0 runs the tail only.
Gate gate(int stateNow, int s, int floor) {
  if (s > 0 && (s < stateNow || s < floor)) return Gate::Ignored;
  if (s < 0 && s >= stateNow) return Gate::Ignored;
  if (s == 0) return Gate::TailOnly;
  return Gate::Full;
}

// Maps the row's ops to effects in table order. Guarded ops change State so repeats do nothing: a
// timer starts only when idle, the card shrinks only above kCardFloor, and the confirm view is
// removed and the alert shown at most once.
Effects runRow(State& state, const Row& row, const StatusEvent& event, const Context& context) {
  Effects out;
  for (const auto& op : row.ops) {
    switch (op.kind) {
      case Op::Kind::Light:
        out.push_back(LightSteps{op.count});
        break;
      case Op::Kind::Show:
      case Op::Kind::Hide:
        out.push_back(SetHidden{op.view, op.kind == Op::Kind::Hide});
        break;
      case Op::Kind::Place:
        // x is omitted under keepX, else set to 0. The top is read from the layout as it is now,
        // after any shrink earlier in the same row.
        out.push_back(
            MoveView{op.view, op.keepX ? std::nullopt : std::optional<double>(0), op.top.of(state.layout)});
        break;
      case Op::Kind::SetImage:
        out.push_back(SetImage{op.view, op.image});
        break;
      case Op::Kind::ShrinkCard:
        // Each shrink lowers the card by kCardShrink and reports the new height; at or below
        // kCardFloor further shrinks are skipped.
        if (state.layout.card > kCardFloor) {
          state.layout.card -= kCardShrink;
          out.push_back(ResizeView{kCard, state.layout.card});
        }
        break;
      case Op::Kind::StartTimer:
        if (!timerFlag(state, op.timer)) {
          timerFlag(state, op.timer) = true;
          out.push_back(StartTimer{op.timer});
        }
        break;
      case Op::Kind::StopTimer:
        stopTimer(state, op.timer, out);
        break;
      case Op::Kind::OwnerConfirmed:
        if (state.confirmViewThere) out.push_back(SlideConfirmIn{});
        break;
      case Op::Kind::ConfirmPassed:
        if (state.confirmViewThere) {
          state.confirmViewThere = false;
          out.push_back(RemoveConfirm{});
        }
        break;
      case Op::Kind::RefreshOrder:
        // Skipped for an event the screen reposted itself, so reposting a fetched state does not
        // fetch again.
        if (!event.ownRepost) out.push_back(FetchOrderDetail{});
        break;
      case Op::Kind::DriverCancelAlert:
        // state.flag is shared with handleDriverCancel, so a cancel heard both as state -2 and as
        // a driver-cancel push shows a single alert.
        if (!state.flag) {
          state.flag = true;
          out.push_back(ShowAlert{kDriverCancelledTag, kDriverCancelledTitle, reasonText(event.remark)});
        }
        break;
      case Op::Kind::CalculateDistance:
        out.push_back(CalculateDistance{});
        break;
      case Op::Kind::TimingAdd:
        append(out, timingAdd(state));
        break;
      case Op::Kind::SetWaitingFromServer:
        // An arrival heard by push comes before any reply that says when it was: until then the
        // counter keeps counting from the moment it was heard.
        if (context.arrivedAt) state.waiting.value = waitingSeconds(context.arrivedAt, context.serverTime);
        break;
      case Op::Kind::RideDetail:
        out.push_back(FetchRideDetail{});
        break;
      case Op::Kind::ReloadOrder:
        out.push_back(ReloadOrder{});
        break;
      case Op::Kind::SettlementOff:
        out.push_back(SetSettlement{false});
        break;
      case Op::Kind::SettleWhenBilled:
        // Without a bill nothing happens. The poll and waiting timers stop only while polling
        // runs, but settlement turns on either way once billed.
        if (!context.hasBill) break;
        if (state.pollRunning) {
          stopTimer(state, Timer::Poll, out);
          stopTimer(state, Timer::Waiting, out);
        }
        out.push_back(SetSettlement{true});
        break;
    }
  }
  return out;
}

Effects handleStatus(State& state, const StatusTables& tables, const StatusEvent& event,
                     const Context& context) {
  // Checks go order id, then gate, then steps (only on Full) before tail, so step effects come
  // first in the list.
  if (!concernsOrder(event.orderId, context)) return {};
  const Gate g = gate(state.stateNow, event.s, state.floor);
  if (g == Gate::Ignored) return {};
  Effects out;
  if (g == Gate::Full)
    if (const Row* row = firstMatch(tables.steps, std::nullopt, event.s))
      append(out, runRow(state, *row, event, context));
  if (const Row* row = firstMatch(tables.tail, context.paymentMode, event.s))
    append(out, runRow(state, *row, event, context));
  // Once a settlement state passes, the floor rises, and gate then ignores any later positive
  // state below it.
  if (event.s >= kSettlementState) state.floor = kSettlementState;
  return out;
}

// The first call only starts timing at 0 and asks for the waiting timer; later calls return the
// counter's text as SetText. waitingRunning is set directly, not through timerFlag.
Effects timingAdd(State& state) {
  if (auto text = state.waiting.add()) return {SetText{kWaitingLabel, *text}};
  state.waitingRunning = true;
  return {StartTimer{Timer::Waiting}};
}

// Runs the first row for the payment mode with an empty event and context; the layout rows hold
// only show, hide, image and place ops, so those defaults are not read.
Effects payModeLayout(State& state, const std::vector<Row>& rows, int paymentMode) {
  for (const auto& row : rows)
    if (row.pm && *row.pm == paymentMode) return runRow(state, row, {}, {});
  return {};
}

// Uses its own tag and title, but shares state.flag with the -2 step, so whichever arrives first
// shows the alert.
Effects handleDriverCancel(State& state, const StatusEvent& event, const Context& context) {
  if (!concernsOrder(event.orderId, context) || state.flag) return {};
  state.flag = true;
  return {ShowAlert{kDriverCancelPushTag, kDriverCancelPushTitle, reasonText(event.remark)}};
}

// A null remark leaves the prefix alone.
std::string reasonText(const std::optional<std::string>& remark) {
  return std::string(kReasonPrefix) + remark.value_or("");
}

// Checked in order; the driver-cancelled tags jump home on any button, the other tags only on the
// listed index.
AlertAnswer alertAnswer(int tag, int buttonIndex) {
  if (tag == kCancelReasonTag && buttonIndex == 1) return AlertAnswer::SendCancel;
  if (tag == LoginExpiredAlert::kTag && buttonIndex == 0) return AlertAnswer::JumpToLogin;
  if (tag == kDriverCancelledTag || tag == kDriverCancelPushTag) return AlertAnswer::JumpHome;
  if (tag == kConfirmTag && buttonIndex == 1) return AlertAnswer::SendConfirmation;
  return AlertAnswer::Nothing;
}

// Success goes home whatever the error; a failure asks ServerErrorCode whether the login expired.
CancelOutcome cancelOutcome(bool succeeded, const ErrorText& error) {
  if (succeeded) return CancelOutcome::Home;
  return ServerErrorCode::isLoginExpired(error) ? CancelOutcome::LoginExpired : CancelOutcome::FailedAlert;
}

// Only the first mapped node counts; an empty reply gives null.
std::shared_ptr<Order> replyOrder(const std::vector<MappedNode>& nodes) {
  return nodes.empty() ? nullptr : nodes.front().record<Order>();
}

// Prefers order_id through requestOrderID. The Integer form converts it with integerOf, and the
// other form sends the value as stored.
Value detailOrderId(const Order& order, IdForm form) {
  const Value& id = requestOrderID(order, RequestOrderIdFirst::OrderId);
  return form == IdForm::Integer ? Value(foundation::integerOf(id)) : id;
}

Value detailParams(const Order& order, const Value& ownerId, const Value& token, IdForm form) {
  return RequestParams::orderIdentity(ownerId, token, detailOrderId(order, form));
}

long long cancelOrderId(const Order& order) {
  return foundation::integerOf(requestOrderID(order, RequestOrderIdFirst::Id));
}

// Falls back to order_id only when id is null, so an id of 0 is still used.
std::string confirmationOrderId(const Order& order) {
  return foundation::textOf(order.id.is_null() ? order.order_id : order.id);
}

// Rebuilds a state push from an order. The remark goes in only when neither null nor empty, and
// orderId only when non-zero, so concernsOrder treats the repost as matching any order.
Value statusUserInfo(const Order& order) {
  Value info = {{"orderState", static_cast<int>(foundation::integerOf(order.status))}};
  if (!order.remark.is_null() && order.remark != Value("")) info["remark"] = order.remark;
  const Value& id = requestOrderID(order, RequestOrderIdFirst::Id);
  if (foundation::integerOf(id) != 0) info["orderId"] = foundation::integerOf(id);
  return info;
}

// Unlike dialablePhone, a number without digits such as "+-" still passes; a null or empty phone
// gives none.
std::optional<std::string> callURL(const Value& phone) {
  if (phone.is_null()) return std::nullopt;
  const std::string number = foundation::textOf(phone);
  if (number.empty()) return std::nullopt;
  for (char c : number)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return std::nullopt;
  return "tel://" + number;
}

std::optional<map::CoordinateRegion> regionAround(location::Coordinate2D point) {
  // Both coordinates must exceed 1; a point at or below 1 degree, or a NaN coordinate, gets no
  // region.
  if (!(point.latitude > 1 && point.longitude > 1)) return std::nullopt;
  return map::CoordinateRegion{point, {kRegionSpan, kRegionSpan}};
}

map::CoordinateRegion zoomed(const map::CoordinateRegion& region, location::Coordinate2D pickUp,
                             double delta) {
  // Centres on the pick-up point and widens both spans by delta; a negative delta narrows them.
  return {pickUp, {region.span.latitudeDelta + delta, region.span.longitudeDelta + delta}};
}

// Only the last point decides, read through float as drawPlan's driver marker is.
bool drawsTrack(const std::vector<std::shared_ptr<WalkLocation>>& track) {
  if (track.empty() || !track.back()) return false;
  return asFloat(track.back()->latitude) > 1 && asFloat(track.back()->longitude) > 1;
}

// The line keeps every non-null point in double precision, while the driver marker takes the last
// point as float. A null last point leaves no marker, though earlier points still draw.
DrawPlan drawPlan(const std::vector<std::shared_ptr<WalkLocation>>& track, location::Coordinate2D pickUp) {
  DrawPlan plan{pickUp, std::nullopt, {}};
  for (const auto& point : track)
    if (point)
      plan.line.push_back({foundation::numberOf(point->latitude), foundation::numberOf(point->longitude)});
  if (!track.empty() && track.back())
    plan.driver = location::Coordinate2D{asFloat(track.back()->latitude), asFloat(track.back()->longitude)};
  return plan;
}

location::Coordinate2D pickUpOf(const Order& order) {
  return {asFloat(order.starting_latitude), asFloat(order.starting_longitude)};
}

// Needs an array of at least two values, latitude then longitude; a third, when present, is stored
// as the distance.
std::shared_ptr<WalkLocation> positionPoint(const Value& userInfo) {
  const Value& loc = foundation::valueAt(userInfo, "walkerLoc");
  if (!loc.is_array() || loc.size() < 2) return nullptr;
  auto point = std::make_shared<WalkLocation>();
  point->latitude = loc[0];
  point->longitude = loc[1];
  if (loc.size() > 2) point->distance = loc[2];
  return point;
}

std::optional<std::string> WaitingCounter::add() {
  if (!isTiming) {
    isTiming = true;
    value = 0;
    return std::nullopt;
  }
  // Returns the text before incrementing, so the second call shows 00:00 and each later call one
  // second more.
  std::string shown = text(value);
  ++value;
  return shown;
}

// Below an hour gives mm:ss, from an hour hh:mm:ss: 3725 gives 01:02:05.
std::string WaitingCounter::text(int seconds) {
  const std::string mm = twoDigits(seconds % 3600 / 60), ss = twoDigits(seconds % 60);
  if (seconds < 3600) return mm + ":" + ss;
  return twoDigits(seconds / 3600) + ":" + mm + ":" + ss;
}

double serverDate(const std::optional<std::string>& text) {
  // A missing time reads as kNoServerTime. A long text without '.' stays whole, since substr up to
  // npos keeps it all, and a text that does not parse gives 0.
  std::string t = text.value_or(kNoServerTime);
  if (t.size() >= kFractionCutLength) t = t.substr(0, t.find('.'));
  return TLTimeUtil::dateFromString(t).value_or(0);
}

int waitingSeconds(const std::optional<std::string>& arrivedAt,
                   const std::optional<std::string>& serverTime) {
  // Truncated toward zero, so an arrival later than the server time gives a negative count.
  const double seconds = std::trunc(serverDate(serverTime) - serverDate(arrivedAt));
  // Kept within the counter's range, whatever year a text names.
  return static_cast<int>(std::clamp<double>(seconds, INT_MIN + 1.0, INT_MAX - 1.0));
}

std::string LoadingCounter::tick() {
  // Seconds wrap at 60 into minutes. Minutes are not capped, so past 99 they print with three
  // digits.
  if (++seconds == 60) {
    seconds = 0;
    ++minutes;
  }
  return text();
}

std::string LoadingCounter::text() const {
  return "装货时间：" + twoDigits(minutes) + " : " + twoDigits(seconds);
}

}  // namespace tlvo::order_progress
