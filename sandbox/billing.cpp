/*
 * Turns an order record and a car type's tariff record into prices. tripOf measures the track's
 * kilometres and the loading and driving minutes, chargesOf prices them under the tariff, and
 * priceOf adds up the lines the total is made of. billFor writes those charges, together with the
 * tariff's own fields, into a bill record, and fareSoFar gives the same price without the tip.
 * Taxi and cargo types take different branches in both chargesOf and priceOf, and those branches
 * must stay in step.
 */
#include "sandbox/billing.h"

#include <cmath>

#include "sandbox/time_text.h"

namespace sandbox {

using foundation::integerOf;
using foundation::numberOf;
using foundation::Value;

namespace {

// Only the car type with this id is billed as a taxi; every other id takes the cargo tariff.
constexpr long long kTaxi = 7;

// The bill's charges: what stands on each line of the pay screen.
struct Charges {
  double distanceCost = 0;
  double loadingTime = 0;
  double perLoadingUnit = 0;
  double loadingCost = 0;
};

Charges chargesOf(const Value& walkerType, const Trip& trip) {
  double basePrice = numberOf(walkerType["base_price"]);
  double baseMiles = numberOf(walkerType["base_miles"]);
  // Only kilometres beyond base_miles are charged: 5 km with base_miles 3 at 2 yuan each gives 4.
  double extraKm = trip.distanceKm > baseMiles ? trip.distanceKm - baseMiles : 0;
  double kilometres = extraKm * numberOf(walkerType["price_per_kilometer"]);
  if (integerOf(walkerType["id"]) == kTaxi) {
    double perMinute = numberOf(walkerType["price_per_minute"]);
    // A taxi's flag fall goes into distanceCost and its minutes into the loading fields, so a base
    // of 10 plus the 4 above gives 14.
    return {money(basePrice + kilometres), trip.walkingMinutes, perMinute,
            money(trip.walkingMinutes * perMinute)};
  }
  double freeLoading = numberOf(walkerType["free_loading_minute"]);
  double loadingUnit = numberOf(walkerType["loading_time_unit"]);
  double perLoadingUnit = numberOf(walkerType["price_per_loading_time_unit"]);
  double chargedLoading = trip.loadingMinutes > freeLoading ? trip.loadingMinutes - freeLoading : 0;
  // No charged minutes are no units (the ceiling of a hair below zero would be -0, written "-0.0").
  double units = loadingUnit > 0 && chargedLoading > 0 ? std::ceil(chargedLoading / loadingUnit - 1e-9) : 0;
  return {money(kilometres), trip.loadingMinutes, perLoadingUnit, money(units * perLoadingUnit)};
}

// The price before the tip: a cargo order's base price is a line of its own.
double priceOf(const Value& walkerType, const Charges& charges) {
  // A taxi's base is already inside distanceCost, so adding it here would count it twice.
  double base = integerOf(walkerType["id"]) == kTaxi ? 0 : numberOf(walkerType["base_price"]);
  return base + charges.distanceCost + charges.loadingCost;
}

}  // namespace

double money(double yuan) {
  // 12.3456 becomes 1234.56, is rounded to 1235, and comes back as 12.35.
  return std::round(yuan * 100) / 100;
}

double trackKm(const Value& order) {
  const Value& points = foundation::valueAt(order, "walk_locations");
  // The last point's distance is taken as the whole track; no points, or points that are not an
  // array, give 0.
  return points.is_array() && !points.empty() ? numberOf(points.back()["distance"]) : 0;
}

double minutesBetween(const Value& order, const char* from, const char* to, const std::string& now) {
  auto start = parseServerTime(order.value(from, ""));
  auto end = parseServerTime(foundation::hasValue(order, to) ? order.value(to, "") : now);
  if (!start || !end || *end < *start) return 0;
  // Dividing the difference by 6, rounding, then dividing by 10 keeps a tenth of a minute: 125
  // gives 20.83, then 21, then 2.1.
  return std::round((*end - *start) / 6) / 10;
}

Trip tripOf(const Value& order, const std::string& now) {
  // Loading is timed from arrival to the walk's start, and driving from the start to completion;
  // an unfinished span runs to now.
  return {std::round(trackKm(order) * 10) / 10,
          minutesBetween(order, "walker_arrived_at", "walk_started_at", now),
          minutesBetween(order, "walk_started_at", "walk_completed_at", now),
          numberOf(foundation::valueAt(order, "other_fee"))};
}

double fareSoFar(const Value& walkerType, const Trip& trip) {
  return money(priceOf(walkerType, chargesOf(walkerType, trip)));
}

Value billFor(const Value& walkerType, const Trip& trip, const BillHeader& header) {
  Charges charges = chargesOf(walkerType, trip);
  return {{"id", header.id},
          {"order_id", header.orderId},
          {"owner_id", header.ownerId},
          {"walker_id", header.walkerId},
          {"base_miles", numberOf(walkerType["base_miles"])},
          {"base_price", numberOf(walkerType["base_price"])},
          {"distance", trip.distanceKm},
          {"distance_cost", charges.distanceCost},
          {"free_loading_minute", numberOf(walkerType["free_loading_minute"])},
          {"loading_time", charges.loadingTime},
          {"loading_time_unit", numberOf(walkerType["loading_time_unit"])},
          {"loading_cost", charges.loadingCost},
          {"price_per_kilometer", numberOf(walkerType["price_per_kilometer"])},
          {"price_per_loading_time_unit", charges.perLoadingUnit},
          {"price_per_minute", numberOf(walkerType["price_per_minute"])},
          {"walking_time", trip.walkingMinutes},
          {"time_cost", 0.0},
          {"other_fee", trip.tip},
          {"total", money(priceOf(walkerType, charges) + trip.tip)},
          {"goods_price", 0},
          {"remark", ""},
          {"created_at", header.at},
          {"updated_at", header.at}};
}

}  // namespace sandbox
