/*
 * Computes directions locally from settings and hands them back through the main run loop.
 * answer() does all the work synchronously; calculateDirectionsWithCompletionHandler calls it at
 * once and posts the result, while a State shared with the posted closure records whether a
 * calculation runs and which one, so cancel() makes the pending answer do nothing.
 */
#include "platform/map/directions.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

namespace map {

const char* const kDetourFactorSetting = "map.directions.detour_factor";
const char* const kAverageSpeedSetting = "map.directions.average_speed";
const char* const kFailureReasonSetting = "map.directions.failure_reason";
const char* const kNoRouteReason = "A route to the destination from its current location was not found.";

void Directions::registerDefaults() {
  auto& s = foundation::Settings::shared();
  s.registerDefault(kDetourFactorSetting, 1.3);
  s.registerDefault(kAverageSpeedSetting, 8.0);
  s.registerDefault(kFailureReasonSetting, "");
}

Directions::Directions(DirectionsRequest request)
    : request_(std::move(request)), state_(std::make_shared<State>()) {}

std::optional<DirectionsResponse> Directions::answer(const DirectionsRequest& request,
                                                     DirectionsError* error) {
  // Registered on every call so the settings read below have values even if nothing registered
  // them before.
  registerDefaults();
  const auto& s = foundation::Settings::shared();
  const std::string reason = s.text(kFailureReasonSetting);
  // A non-empty configured reason overrides everything, failing with code 2 before the coordinates
  // are looked at.
  if (!reason.empty()) {
    if (error) *error = {2, "Directions Not Available", reason};
    return std::nullopt;
  }
  // A router finds no road to 0,0 (a place never chosen), out in the ocean.
  const auto atOrigin = [](const location::Coordinate2D& c) { return c.latitude == 0 && c.longitude == 0; };
  if (atOrigin(request.source.coordinate) || atOrigin(request.destination.coordinate)) {
    if (error) *error = {kDirectionsNotFoundError, "Directions Not Available", kNoRouteReason};
    return std::nullopt;
  }
  const double factor = s.number(kDetourFactorSetting, 1.3);
  const double speed = s.number(kAverageSpeedSetting, 8.0);
  const double distance =
      location::distanceBetween(request.source.coordinate, request.destination.coordinate) * factor;
  DirectionsResponse response;
  // With the defaults, two places 1000 m apart give a route of 1300 m taking 162.5 s; a speed of
  // zero or below gives a travel time of 0 instead of dividing.
  response.routes.push_back({distance, speed > 0 ? distance / speed : 0});
  if (request.requestsAlternateRoutes) {
    // The alternate is the first route stretched by 10%: 1430 m and 178.75 s in the example above.
    response.routes.push_back({distance * 1.1, speed > 0 ? distance * 1.1 / speed : 0});
  }
  return response;
}

void Directions::calculateDirectionsWithCompletionHandler(Completion completion) {
  auto& loop = foundation::RunLoop::main();
  if (state_->calculating) {
    const DirectionsError busy{kDirectionsBusyError, "Directions Not Available",
                               "A route is already being calculated."};
    // The busy error is still posted rather than called directly, so completions always run on a
    // later turn; the running calculation's state is left alone.
    loop.post([completion = std::move(completion), busy] {
      if (completion) completion(std::nullopt, busy);
    });
    return;
  }
  state_->calculating = true;
  // After cancel() a new calculation can start while the old answer is still queued; this number
  // keeps that old answer from finishing the new one.
  const unsigned long long calculation = ++state_->calculation;
  DirectionsError error;
  auto response = answer(request_, &error);
  std::optional<DirectionsError> failure;
  if (!response) failure = error;
  loop.post([state = state_, calculation, completion = std::move(completion), response, failure] {
    // Dropped when cancel() cleared the flag or a later calculation took over; the completion is
    // then never called.
    if (!state->calculating || state->calculation != calculation) return;
    state->calculating = false;
    if (completion) completion(response, failure);
  });
}

void Directions::cancel() {
  state_->calculating = false;
}

bool Directions::isCalculating() const {
  return state_->calculating;
}

}  // namespace map
