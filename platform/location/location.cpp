/*
 * Provides coordinate checks, great-circle distance, Location construction and its dictionary
 * form, and the message for each error code. Distances use the haversine formula on a sphere of
 * the mean Earth radius.
 */
#include "platform/location/location.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/run_loop.h"

namespace location {

namespace {

// Mean Earth radius in metres.
constexpr double kEarthRadiusMeters = 6371008.8;

double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

}  // namespace

// NaN and infinities fail the isfinite checks. The bounds are inclusive, so (90, 180) is valid.
bool isValidCoordinate(Coordinate2D c) {
  return std::isfinite(c.latitude) && std::isfinite(c.longitude) && c.latitude >= -90 && c.latitude <= 90 &&
         c.longitude >= -180 && c.longitude <= 180;
}

double distanceBetween(Coordinate2D a, Coordinate2D b) {
  double dLat = radians(b.latitude - a.latitude);
  double dLng = radians(b.longitude - a.longitude);
  double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(radians(a.latitude)) *
                                                           std::cos(radians(b.latitude)) *
                                                           std::sin(dLng / 2) * std::sin(dLng / 2);
  // h is the squared sine of half the central angle; clamping its root to 1 keeps asin defined
  // when rounding pushes it past 1. Example: one degree of latitude apart gives a root of about
  // 0.0087265 and about 111,195 m.
  return 2 * kEarthRadiusMeters * std::asin(std::min(1.0, std::sqrt(h)));
}

Location::Location(double latitude, double longitude)
    : coordinate_{latitude, longitude}, timestamp_(foundation::RunLoop::main().now()) {}

Location::Location(Coordinate2D coordinate, double altitude, double horizontalAccuracy,
                   double verticalAccuracy, double course, double speed, double timestamp)
    : coordinate_(coordinate),
      altitude_(altitude),
      horizontalAccuracy_(horizontalAccuracy),
      verticalAccuracy_(verticalAccuracy),
      course_(course),
      speed_(speed),
      timestamp_(timestamp) {}

double Location::distanceFromLocation(const Location& other) const {
  return distanceBetween(coordinate_, other.coordinate_);
}

// A Value keeps dictionary keys sorted, so the result lists them alphabetically whatever the order
// written here.
foundation::Value Location::toValue() const {
  return foundation::Value{{"latitude", coordinate_.latitude},
                           {"longitude", coordinate_.longitude},
                           {"altitude", altitude_},
                           {"horizontalAccuracy", horizontalAccuracy_},
                           {"verticalAccuracy", verticalAccuracy_},
                           {"course", course_},
                           {"speed", speed_},
                           {"timestamp", timestamp_}};
}

std::optional<Location> Location::fromValue(const foundation::Value& value) {
  // Anything but a dictionary gives no location.
  if (!value.is_object()) return std::nullopt;
  // A missing or non-numeric key reads as 0, and text gives its leading number, so {"latitude":
  // "22.5x"} yields latitude 22.5 and longitude 0. The coordinate is not checked for validity.
  auto number = [&](const char* key) { return foundation::numberOf(foundation::valueAt(value, key)); };
  return Location({number("latitude"), number("longitude")}, number("altitude"), number("horizontalAccuracy"),
                  number("verticalAccuracy"), number("course"), number("speed"), number("timestamp"));
}

Error Error::withCode(ErrorCode code) {
  switch (code) {
    case ErrorCode::locationUnknown:
      return {code, "The location is not known yet."};
    case ErrorCode::denied:
      return {code, "Access to location services was denied."};
    case ErrorCode::network:
      return {code, "The network is unavailable."};
    case ErrorCode::geocodeFoundNoResult:
      return {code, "The geocoding request found no result."};
    case ErrorCode::geocodeFoundPartialResult:
      return {code, "The geocoding request found only a partial result."};
    case ErrorCode::geocodeCanceled:
      return {code, "The geocoding request was cancelled."};
  }
  // Reached only for a value outside the named codes, since every enumerator returns inside the
  // switch.
  return {code, "Location error."};
}

}  // namespace location
