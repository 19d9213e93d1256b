/*
 * Wraps one platform location manager and one geocoder in a lazily made singleton, and every
 * static entry point goes through sharedManager(). Showing alerts and reading the system version
 * are left to hooks held in function-local statics, which the app installs through the setters.
 * The intended cycle is startLocationServices, then one delegate callback that converts and posts
 * the batch, then stopLocationServices. Geocoding replies are routed to the caller's blocks
 * through completionFor.
 */
#include "location/tl_location_manager.h"

#include "location/coordinate_converter.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"

namespace tlvo {

const char* const kNotificationCurrentLocationUpdated = "kNotificationCurrentLocationUpdated";
const char* const kLocationUpdatedInfoKey = "kLocationUpdatedInfoKey";

namespace {

constexpr double kDistanceFilterMetres = 200;
constexpr const char* kDefaultSystemVersion = "9.2";
constexpr int kServicesOffAlertTag = 1000;

// A function-local static, so a hook installed from any static initialiser already finds the
// object made.
std::function<void(const TLLocationAlert&)>& alertPresenter() {
  static std::function<void(const TLLocationAlert&)> presenter;
  return presenter;
}

std::function<std::string()>& systemVersionProvider() {
  static std::function<std::string()> provider;
  return provider;
}

std::string systemVersion() {
  // With no provider the text is "9.2", which compares at or above "8.0", so permission is still
  // requested.
  return systemVersionProvider() ? systemVersionProvider()() : std::string(kDefaultSystemVersion);
}

// Copies every part of the location except the coordinate, which is replaced.
location::Location withCoordinate(const location::Location& l, location::Coordinate2D coordinate) {
  return location::Location(coordinate, l.altitude(), l.horizontalAccuracy(), l.horizontalAccuracy(),
                            l.course(), l.speed(), l.timestamp());
}

location::Geocoder::Completion completionFor(TLLocationManager::PlacemarksBlock onSuccess,
                                             TLLocationManager::ErrorBlock onFailure) {
  return
      [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](
          const std::vector<location::Placemark>& placemarks, const std::optional<location::Error>& error) {
        // An error wins: the placemarks are ignored whenever an error is present, even if some
        // arrived.
        if (error) {
          if (onFailure) onFailure(*error);
        } else if (onSuccess) {
          onSuccess(placemarks);
        }
      };
}

}  // namespace

std::shared_ptr<TLLocationManager> TLLocationManager::sharedManager() {
  // Made once, thread-safely, on the first call. The constructor is private, so make_shared cannot
  // reach it and plain new is used.
  static const std::shared_ptr<TLLocationManager> shared = [] {
    std::shared_ptr<TLLocationManager> manager(new TLLocationManager());
    manager->locationManager_ = location::LocationManager::create();
    manager->locationManager_->setDesiredAccuracy(location::kLocationAccuracyBestForNavigation);
    manager->locationManager_->setDistanceFilter(kDistanceFilterMetres);
    manager->locationManager_->setDelegate(manager);
    return manager;
  }();
  return shared;
}

TLLocationAlert TLLocationManager::servicesOffAlert() {
  // Tag 1000 lets the presenter tell this alert apart from the other, whose tag is 0.
  return {"”塔卢沃快跑“\n要使用您当前的位置",
          "塔卢沃快跑需要获取您的位置信息，以便司机可以准确的找到装货地点儿!",
          "设置",
          {"取消"},
          kServicesOffAlertTag};
}

TLLocationAlert TLLocationManager::notAuthorizedAlert() {
  return {"定位服务已关闭",
          "请到设置->隐私->定位服务中开启【塔卢沃快跑】定位服务，以便司机能够更准确的获取您的位置信息",
          "我知道了",
          {},
          0};
}

bool TLLocationManager::locationServicesIsOpen() {
  // Both conditions must hold; the authorisation status is compared as its integer value, and only
  // values above 2 pass.
  return location::LocationManager::locationServicesEnabled() &&
         static_cast<int>(location::LocationManager::authorizationStatus()) > 2;
}

void TLLocationManager::startLocationServices() {
  const std::shared_ptr<location::LocationManager>& manager = sharedManager()->locationManager();
  if (!location::LocationManager::locationServicesEnabled()) {
    // The warning does not end the call; the authorisation check and the start still follow.
    showAlert(servicesOffAlert());
  }
  if (static_cast<int>(location::LocationManager::authorizationStatus()) <= 2) {
    // For example "9.2" against "8.0": 9 is greater than 8, so the result is 1 and both requests
    // are made.
    if (compareVersions(systemVersion(), "8.0") >= 0) {
      manager->requestWhenInUseAuthorization();
      manager->requestAlwaysAuthorization();
    }
    showAlert(notAuthorizedAlert());
  }
  // Updates start whether or not either alert was shown.
  manager->startUpdatingLocation();
}

void TLLocationManager::stopLocationServices() {
  sharedManager()->locationManager()->stopUpdatingLocation();
}

location::Location TLLocationManager::transformFromWGSToGCJ(const location::Location& l) {
  return withCoordinate(l, CoordinateConverter::wgs84ToGcj02(l.coordinate()));
}

location::Location TLLocationManager::transformFromGCJToWGS(const location::Location& l) {
  return withCoordinate(l, CoordinateConverter::gcj02ToWgs84(l.coordinate()));
}

void TLLocationManager::coordinateWithAddressOnSuccessOnFailure(const std::string& address,
                                                                PlacemarksBlock onSuccess,
                                                                ErrorBlock onFailure) {
  sharedManager()->geocoder().geocodeAddressString(address,
                                                   completionFor(std::move(onSuccess), std::move(onFailure)));
}

void TLLocationManager::coordinateWithLatitudeLongitudeOnSuccessOnFailure(double latitude, double longitude,
                                                                          PlacemarksBlock onSuccess,
                                                                          ErrorBlock onFailure) {
  sharedManager()->geocoder().reverseGeocodeLocation(
      location::Location(latitude, longitude), completionFor(std::move(onSuccess), std::move(onFailure)));
}

void TLLocationManager::locationManagerDidUpdateLocations(location::LocationManager& manager,
                                                          const std::vector<location::Location>& locations) {
  (void)manager;
  foundation::Value list = foundation::Value::array();
  // Every location in the batch is converted. An empty batch still posts an empty list and still
  // stops updates.
  for (const location::Location& l : locations) list.push_back(transformFromWGSToGCJ(l).toValue());
  foundation::NotificationCenter::defaultCenter().post(kNotificationCurrentLocationUpdated, nullptr,
                                                       foundation::Value{{kLocationUpdatedInfoKey, list}});
  // Stopping after the post makes each start deliver a single batch to observers.
  stopLocationServices();
}

void TLLocationManager::setAlertPresenter(std::function<void(const TLLocationAlert&)> presenter) {
  alertPresenter() = std::move(presenter);
}

void TLLocationManager::setSystemVersionProvider(std::function<std::string()> provider) {
  systemVersionProvider() = std::move(provider);
}

bool TLLocationManager::hasAlertPresenter() {
  return static_cast<bool>(alertPresenter());
}

bool TLLocationManager::hasSystemVersionProvider() {
  return static_cast<bool>(systemVersionProvider());
}

void TLLocationManager::showAlert(const TLLocationAlert& alert) {
  // With no presenter installed the alert is silently dropped.
  if (alertPresenter()) alertPresenter()(alert);
}

int TLLocationManager::compareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  // Walks both texts one dot-separated number at a time. The side that runs out first counts as 0,
  // so "8" equals "8.0".
  while (i < a.size() || j < b.size()) {
    auto next = [](const std::string& s, size_t& pos) {
      size_t end = s.find('.', pos);
      if (end == std::string::npos) end = s.size();
      double n = foundation::leadingNumber(std::string_view(s).substr(pos, end - pos));
      // Moves past the dot. At the end of the text the position stays at the size, which ends that
      // side's turn in the loop.
      pos = end < s.size() ? end + 1 : end;
      return n;
    };
    double x = i < a.size() ? next(a, i) : 0;
    double y = j < b.size() ? next(b, j) : 0;
    // The first unequal pair decides. For "8.10" against "8.9", 8 equals 8, then 10 is greater
    // than 9, giving 1.
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace tlvo
