/*
 * Holds the order form's decisions as stateless functions over Order, WalkerType and
 * foundation::Value. They cover building the order and its destination, the tip table, tariff and
 * estimate, the detail text, the create and cancel request bodies, finding this order in a poll
 * reply, and the count-down step. The form calls newOrder on load, setDestination when a place is
 * picked, and takeTariff then routeMeasured after OK. createParams runs on confirm, and
 * polledStatus and tick run from its timers.
 */
#include "booking/choose_pay_way_core.h"

#include <array>
#include <cstdio>

#include "booking/cargo_fare.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "server/request_params.h"

namespace tlvo::choose_pay_way {

namespace {

using foundation::Value;

// Indexed by button - 1 in tipOf; button 1 is the zero tip.
constexpr std::array<float, 4> kTips = {0, 20, 50, 80};

// A null value adds no key at all, so an unset order field is left out of the request rather than
// sent as null.
void putIfPresent(Value& params, const char* key, const Value& value) {
  if (!value.is_null()) params[key] = value;
}

// The number that names an entry of a poll reply: its "order_id", or its "id" when it has none.
const Value& entryId(const Value& entry) {
  const Value& orderId = foundation::valueAt(entry, "order_id");
  return orderId.is_null() ? foundation::valueAt(entry, "id") : orderId;
}

bool isThisOrder(const Value& entry, const Value& orderId) {
  const Value& id = entryId(entry);
  // Ids are compared by their numberOf readings, not by Value equality, and an entry that is not
  // an object never matches.
  return entry.is_object() && !id.is_null() && foundation::numberOf(id) == foundation::numberOf(orderId);
}

}  // namespace

std::shared_ptr<Order> newOrder(const std::string& startAddress, location::Coordinate2D startCoordinate,
                                const WalkerType& walkerType, const std::string& payMode) {
  auto order = std::make_shared<Order>();
  order->starting_address = startAddress;
  // Coordinates are narrowed to float before storage. A payMode matching neither constant leaves
  // payment_mode at the Order's default, and other_fee, which holds the tip, starts at 0.
  order->starting_latitude = foundation::floatValue(static_cast<float>(startCoordinate.latitude));
  order->starting_longitude = foundation::floatValue(static_cast<float>(startCoordinate.longitude));
  order->type = walkerType.id;
  order->other_fee = foundation::floatValue(0);
  if (payMode == kBeforeTrip) order->payment_mode = static_cast<int>(TLPaymentModeBeforeTrip);
  if (payMode == kAfterTrip) order->payment_mode = static_cast<int>(TLPaymentModeAfterTrip);
  return order;
}

void setDestination(Order& order, location::Coordinate2D coordinate, const std::string& address) {
  order.destination_address = address;
  order.destination_latitude = foundation::floatValue(static_cast<float>(coordinate.latitude));
  order.destination_longitude = foundation::floatValue(static_cast<float>(coordinate.longitude));
}

float tipOf(int button) {
  // Button 3 gives 50, while button 0 or 5 gives 0, so an out-of-range button never indexes past
  // the table.
  return button >= 1 && button <= static_cast<int>(kTips.size()) ? kTips[button - 1] : 0;
}

void takeTariff(Order& order, const WalkerType& walkerType) {
  // Both tariff values go through floatReading, so a tariff given as text is stored as its leading
  // number.
  order.base_price = foundation::floatValue(cargo_fare::floatReading(walkerType.base_price));
  order.distance_cost = foundation::floatValue(cargo_fare::floatReading(walkerType.price_per_kilometer));
}

float calculateTotalPrice(const Order& order, const WalkerType& walkerType) {
  // The base price and tip are read back from the order but the per-km price from the car type, so
  // takeTariff must have run for the base price to be set. estimate_distance holds metres, as
  // routeMeasured stores them.
  return cargo_fare::singleDestinationEstimate(
      foundation::numberOf(order.estimate_distance), cargo_fare::floatReading(walkerType.price_per_kilometer),
      cargo_fare::floatReading(order.base_price), cargo_fare::floatReading(order.other_fee));
}

void routeMeasured(Order& order, const WalkerType& walkerType, double metres) {
  // The metres must be stored before the estimate, because calculateTotalPrice reads them back
  // from the order.
  order.estimate_distance = metres;
  order.total_cost = foundation::floatValue(calculateTotalPrice(order, walkerType));
}

std::string priceDetailMessage(const Order& order) {
  char km[64];
  // Only the distance is reformatted (7500 m prints 7.50). The base price, tip and total are
  // printed by textOf as stored.
  std::snprintf(km, sizeof km, "%.2f", foundation::numberOf(order.estimate_distance) / 1000);
  return std::string("  距离：") + km + "公里\n 起步价：" + foundation::textOf(order.base_price) +
         "元\n搬运费：" + foundation::textOf(order.other_fee) + "元\n总价：" +
         foundation::textOf(order.total_cost) + "元";
}

Value createParams(const Order& order, const WalkerType& walkerType, const std::string& payMode,
                   const RequestContext& context) {
  Value params = RequestParams::identity(context.ownerId, context.token);
  putIfPresent(params, "latitude", order.starting_latitude);
  putIfPresent(params, "longitude", order.starting_longitude);
  putIfPresent(params, "D_latitude", order.destination_latitude);
  putIfPresent(params, "D_longitude", order.destination_longitude);
  putIfPresent(params, "type", order.type);
  putIfPresent(params, "other_fee", order.other_fee);
  params["message"] = context.remark;
  putIfPresent(params, "start_place", order.starting_address);
  putIfPresent(params, "dest_place", order.destination_address);
  putIfPresent(params, "distance", order.estimate_distance);
  putIfPresent(params, "distance_price", walkerType.price_per_kilometer);
  // time is always 0, and total_price is recomputed here rather than taken from total_cost.
  // message is always present even when the remark is empty, while the other fields drop out when
  // null.
  params["time"] = 0;
  putIfPresent(params, "time_price", walkerType.price_per_minute);
  params["total_price"] = foundation::floatValue(calculateTotalPrice(order, walkerType));
  putIfPresent(params, "base_price", walkerType.base_price);
  params["payment"] = payMode;
  return params;
}

Value cancelParams(const Order& order, const RequestContext& context) {
  Value params = RequestParams::identity(context.ownerId, context.token);
  putIfPresent(params, "order_id", order.order_id);
  return params;
}

bool canCancel(const Order& order) {
  // An order_id whose number reads 0 blocks the cancel, so nothing can be cancelled before the
  // create reply numbered the order.
  return foundation::numberOf(order.order_id) != 0;
}

std::optional<long long> polledStatus(const Value& reply, const Value& orderId) {
  // A null order id matches nothing. The top-level order node is checked first and wins; only then
  // is the data/order list scanned in order, and its first match gives the status.
  if (orderId.is_null()) return std::nullopt;
  const Value& top = foundation::valueAt(reply, kOrderNode);
  if (isThisOrder(top, orderId)) return foundation::integerOf(foundation::valueAt(top, "status"));
  const Value& list = foundation::valueAt(foundation::valueAt(reply, "data"), kOrderNode);
  if (list.is_array()) {
    for (const Value& entry : list)
      if (isThisOrder(entry, orderId)) return foundation::integerOf(foundation::valueAt(entry, "status"));
  }
  return std::nullopt;
}

Tick tick(int count) {
  // From 180 the first tick shows 179, and count 1 shows 0. The tick after that, at 0, times out
  // without changing the count, so 180 yields 181 displayed values and the time-out comes on the
  // 181st tick.
  if (count >= 1) return {count - 1, false};
  return {count, true};
}

std::string countText(int count) {
  return std::to_string(count);
}

}  // namespace tlvo::choose_pay_way
