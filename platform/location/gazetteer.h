#pragma once

#include <vector>

#include "platform/location/placemark.h"

namespace location {

// The places the geocoder knows: a built-in list of landmarks, stations, parks and districts of the
// demo city (深圳市, 广东省, 中国), each with its address and its WGS-84 coordinate. Main thread only.
class Gazetteer {
 public:
  static Gazetteer& shared();

  const std::vector<Placemark>& places() const { return places_; }
  // Puts other places in the list's stead (tests that need a place in another city); reset() brings
  // back the built-in list.
  void setPlaces(std::vector<Placemark> places) { places_ = std::move(places); }
  void reset();

  static std::vector<Placemark> builtIn();

 private:
  Gazetteer();
  std::vector<Placemark> places_;
};

}  // namespace location
