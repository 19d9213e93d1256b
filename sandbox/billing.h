#pragma once

#include <string>

#include "platform/foundation/value.h"

namespace sandbox {

// What an order's bill is made of, besides the car type's tariff.
struct Trip {
  double distanceKm = 0;
  double loadingMinutes = 0;
  double walkingMinutes = 0;
  double tip = 0;
};

// Who and when the bill belongs to.
struct BillHeader {
  long long id = 0;
  long long orderId = 0;
  long long ownerId = 0;
  long long walkerId = 0;
  std::string at;
};

// Rounds to fen.
double money(double yuan);

// The bill record of a trip under a car type's tariff (a "walker_types" record): the base price covers
// base_miles, each further kilometre costs price_per_kilometer, each started loading_time_unit beyond the
// free loading minutes costs price_per_loading_time_unit, each driving minute price_per_minute, plus the tip.
foundation::Value billFor(const foundation::Value& walkerType, const Trip& trip, const BillHeader& header);

// The fare of a ride of `km` so far: the base price plus the kilometres beyond base_miles.
double fareSoFar(const foundation::Value& walkerType, double km);

}  // namespace sandbox
