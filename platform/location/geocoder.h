#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/location.h"
#include "platform/location/placemark.h"

namespace location {

// Turns coordinates into places and place names into places, from the gazetteer (Gazetteer::shared()).
// The answer comes on a later turn of the main run loop, computed then: either placemarks or an error.
// - Reverse geocoding answers the nearest known place, or "no result" when none lies within
//   kCoverageMetres (a point outside the covered city).
// - Forward geocoding answers, in gazetteer order, every place whose name contains the text (ASCII
//   letters compared without case), or "no result" when none does or the text is empty.
// - While the network is unreachable (net::Reachability) every request fails with "network".
// - One request at a time: a request made while another is pending cancels that one, whose completion
//   then gets a "geocode cancelled" error (before the new request's answer).
// A pending completion runs even when the geocoder is gone.
class Geocoder {
 public:
  using Completion =
      std::function<void(const std::vector<Placemark>& placemarks, const std::optional<Error>& error)>;

  static constexpr double kCoverageMetres = 20000;

  Geocoder() = default;
  Geocoder(const Geocoder&) = delete;
  Geocoder& operator=(const Geocoder&) = delete;

  void reverseGeocodeLocation(const Location& location, Completion completion);
  void geocodeAddressString(const std::string& address, Completion completion);
  // Cancels the pending request, if any (its completion gets the cancelled error).
  void cancelGeocode();
  bool isGeocoding() const;

  // Until cleared, every geocoder answers every request with this error (tests: a failing geocoder).
  static void setForcedError(std::optional<Error> error);

 private:
  struct Request;
  void start(std::function<std::vector<Placemark>()> lookup, Completion completion);

  std::weak_ptr<Request> pending_;
};

}  // namespace location
