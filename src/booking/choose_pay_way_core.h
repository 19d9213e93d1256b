#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/location/location.h"

namespace tlvo {

struct Order;
struct WalkerType;

// What the single-destination order form decides: the order it builds, the tip buttons, the
// price and its detail, the order request, which entry of a poll reply is this order, and the
// waiting overlay's count-down.
namespace choose_pay_way {

inline constexpr const char* kClassName = "ChoosePayWayVC";
inline constexpr const char* kOrderNode = "order";

inline constexpr const char* kBeforeTrip = "before_trip";
inline constexpr const char* kAfterTrip = "after_trip";

inline constexpr const char* kPriceDetailTitle = "价格明细";
inline constexpr const char* kBackToEditTitle = "返回修改";
inline constexpr const char* kConfirmTitle = "确定";
inline constexpr int kPriceDetailTag = 1001;
inline constexpr const char* kOfflineButton = "OK";
inline constexpr const char* kCancelFailedMessage = "取消订单失败！";
inline constexpr const char* kNoDriverTitle = "无车辆响应";
inline constexpr const char* kWaitTitle = "等待时间";
inline constexpr const char* kCancelButtonTitle = "取消";
inline constexpr const char* kCancelButtonImage = "cancel";

// Seconds on the waiting overlay, and the periods of its count-down and of the acceptance poll.
inline constexpr int kWaitSeconds = 180;
inline constexpr double kCountDownInterval = 1;
inline constexpr double kPollInterval = 30;

// The order as the form loads: pick-up address and point (narrowed to floats), car type, no tip,
// and the payment mode of "before_trip" (2) or "after_trip" (1); another text sets none.
std::shared_ptr<Order> newOrder(const std::string& startAddress, location::Coordinate2D startCoordinate,
                                const WalkerType& walkerType, const std::string& payMode);
// The picked destination, its coordinate narrowed to floats.
void setDestination(Order& order, location::Coordinate2D coordinate, const std::string& address);

// The tip of the buttons 1 to 4: 0, 20, 50, 80 yuan; any other button 0.
float tipOf(int button);

// OK: the tariff's base price and price per km as floats into the order.
void takeTariff(Order& order, const WalkerType& walkerType);
// The estimate from the order's measured metres, its base price and tip, and the car type's price
// per km.
float calculateTotalPrice(const Order& order, const WalkerType& walkerType);
// The route is measured: its metres and the estimate into the order.
void routeMeasured(Order& order, const WalkerType& walkerType, double metres);
// The price detail: the distance in km with two decimals, the base price, the tip and the total
// as the app prints them.
std::string priceDetailMessage(const Order& order);

// What the request carries besides the order; a preference that is absent is null and left out.
struct RequestContext {
  foundation::Value ownerId;
  foundation::Value token;
  std::string remark;
};
foundation::Value createParams(const Order& order, const WalkerType& walkerType, const std::string& payMode,
                               const RequestContext& context);
// The identity with the order id (the cancel).
foundation::Value cancelParams(const Order& order, const RequestContext& context);
// No cancel is sent for an order the server never numbered.
bool canCancel(const Order& order);

// The status of this order in a poll reply: the entry whose "order_id" (or, lacking one, "id")
// equals the order's id, from the top-level "order" or from the "data"/"order" list. None when
// the reply does not name this order.
std::optional<long long> polledStatus(const foundation::Value& reply, const foundation::Value& orderId);
// A driver has taken the order.
inline bool accepted(long long status) {
  return status > 1;
}

// One tick of the count-down: the count shown next, or the time-out when the count is below 1.
struct Tick {
  int count = 0;
  bool timedOut = false;
  bool operator==(const Tick&) const = default;
};
Tick tick(int count);
std::string countText(int count);

}  // namespace choose_pay_way
}  // namespace tlvo
