#pragma once

// Finished rides of a customer as the sandbox's drivers leave them: each a copy of the seeded
// completed order with the customer's id and a track of `points` points as the dispatcher writes
// them (coordinates as computed, the distance so far to the metre). A ride of 258 points is some
// 23 KB as the store keeps it.

#include "platform/foundation/value.h"
#include "ride_track.h"
#include "sandbox/store.h"

namespace testsupport {

// Adds `count` finished rides of the customer, ids from the store's next free one; the seeded
// completed order 101 is their model.
inline void addRides(sandbox::Store& store, long long ownerId, int count, int points = kRideTrackPoints) {
  foundation::Value ride = *store.orderRecord(101);
  ride.erase("id");
  ride.erase("order_id");
  ride["owner_id"] = ownerId;
  ride["status"] = 10;
  ride["walk_locations"] = rideTrack(points);
  sandbox::Store::Transaction transaction(store);
  for (int i = 0; i < count; ++i) store.createOrder(ride);
  transaction.commit();
}

}  // namespace testsupport
