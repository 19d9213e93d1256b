#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace tlvo {

// The message codes of the order events that reach the app as remote notifications.
enum PushMessageCode : int {
  PushMessageCodeWalkerCoord = 1001,     // driver position
  PushMessageCodeAcceptedOrNot = 1002,   // order accepted or refused
  PushMessageCodeSetOut = 1003,          // the driver set out
  PushMessageCodeAtPickUp = 1004,        // the driver is at the pick-up point
  PushMessageCodeUnderWay = 1005,        // under way
  PushMessageCodeArrived = 1006,         // arrived at the destination
  PushMessageCodeDriverCancelled = 1007  // the driver cancelled
};

// The order-event notifications, posted on the default center with the AppDelegate as sender.
inline constexpr const char* kNotificationWalkerCoordChange = "walkerCoordChange";
inline constexpr const char* kNotificationOrderAcceptedOrNot = "OrderAcceptedOrNot";
inline constexpr const char* kNotificationOrderStatusChange = "OrderStatusChange";
inline constexpr const char* kNotificationDriverCancelOrder = "DriverCancelOrder";
inline constexpr const char* kNotificationTaxiWalkerCoordChange = "taxiwalkerCoordChange";
inline constexpr const char* kNotificationTaxiOrderAcceptedOrNot = "TaxiOrderAcceptedOrNot";
inline constexpr const char* kNotificationTaxiOrderStatusChange = "TaxiOrderStatusChange";
inline constexpr const char* kNotificationTaxiDriverCancelOrder = "TaxiDriverCancelOrder";

// Their user-info keys.
inline constexpr const char* kOrderStateKey = "orderState";  // integer order state
inline constexpr const char* kWalkerLocKey = "walkerLoc";    // [latitude, longitude, distance] or []
inline constexpr const char* kRemarkKey = "remark";          // the driver's cancel reason
// The id of the order the event is about, when the payload names one, so that a screen can
// ignore the events of other orders.
inline constexpr const char* kOrderIdKey = "orderId";

// Events this old (seconds) or older are dropped.
inline constexpr long long kPushMaxAgeSeconds = 1800;

// A remote notification's user info, read:
//   {"aps": {...}, "taluvo-content": {"msgCode": n, "time": "yyyy-MM-dd HH:mm:ss",
//                                     "msgContent": {"walker_type", "latitude", "longitude",
//                                                    "distance", "driver_accepted",
//                                                    "order": {"id", "remark"}}}}
struct PushPayload {
  int msgCode = 0;
  foundation::Value msgContent;  // the event's content as sent (null when missing)
  int walkerType = 0;            // "walker_type"; 0 (cargo) when missing
  std::optional<double> time;    // "time" in the device's time zone; nullopt when it does not parse

  // nullopt when "taluvo-content" is missing or empty.
  static std::optional<PushPayload> read(const foundation::Value& userInfo);

  // The event's age in whole seconds (cut toward zero) at now; fresh when below the limit (an
  // event from the future counts as fresh). False when the time did not parse.
  bool isFresh(double now) const;
  // "msgContent"/"order"/"id" as an integer; nullopt when missing.
  std::optional<long long> orderId() const;
};

// A notification to post: its name and user info.
struct OrderNotification {
  std::string name;
  foundation::Value userInfo;
};

// The notification of a message code for an order of the car type (7: taxi), built from the
// event's content; nullopt for a code that posts nothing. Every one also carries the order id
// (kOrderIdKey) when the content names the order.
std::optional<OrderNotification> orderNotificationFor(int msgCode, const foundation::Value& msgContent,
                                                      int walkerType);

}  // namespace tlvo
