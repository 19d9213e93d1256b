#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/location/location.h"

namespace location {

class LocationManager;

// The app's location authorisation, numbered as the phone platform numbers it.
enum class AuthorizationStatus : int {
  notDetermined = 0,
  restricted = 1,
  denied = 2,
  authorizedAlways = 3,
  authorizedWhenInUse = 4,
};

enum class AuthorizationRequest { whenInUse, always };

// The phone's location hardware and the user's choices about it: the location-services switch, the
// app's authorisation, where the device is, and the last fix it took. The shell and the tests move it;
// location managers read it. Main thread only.
//
// The switch, the authorisation, the device position and the answer to the permission prompt live in
// settings, so a settings file can choose how the app starts:
//   "location.services_enabled"      true
//   "location.authorization_status"  0 (not determined): the authorisation of a device that has kept
//                                    none. The authorisation a person gave (the answer to the prompt,
//                                    or a later change) is kept with the device, in the home folder,
//                                    and holds at every later launch in that home.
//   "location.authorization_answer"  4: the status the user picks when the app asks for permission
//                                    while it is undetermined (applied on a later loop turn); a
//                                    negative number leaves the prompt unanswered
//   "location.latitude", "location.longitude"  22.5431, 114.0579 (WGS-84, in Shenzhen)
class Device {
 public:
  static constexpr const char* kServicesEnabledSetting = "location.services_enabled";
  static constexpr const char* kAuthorizationStatusSetting = "location.authorization_status";
  static constexpr const char* kAuthorizationAnswerSetting = "location.authorization_answer";
  static constexpr const char* kLatitudeSetting = "location.latitude";
  static constexpr const char* kLongitudeSetting = "location.longitude";
  static constexpr double kDefaultLatitude = 22.5431;
  static constexpr double kDefaultLongitude = 114.0579;

  static Device& shared();
  // Registers the built-in values above with foundation::Settings.
  static void registerDefaults();

  bool servicesEnabled() const;
  AuthorizationStatus authorizationStatus() const;
  // Services on and the app authorised (always or when in use): fixes can be delivered.
  bool canDeliverFixes() const;
  std::optional<AuthorizationStatus> authorizationAnswer() const;
  Coordinate2D position() const;

  // Each change reaches the location managers that are updating, on a later loop turn: a fix when
  // fixes become possible or the device moved past a manager's distance filter, a "denied" failure
  // when they stop being possible.
  void setServicesEnabled(bool enabled);
  void setAuthorizationStatus(AuthorizationStatus status);
  void setAuthorizationAnswer(std::optional<AuthorizationStatus> answer);
  // False, changing nothing, for an invalid coordinate. Also what the shell's "location LAT LNG" calls.
  bool setPosition(Coordinate2D position);

  // The last fix delivered to any location manager of the app; absent until the first one.
  std::optional<Location> lastFix() const { return lastFix_; }
  void setLastFix(std::optional<Location> fix) { lastFix_ = std::move(fix); }

  // Every authorisation request the app made, in order.
  const std::vector<AuthorizationRequest>& authorizationRequests() const { return requests_; }

  // Back to the settings' values, no kept authorisation, no last fix, no recorded requests (tests).
  // Location managers stay.
  void reset();

 private:
  friend class LocationManager;
  Device() = default;
  void attach(const std::shared_ptr<LocationManager>& manager);
  void recordRequest(AuthorizationRequest request);
  void notifyManagers();

  std::optional<Location> lastFix_;
  std::vector<AuthorizationRequest> requests_;
  std::vector<std::weak_ptr<LocationManager>> managers_;
};

}  // namespace location
