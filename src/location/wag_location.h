#pragma once

#include <string>

#include "platform/foundation/value.h"
#include "platform/map/directions.h"
#include "platform/map/map_view.h"

namespace tlvo {

// A named place on the map.
class WAGLocation : public map::Annotation {
 public:
  // The name when it is a text, else "Unknown name"; the coordinate only when valid, else 0, 0.
  WAGLocation(const foundation::Value& name, std::string address, location::Coordinate2D coordinate);

  const std::string& name() const { return name_; }
  const std::string& address() const { return address_; }
  location::Coordinate2D coordinate() const override { return coordinate_; }
  bool isHome() const { return isHome_; }
  void setIsHome(bool home) { isHome_ = home; }
  std::string title() const override { return name_; }
  std::string subtitle() const override { return address_; }

  // A map item at the coordinate, named with the title, whose address holds the address as the street.
  map::MapItem mapItem() const;

 private:
  std::string name_;
  std::string address_;
  location::Coordinate2D coordinate_;
  bool isHome_ = false;
};

}  // namespace tlvo
