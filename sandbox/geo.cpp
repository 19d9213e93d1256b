/*
 * Measures great-circle distances with the haversine formula on a spherical Earth, and moves a
 * position part of the way toward another by interpolating the degrees linearly.
 */
#include "sandbox/geo.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {
constexpr double kEarthRadiusKm = 6371.0;
constexpr double kDegree = M_PI / 180.0;
}  // namespace

double distanceKm(Position from, Position to) {
  double dLat = (to.latitude - from.latitude) * kDegree;
  double dLon = (to.longitude - from.longitude) * kDegree;
  double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(from.latitude * kDegree) *
                                                           std::cos(to.latitude * kDegree) *
                                                           std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can push sqrt(a) just above 1, and the min keeps asin defined.
  return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

Position stepToward(Position from, Position to, double km) {
  double whole = distanceKm(from, to);
  // whole == 0 avoids dividing by zero below; with whole 10 km and km 2.5, f is 0.25, a quarter of
  // each degree difference.
  if (whole <= km || whole == 0) return to;
  double f = km / whole;  // a straight line in degrees is close enough inside one city
  return {from.latitude + (to.latitude - from.latitude) * f,
          from.longitude + (to.longitude - from.longitude) * f};
}

}  // namespace sandbox
