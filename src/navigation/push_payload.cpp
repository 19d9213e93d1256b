/*
 * Reads a remote notification's user info into a PushPayload, then turns a message code and its
 * content into a named notification with user info. read takes "taluvo-content" apart; isFresh
 * compares its parsed time with now; orderNotificationFor picks the cargo or taxi table by walker
 * type and then adds the order id. Cargo and taxi differ in the notification names, the distance
 * scale, the accepted state and whether set-out posts anything.
 */
#include "navigation/push_payload.h"

#include <cmath>

#include "model/walker_type.h"
#include "util/tl_time_util.h"

namespace tlvo {

namespace {

using foundation::Value;
using foundation::valueAt;

// A float reading, held as the float's shortest text reads.
Value asFloat(const Value& v) {
  return foundation::floatValue(static_cast<float>(foundation::numberOf(v)));
}

Value walkerLoc(const Value& content, bool taxi) {
  Value loc = Value::array();
  // If either coordinate is missing the result is the empty array and the distance is not read.
  if (!foundation::hasValue(content, "latitude") || !foundation::hasValue(content, "longitude")) return loc;
  float distance = static_cast<float>(foundation::numberOf(valueAt(content, "distance")));
  // Cargo distances are multiplied by 1000 (2.5 becomes 2500); taxi distances are kept as sent.
  if (!taxi) distance *= 1000.0f;
  loc.push_back(asFloat(valueAt(content, "latitude")));
  loc.push_back(asFloat(valueAt(content, "longitude")));
  loc.push_back(foundation::floatValue(distance));
  return loc;
}

bool driverAccepted(const Value& content) {
  // Compared as text, so anything whose text is not exactly "1", a missing field included, counts
  // as refused.
  return foundation::textOf(valueAt(content, "driver_accepted")) == "1";
}

Value remark(const Value& content) {
  Value info = Value::object();
  const Value& text = valueAt(valueAt(content, "order"), "remark");
  // Without a remark the user info is an empty object; the order id may still be added later.
  if (!text.is_null()) info[kRemarkKey] = foundation::textOf(text);
  return info;
}

Value state(int orderState) {
  return Value{{kOrderStateKey, orderState}};
}

std::optional<OrderNotification> cargoNotification(int code, const Value& content) {
  switch (code) {
    case PushMessageCodeWalkerCoord:
      return OrderNotification{kNotificationWalkerCoordChange, {{kWalkerLocKey, walkerLoc(content, false)}}};
    case PushMessageCodeAcceptedOrNot:
      // Accepted posts state 2 and refused posts -1; the taxi table uses 3 for accepted.
      return OrderNotification{kNotificationOrderAcceptedOrNot, state(driverAccepted(content) ? 2 : -1)};
    case PushMessageCodeSetOut:
    case PushMessageCodeAtPickUp:
    case PushMessageCodeUnderWay:
    case PushMessageCodeArrived:
      // The state is the code minus 1000: set-out 1003 gives 3, arrived 1006 gives 6.
      return OrderNotification{kNotificationOrderStatusChange, state(code - 1000)};
    case PushMessageCodeDriverCancelled:
      return OrderNotification{kNotificationDriverCancelOrder, remark(content)};
    default:
      return std::nullopt;
  }
}

std::optional<OrderNotification> taxiNotification(int code, const Value& content) {
  switch (code) {
    case PushMessageCodeWalkerCoord:
      return OrderNotification{kNotificationTaxiWalkerCoordChange,
                               {{kWalkerLocKey, walkerLoc(content, true)}}};
    case PushMessageCodeAcceptedOrNot:
      return OrderNotification{kNotificationTaxiOrderAcceptedOrNot, state(driverAccepted(content) ? 3 : -1)};
    // There is no set-out case here, so a taxi 1003 falls to default and posts nothing.
    case PushMessageCodeAtPickUp:
    case PushMessageCodeUnderWay:
    case PushMessageCodeArrived:
      return OrderNotification{kNotificationTaxiOrderStatusChange, state(code - 1000)};
    case PushMessageCodeDriverCancelled:
      return OrderNotification{kNotificationTaxiDriverCancelOrder, remark(content)};
    default:
      return std::nullopt;
  }
}

std::optional<long long> orderIdOf(const Value& content) {
  const Value& id = valueAt(valueAt(content, "order"), "id");
  // A present id goes through integerOf; only a null one gives nullopt.
  if (id.is_null()) return std::nullopt;
  return foundation::integerOf(id);
}

}  // namespace

std::optional<PushPayload> PushPayload::read(const Value& userInfo) {
  const Value& event = valueAt(userInfo, "taluvo-content");
  // An empty content object is treated the same as a missing one.
  if (event.is_null() || event.empty()) return std::nullopt;
  PushPayload payload;
  payload.msgCode = static_cast<int>(foundation::integerOf(valueAt(event, "msgCode")));
  payload.msgContent = valueAt(event, "msgContent");
  payload.walkerType = static_cast<int>(foundation::integerOf(valueAt(payload.msgContent, "walker_type")));
  const Value& time = valueAt(event, "time");
  // A time that is not a string leaves time unset, and isFresh then returns false.
  if (time.is_string()) payload.time = TLTimeUtil::dateFromString(time.get<std::string>());
  return payload;
}

bool PushPayload::isFresh(double now) const {
  if (!time) return false;
  // The age is cut toward zero: 1799.9 becomes 1799, which is fresh; 1800.2 becomes 1800, which is
  // not; any negative age is fresh.
  return static_cast<long long>(std::trunc(now - *time)) < kPushMaxAgeSeconds;
}

std::optional<long long> PushPayload::orderId() const {
  return orderIdOf(msgContent);
}

std::optional<OrderNotification> orderNotificationFor(int msgCode, const Value& msgContent, int walkerType) {
  // Only the taxi walker type picks the taxi table; every other value, 0 for a missing field
  // included, picks cargo.
  auto notification = walkerType == TLCarTypeTaxi ? taxiNotification(msgCode, msgContent)
                                                  : cargoNotification(msgCode, msgContent);
  if (notification) {
    // The id is added after the table has built the user info, so it also lands on a cancel
    // event's empty remark object.
    if (auto id = orderIdOf(msgContent)) notification->userInfo[kOrderIdKey] = *id;
  }
  return notification;
}

}  // namespace tlvo
