#pragma once

#include "platform/location/location.h"

namespace tlvo {

// Turns coordinates between WGS-84 (what location services and the geocoder give and take) and
// GCJ-02 (what the maps of the service area show). GCJ-02 is WGS-84 shifted by the published
// offset formula inside mainland China's bounding box; outside the box the two are the same.
class CoordinateConverter {
 public:
  static bool isOutOfChina(location::Coordinate2D coordinate);
  static location::Coordinate2D wgs84ToGcj02(location::Coordinate2D wgs);
  // The inverse, found by iteration to within about a millimetre.
  static location::Coordinate2D gcj02ToWgs84(location::Coordinate2D gcj);
};

}  // namespace tlvo
