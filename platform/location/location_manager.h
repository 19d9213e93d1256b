#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/location/device.h"
#include "platform/location/location.h"

namespace location {

class LocationManager;

// Receives a manager's fixes and failures, always on a later turn of the main run loop than the call
// or change that caused them.
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  // New fixes, oldest first (WGS-84).
  virtual void locationManagerDidUpdateLocations(LocationManager& manager,
                                                 const std::vector<Location>& locations) {
    (void)manager;
    (void)locations;
  }
  virtual void locationManagerDidFailWithError(LocationManager& manager, const Error& error) {
    (void)manager;
    (void)error;
  }
};

constexpr double kLocationAccuracyBestForNavigation = -2;
constexpr double kLocationAccuracyBest = -1;
constexpr double kDistanceFilterNone = -1;

// The app's handle on the device's location updates. While updating, and while the device can deliver
// fixes (services on, app authorised), the delegate gets a fix of the device position soon after the
// start and then each time the device has moved at least the distance filter from the last fix it got.
// Starting while updates are impossible reports a "denied" failure (nothing while the authorisation is
// still undetermined; the fix follows once it is granted).
class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static std::shared_ptr<LocationManager> create();

  static bool locationServicesEnabled();
  static AuthorizationStatus authorizationStatus();

  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
  double desiredAccuracy() const { return desiredAccuracy_; }
  // Metres; kDistanceFilterNone reports every move.
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }
  double distanceFilter() const { return distanceFilter_; }

  // Recorded with the device. While the status is undetermined, the user's answer (the device's
  // authorisation answer) becomes the status on a later turn.
  void requestWhenInUseAuthorization();
  void requestAlwaysAuthorization();

  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdatingLocation() const { return updating_; }

  // The device's last fix, while the app may read it (services on, app authorised); else absent.
  std::optional<Location> location() const;

 private:
  friend class Device;
  LocationManager() = default;
  void requestAuthorization(AuthorizationRequest request);
  // The device changed: schedules what the change means for this manager.
  void deviceChanged();
  void scheduleFix();
  void deliverFix(uint64_t generation);
  void scheduleFailure();

  std::weak_ptr<LocationManagerDelegate> delegate_;
  double desiredAccuracy_ = kLocationAccuracyBest;
  double distanceFilter_ = kDistanceFilterNone;
  bool updating_ = false;
  enum class Access { undetermined, denied, granted };
  static Access currentAccess();
  Access access_ = Access::undetermined;  // what the device allowed when this manager last looked
  uint64_t fixGeneration_ = 0;
  std::optional<Location> lastDelivered_;
};

}  // namespace location
