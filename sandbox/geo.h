#pragma once

namespace sandbox {

// A WGS-84 position in degrees.
struct Position {
  double latitude = 0;
  double longitude = 0;
};

// The great-circle distance in kilometres.
double distanceKm(Position from, Position to);
// The point `km` kilometres from `from` on the way to `to`; `to` itself when it is that close.
Position stepToward(Position from, Position to, double km);

}  // namespace sandbox
