#include "sandbox/billing.h"

#include <cmath>

namespace sandbox {

using foundation::numberOf;
using foundation::Value;

double money(double yuan) {
  return std::round(yuan * 100) / 100;
}

double fareSoFar(const Value& walkerType, double km) {
  double baseMiles = numberOf(walkerType["base_miles"]);
  double extra = km > baseMiles ? km - baseMiles : 0;
  return money(numberOf(walkerType["base_price"]) + extra * numberOf(walkerType["price_per_kilometer"]));
}

Value billFor(const Value& walkerType, const Trip& trip, const BillHeader& header) {
  double basePrice = numberOf(walkerType["base_price"]);
  double baseMiles = numberOf(walkerType["base_miles"]);
  double perKilometer = numberOf(walkerType["price_per_kilometer"]);
  double perMinute = numberOf(walkerType["price_per_minute"]);
  double freeLoading = numberOf(walkerType["free_loading_minute"]);
  double loadingUnit = numberOf(walkerType["loading_time_unit"]);
  double perLoadingUnit = numberOf(walkerType["price_per_loading_time_unit"]);

  double extraKm = trip.distanceKm > baseMiles ? trip.distanceKm - baseMiles : 0;
  double distanceCost = money(extraKm * perKilometer);
  double chargedLoading = trip.loadingMinutes > freeLoading ? trip.loadingMinutes - freeLoading : 0;
  // No charged minutes are no units (the ceiling of a hair below zero would be -0, written "-0.0").
  double units = loadingUnit > 0 && chargedLoading > 0 ? std::ceil(chargedLoading / loadingUnit - 1e-9) : 0;
  double loadingCost = money(units * perLoadingUnit);
  double timeCost = money(trip.walkingMinutes * perMinute);
  return {{"id", header.id},
          {"order_id", header.orderId},
          {"owner_id", header.ownerId},
          {"walker_id", header.walkerId},
          {"base_miles", baseMiles},
          {"base_price", basePrice},
          {"distance", trip.distanceKm},
          {"distance_cost", distanceCost},
          {"free_loading_minute", freeLoading},
          {"loading_time", trip.loadingMinutes},
          {"loading_time_unit", loadingUnit},
          {"loading_cost", loadingCost},
          {"price_per_kilometer", perKilometer},
          {"price_per_loading_time_unit", perLoadingUnit},
          {"price_per_minute", perMinute},
          {"walking_time", trip.walkingMinutes},
          {"time_cost", timeCost},
          {"other_fee", trip.tip},
          {"total", money(basePrice + distanceCost + loadingCost + timeCost + trip.tip)},
          {"goods_price", 0},
          {"remark", ""},
          {"created_at", header.at},
          {"updated_at", header.at}};
}

}  // namespace sandbox
