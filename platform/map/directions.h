#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/location/location.h"

namespace map {

// A place to route from or to: a coordinate, with an address dictionary and a name when known.
struct MapItem {
  location::Coordinate2D coordinate;
  foundation::Value addressDictionary;  // null when the place has no address data
  std::string name;

  static MapItem forCoordinate(location::Coordinate2D coordinate) { return {coordinate, nullptr, ""}; }
};

struct DirectionsRequest {
  MapItem source;
  MapItem destination;
  bool requestsAlternateRoutes = false;
};

struct Route {
  double distance = 0;            // metres
  double expectedTravelTime = 0;  // seconds
};

struct DirectionsResponse {
  std::vector<Route> routes;
};

struct DirectionsError {
  int code = 0;
  std::string localizedDescription;
  std::string failureReason;  // what a screen shows after "网络出错："
};

// Settings of the route service (defaults registered by Directions::registerDefaults()):
//   "map.directions.detour_factor"   1.3   road distance = great-circle distance x this
//   "map.directions.average_speed"   8.0   metres per second, for the expected travel time
//   "map.directions.failure_reason"  ""    when not empty, every request fails with this reason
extern const char* const kDetourFactorSetting;
extern const char* const kAverageSpeedSetting;
extern const char* const kFailureReasonSetting;
// The failure reason of a request with an end at 0,0.
extern const char* const kNoRouteReason;

// Route distance and travel time between two places. A stand-in for a road router that needs no
// network: one route (two with alternates asked for, the second 10% longer and slower), whose
// distance is the great-circle distance times the detour factor and whose time is that distance
// over the average speed. The answer comes on a later turn of the main run loop. One object
// calculates one request at a time: asked again while it calculates, it answers the new request
// with an error (kDirectionsBusyError) and goes on with the first, as the platform does.
class Directions {
 public:
  using Completion = std::function<void(const std::optional<DirectionsResponse>& response,
                                        const std::optional<DirectionsError>& error)>;

  static void registerDefaults();
  // The error code of a request made while the object still calculates another.
  static constexpr int kDirectionsBusyError = 3;
  // The error code when no route joins the two places (an end at 0,0, where no road goes).
  static constexpr int kDirectionsNotFoundError = 5;

  explicit Directions(DirectionsRequest request);
  void calculateDirectionsWithCompletionHandler(Completion completion);
  // The pending answer is dropped.
  void cancel();
  bool isCalculating() const;

  // The answer the service gives for the request, at once (what the completion will get).
  static std::optional<DirectionsResponse> answer(const DirectionsRequest& request, DirectionsError* error);

 private:
  struct State {
    bool calculating = false;
    unsigned long long calculation = 0;  // which calculation an answer on its way belongs to
  };
  DirectionsRequest request_;
  std::shared_ptr<State> state_;
};

}  // namespace map
