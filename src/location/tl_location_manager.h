#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/geocoder.h"
#include "platform/location/location.h"
#include "platform/location/location_manager.h"
#include "platform/location/placemark.h"

namespace tlvo {

// Posted on the default notification center, without a sender, after each batch of device locations;
// the user info holds the batch, converted to GCJ-02, as a list of location values
// (location::Location::toValue) under kLocationUpdatedInfoKey.
extern const char* const kNotificationCurrentLocationUpdated;
extern const char* const kLocationUpdatedInfoKey;

// An alert the location manager asks the app to show. No button does anything but close it.
struct TLLocationAlert {
  std::string title;
  std::string message;
  std::string cancelButtonTitle;
  std::vector<std::string> otherButtonTitles;
  int tag = 0;
};

// The process-wide location helper: asks for permission, starts and stops the device's location
// updates, converts locations between WGS-84 and GCJ-02, and geocodes through one shared geocoder.
// Main thread only.
class TLLocationManager : public location::LocationManagerDelegate,
                          public std::enable_shared_from_this<TLLocationManager> {
 public:
  using PlacemarksBlock = std::function<void(const std::vector<location::Placemark>& placemarks)>;
  using ErrorBlock = std::function<void(const location::Error& error)>;

  // Made on first use: its location manager wants the best accuracy for navigation, filters at
  // 200 m and reports to it.
  static std::shared_ptr<TLLocationManager> sharedManager();

  // Location services on and the app authorised (always or when in use).
  static bool locationServicesIsOpen();
  // Warns when services are off (alert tag 1000) and, when the app is not authorised, asks for
  // permission (system 8.0 and later) and warns again; then starts updates in any case.
  static void startLocationServices();
  static void stopLocationServices();

  // A copy of the location with its coordinate converted; the horizontal accuracy also stands as
  // the vertical one.
  static location::Location transformFromWGSToGCJ(const location::Location& location);
  static location::Location transformFromGCJToWGS(const location::Location& location);

  // Forward and reverse geocoding (WGS-84) with the shared geocoder: the failure block gets the
  // geocoder's error unchanged, the success block the placemarks. An absent block is not called.
  static void coordinateWithAddressOnSuccessOnFailure(const std::string& address, PlacemarksBlock onSuccess,
                                                      ErrorBlock onFailure);
  static void coordinateWithLatitudeLongitudeOnSuccessOnFailure(double latitude, double longitude,
                                                                PlacemarksBlock onSuccess,
                                                                ErrorBlock onFailure);

  // Converts the batch to GCJ-02, posts kNotificationCurrentLocationUpdated with it and stops updates:
  // each start yields one batch.
  void locationManagerDidUpdateLocations(location::LocationManager& manager,
                                         const std::vector<location::Location>& locations) override;

  const std::shared_ptr<location::LocationManager>& locationManager() const { return locationManager_; }
  location::Geocoder& geocoder() { return geocoder_; }

  // Seams to the app around it, which the launch connects. The alert presenter shows an alert
  // (unset, nothing is shown); the system version is the device's version text ("9.2" unset).
  static void setAlertPresenter(std::function<void(const TLLocationAlert&)> presenter);
  static void setSystemVersionProvider(std::function<std::string()> provider);
  static bool hasAlertPresenter();
  static bool hasSystemVersionProvider();

  // The two location alerts: location off (tag 1000, buttons "设置" and "取消") and not
  // authorised ("我知道了"). The home map shows them too.
  static TLLocationAlert servicesOffAlert();
  static TLLocationAlert notAuthorizedAlert();

  // Compares version texts number by number ("8.10" is after "8.9"; a missing number counts as 0):
  // negative, zero or positive.
  static int compareVersions(const std::string& a, const std::string& b);

 private:
  TLLocationManager() = default;
  static void showAlert(const TLLocationAlert& alert);

  std::shared_ptr<location::LocationManager> locationManager_;
  location::Geocoder geocoder_;
};

}  // namespace tlvo
