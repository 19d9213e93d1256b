/*
 * Rules behind the cargo order form, kept apart from its views. Stops are text records whose
 * coordinates are "%f" strings, built by makeStop and read back by coordinateOf. The stop list
 * keeps the pick-up first and the destination last, and added stops go in between. An order is
 * created by newOrder, adjusted by startRun when OK is pressed, measured leg by leg through
 * LegRun, and priced by finishRun from the summed distance.
 */
#include "booking/order_info_core.h"

#include <cstdio>
#include <cstdlib>

#include "booking/cargo_fare.h"
#include "model/order.h"
#include "model/walker_type.h"

namespace tlvo::order_info {

namespace {

// "%f" prints six decimals, so 31.2 becomes "31.200000"; distanceTexts uses the same format for
// leg kilometres.
std::string coordinateText(double degrees) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", degrees);
  return text;
}

}  // namespace

CargoStop makeStop(const std::string& address, location::Coordinate2D coordinate, const std::string& name,
                   const std::string& phone) {
  return {address, coordinateText(coordinate.latitude), coordinateText(coordinate.longitude), name, phone};
}

location::Coordinate2D coordinateOf(const CargoStop& stop) {
  return {std::strtod(stop.starting_latitude.c_str(), nullptr),
          std::strtod(stop.starting_longitude.c_str(), nullptr)};
}

std::vector<CargoStop> initialStops(const std::string& startAddress, location::Coordinate2D startCoordinate,
                                    bool loggedIn, const std::optional<std::string>& name,
                                    const std::optional<std::string>& phone) {
  std::vector<CargoStop> stops;
  addStop(stops, makeStop(startAddress, startCoordinate, loggedIn ? name.value_or("") : "",
                          loggedIn ? phone.value_or("") : ""));
  // The destination starts with an empty address, name and phone and with coordinate texts
  // "0.000000", so stopsComplete rejects it until it is filled.
  addStop(stops, makeStop("", {0, 0}, "", ""));
  return stops;
}

bool addStop(std::vector<CargoStop>& stops, CargoStop stop) {
  // With two or more stops the new one goes just before the destination, so [A, B] plus C gives
  // [A, C, B]; with zero or one stop it is appended.
  if (stops.size() > 1) {
    stops.insert(stops.end() - 1, std::move(stop));
  } else {
    stops.push_back(std::move(stop));
  }
  // This is equality, not >=, so the add button hides exactly when the eleventh stop arrives.
  return stops.size() == kMostStops;
}

bool canDelete(int row, int stopCount) {
  // Row 0 is the pick-up and row stopCount-1 the destination. With 4 stops only rows 1 and 2
  // qualify; with 2 stops no row does.
  return row > 0 && row < stopCount - 1;
}

std::optional<bool> deleteStop(std::vector<CargoStop>& stops, int row) {
  if (!canDelete(row, static_cast<int>(stops.size()))) return std::nullopt;
  stops.erase(stops.begin() + row);
  // After one removal from at most kMostStops stops the size is at most 10, so the result is true
  // whenever a stop was removed.
  return stops.size() <= kMostStops - 1;
}

std::string nameAndPhone(const CargoStop& stop) {
  if (!stop.name.empty() && !stop.phone.empty()) return stop.name + "  " + stop.phone;
  return stop.name.empty() ? stop.phone : stop.name;
}

std::vector<std::string> tipRows() {
  std::vector<std::string> rows;
  for (int tip = 0; tip <= 100; tip += 5) rows.push_back(std::to_string(tip) + "元");
  return rows;
}

std::optional<long long> tipOf(const std::string& tipText) {
  if (tipText.empty()) return std::nullopt;
  std::string digits;
  // Each "元" is skipped as a whole multi-byte sequence and every other byte is kept. "15元" gives
  // "15"; a text with no leading digits reads as 0.
  for (size_t at = 0; at < tipText.size();) {
    static const std::string kYuan = "元";
    if (tipText.compare(at, kYuan.size(), kYuan) == 0) {
      at += kYuan.size();
    } else {
      digits += tipText[at++];
    }
  }
  return std::strtoll(digits.c_str(), nullptr, 10);
}

