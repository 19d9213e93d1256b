#pragma once

#include <vector>

#include "platform/location/device.h"
#include "platform/location/gazetteer.h"
#include "platform/location/geocoder.h"
#include "platform/location/location_manager.h"
#include "platform/net/reachability.h"
#include "support/main_loop.h"
#include "support/temp_home.h"

namespace testsupport {

// The virtual clock plus the location stand-ins in their default state (services on, authorisation
// undetermined, the device at the default position, the built-in gazetteer, the network reachable),
// before and after the test, in a home of its own (where the device keeps the authorisation).
class LocationDeviceTest : public VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    resetLocation();
  }
  void TearDown() override {
    resetLocation();
    VirtualTimeTest::TearDown();
  }
  static void resetLocation() {
    location::Device::shared().reset();
    location::Gazetteer::shared().reset();
    location::Geocoder::setForcedError(std::nullopt);
    net::Reachability::shared().reset();
  }
  static location::Device& device() { return location::Device::shared(); }
  TempHome home;
  // The default position moved north by the given metres.
  static location::Coordinate2D northOfDefault(double metres) {
    return {location::Device::kDefaultLatitude + metres / kMetresPerDegree,
            location::Device::kDefaultLongitude};
  }
  static constexpr double kMetresPerDegree = 111195.08;  // of latitude, on the stand-in's sphere
};

// Keeps what a location manager reports.
struct RecordingLocationDelegate : location::LocationManagerDelegate {
  void locationManagerDidUpdateLocations(location::LocationManager&,
                                         const std::vector<location::Location>& locations) override {
    batches.push_back(locations);
  }
  void locationManagerDidFailWithError(location::LocationManager&, const location::Error& error) override {
    failures.push_back(error);
  }
  std::vector<std::vector<location::Location>> batches;
  std::vector<location::Error> failures;
};

}  // namespace testsupport
