/*
 * Pure helpers for the estimate screen: they turn an order and its car type into price and
 * stop-row texts, work out how far the layout grows, build the multi-stop order request and
 * classify what OK and the reply lead to. `requestParams` is the only one that combines the
 * others, using `distanceCostText` for "distance_cost" and `batchOrdersText`, itself built on
 * `batchOrderLegs`, for "batch_orders". Nothing here keeps state, so the functions can be called
 * in any order.
 */
#include "booking/estimate_cost_core.h"

#include <cstdio>

#include "booking/cargo_fare.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "server/request_params.h"

namespace tlvo::estimate_cost {

namespace {

// Points added per stop beyond the first two.
constexpr double kRowGrowth = 30;

}  // namespace

std::string distanceCostText(const Order& order, const WalkerType& walkerType) {
  // Total and base price are read as floats while the tip is read as an integer, so the part is
  // worked out in float precision before formatting.
  const float part = cargo_fare::distancePart(cargo_fare::floatReading(order.total_cost),
                                              cargo_fare::floatReading(walkerType.base_price),
                                              foundation::integerOf(order.other_fee));
  return cargo_fare::yuanText(part);
}

Labels labels(const Order& order, const WalkerType& walkerType) {
  return {walkerType.name.is_string() ? walkerType.name.get<std::string>() : "",
          cargo_fare::yuanText(cargo_fare::floatReading(walkerType.base_price)),
          cargo_fare::yuanText(static_cast<double>(foundation::integerOf(order.other_fee))),
          distanceCostText(order, walkerType),
          cargo_fare::yuanText(cargo_fare::floatReading(order.total_cost))};
}

// Row 0 is checked first, so a single stop always gets the start style and never the destination
// style.
StopRow stopRow(int row, int stopCount) {
  // With four stops, row 0 takes this style, rows 1 and 2 the way-point style and row 3 the
  // destination style.
  if (row == 0) return {"estimateCostCellImage1", "address_start", "(发货地)"};
  if (row == stopCount - 1) return {"estimateCostCellImage2", "address_distance", "(目的地)"};
  return {"estimateCostCellImage2", "address_way", "(途经地)"};
}

std::string mileageText(const Order& order) {
  // A fixed 64-byte buffer; `snprintf` truncates anything longer rather than overflowing.
  char text[64];
  std::snprintf(text, sizeof text, "里程%.2lfkm",
                static_cast<double>(cargo_fare::floatReading(order.estimate_distance)));
  return text;
}

std::string travelTimeText(double expectedTravelTime) {
  char text[64];
  // The travel time is taken in seconds and divided by 60, so 600 gives "10".
  std::snprintf(text, sizeof text, "预估时间%.0f分钟", expectedTravelTime / 60);
  return text;
}

double layoutGrowth(int stopCount) {
  // This equals 30 per stop beyond two: 3 stops give 90 − 60 = 30, 4 give 60, and 0 to 2 stops
  // give 0.
  return stopCount >= 3 ? kRowGrowth * stopCount - 2 * kRowGrowth : 0;
}

bool remarkTakesReplacement(const std::string& replacement) {
  // Only a replacement that is exactly one line break is refused; pasted text that merely contains
  // one is accepted.
  return replacement != "\n";
}

foundation::Value batchOrderLegs(const std::vector<CargoStop>& stops,
                                 const std::vector<std::string>& distances) {
  foundation::Value legs = foundation::Value::array();
  // The leg count is the smaller of the distance count and the stop count minus one: 3 stops with
  // 5 distances give 2 legs. With no stops, `i + 1 < 0` never holds, so there are no legs.
  for (size_t i = 0; i < distances.size() && i + 1 < stops.size(); ++i) {
    const CargoStop& from = stops[i];
    const CargoStop& to = stops[i + 1];
    // Sequence numbers start at 1 and are sent as text.
    legs.push_back({{"sequence", std::to_string(i + 1)},
                    {"starting_latitude", from.starting_latitude},
                    {"starting_longitude", from.starting_longitude},
                    {"starting_address", from.address},
                    {"destination_latitude", to.starting_latitude},
                    {"destination_longitude", to.starting_longitude},
                    {"destination_address", to.address},
                    {"distance", distances[i]},
                    {"receiver_name", to.name},
                    {"receiver_phone", to.phone},
                    {"remark", ""}});
  }
  return legs;
}

std::string batchOrdersText(const std::vector<CargoStop>& stops, const std::vector<std::string>& distances) {
  // The JSON is indented by two spaces, non-ASCII text is kept as UTF-8 rather than escaped, and
  // invalid UTF-8 bytes are replaced instead of raising an error.
  return batchOrderLegs(stops, distances).dump(2, ' ', false, foundation::Value::error_handler_t::replace);
}

foundation::Value requestParams(const Order& order, const WalkerType& walkerType,
                                const std::vector<CargoStop>& stops,
                                const std::vector<std::string>& distances, const RequestContext& context) {
  // The owner id and token form the base object that every other field is added to.
  foundation::Value params = RequestParams::identity(context.ownerId, context.token);
  params["latitude"] = order.starting_latitude;
  params["longitude"] = order.starting_longitude;
  // The pick-up point again, not the last stop: the server reads the stops from "batch_orders".
  params["D_latitude"] = order.starting_latitude;
  params["D_longitude"] = order.starting_longitude;
  params["type"] = order.type;
  params["other_fee"] = foundation::integerOf(order.other_fee);
  params["message"] = context.remark;
  // With no stops, both place names are empty text.
  params["start_place"] = stops.empty() ? "" : stops.front().address;
  params["dest_place"] = stops.empty() ? "" : stops.back().address;
  params["distance"] = order.estimate_distance;
  // A missing current city leaves the key out entirely.
  if (!context.cityNow.is_null()) params["city_name"] = context.cityNow;
  params["distance_cost"] = distanceCostText(order, walkerType);
  params["total_price"] = order.total_cost;
  params["batch_orders"] = batchOrdersText(stops, distances);
  // Any mode other than the two known ones leaves "payment" out of the request.
  const long long mode = foundation::integerOf(order.payment_mode);
  if (mode == TLPaymentModeBeforeTrip) params["payment"] = "before_trip";
  if (mode == TLPaymentModeAfterTrip) params["payment"] = "after_trip";
  return params;
}

Gate gate(bool loggedIn, bool connected) {
  // Login is checked before connectivity, so a logged-out user who is offline sees the login
  // alert.
  if (!loggedIn) return Gate::NotLoggedIn;
  return connected ? Gate::Send : Gate::Offline;
}

std::shared_ptr<Order> sentOrder(const std::vector<MappedNode>& nodes) {
  if (nodes.empty()) return nullptr;
  // Only the first node is read: it is taken as a single order first, and as a list whose first
  // entry is used otherwise.
  if (auto one = nodes.front().record<Order>()) return one;
  auto list = nodes.front().records<Order>();
  return list.empty() ? nullptr : list.front();
}

void takeReply(Order& order, const Order& reply) {
  // Every other field of the order keeps the value it had before sending.
  order.order_start_time = reply.order_start_time;
  order.order_id = reply.order_id;
}

Failure failure(const ErrorText& error) {
  return ServerErrorCode::isLoginExpired(error) ? Failure::LoginExpired : Failure::SendFailed;
}

}  // namespace tlvo::estimate_cost
