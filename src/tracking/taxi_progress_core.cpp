/*
 * Stateless helpers for the taxi order in progress: they turn order fields and server replies into
 * display texts, star counts, positions and request parameters.
 */
#include "tracking/taxi_progress_core.h"

#include "model/order.h"
#include "server/request_params.h"
#include "util/number_text.h"

namespace tlvo::taxi_progress {

namespace {

using foundation::Value;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool hasId(const Value& v) {
  return !v.is_null() && foundation::integerOf(v) != 0;
}

}  // namespace

// Counts the thresholds the rating reaches, stopping at the first it is below: 3.7 passes 0.5,
// 1.5, 2.5 and 3.5 but is below 4.5, so 4 stars light.
int litStars(double rating) {
  const double thresholds[] = {0.5, 1.5, 2.5, 3.5, 4.5};
  int lit = 0;
  while (lit < kStarCount && !(rating < thresholds[lit])) ++lit;
  return lit;
}

std::optional<std::string> portraitURL(const Value& portrait) {
  if (portrait.is_null()) return std::nullopt;
  std::string url = foundation::textOf(portrait);
  while (!url.empty() && isBlank(url.back())) url.pop_back();
  return url;
}

std::string estimateDistanceText(const Order& order) {
  return fixedText(2, order.estimate_bill ? foundation::numberOf(order.estimate_bill->distance) : 0.0);
}

DriverDistance driverDistanceTexts(double metres, double seconds) {
  // 1234 metres and 180 seconds give "1.23" km and "3" minutes.
  return {fixedText(2, metres / 1000), fixedText(0, seconds / 60)};
}

location::Coordinate2D driverPosition(const Order& order) {
  // An order without a walker gives a default-constructed coordinate.
  if (!order.walker) return {};
  return {foundation::numberOf(order.walker->latitude), foundation::numberOf(order.walker->longitude)};
}

Value rideDetailParams(const Order& order, location::Coordinate2D pickUp) {
  return {{"order_id", requestOrderID(order, RequestOrderIdFirst::Id)},
          {"longitude", fixedText(6, pickUp.longitude)},
          {"latitude", fixedText(6, pickUp.latitude)}};
}

RideFigures rideFigures(const Value& reply) {
  const Value& data = foundation::valueAt(reply, "data");
  auto number = [&](const char* key) { return foundation::numberOf(foundation::valueAt(data, key)); };
  return {fixedText(1, number("distance")), fixedText(1, number("running_time")),
          fixedText(2, number("distance_cost"))};
}

std::string positionDistanceText(const Value& distance) {
  return fixedText(2, foundation::numberOf(distance));
}

std::optional<Value> cancelParams(const Order& order, const Value& ownerId, const Value& token,
                                  const std::string& remark) {
  // order_id is used when it is non-null and non-zero, else id; if that one is also null or zero,
  // no request is built.
  const Value& id = hasId(order.order_id) ? order.order_id : order.id;
  if (!hasId(id)) return std::nullopt;
  Value params = RequestParams::orderIdentity(ownerId, token, id);
  params["remark"] = remark;
  return params;
}

}  // namespace tlvo::taxi_progress
