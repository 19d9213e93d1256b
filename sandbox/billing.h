#pragma once

#include <string>

#include "platform/foundation/value.h"

namespace sandbox {

// What an order's bill is made of, besides the car type's tariff.
struct Trip {
  double distanceKm = 0;
  double loadingMinutes = 0;  // at the pick-up point
  double walkingMinutes = 0;  // driving, from the pick-up point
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

// The kilometres of the order's track so far (since the pick-up point once the trip has started).
double trackKm(const foundation::Value& order);

// The minutes, to a tenth, from the order's time `from` to its time `to`, or to `now` while it has none;
// 0 when `from` is absent or later.
double minutesBetween(const foundation::Value& order, const char* from, const char* to,
                      const std::string& now);

// The order's trip up to `now` (its bill's once the destination is reached): the track's kilometres to a
// tenth, the minutes at the pick-up point and those driven since, and the tip.
Trip tripOf(const foundation::Value& order, const std::string& now);

// The bill record of a trip under a car type's tariff (a "walker_types" record). Every yuan of "total"
// stands on a line of the pay screen:
// - a cargo order: base_price (covering base_miles) + distance_cost (each further kilometre at
//   price_per_kilometer) + loading_cost (each started loading_time_unit beyond the free loading minutes at
//   price_per_loading_time_unit) + other_fee (the tip); the minutes of driving are not charged;
// - a taxi ride: distance_cost (the flag fall, base_price for base_miles, and each further kilometre) +
//   loading_cost (the ride's minutes at price_per_minute, charged as waiting: loading_time holds them and
//   price_per_loading_time_unit that price, as the receipt shows them) + other_fee.
// time_cost is 0: no yuan is charged under a name the pay screen does not show.
foundation::Value billFor(const foundation::Value& walkerType, const Trip& trip, const BillHeader& header);

// What the bill of a trip so far comes to without the tip: a ride's running fare.
double fareSoFar(const foundation::Value& walkerType, const Trip& trip);

}  // namespace sandbox
