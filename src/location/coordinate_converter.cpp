/*
 * Implements both conversions. The forward one shifts a WGS-84 point by offsets computed from its
 * distance to 105°E, 35°N. The inverse repeatedly runs the forward one and subtracts the error.
 * Both return their input unchanged outside the box that isOutOfChina tests.
 */
#include "location/coordinate_converter.h"

#include <cmath>
#include <numbers>

namespace tlvo {

namespace {

constexpr double kPi = std::numbers::pi;
// The ellipsoid of the offset formula: semi-major axis and first eccentricity squared.
constexpr double kAxis = 6378245.0;
constexpr double kEccentricity2 = 0.00669342162296594323;
// Iterating the inverse stops once a step moves less than this (degrees, ~1 mm) or after kMaxSteps.
constexpr double kInverseTolerance = 1e-8;
constexpr int kMaxSteps = 30;

// Offsets in metres before scaling, taking x = longitude − 105 and y = latitude − 35. The two
// functions differ in their constants and in which axis their sine terms use.
double offsetLatitude(double x, double y) {
  double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::abs(x));
  r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
  r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
  return r;
}

double offsetLongitude(double x, double y) {
  double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::abs(x));
  r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
  r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
  return r;
}

}  // namespace

// For example, London (51.5, −0.13) has a longitude below 72.004, so it is returned unchanged.
bool CoordinateConverter::isOutOfChina(location::Coordinate2D c) {
  return c.longitude < 72.004 || c.longitude > 137.8347 || c.latitude < 0.8293 || c.latitude > 55.8271;
}

location::Coordinate2D CoordinateConverter::wgs84ToGcj02(location::Coordinate2D wgs) {
  if (isOutOfChina(wgs)) return wgs;
  double x = wgs.longitude - 105.0;
  double y = wgs.latitude - 35.0;
  double radLat = wgs.latitude / 180.0 * kPi;
  double magic = 1 - kEccentricity2 * std::sin(radLat) * std::sin(radLat);
  double sqrtMagic = std::sqrt(magic);
  // Metres become degrees of latitude by dividing by the meridian radius a(1 − e²)/magic^1.5 times
  // π/180.
  double dLat = offsetLatitude(x, y) * 180.0 / ((kAxis * (1 - kEccentricity2)) / (magic * sqrtMagic) * kPi);
  // Longitude uses the prime-vertical radius a/√magic scaled by cos latitude, so a metre counts
  // for more degrees of longitude farther from the equator.
  double dLng = offsetLongitude(x, y) * 180.0 / (kAxis / sqrtMagic * std::cos(radLat) * kPi);
  return {wgs.latitude + dLat, wgs.longitude + dLng};
}

location::Coordinate2D CoordinateConverter::gcj02ToWgs84(location::Coordinate2D gcj) {
  if (isOutOfChina(gcj)) return gcj;
  location::Coordinate2D wgs = gcj;
  // Each step subtracts the forward map's error at the current guess. If the tolerance is not met
  // within kMaxSteps, the last guess is returned as it is.
  for (int step = 0; step < kMaxSteps; ++step) {
    location::Coordinate2D shifted = wgs84ToGcj02(wgs);
    double dLat = shifted.latitude - gcj.latitude;
    double dLng = shifted.longitude - gcj.longitude;
    wgs.latitude -= dLat;
    wgs.longitude -= dLng;
    if (std::abs(dLat) < kInverseTolerance && std::abs(dLng) < kInverseTolerance) break;
  }
  return wgs;
}

}  // namespace tlvo
