/*
 * Builds a place from a loosely typed name and exposes it to the map as an annotation and as a map
 * item for directions.
 */
#include "location/wag_location.h"

namespace tlvo {

WAGLocation::WAGLocation(const foundation::Value& name, std::string address,
                         location::Coordinate2D coordinate)
    : name_(name.is_string() ? name.get<std::string>() : "Unknown name"), address_(std::move(address)) {
  if (location::isValidCoordinate(coordinate)) coordinate_ = coordinate;
}

map::MapItem WAGLocation::mapItem() const {
  return {coordinate_, foundation::Value{{"Street", address_}}, title()};
}

}  // namespace tlvo
