#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace location {

// A latitude and a longitude in degrees. Which datum they are in (WGS-84 for everything this
// layer gives and takes) is up to whoever holds them.
struct Coordinate2D {
  double latitude = 0;
  double longitude = 0;

  bool operator==(const Coordinate2D&) const = default;
};

// Latitude within [-90, 90] and longitude within [-180, 180], both finite.
bool isValidCoordinate(Coordinate2D coordinate);

// Great-circle distance in metres.
double distanceBetween(Coordinate2D a, Coordinate2D b);

// One position fix. Negative accuracies, course and speed mean "not known".
class Location {
 public:
  // A fix at the coordinate taken now (the main run loop's clock): altitude 0, horizontal accuracy 0,
  // vertical accuracy, course and speed unknown (-1).
  Location(double latitude, double longitude);
  Location(Coordinate2D coordinate, double altitude, double horizontalAccuracy, double verticalAccuracy,
           double course, double speed, double timestamp);

  Coordinate2D coordinate() const { return coordinate_; }
  double altitude() const { return altitude_; }
  double horizontalAccuracy() const { return horizontalAccuracy_; }
  double verticalAccuracy() const { return verticalAccuracy_; }
  double course() const { return course_; }
  double speed() const { return speed_; }
  double timestamp() const { return timestamp_; }  // seconds since the Unix epoch

  // Metres between the two coordinates.
  double distanceFromLocation(const Location& other) const;

  // {"latitude", "longitude", "altitude", "horizontalAccuracy", "verticalAccuracy", "course", "speed",
  // "timestamp"}: the form a fix takes in notifications.
  foundation::Value toValue() const;
  // Reads toValue()'s form (each field by its number reading); nullopt for anything but a dictionary.
  static std::optional<Location> fromValue(const foundation::Value& value);

  bool operator==(const Location&) const = default;

 private:
  Coordinate2D coordinate_;
  double altitude_ = 0;
  double horizontalAccuracy_ = 0;
  double verticalAccuracy_ = -1;
  double course_ = -1;
  double speed_ = -1;
  double timestamp_ = 0;
};

// The error codes of location updates and geocoding, numbered as the phone platform numbers them.
enum class ErrorCode : int {
  locationUnknown = 0,
  denied = 1,
  network = 2,
  geocodeFoundNoResult = 8,
  geocodeFoundPartialResult = 9,
  geocodeCanceled = 10,
};

struct Error {
  ErrorCode code = ErrorCode::locationUnknown;
  std::string description;

  // An error with the standard description of its code.
  static Error withCode(ErrorCode code);
  bool operator==(const Error&) const = default;
};

}  // namespace location