bool stopsComplete(const std::vector<CargoStop>& stops) {
  for (const auto& s : stops) {
    // An unset stop has coordinate texts "0.000000", not empty ones, so the address check is what
    // catches it.
    if (s.address.empty() || s.starting_latitude.empty() || s.starting_longitude.empty() || s.name.empty() ||
        s.phone.empty())
      return false;
  }
  return true;
}

std::shared_ptr<Order> newOrder(const WalkerType& walkerType, location::Coordinate2D startCoordinate) {
  auto order = std::make_shared<Order>();
  order->starting_latitude = foundation::floatValue(static_cast<float>(startCoordinate.latitude));
  order->starting_longitude = foundation::floatValue(static_cast<float>(startCoordinate.longitude));
  order->type = walkerType.id;
  order->other_fee = 0;
  order->base_price = foundation::floatValue(cargo_fare::floatReading(walkerType.base_price));
  order->distance_cost = foundation::floatValue(cargo_fare::floatReading(walkerType.price_per_kilometer));
  return order;
}

std::optional<location::Coordinate2D> movedPickUp(const CargoStop& pickUp, const CargoStop& asMade) {
  // The texts are compared, so any edit that changes the printed coordinate counts as a move.
  if (pickUp.starting_latitude == asMade.starting_latitude &&
      pickUp.starting_longitude == asMade.starting_longitude)
    return std::nullopt;
  const auto moved = coordinateOf(pickUp);
  return location::Coordinate2D{static_cast<float>(moved.latitude), static_cast<float>(moved.longitude)};
}

// Assigning a fresh LegRun drops the legs and travel time of an earlier or failed run before the
// stop count is set.
void LegRun::start(int stopCount) {
  *this = LegRun{};
  stopCount_ = stopCount;
}

std::optional<int> LegRun::nextLeg() const {
  const int measured = static_cast<int>(legKilometres_.size());
  // For 3 stops the legs are 0 and 1; once two are measured, 2 + 1 >= 3 ends the run. A run over
  // one stop or none has no legs.
  if (measured + 1 >= stopCount_) return std::nullopt;
  return measured;
}

void LegRun::legMeasured(double metres, double seconds) {
  const double km = cargo_fare::legKilometres(metres);
  travelTime_ += seconds;
  legKilometres_.push_back(km);
}

std::vector<std::string> LegRun::distanceTexts() const {
  std::vector<std::string> texts;
  for (double km : legKilometres_) texts.push_back(coordinateText(km));
  return texts;
}

double LegRun::distance() const {
  return cargo_fare::distanceOf(legKilometres_);
}

void startRun(Order& order, std::optional<long long> tip, std::optional<location::Coordinate2D> movedPickUp) {
  order.payment_mode = static_cast<int>(TLPaymentModeBeforeTrip);
  if (tip) order.other_fee = *tip;
  // The distance stays cleared until every leg is measured, so a run that fails leaves the order
  // with no distance.
  order.estimate_distance = nullptr;
  if (movedPickUp) {
    order.starting_latitude = foundation::floatValue(static_cast<float>(movedPickUp->latitude));
    order.starting_longitude = foundation::floatValue(static_cast<float>(movedPickUp->longitude));
  }
}

void finishRun(Order& order, const WalkerType& walkerType, double distance) {
  order.estimate_distance = distance;
  // The total combines the car type's per-kilometre price, the base price already on the order and
  // the tip in other_fee, all through cargo_fare.
  const float total = cargo_fare::estimate(distance, cargo_fare::floatReading(walkerType.price_per_kilometer),
                                           cargo_fare::floatReading(order.base_price),
                                           foundation::integerOf(order.other_fee));
  order.total_cost = foundation::floatValue(total);
}

std::string directionsErrorText(const std::string& failureReason) {
  return "网络出错：" + failureReason;
}

}  // namespace tlvo::order_info
