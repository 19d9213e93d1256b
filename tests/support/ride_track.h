#pragma once

// A driver's track as the sandbox's drivers leave it on an order: a point every 50 m or so, its
// coordinates as computed, the distance so far to the metre. 258 points are a ride across the city,
// some 20 KB of JSON.

#include <cmath>

#include "platform/foundation/value.h"

namespace testsupport {

inline constexpr int kRideTrackPoints = 258;

inline foundation::Value rideTrack(int points) {
  foundation::Value track = foundation::Value::array();
  double distance = 0;
  for (int i = 0; i < points; ++i) {
    // A road from Futian to Nanshan, with the drift of a real road.
    const double latitude = 22.543096 - i * 0.000211 + 0.00007 * std::sin(i * 0.37);
    const double longitude = 114.057865 - i * 0.000437 + 0.00005 * std::cos(i * 0.23);
    distance = std::round((distance + (i > 0 ? 0.0497 : 0)) * 1000) / 1000;
    track.push_back({{"latitude", latitude}, {"longitude", longitude}, {"distance", distance}});
  }
  return track;
}

}  // namespace testsupport
