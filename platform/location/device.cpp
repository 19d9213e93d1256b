/*
 * Keeps the device's location state in two stores. The services switch, the prompt answer and the
 * position live in the shared settings. A status set through setAuthorizationStatus goes to a
 * key-value file instead, and when it is read it wins over the settings' status. Each setter that
 * changes what managers see ends in notifyManagers, which calls deviceChanged on every attached
 * manager that is still alive. recordRequest logs a request and, while the status is undetermined
 * and an answer is configured, posts a main-loop task that applies that answer.
 */
#include "platform/location/device.h"

#include <algorithm>

#include "platform/foundation/key_value_file.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/location/location_manager.h"

namespace location {

namespace {

constexpr bool kDefaultServicesEnabled = true;
constexpr int kDefaultStatus = static_cast<int>(AuthorizationStatus::notDetermined);
constexpr int kDefaultAnswer = static_cast<int>(AuthorizationStatus::authorizedWhenInUse);

// Null gives no status, and so does any number outside 0..4, so a stored -1 reads as no answer.
// Text goes through integerOf, so "3" reads as authorizedAlways.
std::optional<AuthorizationStatus> statusOf(const foundation::Value& value) {
  if (value.is_null()) return std::nullopt;
  long long n = foundation::integerOf(value);
  if (n < 0 || n > static_cast<int>(AuthorizationStatus::authorizedWhenInUse)) return std::nullopt;
  return static_cast<AuthorizationStatus>(n);
}

foundation::Settings& settings() {
  return foundation::Settings::shared();
}

// The authorisation a person gave, kept with the device in the current home.
constexpr const char* kKeptStatusKey = "authorization_status";

// Opened on first use and shared by every later call; keep writes through it and saves at once.
foundation::KeyValueFile& kept() {
  static const auto file = foundation::KeyValueFile::inLibrary("location_authorization.json");
  return *file;
}

void keep(foundation::Value status) {
  kept().set(kKeptStatusKey, std::move(status));
  kept().save();
}

}  // namespace

Device& Device::shared() {
  static Device device;
  return device;
}

void Device::registerDefaults() {
  settings().registerDefault(kServicesEnabledSetting, kDefaultServicesEnabled);
  settings().registerDefault(kAuthorizationStatusSetting, kDefaultStatus);
  settings().registerDefault(kAuthorizationAnswerSetting, kDefaultAnswer);
  settings().registerDefault(kLatitudeSetting, kDefaultLatitude);
  settings().registerDefault(kLongitudeSetting, kDefaultLongitude);
}

bool Device::servicesEnabled() const {
  return settings().flag(kServicesEnabledSetting, kDefaultServicesEnabled);
}

// A kept status wins. Otherwise the setting is read, with null taken as the built-in 0, and an
// out-of-range setting such as 7 falls back to notDetermined.
AuthorizationStatus Device::authorizationStatus() const {
  if (auto status = statusOf(kept().get(kKeptStatusKey))) return *status;
  foundation::Value v = settings().value(kAuthorizationStatusSetting);
  if (v.is_null()) v = kDefaultStatus;
  return statusOf(v).value_or(AuthorizationStatus::notDetermined);
}

bool Device::canDeliverFixes() const {
  AuthorizationStatus status = authorizationStatus();
  return servicesEnabled() && (status == AuthorizationStatus::authorizedAlways ||
                               status == AuthorizationStatus::authorizedWhenInUse);
}

// Null reads as the built-in 4 (authorizedWhenInUse), and a stored -1 reads as no answer.
std::optional<AuthorizationStatus> Device::authorizationAnswer() const {
  foundation::Value v = settings().value(kAuthorizationAnswerSetting);
  return statusOf(v.is_null() ? foundation::Value(kDefaultAnswer) : v);
}

Coordinate2D Device::position() const {
  return {settings().number(kLatitudeSetting, kDefaultLatitude),
          settings().number(kLongitudeSetting, kDefaultLongitude)};
}

void Device::setServicesEnabled(bool enabled) {
  settings().set(kServicesEnabledSetting, enabled);
  notifyManagers();
}

// Writes the kept file, not the settings, so this status holds even when the settings'
// "location.authorization_status" differs.
void Device::setAuthorizationStatus(AuthorizationStatus status) {
  keep(static_cast<int>(status));
  notifyManagers();
}

// An absent answer is stored as -1 rather than removed, because null reads back as the default
// answer 4 in authorizationAnswer.
void Device::setAuthorizationAnswer(std::optional<AuthorizationStatus> answer) {
  settings().set(kAuthorizationAnswerSetting,
                 answer ? foundation::Value(static_cast<int>(*answer)) : foundation::Value(-1));
}

bool Device::setPosition(Coordinate2D position) {
  // An invalid coordinate returns before any write, so latitude and longitude are never stored
  // half-changed and managers are not notified.
  if (!isValidCoordinate(position)) return false;
  settings().set(kLatitudeSetting, position.latitude);
  settings().set(kLongitudeSetting, position.longitude);
  notifyManagers();
  return true;
}

void Device::reset() {
  for (const char* key : {kServicesEnabledSetting, kAuthorizationStatusSetting, kAuthorizationAnswerSetting,
                          kLatitudeSetting, kLongitudeSetting}) {
    settings().remove(key);
  }
  // Clearing the kept status makes authorizationStatus fall back to the settings again; managers_
  // is left untouched.
  keep(nullptr);
  lastFix_.reset();
  requests_.clear();
  notifyManagers();
}

// Attaching the same manager twice does nothing: each weak entry is locked and compared, and an
// expired entry never equals a live manager.
void Device::attach(const std::shared_ptr<LocationManager>& manager) {
  for (const auto& known : managers_) {
    if (known.lock() == manager) return;
  }
  managers_.push_back(manager);
}

void Device::recordRequest(AuthorizationRequest request) {
  requests_.push_back(request);
  // A prompt is only shown for an undetermined status with a configured answer; otherwise the
  // request is just logged.
  if (authorizationStatus() != AuthorizationStatus::notDetermined || !authorizationAnswer()) return;
  // The permission prompt is up; the user answers it on a later turn.
  foundation::RunLoop::main().post([this] {
    // The answer and the status are read again when the task runs, since either can change in
    // between; a status set meanwhile is left as it is.
    std::optional<AuthorizationStatus> answer = authorizationAnswer();
    if (answer && authorizationStatus() == AuthorizationStatus::notDetermined)
      setAuthorizationStatus(*answer);
  });
}

void Device::notifyManagers() {
  // Expired managers are dropped first. The loop then walks a copy, so that a change to managers_
  // during deviceChanged cannot invalidate the iteration.
  std::erase_if(managers_, [](const std::weak_ptr<LocationManager>& m) { return m.expired(); });
  std::vector<std::weak_ptr<LocationManager>> managers = managers_;
  for (const auto& weak : managers) {
    if (auto manager = weak.lock()) manager->deviceChanged();
  }
}

}  // namespace location
