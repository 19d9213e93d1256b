#pragma once

#include <map>

#include "sandbox/geo.h"

namespace sandbox {

class Store;

// Fills a new store with the demo data: the car types with their tariffs; the demo customer (phone
// 13800000000, password 123456, id 57) with orders in several states, and a second customer; drivers
// around the demo city (Shenzhen, WGS-84); coupons of both running types (usable, used and expired);
// promotions whose pages the sandbox serves. Its orders, their bills and the coupons are dated from `madeAt`
// (seconds since 1970), the moment the store is first made: made at 2026-01-01 08:00:00 in the sandbox's zone
// (the script clock's start), they are dated as the seed is written.
void seedDemoData(Store& store, double madeAt);

// Where each seeded driver starts, by driver id.
std::map<long long, Position> seededDriverSpots();

}  // namespace sandbox
